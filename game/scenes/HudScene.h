// The HUD's scene content: under one surviving root "UserInterfaceManager" it builds the HUD
// canvas (the top bar with the level chip, the goal circle, the score and the settings gear,
// and the tutorial hand) and the panel canvas (tap-to-play, pre-level, win with its three
// stars, lose), and points the manager's fields at them. Laid out for a 1080 x 1920 reference
// screen; the canvases scale to the real one.
#pragma once

#include "engine/core/ObjectTemplate.h"
#include "engine/core/World.h"
#include "game/flow/UserInterfaceManager.h"

namespace scenes {

// Made in the current scene and marked to survive scene loads.
UserInterfaceManager& CreateHud(eng::World& world);

// The fraction of the screen's height from the top that the HUD's bar and goal circle take on
// a screen wider than 3 : 5, where the interface scales with the height alone; 0 on narrower
// (phone) screens, whose field is left as the tracks are laid out.
float HudDepthOnWideScreens(int screenWidth, int screenHeight);

// The white streak that flies from a removed goal bubble to the goal circle.
eng::ObjectTemplate GoalTrailTemplate();

// Opens the settings popup over the game and freezes time while it is up; time goes back to
// what it was when the popup closes, unless a screen of the HUD came or went meanwhile.
void OpenSettingsFromHud(eng::World& world);

}  // namespace scenes
