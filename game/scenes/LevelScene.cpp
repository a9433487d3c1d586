// The level scene's objects, the track templates, the survivors and the build list's builder.
#include "game/scenes/LevelScene.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextureLibrary.h"
#include "engine/scene/SceneManager.h"
#include "engine/settings/SettingsStore.h"
#include "game/audio/MusicDirector.h"
#include "game/audio/SoundContent.h"
#include "game/audio/SoundManager.h"
#include "game/effects/FeedbackManager.h"
#include "game/effects/RandomBGGradientPicker.h"
#include "game/effects/TextFeedbackContent.h"
#include "game/flow/AimTutorial.h"
#include "game/flow/GameEventsManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/flow/UserInterfaceManager.h"
#include "game/framework/KorvoMain.h"
#include "game/gameplay/BlackHole.h"
#include "game/gameplay/Bouncer.h"
#include "game/gameplay/BubbleCreator.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/BubbleTemplate.h"
#include "game/gameplay/Cannon.h"
#include "game/gameplay/CustomLevel.h"
#include "game/gameplay/Indy.h"
#include "game/gameplay/LineOfSight.h"
#include "game/gameplay/TrackManager.h"
#include "game/gameplay/TrackPathHolder.h"
#include "game/gameplay/ViewportBounds.h"
#include "game/scenes/CenteredAimHint.h"
#include "game/scenes/HoleWarning.h"
#include "game/scenes/HudLook.h"
#include "game/scenes/HudScene.h"
#include "game/scenes/LoadingScene.h"
#include "game/ui/FixCameraAspectRatio.h"

namespace scenes {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Far enough past the screen that nothing on it reaches round them, and deep enough in z to
// reach the play plane from the camera's plane, where the edges stand.
constexpr float kEdgeThickness = 20.0f;
constexpr float kEdgeLength = 200.0f;
constexpr float kEdgeDepth = 100.0f;

// Sorting: the track under everything, the bubbles and effects above it.
constexpr int kTrackOrder = -10;
constexpr float kTrackStripWidth = 1.0f;
// Between the HUD and the top of a track fitted below it on a wide screen, world units.
constexpr float kHudGap = 0.2f;
// Under the bubbles, so the loaded bubble shows on the cannon.
constexpr int kCannonOrder = -3;
constexpr int kLineOrder = 4;
// The backdrop under everything, far behind the play plane, a little larger than the view so
// that a camera shake never shows its edge.
constexpr int kBackdropOrder = -1000;
constexpr float kBackdropDistance = 50.0f;
constexpr float kBackdropMargin = 1.25f;

std::optional<json> ReadJsonFile(const fs::path& file) {
    std::string text, why;
    if (!eng::ReadRegularFile(file, text, why)) return std::nullopt;
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

void ReadBuildList(const fs::path& contentDir, GameContent& c) {
    const fs::path file = contentDir / "build.json";
    auto j = ReadJsonFile(file);
    if (!j || !j->is_object() || !j->contains("scenes") || !(*j)["scenes"].is_array()) {
        eng::Log::Error(file.string() + ": no \"scenes\" list; the game has no levels");
        return;
    }
    const json* files = nullptr;
    if (auto it = j->find("levelFiles"); it != j->end()) {
        if (it->is_object())
            files = &*it;
        else
            eng::Log::Warning(file.string() +
                              ": field \"levelFiles\" must map scene names to files; ignored");
    }
    for (const json& s : (*j)["scenes"]) {
        if (!s.is_string()) {
            eng::Log::Error(file.string() + ": field \"scenes\" must hold names; the build list is unusable");
            c.sceneNames.clear();
            c.levelFiles.clear();
            return;
        }
        const std::string name = s.get<std::string>();
        fs::path level;
        if (!c.sceneNames.empty()) {
            if (files && files->contains(name) && (*files)[name].is_string()) {
                level = contentDir / (*files)[name].get<std::string>();
            } else if (int n = 0; std::sscanf(name.c_str(), "Level%d", &n) == 1 && n > 0) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "level%02d.json", n);
                level = contentDir / "levels" / buf;
            } else {
                eng::Log::Warning(file.string() + ": scene \"" + name + "\" has no level file");
            }
        }
        c.sceneNames.push_back(name);
        c.levelFiles.push_back(level);
    }
}

std::optional<std::vector<eng::Vec3>> FindTrack(const GameContent& content, const std::string& name,
                                                const fs::path& trackFolder) {
    if (!trackFolder.empty()) {
        const fs::path beside = trackFolder / (name + ".json");
        std::error_code ec;
        if (fs::exists(beside, ec)) {
            std::string error;
            if (auto points = content::LoadTrack(beside, error)) return points;
            eng::Log::Error(error);
        }
    }
    for (const TrackData& t : content.tracks)
        if (t.name == name) return t.points;
    return std::nullopt;
}

eng::SceneObject& Child(eng::World& world, eng::SceneObject& parent, const char* name,
                        const eng::Vec3& localPos = {}) {
    eng::SceneObject& o = world.CreateObject(name, &parent.GetTransform());
    o.GetTransform().SetLocalPosition(localPos);
    return o;
}

void BuildEdges(eng::World& world, const GameContent& content) {
    eng::SceneObject& root = world.CreateObject("ViewportBounds");
    auto edge = [&](const char* name, eng::Vec3 size, eng::Vec3 centre, bool wall) -> eng::SceneObject& {
        eng::SceneObject& e = Child(world, root, name);
        // The top and bottom are open: a shot that reaches them has left the field. The side
        // walls only reflect; a shot that bursts there says so itself.
        if (!wall) e.SetTag("Bounds");
        auto& box = e.AddComponent<eng::BoxCollider>(size);
        box.SetCenter(centre);
        box.SetContactFilter(kEdgeContactGroup, eng::kAllLayers);
        if (wall) e.AddComponent<Bouncer>();
        return e;
    };
    const float half = kEdgeThickness * 0.5f;
    eng::SceneObject& top = edge("TopEdge", {kEdgeLength, kEdgeThickness, kEdgeDepth}, {0, half, 0}, false);
    eng::SceneObject& bottom =
        edge("BottomEdge", {kEdgeLength, kEdgeThickness, kEdgeDepth}, {0, -half, 0}, false);
    eng::SceneObject& left = edge("LeftWall", {kEdgeThickness, kEdgeLength, kEdgeDepth}, {-half, 0, 0}, true);
    eng::SceneObject& right =
        edge("RightWall", {kEdgeThickness, kEdgeLength, kEdgeDepth}, {half, 0, 0}, true);

    auto& bounds = root.AddComponent<ViewportBounds>();
    bounds.topEdge = &top;
    bounds.bottomEdge = &bottom;
    bounds.leftEdge = &left;
    bounds.rightEdge = &right;
    // The measuring bubble takes no part in play: it stays inactive.
    eng::SceneObject& measure = world.Instantiate(MakeBubbleTemplate(content.colors), &root.GetTransform());
    measure.SetName("MeasureBubble");
    measure.SetActive(false);
    bounds.bubble = &measure;
}

// A dotted aiming line with its burst icon.
LineOfSight& BuildAimLine(eng::World& world, eng::SceneObject& parent, const char* name, eng::Rgba color) {
    auto& textures = world.System<eng::TextureLibrary>();
    eng::SceneObject& lineObj = Child(world, parent, name);
    auto& line = lineObj.AddComponent<LineOfSight>();
    auto& renderer = lineObj.AddComponent<eng::LineRenderer>();
    renderer.SetWidth(0.22f);
    renderer.SetSortingOrder(kLineOrder);
    eng::Material dots("AimDots", color, textures.Get(eng::Textures::kDots));
    dots.SetTextureTiling({1.0f / LineOfSight::DISTANCE_BETWEEN_LINE_SEGMENTS, 1});
    renderer.SetMaterial(dots);
    eng::SceneObject& burst = Child(world, lineObj, "BurstIcon");
    auto& icon = burst.AddComponent<eng::MeshRenderer>(eng::MeshKind::Sprite, eng::Vec2{0.7f, 0.7f});
    icon.GetMaterial().SetMainTexture(textures.Get(eng::Textures::kBurst));
    icon.SetSortingOrder(kLineOrder + 1);
    burst.SetActive(false);
    line._lineRenderer = &renderer;
    line._burstIconObj = &burst;
    return line;
}

// A quad behind the play field that the picker dresses in a backdrop unlike the last level's.
eng::Vec2 BackdropSize(const eng::Camera& cam) {
    return {cam.HalfWidth() * 2 * kBackdropMargin, cam.HalfHeight() * 2 * kBackdropMargin};
}

// Keeps the backdrop over the whole view when the window changes shape during a level.
class BackdropFit final : public eng::Component {
public:
    eng::Ref<eng::Camera> camera;
    eng::Ref<eng::MeshRenderer> quad;

    void OnUpdate() override {
        const eng::Camera* cam = camera.Get();
        eng::MeshRenderer* q = quad.Get();
        if (cam && q) q->SetSize(BackdropSize(*cam));
    }
};

// The highest the track's strip reaches, in world units; null when the points make no path.
std::optional<float> TrackTop(const std::vector<eng::Vec3>& points) {
    auto path = eng::TrackPath::FromPoints(points);
    if (!path) return std::nullopt;
    float top = path->PointAt(path->Length(), eng::TrackPath::EndMode::Clamp).y;
    for (float d = 0; d < path->Length(); d += 0.2f)
        top = std::max(top, path->PointAt(d, eng::TrackPath::EndMode::Clamp).y);
    return top + kTrackStripWidth * 0.5f;
}

// A screen wider than 3 : 5 has width to spare: where the track (laid out for a 9 : 16 screen)
// would reach under the HUD, the field is drawn smaller about its bottom edge until the track
// clears it. `trackTop` unknown (the track manager picks one), the whole field clears it.
void FitFieldBelowHud(eng::World& world, eng::Camera& cam, std::optional<float> trackTop) {
    const float f = HudDepthOnWideScreens(eng::Camera::ScreenWidth(world), eng::Camera::ScreenHeight(world));
    if (f <= 0) return;
    const float size = cam.OrthographicSize();
    const float top = trackTop ? *trackTop + kHudGap : size;
    // The view's bottom stays at -size; the fraction of the height above `top` must be f.
    const float fitted = (size + top) / (2 * (1 - f));
    if (fitted <= size) return;
    cam.SetOrthographicSize(fitted);
    eng::Transform& t = cam.GetTransform();
    t.SetPosition(t.Position() + eng::Vec3{0, fitted - size, 0});
}

void BuildBackdrop(eng::World& world, eng::Camera& cam) {
    eng::SceneObject& bg = world.CreateObject("Background");
    const eng::Vec3 at = cam.GetTransform().Position();
    bg.GetTransform().SetPosition({at.x, at.y, at.z + kBackdropDistance});
    auto& quad = bg.AddComponent<eng::MeshRenderer>(eng::MeshKind::Quad, BackdropSize(cam));
    auto& fit = bg.AddComponent<BackdropFit>();
    fit.camera = &cam;
    fit.quad = &quad;
    quad.SetSortingOrder(kBackdropOrder);
    // The same picture frame after frame: the renderer may keep it with the track's.
    quad.SetStill(true);
    auto& picker = bg.AddComponent<RandomBGGradientPicker>();
    picker.materials = MakeBackdropMaterials(world);
    picker.backgroundRenderer = &quad;
    picker.lastPick = [] {
        LevelManager* lm = LevelManager::Instance();
        return lm ? lm->latestBackgroundIndexPicked : -1;
    };
    picker.storePick = [](int index) {
        if (LevelManager* lm = LevelManager::Instance()) lm->latestBackgroundIndexPicked = index;
    };
    bg.AddComponent<EnsureProperLighting>();
}

Cannon& BuildCannon(eng::World& world, const GameContent& content, eng::SceneObject& level) {
    eng::SceneObject& root = Child(world, level, "Cannon");
    auto& cannon = root.AddComponent<Cannon>();

    eng::SceneObject& model = Child(world, root, "Model");
    auto& base = model.AddComponent<eng::MeshRenderer>(eng::MeshKind::Circle, eng::Vec2{1.1f, 1.1f});
    base.GetMaterial().SetColor(eng::Rgba::FromBytes(0x3A, 0x3F, 0x58));
    base.SetSortingOrder(kCannonOrder);
    eng::SceneObject& tube = Child(world, model, "Tube", {0, 0.35f, 0});
    // A small mesh at its rest scale of 58, as the recoil's squash and stretch expect.
    auto& barrel = tube.AddComponent<eng::MeshRenderer>(eng::MeshKind::Quad, eng::Vec2{0.01f, 0.012f});
    barrel.GetMaterial().SetColor(eng::Rgba::FromBytes(0x59, 0x60, 0x86));
    barrel.SetSortingOrder(kCannonOrder + 1);
    tube.GetTransform().SetLocalScale(
        {Cannon::TUBE_REST_SCALE, Cannon::TUBE_REST_SCALE, Cannon::TUBE_REST_SCALE});
    eng::SceneObject& tip = Child(world, model, "Tip", {0, 0.75f, 0});
    // The loaded bubble waits out of the play plane, so that neither the aiming line nor
    // the chain touches it; the launch brings it to z = 0.
    eng::SceneObject& pivot = Child(world, root, "BubblePivot", {0, 0, -1});

    LineOfSight& line = BuildAimLine(world, level, "LineOfSight", eng::Rgba::White());

    cannon.dustTemplate = content.effects.Template(effects::kDustParticles);
    cannon.modelTransform = &model;
    cannon.tubeTransform = &tube;
    cannon.bubblePivot = &pivot;
    cannon.canonTip = &tip;
    cannon._ballLineOfSight = &line;
    return cannon;
}

}  // namespace

std::shared_ptr<GameContent> LoadGameContent(const fs::path& contentDir) {
    auto c = std::make_shared<GameContent>();
    c->contentDir = contentDir;
    c->config = content::LoadConfig(contentDir / "config.json");
    c->colors = content::LoadColors(contentDir / "colors.json");
    c->texts = effects::LoadTextFeedbacks(contentDir / "texts.json");
    c->effects.Load(contentDir / "effects.json");
    std::error_code ec;
    std::vector<fs::path> trackFiles;
    for (const auto& entry : fs::directory_iterator(contentDir / "tracks", ec))
        if (entry.path().extension() == ".json") trackFiles.push_back(entry.path());
    if (ec) eng::Log::Error((contentDir / "tracks").string() + ": cannot be read; no tracks");
    std::sort(trackFiles.begin(), trackFiles.end());
    for (const fs::path& f : trackFiles) {
        std::string error;
        if (auto points = content::LoadTrack(f, error))
            c->tracks.push_back({f.stem().string(), std::move(*points)});
        else
            eng::Log::Error(error);
    }
    for (const TrackData& t : c->tracks)
        if (auto tmpl = MakeTrackTemplate(t.name, t.points)) c->trackTemplates.push_back(std::move(*tmpl));
    ReadBuildList(contentDir, *c);
    // Read now, so that a level that cannot be played is known before the player gets there.
    c->levels.resize(c->levelFiles.size());
    for (size_t i = 1; i < c->levelFiles.size(); ++i) {
        if (c->levelFiles[i].empty()) continue;
        std::string error;
        c->levels[i] = content::LoadLevel(c->levelFiles[i], error);
        if (!c->levels[i]) {
            eng::Log::Error(error + "; level scene " + std::to_string(i) + " is skipped");
        } else if (c->trackTemplates.empty()) {
            eng::Log::Error(c->levelFiles[i].string() + ": no usable track for it; level scene " +
                            std::to_string(i) + " is skipped");
            c->levels[i].reset();
        }
    }
    return c;
}

std::optional<eng::ObjectTemplate> MakeTrackTemplate(const std::string& name,
                                                     const std::vector<eng::Vec3>& points) {
    if (!eng::TrackPath::FromPoints(points)) {
        eng::Log::Error("track \"" + name + "\" does not make a path");
        return std::nullopt;
    }
    // The path is sampled again for each level that is built on it, not kept for every track
    // from the start: it is the same path each time, and most runs play a few tracks.
    return eng::ObjectTemplate{
        "Track " + name, [points](eng::SceneObject& root) {
            const auto shared = eng::TrackPath::FromPoints(points);
            eng::World& world = root.GetWorld();
            auto& textures = world.System<eng::TextureLibrary>();
            eng::SceneObject& pathObj = Child(world, root, "Path");
            pathObj.AddComponent<TrackPathHolder>(*shared);
            std::vector<eng::Vec3> strip;
            for (float d = 0; d < shared->Length(); d += 0.2f)
                strip.push_back(shared->PointAt(d, eng::TrackPath::EndMode::Clamp));
            strip.push_back(shared->PointAt(shared->Length(), eng::TrackPath::EndMode::Clamp));
            auto& bed = pathObj.AddComponent<eng::MeshRenderer>(eng::MeshKind::TrackStrip);
            bed.SetStripPoints(strip);
            bed.SetStripWidth(kTrackStripWidth);
            bed.GetMaterial().SetMainTexture(textures.Get(eng::Textures::kTrack));
            bed.SetSortingOrder(kTrackOrder);
            bed.SetStill(true);

            const eng::Vec3 end = shared->ControlPoints().back();
            eng::SceneObject& hole = Child(world, root, "BlackHole", end);
            hole.AddComponent<BlackHole>();
            // A shot flies over the hole, so the aiming line looks through it.
            hole.AddComponent<eng::SphereCollider>(kBlackHoleRadius).SetLayer(eng::kUnseenByRaysLayer);
            auto& look = hole.AddComponent<eng::MeshRenderer>(eng::MeshKind::Circle, eng::Vec2{1.0f, 1.0f});
            look.GetMaterial().SetColor(eng::Rgba::FromBytes(0x10, 0x08, 0x20));
            look.SetSortingOrder(kTrackOrder + 1);

            // The chain comes out of a tunnel mouth: on screens wider than the track was laid
            // out for, the strip's cut start would show, so it is covered. Flat, unlike the
            // glossy black hole, so that the two ends never look alike.
            HudLook::EnsureTextures(world);
            const eng::TextureId disc = textures.Get(HudLook::kDisc);
            const eng::Vec3 start = shared->ControlPoints().front();
            eng::SceneObject& mouth = Child(world, root, "TrackStart", start);
            auto& rim = mouth.AddComponent<eng::MeshRenderer>(
                eng::MeshKind::Sprite, eng::Vec2{kTrackMouthDiameter, kTrackMouthDiameter});
            rim.GetMaterial().SetColor(kTrackMouthRim);
            rim.GetMaterial().SetMainTexture(disc);
            rim.SetSortingOrder(kTrackOrder + 1);
            rim.SetStill(true);
            eng::SceneObject& inner = Child(world, mouth, "Inside");
            auto& hollow = inner.AddComponent<eng::MeshRenderer>(
                eng::MeshKind::Sprite, eng::Vec2{kTrackMouthDiameter * 0.72f, kTrackMouthDiameter * 0.72f});
            hollow.GetMaterial().SetColor(kTrackMouthInside);
            hollow.GetMaterial().SetMainTexture(disc);
            hollow.SetSortingOrder(kTrackOrder + 2);
            hollow.SetStill(true);
        }};
}

void CreateSurvivors(eng::World& world, const GameContent& content) {
    // First, so the framework's services are up before anything else of the run starts.
    if (!Korvo::KorvoMain::Instance()) world.CreateObject("KorvoMain").AddComponent<Korvo::KorvoMain>();
    if (!LevelManager::Instance()) {
        eng::SceneObject& o = world.CreateObject("LevelManager");
        o.SurviveSceneLoads();
        o.AddComponent<LevelManager>();
    }
    if (!korvo::SoundManager::instance()) {
        eng::SceneObject& o = world.CreateObject(korvo::SoundManager::OBJECT_NAME);
        o.SurviveSceneLoads();
        o.AddComponent<korvo::SoundManager>(korvo::SoundListInBackground(content.contentDir));
        o.AddComponent<bt::MusicDirector>();
    }
    if (!UserInterfaceManager::Instance()) CreateHud(world);
}

void BuildLevelScene(eng::World& world, const GameContent& content, const content::LevelFile& level,
                     const fs::path& trackFolder) {
    eng::SceneObject& camObj = world.CreateObject("Main Camera");
    camObj.SetTag(eng::Camera::kMainCameraTag);
    camObj.GetTransform().SetPosition({0, 0, -10});
    auto& cam = camObj.AddComponent<eng::Camera>();
    cam.SetOrthographicSize(eng::Camera::kDefaultOrthographicSize);
    // Tracks are laid out on a 9 : 16 screen; a taller one widens the view until that fits.
    camObj.AddComponent<korvo::FixCameraAspectRatio>(kFieldAspectWidth, kFieldAspectHeight);
    std::optional<std::vector<eng::Vec3>> points;
    if (!level.track.empty()) points = FindTrack(content, level.track, trackFolder);
    FitFieldBelowHud(world, cam, points ? TrackTop(*points) : std::nullopt);
    BuildBackdrop(world, cam);

    eng::SceneObject& gmObj = world.CreateObject("GameManager");
    // The first level fills the run's tuning asset; later ones keep what the run changed.
    gameplay::LoadTuningOnce(world, content.config);
    gmObj.AddComponent<CustomGameManager>();

    eng::SceneObject& creatorObj = world.CreateObject("BubbleCreator");
    creatorObj.AddComponent<BubbleCreator>().bubbleTemplate = MakeBubbleTemplate(content.colors);

    eng::SceneObject& tracksObj = world.CreateObject("TrackManager");
    auto& tracks = tracksObj.AddComponent<TrackManager>();
    tracks.trackTemplates = content.trackTemplates;

    // Praise stays off the track, where the merging bubbles are.
    FeedbackManager::CreateDefault(world).avoid = [w = &world] {
        std::vector<eng::Vec3> course;
        if (const TrackPathHolder* track = w->FindComponent<TrackPathHolder>())
            for (float d = 0; d <= track->Length(); d += 0.3f)
                course.push_back(track->PointAt(d, eng::TrackPath::EndMode::Clamp));
        return course;
    };
    world.CreateObject("GameEventsManager").AddComponent<GameEventsManager>();
    CreateSurvivors(world, content);
    BuildEdges(world, content);

    eng::SceneObject& root = world.CreateObject("Level");
    auto& lvl = root.AddComponent<CustomLevel>();
    lvl._goalValue = level.goalValue;
    lvl._startingQueue = level.startingQueue;
    lvl._centeredCannon = level.centeredCannon;
    if (!level.track.empty()) {
        std::optional<eng::ObjectTemplate> tmpl;
        if (points) tmpl = MakeTrackTemplate(level.track, *points);
        if (tmpl)
            lvl.trackTemplate = std::move(*tmpl);
        else
            eng::Log::Error(level.source.string() + ": field \"track\" names \"" + level.track +
                            "\", which is not a usable track; the track manager picks one");
    }

    eng::SceneObject& queueObj = Child(world, root, "BubbleQueue");
    auto& queue = queueObj.AddComponent<BubbleQueue>();
    queue.mergeParticlesTemplate = content.effects.Template(effects::kMergeParticles);
    queue.goalBubbleParticlesTemplate = content.effects.Template(effects::kGoalBubbleParticles);
    queue.finalBoomParticlesTemplate = content.effects.Template(effects::kFinalBoomParticles);
    queue.goalConfettiParticlesTemplate = content.effects.Template(effects::kGoalConfettiParticles);
    queue.textFeedbacks = content.texts;
    lvl._queue = &queue;

    lvl._cannon = &BuildCannon(world, content, root);
    lvl._cannon->allowShotsBelow = level.allowShotsBelow;

    eng::SceneObject& shower =
        world.Instantiate(content.effects.Template(effects::kShowerParticles), &root.GetTransform());
    shower.SetName("ShowerParticles");
    lvl._showerParticles = shower.GetComponentInChildren<eng::ParticleSystem>(true);

    if (level.indy) {
        eng::SceneObject& indyObj = Child(world, root, "Indy");
        auto& figure = indyObj.AddComponent<eng::MeshRenderer>(eng::MeshKind::Sprite, eng::Vec2{0.6f, 0.6f});
        figure.GetMaterial().SetMainTexture(world.System<eng::TextureLibrary>().Get(eng::Textures::kStar));
        figure.SetSortingOrder(kCannonOrder);
        auto& indy = indyObj.AddComponent<Indy>();
        indy.startingPos = level.indy->startingPos;
        indy.speed = level.indy->speed;
        lvl._indy = &indy;
    }

    root.AddComponent<HoleWarning>().level = &lvl;
    if (level.centeredCannon && level.centeredHint) CenteredAimHint::Create(world, lvl);

    if (level.tutorial) {
        // Fainter than the player's own line: it shows, it does not aim.
        LineOfSight& hint = BuildAimLine(world, root, "TutorialLine", {1, 1, 1, 0.6f});
        auto& tutorial = world.CreateObject("AimTutorial").AddComponent<AimTutorial>();
        tutorial._ballLineOfSight = &hint;
        tutorial._level = &lvl;
        tutorial._cannonTip = lvl._cannon ? lvl._cannon->canonTip.Get() : nullptr;
    }
}

namespace {
void BuildFromFile(eng::World& world, const GameContent& content, const fs::path& file,
                   const fs::path& trackFolder) {
    std::string error;
    auto level = content::LoadLevel(file, error);
    if (!level) {
        eng::Log::Error(error + "; the level scene stays empty");
        return;
    }
    BuildLevelScene(world, content, *level, trackFolder);
}
}  // namespace

bool InstallSceneBuilder(eng::World& world, std::shared_ptr<const GameContent> content) {
    auto& scenes = world.System<eng::SceneManager>();
    if (content->sceneNames.size() < 2 || !scenes.SetBuildList(content->sceneNames)) {
        eng::Log::Error("the build list holds no level scene");
        return false;
    }
    auto playable = [content](int index) {
        return index >= 1 && size_t(index) < content->levels.size() &&
               content->levels[size_t(index)].has_value();
    };
    StaticSceneLoader::isLevelPlayable = playable;
    scenes.SetBuilder([content, playable](eng::World& w, int index) {
        if (index == 0) return BuildLoadingScene(w, *content);
        if (!playable(index)) {
            eng::Log::Error("scene " + std::to_string(index) + " has no playable level; it stays empty");
            return;
        }
        BuildLevelScene(w, *content, *content->levels[size_t(index)]);
    });
    return true;
}

bool InstallSingleLevelBuilder(eng::World& world, std::shared_ptr<const GameContent> content,
                               const fs::path& levelFile) {
    std::string error;
    if (!content::LoadLevel(levelFile, error)) {
        eng::Log::Error(error);
        return false;
    }
    auto& scenes = world.System<eng::SceneManager>();
    std::string name = levelFile.stem().string();
    if (name.empty() || name == "Loading") name = "LevelFile";
    if (!scenes.SetBuildList({"Loading", name})) return false;
    StaticSceneLoader::isLevelPlayable = {};
    scenes.SetBuilder([content, levelFile](eng::World& w, int index) {
        if (index == 0) return BuildLoadingScene(w, *content);
        BuildFromFile(w, *content, levelFile, levelFile.parent_path());
    });
    return true;
}

}  // namespace scenes
