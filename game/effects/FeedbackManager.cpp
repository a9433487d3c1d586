// Camera shakes, praise texts and the feedback camera's alignment.
#include "game/effects/FeedbackManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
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
    // One at a time: texts of merges in a row would pile up over each other.
    if (eng::SceneObject* last = _lastText.Get()) eng::Destroy(*last);
    eng::SceneObject* canvas = TextFeedbackCanvas.Get();
    eng::SceneObject& text =
        GetWorld().Instantiate(TextFeedbackTemplate, canvas ? &canvas->GetTransform() : nullptr);
    if (auto* label = text.GetComponent<eng::TextLabel>()) {
        label->SetColor(textColor);
        label->SetText(feedbackMessage);
    }
    text.GetTransform().SetLocalPosition(text.GetTransform().LocalPosition() +
                                         PlaceText(feedbackMessage.size()));
    text.SetActive(true);
    _lastText = &text;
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

eng::Vec3 FeedbackManager::PlaceText(size_t chars) const {
    if (!avoid) return {};
    const std::vector<eng::Vec3> points = avoid();
    const eng::SceneObject* canvas = TextFeedbackCanvas.Get();
    const eng::Vec3 origin = canvas ? canvas->GetTransform().Position() : eng::Vec3{};
    eng::Camera* cam = eng::Camera::Main(GetWorld());
    // The box the text sweeps: its width, and its height plus the rise of its life.
    const float halfWidth = float(chars) * TEXT_HEIGHT * 0.33f, rise = 1.2f;
    // The box's least distance to the points; it stops looking once below `enough`.
    auto clearance = [&](const eng::Vec3& at, float enough = 0) {
        float best = 1e9f;
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 2; ++j) {
                const eng::Vec3 s =
                    at + eng::Vec3{halfWidth * (float(i) / 2 - 1),
                                   -TEXT_HEIGHT * 0.5f + (TEXT_HEIGHT + rise) * float(j) / 2, 0};
                for (const eng::Vec3& p : points) {
                    best = std::min(best, (eng::Vec3{p.x, p.y, 0} - s).Length());
                    if (best < enough) return best;
                }
            }
        return best;
    };
    if (points.empty() || clearance(origin) >= TEXT_CLEARANCE) return {};
    // Spots inside the view, clear of its top (the HUD) and bottom (the cannon).
    float left = -4, right = 4, bottom = -5, top = 6;
    if (cam) {
        const eng::Vec3 c = cam->GetTransform().Position();
        left = c.x - cam->HalfWidth() + halfWidth + 0.2f;
        right = c.x + cam->HalfWidth() - halfWidth - 0.2f;
        bottom = c.y - cam->HalfHeight() * 0.55f;
        top = c.y + cam->HalfHeight() * 0.7f - rise;
    }
    // Nearest spots first: the first fully clear one wins; else the clearest of all.
    std::vector<eng::Vec3> spots;
    for (float y = bottom; y <= top; y += 0.5f)
        for (float x = left; x <= right; x += 0.5f) spots.push_back({x, y, origin.z});
    std::stable_sort(spots.begin(), spots.end(), [&](const eng::Vec3& a, const eng::Vec3& b) {
        return (a - origin).LengthSquared() < (b - origin).LengthSquared();
    });
    eng::Vec3 bestAt = origin;
    float bestClear = clearance(origin);
    for (const eng::Vec3& at : spots) {
        const float c = clearance(at, bestClear);
        if (c <= bestClear) continue;
        bestAt = at;
        bestClear = c;
        if (c >= TEXT_CLEARANCE) break;
    }
    return bestAt - origin;
}

eng::ObjectTemplate FeedbackManager::DefaultTextFeedbackTemplate() {
    return {"TextFeedback", [](eng::SceneObject& root) {
                root.SetActive(false);
                auto& label = root.AddComponent<eng::TextLabel>("", TEXT_HEIGHT);
                label.SetAlignment(eng::TextAlign::Center);
                label.SetSortingLayer(TEXT_SORTING_LAYER);
                // A dark outline, so that light colours read on the light track as well as on
                // the dark backdrop.
                label.SetOutline(kOutlineColor, OUTLINE_WIDTH);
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
