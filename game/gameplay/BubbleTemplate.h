// The recipe of a bubble's scene object: the Bubble (or Emoji) component with the colour
// table and the rainbow look, a circle ball renderer 0.8 units wide on the root, a value
// label child, a trail child (hidden until the bubble is shot), a sphere trigger with a body, and the tag
// "Bubble". BubbleCreator instantiates it; the diameter every bubble uses is measured from the ball's bounds
// at setup, so resizing the ball here resizes the chain.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/ObjectTemplate.h"
#include "game/gameplay/BubbleType.h"

inline constexpr float kBubbleBallDiameter = 0.8f;
// A hair under half the ball: chain neighbours stand exactly one diameter apart, and a trigger
// that just touches would flicker in and out of contact with rounding as the chain rolls.
inline constexpr float kBubbleColliderRadius = 0.39f;

// Contact groups. A chain bubble cares only about shots and the black hole: chain neighbours
// and the field's edges (which act on shots alone) are never tested against it.
inline constexpr uint32_t kChainContactGroup = 1u << 1;
inline constexpr uint32_t kEdgeContactGroup = 1u << 2;
inline constexpr uint32_t kChainContactMask = ~(kChainContactGroup | kEdgeContactGroup);

// The pictures of the values' second cue, painted into the TextureLibrary on first use.
inline constexpr const char* kBubbleCueRingTexture = "bubble_cue_ring";
inline constexpr const char* kBubbleCueDotsTexture = "bubble_cue_dots";

eng::ObjectTemplate MakeBubbleTemplate(const std::array<ColorTypeInfo, kBubbleTypeCount>& colors);
// The same with an Emoji: `faceTextures` names the TextureLibrary picture of each value.
eng::ObjectTemplate MakeEmojiTemplate(const std::array<ColorTypeInfo, kBubbleTypeCount>& colors,
                                      const std::array<std::string, kBubbleTypeCount>& faceTextures);
