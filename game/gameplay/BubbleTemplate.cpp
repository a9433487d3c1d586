// The bubble template: the objects and components of one bubble, built from content data.
#include "game/gameplay/BubbleTemplate.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Body.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TextureLibrary.h"
#include "engine/render/TrailRenderer.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/BubbleLook.h"
#include "game/gameplay/Emoji.h"

namespace {

// Sorting: the trail under the ball; the cue and the label over it, in the ball's own place
// (made in that order, they follow it in the draw list), so a renderer can draw a ball with
// what lies on it as one picture.
constexpr int kTrailOrder = 0;
constexpr int kBallOrder = 1;
constexpr int kCueOrder = kBallOrder;
constexpr int kLabelOrder = kBallOrder;

// The cue pictures: white, tinted with the digits' ink; a ring and a ring of dots just inside
// the ball's rim, clear of the digits.
constexpr int kCueTextureSize = 128;
constexpr float kCueRadius = 0.43f;  // of the picture's size, at the ring's middle
constexpr float kCueHalfWidth = 0.025f;
constexpr int kCueDots = 10;
constexpr float kCueDotRadius = 0.045f;

eng::Image PaintCue(bool dotted) {
    const int n = kCueTextureSize;
    eng::Image img(n, n);
    const float px = 1.0f / float(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = (float(x) + 0.5f) * px - 0.5f, v = (float(y) + 0.5f) * px - 0.5f;
            float d;  // signed distance to the mark, in picture widths
            if (!dotted) {
                d = std::fabs(std::sqrt(u * u + v * v) - kCueRadius) - kCueHalfWidth;
            } else {
                const float step = 6.2831853f / float(kCueDots);
                const float a = std::atan2(v, u);
                const float nearest = std::round(a / step) * step;
                const float cx = std::cos(nearest) * kCueRadius, cy = std::sin(nearest) * kCueRadius;
                d = std::sqrt((u - cx) * (u - cx) + (v - cy) * (v - cy)) - kCueDotRadius;
            }
            img.SetPixel(x, y, {1, 1, 1, std::clamp(0.5f - d / px, 0.0f, 1.0f)});
        }
    return img;
}

eng::TextureId CueTexture(eng::TextureLibrary& textures, bool dotted) {
    const char* name = dotted ? kBubbleCueDotsTexture : kBubbleCueRingTexture;
    if (eng::TextureId id = textures.Find(name); id) return id;
    return textures.Add(name, PaintCue(dotted));
}

void BuildParts(eng::SceneObject& root, Bubble& bubble,
                const std::array<ColorTypeInfo, kBubbleTypeCount>& colors) {
    eng::World& world = root.GetWorld();
    root.SetTag(Bubble::TAG);
    bubble.colorTypePairs = colors;
    auto& textures = world.System<eng::TextureLibrary>();
    bubble.rainbowMaterial =
        eng::Material("Rainbow", eng::Rgba::White(), textures.Get(eng::Textures::kRainbow));

    auto& ball = root.AddComponent<eng::MeshRenderer>(eng::MeshKind::Circle,
                                                      eng::Vec2{kBubbleBallDiameter, kBubbleBallDiameter});
    ball.SetSortingOrder(kBallOrder);

    // The value's second cue; Setup picks the picture or hides it.
    eng::SceneObject& cueObj = world.CreateObject("Cue", &root.GetTransform());
    auto& cue = cueObj.AddComponent<eng::MeshRenderer>(eng::MeshKind::Sprite,
                                                       eng::Vec2{kBubbleBallDiameter, kBubbleBallDiameter});
    cue.SetSortingOrder(kCueOrder);
    bubble.cueTextures = {CueTexture(textures, false), CueTexture(textures, true)};
    bubble.SetCue(&cue);

    eng::SceneObject& labelObj = world.CreateObject("Label", &root.GetTransform());
    auto& label = labelObj.AddComponent<eng::TextLabel>("", kBubbleBallDiameter * bt::LabelHeightShare(1));
    label.SetAlignment(eng::TextAlign::Center);
    label.SetSortingOrder(kLabelOrder);

    eng::SceneObject& trailObj = world.CreateObject("Trail", &root.GetTransform());
    auto& trail = trailObj.AddComponent<eng::TrailRenderer>();
    trail.SetTime(0.2f);
    trail.SetWidth(kBubbleBallDiameter * 0.8f);
    trail.SetEndWidth(0.0f);
    trail.SetSortingOrder(kTrailOrder);
    trailObj.SetActive(false);

    root.AddComponent<eng::SphereCollider>(kBubbleColliderRadius);
    root.AddComponent<eng::Body>();

    bubble.SetParts(&ball, &label, &trail);
}

}  // namespace

eng::ObjectTemplate MakeBubbleTemplate(const std::array<ColorTypeInfo, kBubbleTypeCount>& colors) {
    return {"Bubble", [colors](eng::SceneObject& root) {
                auto& bubble = root.AddComponent<Bubble>();
                BuildParts(root, bubble, colors);
            }};
}

eng::ObjectTemplate MakeEmojiTemplate(const std::array<ColorTypeInfo, kBubbleTypeCount>& colors,
                                      const std::array<std::string, kBubbleTypeCount>& faceTextures) {
    return {"Emoji", [colors, faceTextures](eng::SceneObject& root) {
                auto& emoji = root.AddComponent<Emoji>();
                BuildParts(root, emoji, colors);
                auto& textures = root.GetWorld().System<eng::TextureLibrary>();
                for (size_t i = 0; i < faceTextures.size(); ++i) {
                    emoji.imageTypePairs[i].type = FromNumber(int(i));
                    emoji.imageTypePairs[i].face = textures.Get(faceTextures[i]);
                }
            }};
}
