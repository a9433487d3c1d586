// Camera shakes, praise texts and the feedback camera's alignment.
#include "game/effects/FeedbackManager.h"

#include "engine/core/World.h"
#include "engine/render/TextLabel.h"
#include "game/effects/FloatingText.h"

CameraShakePlayer* FeedbackManager::PlayerFor(FeedbackType type) const {
    switch (type) {
        case FeedbackType::Small:
            return SmallCameraShakeFeedback.Get();
        case FeedbackType::Medium:
            return MediumCameraShakeFeedback.Get();
        case FeedbackType::Big:
            return BigCameraShakeFeedback.Get();
    }
    return nullptr;
}

void FeedbackManager::ShakeCamera(FeedbackType cameraShakeType) {
    CameraShakePlayer* player = PlayerFor(cameraShakeType);
    // Without a player nothing would ever switch the camera off again.
    if (!player) return;
    if (eng::SceneObject* cam = FeedbackCameraObject.Get()) cam->SetActive(true);
    eng::Ref<eng::SceneObject> cameraObject = FeedbackCameraObject;
    player->Play([cameraObject] {
        if (eng::SceneObject* cam = cameraObject.Get()) cam->SetActive(false);
    });
}

eng::SceneObject* FeedbackManager::GenerateTextFeedback(const std::string& feedbackMessage,
                                                        const eng::Rgba& textColor) {
    if (!TextFeedbackTemplate) return nullptr;
    eng::SceneObject* canvas = TextFeedbackCanvas.Get();
    eng::SceneObject& text =
        GetWorld().Instantiate(TextFeedbackTemplate, canvas ? &canvas->GetTransform() : nullptr);
    if (auto* label = text.GetComponentInChildren<eng::TextLabel>(true)) {
        label->SetColor(textColor);
        label->SetText(feedbackMessage);
    }
    text.SetActive(true);
    return &text;
}

void FeedbackManager::OnEnabled() {
    eng::Camera* main = eng::Camera::Main(GetWorld());
    eng::SceneObject* cam = FeedbackCameraObject.Get();
    if (!main || !cam) return;
    cam->GetTransform().SetPosition(main->GetTransform().Position());
    cam->GetTransform().SetRotation(main->GetTransform().Rotation());
}

void FeedbackManager::OnStarted() {
    eng::Camera* main = eng::Camera::Main(GetWorld());
    if (main && FeedbackCamera) FeedbackCamera->SetOrthographicSize(main->OrthographicSize());
}

eng::ObjectTemplate FeedbackManager::DefaultTextFeedbackTemplate() {
    return {"TextFeedback", [](eng::SceneObject& root) {
                root.SetActive(false);
                auto& label = root.AddComponent<eng::TextLabel>("", 0.9f);
                label.SetAlignment(eng::TextAlign::Center);
                label.SetSortingLayer(TEXT_SORTING_LAYER);
                root.AddComponent<FloatingText>();
            }};
}

FeedbackManager& FeedbackManager::CreateDefault(eng::World& world, const eng::Vec3& textPosition) {
    eng::SceneObject& root = world.CreateObject("FeedbackManager");
    eng::Transform* parent = &root.GetTransform();

    eng::SceneObject& camObject = world.CreateObject("FeedbackCamera", parent);
    camObject.SetTag(FEEDBACK_CAMERA_TAG);
    auto& camera = camObject.AddComponent<eng::Camera>();
    // While a shake plays, the picture is drawn through this camera instead of the main one.
    camera.SetDrawPriority(1);
    camObject.SetActive(false);

    struct Strength {
        const char* name;
        float duration, amplitude, frequency, roll;
        uint32_t seed;
    };
    const Strength strengths[3] = {
        {"SmallCameraShake", 0.18f, 0.07f, 24.0f, 0.0f, 11},
        {"MediumCameraShake", 0.28f, 0.14f, 22.0f, 0.6f, 23},
        {"BigCameraShake", 0.45f, 0.28f, 18.0f, 1.5f, 37},
    };
    CameraShakePlayer* players[3] = {};
    for (int i = 0; i < 3; ++i) {
        eng::SceneObject& o = world.CreateObject(strengths[i].name, parent);
        auto& p = o.AddComponent<CameraShakePlayer>();
        p.target = &camObject;
        p.duration = strengths[i].duration;
        p.amplitude = strengths[i].amplitude;
        p.frequency = strengths[i].frequency;
        p.rollDegrees = strengths[i].roll;
        p.seed = strengths[i].seed;
        players[i] = &p;
    }

    eng::SceneObject& canvas = world.CreateObject("TextFeedbackCanvas", parent);
    canvas.GetTransform().SetPosition(textPosition);

    // The fields are in place before the manager's enable hook runs, as in a loaded scene.
    root.SetActive(false);
    auto& manager = root.AddComponent<FeedbackManager>();
    manager.TextFeedbackTemplate = DefaultTextFeedbackTemplate();
    manager.TextFeedbackCanvas = &canvas;
    manager.FeedbackCameraObject = &camObject;
    manager.FeedbackCamera = &camera;
    manager.SmallCameraShakeFeedback = players[0];
    manager.MediumCameraShakeFeedback = players[1];
    manager.BigCameraShakeFeedback = players[2];
    root.SetActive(true);
    return manager;
}
