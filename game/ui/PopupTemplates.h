// The look of the ready-made popups, built in code: a dimmer over the screen that stops
// touches, a rounded card with a title, a body and pill buttons, and the "IN" and "OUT" animator states
// (the panel slides up from below while the popup fades in, and back down as it fades out).
// The slides run on unscaled time: popups mostly come up while the game is frozen.
//
// CreatePopupLayer makes the canvas that popups live on, with a Popups that knows the
// templates of the confirm, info and settings popups.
#pragma once

#include <string>
#include <vector>

#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiImage.h"
#include "game/ui/Popups.h"
#include "game/ui/UIButton.h"

namespace korvo {

namespace PopupLook {
inline constexpr float SLIDE_SECONDS = 0.3f;
// How far below its resting place the panel starts, in reference pixels.
inline constexpr float SLIDE_DISTANCE = 1500.0f;
inline constexpr int LAYER_SORT_ORDER = 100;
inline const eng::Rgba DIMMER = eng::Rgba::FromBytes(0x06, 0x04, 0x18, 0xB3);
inline const eng::Rgba PANEL = eng::Rgba::FromBytes(0xFD, 0xFB, 0xFF);
inline const eng::Rgba BUTTON = eng::Rgba::FromBytes(0xE9, 0xE5, 0xF3);
inline const eng::Rgba ACCENT = eng::Rgba::FromBytes(0x7B, 0x5C, 0xFF);
inline const eng::Rgba TEXT = eng::Rgba::FromBytes(0x2B, 0x22, 0x50);  // on the panel and on BUTTON
inline const eng::Rgba TEXT_ON_ACCENT = eng::Rgba::White();
inline constexpr float PANEL_CORNER = 72;
}  // namespace PopupLook

// Adds the standard "IN" and "OUT" states (animating the child "Panel") on unscaled time.
void AddStandardSlide(eng::Animator& animator, float seconds = PopupLook::SLIDE_SECONDS);

// Makes `root` a popup frame: stretched over its parent, a dimmer, the standard slide, and a
// centred child "Panel" of `panelSize`, which it returns.
eng::SceneObject& BuildPopupFrame(eng::SceneObject& root, eng::Vec2 panelSize);

// A label in `parent`, anchored at the parent's top centre, its top `top` below that edge.
eng::Label& AddPopupLabel(eng::SceneObject& parent, const std::string& name, const std::string& text,
                          float size, float top, eng::Vec2 rectSize,
                          eng::FontStyle style = eng::FontStyle::Regular);

// A UIButton with a pill image and a caption, centred at `position` from its parent's bottom
// centre. The caption label is returned through `caption` when given.
UIButton& AddPopupButton(eng::SceneObject& parent, const std::string& name, const std::string& text,
                         eng::Vec2 position, eng::Vec2 size, const eng::Rgba& color = PopupLook::BUTTON,
                         eng::Label** caption = nullptr);

// Colours a popup button as chosen (ACCENT) or not (BUTTON), its caption to match.
void PaintPopupButton(eng::UiImage& button, bool chosen);

eng::ObjectTemplate ConfirmPopupTemplate();
eng::ObjectTemplate InfoPopupTemplate();
// Confirm, info and settings.
std::vector<PopupTemplate> StandardPopupTemplates();

// A canvas above the game's ("PopupCanvas") holding a "Popups" object with the standard
// templates; popups are made as children of the canvas.
Popups& CreatePopupLayer(eng::World& world, int sortOrder = PopupLook::LAYER_SORT_ORDER);

}  // namespace korvo
