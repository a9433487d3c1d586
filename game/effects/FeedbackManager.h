// FeedbackManager: the scene's service for visual feedback. ShakeCamera plays one of three
// camera shakes on a dedicated feedback camera, which is active only while a shake plays;
// GenerateTextFeedback pops a coloured, dark-outlined praise text over the play field, one at
// a time (a new one replaces the last), placed where it covers the least of what `avoid`
// names (the track and its chain). The chain calls both after merges and goal removals.
//
// Its fields are set by the scene; CreateDefault builds the usual rig (feedback camera, the
// three shake players, a canvas and the floating-text template) in one call.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rgba.h"
#include "engine/render/Camera.h"
#include "game/effects/CameraShakePlayer.h"
#include "game/effects/FeedbackType.h"
#include "game/framework/Singleton.h"

class FeedbackManager : public korvo::Singleton<FeedbackManager> {
public:
    static constexpr const char* FEEDBACK_CAMERA_TAG = "FeedbackCamera";
    // Sorting layer of the praise texts: above the play field's bubbles and effects.
    static constexpr int TEXT_SORTING_LAYER = 20;

    eng::ObjectTemplate TextFeedbackTemplate;       // the floating text; holds a TextLabel
    eng::Ref<eng::SceneObject> TextFeedbackCanvas;  // parent of the created texts
    eng::Ref<eng::SceneObject> FeedbackCameraObject;
    eng::Ref<eng::Camera> FeedbackCamera;
    eng::Ref<CameraShakePlayer> SmallCameraShakeFeedback;
    eng::Ref<CameraShakePlayer> MediumCameraShakeFeedback;
    eng::Ref<CameraShakePlayer> BigCameraShakeFeedback;
    // Optional: world points a praise text should stay clear of (the track's course); without
    // it, or when the canvas's own point is clear, texts go to the canvas's point.
    std::function<std::vector<eng::Vec3>()> avoid;
    // The clearance a text keeps from those points, and the spots it may move to (offsets from
    // the canvas, tried nearest first).
    static constexpr float TEXT_CLEARANCE = 0.75f;
    static constexpr float TEXT_HEIGHT = 0.9f;
    static constexpr float OUTLINE_WIDTH = 0.05f;
    static constexpr eng::Rgba kOutlineColor{0.08f, 0.05f, 0.16f, 1.0f};

    // Plays the shake of that strength; any other value, or a strength without a player,
    // does nothing.
    void ShakeCamera(FeedbackType cameraShakeType);
    // Shows one praise text; returns its object (null without a template).
    eng::SceneObject* GenerateTextFeedback(const std::string& feedbackMessage, const eng::Rgba& textColor);

    // Each enable puts the feedback camera where the main camera is.
    void OnEnabled() override;
    // Before the first frame the feedback camera takes the main camera's orthographic size.
    void OnStarted() override;

    // The praise text: a centred TextLabel 0.9 units high with a FloatingText, built
    // inactive, at the canvas's origin.
    static eng::ObjectTemplate DefaultTextFeedbackTemplate();
    // A "FeedbackManager" object with the manager and its rig: an inactive feedback camera
    // object, three shake players (small, medium, big) and a canvas at `textPosition`.
    static FeedbackManager& CreateDefault(eng::World& world, const eng::Vec3& textPosition = {0, 2.5f, 0});

private:
    CameraShakePlayer* PlayerFor(FeedbackType type) const;
    // The canvas-relative spot for a text of `chars` characters.
    eng::Vec3 PlaceText(size_t chars) const;

    eng::Ref<eng::SceneObject> _lastText;
};
