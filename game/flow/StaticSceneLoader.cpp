#include "game/flow/StaticSceneLoader.h"

#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"

bool StaticSceneLoader::CheckForInitialisation() {
    if (initialised) return false;
    LoadScene("Loading");
    return true;
}

void StaticSceneLoader::LoadScene(int sceneIndex) { eng::World::Current().System<eng::SceneManager>().LoadScene(sceneIndex); }

void StaticSceneLoader::LoadScene(const std::string& scene) {
    eng::World::Current().System<eng::SceneManager>().LoadScene(scene);
}
