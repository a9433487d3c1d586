// The build list, as the engine reads it and as the game reads it with its level files (in a
// content folder of its own, where the other files are missing).
#include <filesystem>

#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/scenes/LevelScene.h"
#include "tools/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    static const std::filesystem::path dir = [] {
        auto d = fuzz::Folder() / "content";
        std::filesystem::create_directories(d);
        return d;
    }();
    const auto file = fuzz::AsFile(data, size, "content/build.json");
    {
        eng::World world;
        world.System<eng::SceneManager>().LoadBuildList(file);
    }
    auto content = scenes::LoadGameContent(dir);
    fuzz::Check(content->levels.size() == content->levelFiles.size());
    eng::World world;
    if (scenes::InstallSceneBuilder(world, content)) {
        const int n = world.System<eng::SceneManager>().SceneCount();
        const int first = StaticSceneLoader::PlayableLevelFrom(1, n);
        fuzz::Check(first == -1 || (first >= 1 && first < n));
    }
    StaticSceneLoader::isLevelPlayable = {};
    return 0;
}
