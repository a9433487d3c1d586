// The loading scene "Loading" (build index 0): the managers that outlive every scene (made
// here, a frame before the first level, so the level manager has read the saved progress in
// time), and a screen with the game's name, a status line and a progress bar, driven by the
// scene service while it loads the saved level in the background.
#pragma once

#include "engine/core/World.h"
#include "game/scenes/LevelScene.h"

namespace scenes {

void BuildLoadingScene(eng::World& world, const GameContent& content);

}  // namespace scenes
