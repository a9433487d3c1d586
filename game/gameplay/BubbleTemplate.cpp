// The bubble template: the objects and components of one bubble, built from content data.
#include "game/gameplay/BubbleTemplate.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Body.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TextureLibrary.h"
#include "engine/render/TrailRenderer.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/Emoji.h"

namespace {

// Sorting: the trail under the ball, the label over it.
constexpr int kTrailOrder = 0;
constexpr int kBallOrder = 1;
constexpr int kLabelOrder = 2;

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

    eng::SceneObject& labelObj = world.CreateObject("Label", &root.GetTransform());
    auto& label = labelObj.AddComponent<eng::TextLabel>("", kBubbleBallDiameter * 0.45f);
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
