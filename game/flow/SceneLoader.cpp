// The loading scene's driver of the scene service.
#include "game/flow/SceneLoader.h"

#include "game/flow/StaticSceneLoader.h"

void SceneLoader::OnCreated() {
    StaticSceneLoader::SetNewOwner(this, status.Get(), progress.Get());
    StaticSceneLoader::ResetAll();
}

void SceneLoader::OnUpdate() {
    StaticSceneLoader::Update();
}
