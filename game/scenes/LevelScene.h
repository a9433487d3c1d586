// The assembler of the game's scenes from content/: the build list, the loading scene (index
// 0, game/scenes/LoadingScene) and the level scenes (the shared objects of a level, its
// backdrop and edges, the root "Level" with its chain, cannon and shower, and the aim
// tutorial where the level file asks for it).
//
// The normal start goes through the loading scene, which makes the survivors and then loads
// the saved level in the background:
//   auto content = scenes::LoadGameContent(content::ContentDir());
//   scenes::InstallSceneBuilder(world, content);        // build list and builder
//   world.System<eng::SceneManager>().LoadScene(0);     // "Loading"
// A run that starts at a level on purpose skips it:
//   scenes::CreateSurvivors(world, *content);           // framework, level manager, sound, HUD
//   StaticSceneLoader::initialised = true;
//   world.System<eng::SceneManager>().LoadScene(1);     // built at the end of the next Step
//
// The survivors must exist a frame before the first level loads: the level manager reads
// the saved progress before its first frame and only then takes notice of loaded scenes.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ObjectTemplate.h"
#include "engine/core/World.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "game/effects/FeedbackType.h"
#include "game/effects/ParticleEffectLibrary.h"
#include "game/gameplay/BubbleType.h"
#include "game/gameplay/GameConfigurationSO.h"
#include "game/scenes/ContentLoader.h"

namespace scenes {

struct TrackData {
    std::string name;  // the file's name without its ending
    std::vector<eng::Vec3> points;
};

// Everything a level scene is made from, read once at start.
struct GameContent {
    std::filesystem::path contentDir;
    GameConfigurationSO config;
    std::array<ColorTypeInfo, kBubbleTypeCount> colors{};
    std::vector<TextFeedback> texts;
    effects::ParticleEffectLibrary effects;
    // content/tracks, by name; the track manager picks among these.
    std::vector<TrackData> tracks;
    // A template per track that makes a path, in the same order; made once, shared by levels.
    std::vector<eng::ObjectTemplate> trackTemplates;
    // The build list's scene names and, by the same index, each level scene's file ("" for
    // the loading scene).
    std::vector<std::string> sceneNames;
    std::vector<std::filesystem::path> levelFiles;
    // Each level file as read at start, by the same index; nothing where it cannot be played.
    std::vector<std::optional<content::LevelFile>> levels;
};

// Reads config, colours, texts, effects, tracks and the build list (with its optional
// "levelFiles" map from scene name to a file under content/; without an entry "LevelN" is
// levels/levelNN.json). Problems are logged; the content is as complete as the files allow.
std::shared_ptr<GameContent> LoadGameContent(const std::filesystem::path& contentDir);

// Sets the build list and a builder that makes index 0 the loading scene and every other
// index the level of its file; a level that cannot be played is passed over for the next
// (StaticSceneLoader::isLevelPlayable). False when the build list holds no level.
bool InstallSceneBuilder(eng::World& world, std::shared_ptr<const GameContent> content);
// A build list of just "Loading" and this one level, for playing a single level file. Its
// track is looked up beside the file first, then in content/tracks. False (with the reason
// logged) when the file cannot be played.
bool InstallSingleLevelBuilder(eng::World& world, std::shared_ptr<const GameContent> content,
                               const std::filesystem::path& levelFile);

// The objects that survive scene loads, each made only when none exists yet: the framework's
// bootstrap (KorvoMain), the level manager, the sound manager and the HUD with its panels
// (game/scenes/HudScene).
void CreateSurvivors(eng::World& world, const GameContent& content);

// The level scene of `level` in the current (freshly loaded) scene: camera, game manager,
// bubble creator, track manager, feedback, game events, edges, and the root "Level".
// `trackFolder`, when given, is searched for the level's track before content/tracks.
void BuildLevelScene(eng::World& world, const GameContent& content, const content::LevelFile& level,
                     const std::filesystem::path& trackFolder = {});

// A track's object template: a "Track" root whose child "Path" holds the TrackPathHolder (and
// draws the track) and whose child "BlackHole" sits at the last point. Nothing when the points
// do not make a path.
std::optional<eng::ObjectTemplate> MakeTrackTemplate(const std::string& name,
                                                     const std::vector<eng::Vec3>& points);

// The radius of the black hole's trigger.
inline constexpr float kBlackHoleRadius = 0.3f;

// The shape the play field is laid out in (x -5.4 … 5.4, y -9.6 … 9.6): the camera widens its
// view on any screen narrower than this.
inline constexpr int kFieldAspectWidth = 9;
inline constexpr int kFieldAspectHeight = 16;

// The cover over a track's start: wider than the strip (1 unit), so its cut end never shows.
inline constexpr float kTrackMouthDiameter = 1.4f;
inline constexpr eng::Rgba kTrackMouthRim{0.48f, 0.36f, 0.94f, 1.0f};
inline constexpr eng::Rgba kTrackMouthInside{0.16f, 0.09f, 0.30f, 1.0f};

}  // namespace scenes
