// The loading scene: survivors, the title, the status line and the progress bar.
#include "game/scenes/LoadingScene.h"

#include "engine/render/TextureLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "game/effects/RandomBGGradientPicker.h"
#include "game/flow/SceneLoader.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/scenes/HudLook.h"
#include "game/ui/CanvasScalerExtension.h"

namespace scenes {

namespace look = HudLook;
using eng::Vec2;

namespace {

// The child is made in the parent's own world, so the two can't end up in different worlds.
eng::SceneObject& Node(eng::SceneObject& parent, const char* name) {
    return parent.GetWorld().CreateObject(name, &parent.GetTransform());
}

// Both anchors go to the same point, so the element doesn't stretch with its parent: `size` is its
// full width and height, and `position` its offset from that point.
eng::UiRect& Place(eng::SceneObject& obj, Vec2 anchor, Vec2 position, Vec2 size) {
    auto& r = obj.AddComponent<eng::UiRect>();
    r.SetAnchors(anchor, anchor);
    r.SetAnchoredPosition(position);
    r.SetSizeDelta(size);
    return r;
}

eng::UiImage& Picture(eng::SceneObject& obj, const eng::Rgba& color, eng::TextureId texture) {
    auto& img = obj.AddComponent<eng::UiImage>(color);
    img.SetTexture(texture);
    return img;
}

}  // namespace

void BuildLoadingScene(eng::World& world, const GameContent& content) {
    // Survivors that already exist are kept, so building this scene again doesn't double them.
    CreateSurvivors(world, content);
    look::EnsureTextures(world);
    auto& textures = world.System<eng::TextureLibrary>();

    // Everything visible below hangs under this canvas, so positions and sizes are in units of
    // look::kReference, not screen pixels.
    eng::SceneObject& canvas = world.CreateObject("LoadingCanvas");
    canvas.AddComponent<eng::UiScaler>().SetReferenceResolution(look::kReference);
    canvas.AddComponent<korvo::CanvasScalerExtension>();
    canvas.AddComponent<eng::Canvas>();

    eng::SceneObject& backdrop = Node(canvas, "Backdrop");
    backdrop.AddComponent<eng::UiRect>().Stretch();
    // Only the first backdrop is used, and only its texture, tinted white to keep its colours.
    // With no backdrops, the plain white texture fills the screen.
    const std::vector<eng::Material> backdrops = MakeBackdropMaterials(world);
    Picture(backdrop, eng::Rgba::White(),
            backdrops.empty() ? textures.Get(eng::Textures::kWhite) : backdrops.front().MainTexture());

    // A little chain of bubbles over the title.
    const eng::Rgba bubbles[] = {
        eng::Rgba::FromBytes(0xFF, 0x6B, 0x8B), eng::Rgba::FromBytes(0xFF, 0xC9, 0x3C),
        eng::Rgba::FromBytes(0x4C, 0xD9, 0x8A), eng::Rgba::FromBytes(0x4C, 0xA8, 0xFF)};
    // Subtracting 1.5 centres the four: x is -225, -75, 75 and 225. At 130 wide and 150 apart they
    // leave gaps of 20, and the odd ones sit 30 higher, at y 390. A fifth bubble needs a new
    // centre and another colour.
    for (int i = 0; i < 4; ++i) {
        eng::SceneObject& b = Node(canvas, "Bubble");
        const float x = (float(i) - 1.5f) * 150.0f;
        Place(b, {0.5f, 0.5f}, {x, 360.0f + (i % 2 ? 30.0f : 0.0f)}, {130, 130});
        Picture(b, bubbles[i], textures.Get(eng::Textures::kBall));
    }

    eng::SceneObject& title = Node(canvas, "Title");
    Place(title, {0.5f, 0.5f}, {0, 140}, {1000, 170});
    auto& titleText = title.AddComponent<eng::Label>("BUBBLETRACK", 116);
    titleText.SetStyle(eng::FontStyle::Bold);
    titleText.SetShadow(look::kTextShadow, {0, -6});

    constexpr Vec2 kBar{720, 44};
    eng::SceneObject& track = Node(canvas, "ProgressTrack");
    Place(track, {0.5f, 0.5f}, {0, -200}, kBar);
    // A corner radius of half the height, 22 here, gives the bar fully round ends.
    Picture(track, look::kBarTrack, look::RoundedRect(world, kBar, kBar.y * 0.5f));
    // The fill is a sibling of the track, not its child, so it repeats the track's position and
    // size; move or resize both together.
    eng::SceneObject& fill = Node(canvas, "ProgressBar");
    Place(fill, {0.5f, 0.5f}, {0, -200}, kBar);
    auto& bar = Picture(fill, look::kGold, look::RoundedRect(world, kBar, kBar.y * 0.5f));
    bar.SetFill(eng::FillMethod::Horizontal);
    bar.SetFillOrigin(eng::FillOrigin::Left);
    bar.SetFillAmount(0);

    eng::SceneObject& statusObj = Node(canvas, "Status");
    Place(statusObj, {0.5f, 0.5f}, {0, -290}, {900, 80});
    // Shown from the first frame; the loader takes it over from the next.
    auto& status = statusObj.AddComponent<eng::Label>(
        StaticSceneLoader::LoadingText(StaticSceneLoader::PREFIX_STATUS, 0), 46);
    status.SetStyle(eng::FontStyle::Bold);
    status.SetColor({1, 1, 1, 0.85f});

    // Made last, because the loader is handed the status label and the bar, which must exist by
    // then.
    world.CreateObject("SceneLoader").AddComponent<SceneLoader>(&status, &bar);
}

}  // namespace scenes
