// A headless level stage for the chain play: a world with a game manager (default tuning), a
// sound manager with a tone for every clip, a main camera, the feedback rig, a bubble creator
// with the real bubble template, and a straight track along x. It steps fixed frames and
// records what the player would notice: praise texts, sounds (from the recording audio
// backend) and haptics (from the recording haptics backend).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HapticsSystem.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/path/TrackPath.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "game/audio/HapticsWrapper.h"
#include "game/audio/SoundManager.h"
#include "game/effects/FeedbackManager.h"
#include "game/effects/ParticleEffectLibrary.h"
#include "game/flow/GameManager.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/BubbleCreator.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/BubbleTemplate.h"
#include "game/gameplay/TrackPathHolder.h"

namespace gameplaytest {

inline constexpr float kFrame = 1.0f / 60;
inline constexpr float kD = kBubbleBallDiameter;

using B = EBubbleType;

// Twelve distinct colours; the entries' own `type` fields are deliberately wrong, since the
// table is read by position.
inline std::array<ColorTypeInfo, kBubbleTypeCount> TestColors() {
    std::array<ColorTypeInfo, kBubbleTypeCount> c{};
    for (int i = 0; i < kBubbleTypeCount; ++i) {
        c[size_t(i)].type = B::B_1;
        c[size_t(i)].color = eng::Rgba{float(i) / 11.0f, 1.0f - float(i) / 11.0f, 0.5f, 1.0f};
        c[size_t(i)].saturation = 0.5f + 0.01f * float(i);
        c[size_t(i)].brightness = 0.9f + 0.01f * float(i);
    }
    return c;
}

inline std::vector<korvo::SoundClipEntry> TestSounds() {
    std::vector<korvo::SoundClipEntry> list;
    for (int i = 0; i < korvo::kSoundClipIdCount; ++i) {
        auto id = korvo::SoundClipId(i);
        list.push_back({id, eng::AudioClip::FromFloat(korvo::SoundClipIdName(id), 1000, 1,
                                                      std::vector<float>(250, 0.1f))});
    }
    return list;
}

inline std::vector<TextFeedback> TestPraise() {
    return {{"Small!", eng::Rgba::White(), FeedbackType::Small},
            {"Medium!", eng::Rgba::White(), FeedbackType::Medium},
            {"Big!", eng::Rgba::White(), FeedbackType::Big}};
}

class GameplayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        StaticSceneLoader::initialised = true;
        korvo::HapticsWrapper::Enable();
        eng::Random::Seed(1234);
        eng::SceneObject& camObj = world.CreateObject("Main Camera");
        camObj.SetTag(eng::Camera::kMainCameraTag);
        camObj.GetTransform().SetPosition({0, 0, -10});
        camera = &camObj.AddComponent<eng::Camera>();
        gm = &world.CreateObject("GameManager").AddComponent<GameManager>();
        gm->config = GameConfigurationSO{};
        sound = &world.CreateObject("Sound").AddComponent<korvo::SoundManager>(TestSounds());
        feedback = &FeedbackManager::CreateDefault(world);
        creator = &world.CreateObject("BubbleCreator").AddComponent<BubbleCreator>();
        creator->bubbleTemplate = MakeBubbleTemplate(TestColors());
        level = &world.CreateObject("Level");
        // A straight track from x = -10 to x = 10 on y = 0: distance d is at x = -10 + d.
        auto path = eng::TrackPath::FromPoints({{-10, 0, 0}, {-5, 0, 0}, {5, 0, 0}, {10, 0, 0}});
        track = &world.CreateObject("Track").AddComponent<TrackPathHolder>(std::move(*path));
        LoadEffects();
    }

    void TearDown() override { StaticSceneLoader::initialised = false; }

    void LoadEffects() {
        const char* dir = std::getenv("BT_CONTENT_DIR");
        if (dir) effectsLibrary.Load(std::filesystem::path(dir) / "effects.json");
    }

    BubbleQueue& MakeChain(const std::vector<B>& values, B goal = B::B_2048) {
        eng::SceneObject& obj = world.CreateObject("BubbleQueue", &level->GetTransform());
        BubbleQueue& q = obj.AddComponent<BubbleQueue>();
        q.textFeedbacks = TestPraise();
        q.mergeParticlesTemplate = effectsLibrary.Template(effects::kMergeParticles);
        q.goalBubbleParticlesTemplate = effectsLibrary.Template(effects::kGoalBubbleParticles);
        q.finalBoomParticlesTemplate = effectsLibrary.Template(effects::kFinalBoomParticles);
        q.goalConfettiParticlesTemplate = effectsLibrary.Template(effects::kGoalConfettiParticles);
        q.Setup(values, *track, goal);
        chain = &q;
        return q;
    }

    // A bubble made for the cannon (outside the chain), standing at `pos`.
    Bubble& MakeShot(B value, const eng::Vec3& pos) {
        Bubble* b = creator->CreateBubble(value, &level->GetTransform(), false);
        EXPECT_NE(b, nullptr);
        b->GetTransform().SetPosition(pos);
        return *b;
    }

    // The shot's trigger reports touching chain member `index`, as the contact pass would.
    Bubble& HitMember(B value, int index, bool frontSide, float dy = 0.5f) {
        Bubble& target = Member(index);
        eng::Vec3 p = target.GetTransform().Position();
        p.x += frontSide ? 0.3f : -0.3f;
        p.y += dy;
        Bubble& shot = MakeShot(value, p);
        shot.OnTriggerContact(*target.Owner().GetComponent<eng::SphereCollider>());
        return shot;
    }

    Bubble& Member(int i) { return *chain->GetAllBubbles()[size_t(i)]; }

    std::vector<B> Values() const {
        std::vector<B> v;
        for (const auto& b : chain->GetAllBubbles()) v.push_back(b ? b->Type() : B(-1));
        return v;
    }

    void Step(int frames = 1, float dt = kFrame) {
        for (int i = 0; i < frames; ++i) {
            world.Step(dt);
            CollectPraise();
        }
    }

    // Steps until the chain is no longer busy; false if it stays busy for `maxFrames`.
    bool RunUntilIdle(int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (!chain->IsBusy()) return true;
            Step();
        }
        return !chain->IsBusy();
    }

    void CollectPraise() {
        eng::SceneObject* canvas = feedback->TextFeedbackCanvas.Get();
        if (!canvas) return;
        for (eng::Transform* child : canvas->GetTransform().Children()) {
            if (!seenTexts.insert(child->Owner().Id()).second) continue;
            if (auto* label = child->Owner().GetComponentInChildren<eng::TextLabel>(true))
                praise.push_back(label->Text());
        }
    }

    eng::RecordingAudioBackend& Audio() { return *world.System<eng::AudioSystem>().Recorder(); }
    eng::RecordingHaptics& Haptics() { return *world.System<eng::HapticsSystem>().Recorder(); }

    std::vector<float> PitchesOf(const std::string& clip) {
        std::vector<float> out;
        for (const auto& p : Audio().Plays())
            if (p.clip == clip) out.push_back(p.pitch);
        return out;
    }
    std::vector<uint64_t> FramesOf(const std::string& clip) {
        std::vector<uint64_t> out;
        for (const auto& p : Audio().Plays())
            if (p.clip == clip) out.push_back(p.frame);
        return out;
    }

    eng::World world;
    eng::Camera* camera = nullptr;
    GameManager* gm = nullptr;
    korvo::SoundManager* sound = nullptr;
    FeedbackManager* feedback = nullptr;
    BubbleCreator* creator = nullptr;
    eng::SceneObject* level = nullptr;
    TrackPathHolder* track = nullptr;
    BubbleQueue* chain = nullptr;
    effects::ParticleEffectLibrary effectsLibrary;
    std::set<uint64_t> seenTexts;
    std::vector<std::string> praise;
};

}  // namespace gameplaytest
