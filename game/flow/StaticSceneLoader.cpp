// Scene changes and the start-up check for the loading scene.
#include "game/flow/StaticSceneLoader.h"

#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "game/utils/FrameRateMeter.h"

bool StaticSceneLoader::CheckForInitialisation() {
    if (initialised) return false;
    LoadScene("Loading");
    return true;
}

// The hitch of a scene change is not a frame rate worth measuring.
static void SkipMeterFrames() {
    Korvo::Utils::FrameRateMeter::paused = Korvo::Utils::FrameRateMeter::PAUSE_ON_SCENE_LOAD;
}

void StaticSceneLoader::LoadScene(int sceneIndex) {
    SkipMeterFrames();
    eng::World::Current().System<eng::SceneManager>().LoadScene(sceneIndex);
}

void StaticSceneLoader::LoadScene(const std::string& scene) {
    SkipMeterFrames();
    eng::World::Current().System<eng::SceneManager>().LoadScene(scene);
}
