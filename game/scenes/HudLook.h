// The look of the HUD, its panels and the loading scene: the palette, the sizes of the
// 1080 x 1920 reference layout, and the few pictures they need beyond the engine's built-in
// textures (a disc, a gear, rounded cards), painted once into the world's TextureLibrary.
#pragma once

#include <string>

#include "engine/core/World.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/render/Texture.h"
#include "game/ui/UiShapes.h"

namespace scenes::HudLook {

inline constexpr eng::Vec2 kReference{1080, 1920};
inline constexpr int kHudSortOrder = 10;

// The top bar and the goal circle hanging from its middle, in reference pixels.
inline constexpr float kBarMargin = 16, kBarHeight = 160;
inline constexpr float kGoalCircleDrop = 10;  // below the bar's middle
inline constexpr float kGoalCircleSize = 196;
inline constexpr eng::Vec2 kGoalTagSize{116, 42};
inline constexpr float kGoalTagRise = 2;  // its middle above the circle's bottom
// How far down from the top the HUD reaches: the bottom of the goal circle's "GOAL" tag.
inline constexpr float kHudDepth = kBarMargin + kBarHeight * 0.5f + kGoalCircleDrop + kGoalCircleSize * 0.5f -
                                   kGoalTagRise + kGoalTagSize.y * 0.5f;
inline constexpr int kPanelSortOrder = 20;

inline const eng::Rgba kText = eng::Rgba::White();
inline const eng::Rgba kInk = eng::Rgba::FromBytes(0x2B, 0x22, 0x50);      // dark text on cards
inline const eng::Rgba kInkSoft = eng::Rgba::FromBytes(0x6E, 0x66, 0x8C);  // captions on cards
inline const eng::Rgba kBar = eng::Rgba::FromBytes(
    0x0C, 0x0A, 0x22, 0xE6);  // top bar, nearly opaque: nothing of the field shows through
inline const eng::Rgba kChip = eng::Rgba::FromBytes(0x7B, 0x5C, 0xFF);  // the level chip
inline const eng::Rgba kCard = eng::Rgba::FromBytes(0xFD, 0xFB, 0xFF);
inline const eng::Rgba kShadow = eng::Rgba::FromBytes(0x00, 0x00, 0x00, 0x59);
inline const eng::Rgba kDimmer = eng::Rgba::FromBytes(0x06, 0x04, 0x18, 0xB3);
inline const eng::Rgba kGo = eng::Rgba::FromBytes(0x2E, 0xC4, 0x6B);     // next level
inline const eng::Rgba kRetry = eng::Rgba::FromBytes(0xFF, 0x86, 0x3B);  // try again
inline const eng::Rgba kGold = eng::Rgba::FromBytes(0xFF, 0xC9, 0x3C);
inline const eng::Rgba kStarSlot = eng::Rgba::FromBytes(0xE4, 0xE0, 0xEE);
inline const eng::Rgba kTextShadow = eng::Rgba::FromBytes(0x00, 0x00, 0x00, 0x66);
inline const eng::Rgba kVeil = eng::Rgba::FromBytes(0x0C, 0x0A, 0x22);  // over a scene as it comes up
inline const eng::Rgba kBarTrack = eng::Rgba::FromBytes(0xFF, 0xFF, 0xFF, 0x26);

// White pictures, to be tinted by an image's colour.
inline constexpr const char* kDisc = "hud_disc";
inline constexpr const char* kGear = "hud_gear";

// Makes the disc and the gear if the library lacks them.
void EnsureTextures(eng::World& world);
// Rounded cards and pills, shared with the popups.
using korvo::UiShapes::RoundedRect;

}  // namespace scenes::HudLook
