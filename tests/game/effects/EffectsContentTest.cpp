/*
 * Checks how praise texts and particle effects are read from JSON, with both the content
 * directory's files and inline strings that hold deliberate faults. Texts come back as a flat
 * list, while effects go into a ParticleEffectLibrary whose templates are instantiated in a World
 * and stepped. A faulty entry or field is expected to cost a log line and fall back to a default,
 * not to fail the whole load. LogCapture objects are therefore created before the load they watch,
 * and tests count lines by level and by a piece of the message.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextureLibrary.h"
#include "game/effects/ConfettiParticlesColorCustomizer.h"
#include "game/effects/ParticleEffectLibrary.h"
#include "game/effects/TextFeedbackContent.h"

namespace {

// BT_CONTENT_DIR wins when it is set; otherwise the path is relative, so the tests depend on the
// working directory they are started from.
std::filesystem::path ContentDir() {
    const char* dir = std::getenv("BT_CONTENT_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path("content");
}

int CountOf(const std::vector<TextFeedback>& list, FeedbackType type) {
    int n = 0;
    // The comparison binds tighter than +=, so each match adds 1 and each mismatch 0.
    for (const auto& t : list) n += t.FeedbackType == type;
    return n;
}

TEST(TextFeedbackContent, TheShippedTextsHaveSeveralOfEachKind) {
    eng::LogCapture cap;
    auto texts = effects::LoadTextFeedbacks(ContentDir() / "texts.json");
    // Even a warning fails this, so the file has to parse without a single complaint.
    EXPECT_EQ(cap.Lines().size(), 0u);
    for (FeedbackType k : {FeedbackType::Small, FeedbackType::Medium, FeedbackType::Big})
        EXPECT_GE(CountOf(texts, k), 3) << FeedbackTypeName(k);
    for (const auto& t : texts) EXPECT_FALSE(t.Text.empty());
}

// Small[1] has no text and is dropped, while Small[2] keeps its text and only swaps the
// out-of-range colour for white. Medium has the wrong type and Big is absent, so both are filled
// with at least one text. Huge is not a known kind and earns only a warning.
TEST(TextFeedbackContent, BadEntriesAreSkippedAndEmptyKindsFilled) {
    eng::LogCapture cap;
    auto texts = effects::ParseTextFeedbacks(R"({
        "Small": [{"text": "Yay", "color": [0, 1, 0]}, {"color": [1, 1, 1]}, {"text": "Hm", "color": [2, 0, 0]}],
        "Medium": "not a list",
        "Huge": []
    })",
                                             "texts.json");
    // Two Small texts plus at least one Medium and one Big make four; the assert also protects the
    // indexing below.
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0].Text, "Yay");
    EXPECT_EQ(texts[0].Color, eng::Rgba(0, 1, 0, 1));
    EXPECT_EQ(texts[1].Text, "Hm");
    EXPECT_EQ(texts[1].Color, eng::Rgba::White());
    EXPECT_EQ(CountOf(texts, FeedbackType::Small), 2);
    EXPECT_GE(CountOf(texts, FeedbackType::Medium), 1);
    EXPECT_GE(CountOf(texts, FeedbackType::Big), 1);
    // The index in the message is the position in the JSON list, not in the result, where "Hm" has
    // moved up to 1.
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "Small[1]"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "Small[2].color"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "\"Medium\""), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "Huge"), 1);
    // An absent kind is logged as an error, whereas the wrongly typed Medium above is a warning.
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "\"Big\""), 1);
}

// A file that cannot be opened and text that cannot be parsed both end in the full built-in list,
// each with one error that tells the two causes apart.
TEST(TextFeedbackContent, MissingOrBrokenFilesFallBackToTheBuiltIns) {
    eng::LogCapture cap;
    auto missing = effects::LoadTextFeedbacks("/nonexistent/texts.json");
    auto broken = effects::ParseTextFeedbacks("{ nope", "texts.json");
    EXPECT_EQ(missing.size(), effects::DefaultTextFeedbacks().size());
    EXPECT_EQ(broken.size(), effects::DefaultTextFeedbacks().size());
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "/nonexistent/texts.json"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "not valid JSON"), 1);
}

TEST(ParticleEffectLibrary, TheShippedEffectsLoadCleanlyAndBuild) {
    eng::LogCapture cap;
    effects::ParticleEffectLibrary lib;
    ASSERT_TRUE(lib.Load(ContentDir() / "effects.json"));
    // On failure the first logged message is printed, which points straight at the offending
    // field.
    EXPECT_EQ(cap.Lines().size(), 0u) << (cap.Lines().empty() ? "" : cap.Lines()[0].message);
    for (std::string_view name :
         {effects::kMergeParticles, effects::kGoalBubbleParticles, effects::kFinalBoomParticles,
          effects::kGoalConfettiParticles, effects::kDustParticles, effects::kShowerParticles}) {
        SCOPED_TRACE(std::string(name));
        ASSERT_NE(lib.Find(name), nullptr);
        // A fresh world for each effect keeps objects and particles of one from being stepped
        // along with the next.
        eng::World world;
        eng::SceneObject& fx =
            world.Instantiate(lib.Template(name), eng::Vec3{1, 1, 0}, eng::Quat::Identity());
        auto systems = fx.GetComponentsInChildren<eng::ParticleSystem>();
        ASSERT_FALSE(systems.empty());
        effects::ParticleEffectLibrary::PlayAll(fx);
        // Six frames are 0.1 s. The particles are summed over the systems, so it is enough that
        // one of them has emitted by then.
        for (int i = 0; i < 6; ++i) world.Step(1.0f / 60);
        int alive = 0;
        for (auto* ps : systems) alive += ps->ParticleCount();
        EXPECT_GT(alive, 0);
    }
    // Repeats the check after the loop, because building and playing an effect can log too.
    EXPECT_EQ(cap.Lines().size(), 0u);
}

TEST(ParticleEffectLibrary, MergeEffectIsWiredToItsCustomizer) {
    effects::ParticleEffectLibrary lib;
    ASSERT_TRUE(lib.Load(ContentDir() / "effects.json"));
    eng::World world;
    eng::SceneObject& fx = world.Instantiate(lib.Template(effects::kMergeParticles));
    auto* c = fx.GetComponent<ConfettiParticlesColorCustomizer>();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->confetti && c->glow && c->clouds);
    // The confetti role must be the system on the effect's root object itself, not one on a child.
    EXPECT_EQ(c->confetti.Get(), fx.GetComponent<eng::ParticleSystem>());
    c->SetColor(eng::Rgba(0, 0, 1, 1));
    EXPECT_EQ(fx.GetComponent<eng::ParticleSystem>()->GetMaterial().Color(), eng::Rgba(0, 0, 1, 1));
    // The texture names resolved in this world's library.
    auto& textures = world.System<eng::TextureLibrary>();
    EXPECT_EQ(c->glow->GetMaterial().MainTexture(), textures.Find(eng::Textures::kParticle));
}

TEST(ParticleEffectLibrary, BadFieldsKeepTheirDefaultsWithALineNamingThem) {
    eng::LogCapture cap;
    effects::ParticleEffectLibrary lib;
    // Parse still returns true: the faults are confined to fields and entries, and the text as a
    // whole is a valid object.
    ASSERT_TRUE(lib.Parse(R"({
        "boom": {"lifetime": 2, "systems": [{
            "name": "core", "burstCount": -3, "startLifetime": [2, 1], "startSpeed": [1, 3],
            "shape": "hexagon", "startColor": [1, 0.5], "gravity": [0, -4], "texture": "nope",
            "colorOverLifetime": {"alphas": [[0, 1], [1, 0]]}
        }]},
        "empty": {"systems": []},
        "junk": 5
    })",
                          "effects.json"));
    const auto* boom = lib.Find("boom");
    ASSERT_NE(boom, nullptr);
    const eng::ParticleSettings& s = boom->systems[0].settings;
    // A default-constructed settings object is the reference, so the test keeps working if the
    // defaults change.
    eng::ParticleSettings d;
    EXPECT_EQ(s.burstCount, d.burstCount);
    // The range [2, 1] runs backwards, so the whole range is refused and not swapped.
    EXPECT_EQ(s.startLifetime, d.startLifetime);
    EXPECT_EQ(s.startSpeed, (eng::FloatRange{1, 3}));
    EXPECT_EQ(s.shape, d.shape);
    EXPECT_EQ(s.startColor, d.startColor);
    // Two numbers are accepted for a vector, with z left at 0; a colour with two channels is
    // refused, as startColor shows.
    EXPECT_EQ(s.gravity, (eng::Vec3{0, -4, 0}));
    // Giving only alphas is enough to switch the gradient on.
    EXPECT_TRUE(s.colorOverLifetimeEnabled);
    EXPECT_FLOAT_EQ(boom->lifetime, 2);
    for (const char* field : {"boom.systems[0].burstCount", "boom.systems[0].startLifetime",
                              "boom.systems[0].shape", "boom.systems[0].startColor"})
        EXPECT_EQ(cap.Count(eng::LogLevel::Warning, field), 1) << field;
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "effects.json: empty.systems"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "effects.json: junk"), 1);
    ASSERT_NE(lib.Find("empty"), nullptr);
    // An empty list of systems is replaced by one system, so a found effect has something to play;
    // junk is not an object and is not stored.
    EXPECT_EQ(lib.Find("empty")->systems.size(), 1u);
    EXPECT_EQ(lib.Find("junk"), nullptr);

    // An unknown texture shows the fallback; the instance destroys itself after its lifetime.
    eng::World world;
    // A Ref tests false once its object is destroyed, which the last check relies on.
    eng::Ref<eng::SceneObject> fx = &world.Instantiate(lib.Template("boom"));
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "nope"), 1);
    EXPECT_EQ(fx->GetComponent<eng::ParticleSystem>()->GetMaterial().MainTexture(),
              world.System<eng::TextureLibrary>().Fallback());
    // 130 frames are about 2.17 s, ten frames past the 2 s lifetime.
    for (int i = 0; i < 130; ++i) world.Step(1.0f / 60);
    EXPECT_FALSE(fx);
}

TEST(ParticleEffectLibrary, NumbersOutsideTheirRangeAreRefusedWithTheRangeNamed) {
    // The value is raw JSON text pasted into the document, and the range is the wording the
    // warning must contain.
    struct Case {
        const char* field;
        const char* value;
        const char* range;
    };
    // For pairs, one bad element is enough: in [0.5, 1e6] only the second number is too large.
    // Zero is refused for duration because its range starts at 0.001.
    const Case cases[] = {
        {"burstCount", "1000000000", "from 0 to 10000"},
        {"rateOverTime", "1e9", "from 0 to 10000"},
        {"duration", "0", "from 0.001 to 600"},
        {"startLifetime", "[0.5, 1e6]", "from 0.001 to 60"},
        {"startSpeed", "1e8", "from -1000 to 1000"},
        {"startSize", "[0, 1e5]", "from 0 to 100"},
        {"gravity", "[0, -1e7]", "from -1000 to 1000"},
        {"drag", "-1", "from 0 to 100"},
        {"shapeRadius", "1e4", "from 0 to 100"},
        {"endSizeScale", "1e6", "from 0 to 100"},
        {"sortingOrder", "2147483647", "from -100000 to 100000"},
        {"position", "[1e6, 0]", "from -1000 to 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Created inside the loop so that counts start from zero for every case.
        eng::LogCapture cap;
        effects::ParticleEffectLibrary lib;
        // For the first case this builds {"fx": {"systems": [{"burstCount": 1000000000}]}}.
        ASSERT_TRUE(lib.Parse(std::string(R"({"fx": {"systems": [{")") + c.field + "\": " + c.value + "}]}}",
                              "effects.json"));
        EXPECT_EQ(cap.Count(eng::LogLevel::Warning, std::string("effects.json: fx.systems[0].") + c.field),
                  1);
        EXPECT_EQ(cap.Count(eng::LogLevel::Warning, c.range), 1);
        const eng::ParticleSettings& s = lib.Find("fx")->systems[0].settings;
        const eng::ParticleSettings d;
        // These three are compared in every case, so they also show that refusing one field leaves
        // its neighbours alone.
        EXPECT_EQ(s.burstCount, d.burstCount);
        EXPECT_EQ(s.rateOverTime, d.rateOverTime);
        EXPECT_EQ(s.startSpeed, d.startSpeed);
    }
}

TEST(ParticleEffectLibrary, MissingFileOrNameGivesTheDefaultBurst) {
    eng::LogCapture cap;
    effects::ParticleEffectLibrary lib;
    EXPECT_FALSE(lib.Load("/nonexistent/effects.json"));
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "/nonexistent/effects.json"), 1);
    // Valid JSON, but the top level is a list where an object is needed, so nothing is loaded.
    EXPECT_FALSE(lib.Parse("[1, 2]", "effects.json"));
    EXPECT_EQ(lib.Count(), 0u);
    eng::World world;
    // An unknown name still yields a usable template, at the price of a warning, so callers can
    // instantiate without checking first.
    eng::SceneObject& fx = world.Instantiate(lib.Template(effects::kMergeParticles));
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "mergeParticles"), 1);
    auto* ps = fx.GetComponent<eng::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    // The default burst plays as soon as it is instantiated; PlayAll is not called here.
    EXPECT_TRUE(ps->IsPlaying());
    world.Step(1.0f / 60);
    EXPECT_GT(ps->ParticleCount(), 0);
}

}  // namespace
