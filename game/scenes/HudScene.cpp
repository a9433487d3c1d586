// The HUD canvas, the panel canvas, the goal trail and the settings gear.
#include "game/scenes/HudScene.h"

#include <memory>
#include <string>

#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextureLibrary.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "game/flow/TapScreen.h"
#include "game/scenes/HudLook.h"
#include "game/scenes/UiFade.h"
#include "game/ui/CanvasScalerExtension.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/UIButton.h"

namespace scenes {

namespace look = HudLook;
using eng::Vec2;

namespace {

// The world's draw order puts trails above the bubbles and the track.
constexpr int kTrailOrder = 30;
// How much of the veil covers a scene in its first frame: its picture already shows through.
constexpr float kVeilStart = 0.6f;

eng::SceneObject& Node(eng::SceneObject& parent, const std::string& name) {
    return parent.GetWorld().CreateObject(name, &parent.GetTransform());
}

eng::UiRect& Place(eng::SceneObject& obj, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    auto* r = obj.GetComponent<eng::UiRect>();
    if (!r) r = &obj.AddComponent<eng::UiRect>();
    r->SetAnchors(anchor, anchor);
    r->SetPivot(pivot);
    r->SetAnchoredPosition(position);
    r->SetSizeDelta(size);
    return *r;
}

eng::UiRect& Fill(eng::SceneObject& obj, float margin = 0) {
    auto* r = obj.GetComponent<eng::UiRect>();
    if (!r) r = &obj.AddComponent<eng::UiRect>();
    r->Stretch(margin);
    return *r;
}

// Decoration lets touches through; only buttons and panels stop them.
eng::UiImage& Picture(eng::SceneObject& obj, const eng::Rgba& color, eng::TextureId texture,
                      bool stopsTouches = false) {
    auto& img = obj.AddComponent<eng::UiImage>(color);
    img.SetTexture(texture);
    img.SetRaycastTarget(stopsTouches);
    return img;
}

eng::TextureId Named(eng::World& world, std::string_view name) {
    return world.System<eng::TextureLibrary>().Get(name);
}

eng::Label& Text(eng::SceneObject& obj, const std::string& text, float size, eng::FontStyle style,
                 const eng::Rgba& color) {
    auto& label = obj.AddComponent<eng::Label>(text, size);
    label.SetStyle(style);
    label.SetColor(color);
    return label;
}

// A label child centred at `position` from the parent's anchor point.
eng::Label& TextAt(eng::SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                   const std::string& text, float em, eng::FontStyle style, const eng::Rgba& color) {
    eng::SceneObject& obj = Node(parent, name);
    Place(obj, anchor, {0.5f, 0.5f}, position, size);
    return Text(obj, text, em, style, color);
}

// A rounded card with a soft drop shadow, centred at `position` in its parent.
eng::SceneObject& Card(eng::SceneObject& parent, Vec2 size, Vec2 position, float radius) {
    eng::World& world = parent.GetWorld();
    const eng::TextureId shape = look::RoundedRect(world, size, radius);
    eng::SceneObject& shadow = Node(parent, "CardShadow");
    Place(shadow, {0.5f, 0.5f}, {0.5f, 0.5f}, position + Vec2{0, -16}, size + Vec2{8, 8});
    Picture(shadow, look::kShadow, shape);
    eng::SceneObject& card = Node(parent, "Card");
    Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    // A card stops touches, so that a tap on it does not aim the cannon underneath.
    Picture(card, look::kCard, shape, true);
    return card;
}

// A full-screen panel: a dimmer that stops touches; starts hidden.
eng::SceneObject& Panel(eng::SceneObject& canvas, const std::string& name) {
    eng::SceneObject& panel = Node(canvas, name);
    Fill(panel);
    Picture(panel, look::kDimmer, Named(canvas.GetWorld(), eng::Textures::kWhite), true);
    // Each showing fades in rather than cutting in.
    panel.AddComponent<UiFade>().rect = panel.GetComponent<eng::UiRect>();
    panel.SetActive(false);
    return panel;
}

// A big pill button with a darker lip under it and a caption. The engine's standard button,
// so the bot and keys can find and press it.
eng::Button& PillButton(eng::SceneObject& parent, const std::string& name, const std::string& caption,
                        const eng::Rgba& color, Vec2 anchor, Vec2 position, Vec2 size) {
    eng::World& world = parent.GetWorld();
    const eng::TextureId shape = look::RoundedRect(world, size, size.y * 0.5f);
    eng::SceneObject& lip = Node(parent, name + "Lip");
    Place(lip, anchor, {0.5f, 0.5f}, position + Vec2{0, -12}, size);
    Picture(lip, eng::Rgba(color.r * 0.7f, color.g * 0.7f, color.b * 0.7f, 1), shape);
    eng::SceneObject& obj = Node(parent, name);
    Place(obj, anchor, {0.5f, 0.5f}, position, size);
    auto& img = Picture(obj, color, shape, true);
    auto& button = obj.AddComponent<eng::Button>();
    button.SetTarget(&img);
    button.SetTints(eng::Rgba::White(), {0.85f, 0.85f, 0.85f, 1}, {0.7f, 0.7f, 0.7f, 0.6f});
    eng::SceneObject& textObj = Node(obj, "Caption");
    Fill(textObj);
    eng::Label& label = Text(textObj, caption, size.y * 0.42f, eng::FontStyle::Bold, look::kText);
    label.SetShadow(look::kTextShadow, {0, -4});
    return button;
}

// A gentle, endless swell of an element's scale, on unscaled time (it runs while the game is
// frozen under the panels).
void AddPulse(eng::SceneObject& obj, float seconds = 1.2f, float grow = 1.06f) {
    eng::AnimationClip clip("pulse", seconds, true);
    clip.Key("", eng::AnimProperty::Scale, 0, {1, 1, 1}, eng::Ease::InOutSine)
        .Key("", eng::AnimProperty::Scale, seconds * 0.5f, {grow, grow, 1}, eng::Ease::InOutSine)
        .Key("", eng::AnimProperty::Scale, seconds, {1, 1, 1});
    auto& animator = obj.AddComponent<eng::Animator>();
    animator.AddState("pulse", std::move(clip));
    animator.SetDefaultState("pulse");
    animator.SetUnscaledTime(true);
}

eng::SceneObject& MakeCanvas(eng::SceneObject& root, const std::string& name, int sortOrder) {
    eng::SceneObject& obj = Node(root, name);
    obj.AddComponent<eng::UiScaler>().SetReferenceResolution(look::kReference);
    obj.AddComponent<korvo::CanvasScalerExtension>();
    obj.AddComponent<eng::Canvas>().SetSortOrder(sortOrder);
    return obj;
}

// The top bar: level chip on the left, goal circle in the middle, score and gear on the right.
void BuildTopBar(UserInterfaceManager& ui, eng::SceneObject& hud) {
    eng::World& world = hud.GetWorld();
    constexpr float kMargin = look::kBarMargin, kBarHeight = look::kBarHeight;
    const Vec2 top{0.5f, 1};

    eng::SceneObject& bar = Node(hud, "TopBar");
    eng::UiRect& barRect = bar.AddComponent<eng::UiRect>();
    barRect.SetAnchors({0, 1}, {1, 1});
    barRect.SetPivot({0.5f, 1});
    barRect.SetOffsets({kMargin, -kMargin - kBarHeight}, {-kMargin, -kMargin});
    // The bar and the goal circle stop touches: a touch on them is not an aim.
    Picture(bar, look::kBar, look::RoundedRect(world, {look::kReference.x - 2 * kMargin, kBarHeight}, 64),
            true);
    ui._topBar = &barRect;

    // Level chip.
    eng::SceneObject& chip = Node(bar, "LevelChip");
    Place(chip, {0, 0.5f}, {0, 0.5f}, {24, 0}, {260, 88});
    Picture(chip, look::kChip, look::RoundedRect(world, {260, 88}, 44));
    eng::SceneObject& levelObj = Node(chip, "LevelText");
    Fill(levelObj);
    eng::Label& level = Text(levelObj, "LEVEL 1", 44, eng::FontStyle::Bold, look::kText);
    level.SetShadow(look::kTextShadow, {0, -3});
    ui._levelText = &level;

    // Score, right-aligned against the gear.
    eng::SceneObject& score = Node(bar, "Score");
    Place(score, {1, 0.5f}, {1, 0.5f}, {-150, 0}, {260, 140});
    eng::SceneObject& scoreCaption = Node(score, "Caption");
    Place(scoreCaption, {1, 1}, {1, 1}, {0, -6}, {260, 40});
    eng::Label& caption = Text(scoreCaption, "SCORE", 28, eng::FontStyle::Bold, {1, 1, 1, 0.65f});
    caption.SetAlignment(eng::UiAlign::Right);
    eng::SceneObject& scoreValue = Node(score, "Value");
    Place(scoreValue, {1, 0}, {1, 0}, {0, 8}, {260, 84});
    eng::Label& value = Text(scoreValue, "0", 64, eng::FontStyle::Bold, look::kText);
    value.SetAlignment(eng::UiAlign::Right);
    value.SetShadow(look::kTextShadow, {0, -4});
    ui._scoreTxt = &value;

    // The settings gear.
    eng::SceneObject& gear = Node(bar, "SettingsButton");
    Place(gear, {1, 0.5f}, {1, 0.5f}, {-24, 0}, {108, 108});
    Picture(gear, {1, 1, 1, 0.16f}, Named(world, look::kDisc), true);
    eng::SceneObject& icon = Node(gear, "Icon");
    Place(icon, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {72, 72});
    Picture(icon, look::kText, Named(world, look::kGear));
    auto& gearButton = gear.AddComponent<korvo::UIButton>();
    eng::World* w = &world;
    gearButton.onClick.Add([w] { OpenSettingsFromHud(*w); }, &gearButton);

    // The goal circle hangs from the bar's middle: a white disc (what pulses and what
    // trails aim at), the goal bubble's colour inside it, its value on top, "GOAL" below.
    eng::SceneObject& goal = Node(hud, "GoalCircle");
    Place(goal, top, {0.5f, 0.5f}, {0, -kMargin - kBarHeight * 0.5f - look::kGoalCircleDrop},
          {look::kGoalCircleSize, look::kGoalCircleSize});
    ui._goalCircle = &Picture(goal, look::kText, Named(world, look::kDisc), true);
    eng::SceneObject& bubble = Node(goal, "GoalBubble");
    Place(bubble, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {166, 166});
    ui._goalTint = &Picture(bubble, look::kChip, Named(world, eng::Textures::kBall));
    eng::SceneObject& goalValue = Node(goal, "GoalText");
    Place(goalValue, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {146, 110});
    eng::Label& goalText = Text(goalValue, "", 66, eng::FontStyle::Bold, look::kText);
    goalText.SetOutline({0, 0, 0, 0.35f}, 3);
    goalText.SetShrinkToFit(true);  // "2048" inside the bubble
    ui._goalText = &goalText;
    eng::SceneObject& tag = Node(goal, "GoalTag");
    Place(tag, {0.5f, 0}, {0.5f, 0.5f}, {0, look::kGoalTagRise}, look::kGoalTagSize);
    Picture(tag, look::kCard, look::RoundedRect(world, look::kGoalTagSize, look::kGoalTagSize.y * 0.5f));
    eng::SceneObject& tagText = Node(tag, "Text");
    Fill(tagText);
    Text(tagText, "GOAL", 26, eng::FontStyle::Bold, look::kInk);
}

// The hand sweeps from side to side above the cannon, as a finger would aim; the hint points
// the aiming line at its fingertip.
void BuildTutorial(UserInterfaceManager& ui, eng::SceneObject& canvas) {
    eng::World& world = canvas.GetWorld();
    eng::SceneObject& tutorial = Node(canvas, "Tutorial");
    Fill(tutorial);
    eng::SceneObject& hand = Node(tutorial, "Hand");
    // The pivot is the fingertip of the pointing hand picture.
    Place(hand, {0.5f, 0}, {0.44f, 0.95f}, {-260, 760}, {190, 190});
    Picture(hand, look::kText, Named(world, eng::Textures::kHand));
    constexpr float kSweep = 2.4f;
    eng::AnimationClip clip(UserInterfaceManager::TUTORIAL_STATE, kSweep, true);
    clip.Key("", eng::AnimProperty::Position, 0, {-260, 760, 0}, eng::Ease::InOutSine)
        .Key("", eng::AnimProperty::Position, kSweep * 0.5f, {260, 760, 0}, eng::Ease::InOutSine)
        .Key("", eng::AnimProperty::Position, kSweep, {-260, 760, 0});
    hand.AddComponent<eng::Animator>().AddState(UserInterfaceManager::TUTORIAL_STATE, std::move(clip));
    tutorial.SetActive(false);
    ui._tutorial = &tutorial;
}

void BuildTapToPlay(UserInterfaceManager& ui, eng::SceneObject& canvas) {
    eng::SceneObject& panel = Panel(canvas, "TapToPlay");
    eng::Label& title = TextAt(panel, "Title", {0.5f, 0.5f}, {0, 120}, {1000, 160}, "BUBBLETRACK", 112,
                               eng::FontStyle::Bold, look::kText);
    title.SetShadow(look::kTextShadow, {0, -6});
    eng::Label& hint = TextAt(panel, "Hint", {0.5f, 0.5f}, {0, -80}, {900, 100}, "TAP TO PLAY", 64,
                              eng::FontStyle::Bold, look::kGold);
    AddPulse(hint.Owner());
    panel.AddComponent<TapScreen>()._headsUpDisplay = ui._HUD;
    ui._tapToPlayScreen = &panel;
}

void BuildPreLevel(UserInterfaceManager& ui, eng::SceneObject& canvas) {
    eng::SceneObject& panel = Panel(canvas, "PreLevel");
    // A tap anywhere on the panel starts the level.
    auto& tap = panel.AddComponent<eng::Button>();
    tap.SetTints(eng::Rgba::White(), eng::Rgba::White(), eng::Rgba::White());
    UserInterfaceManager* manager = &ui;
    tap.OnClick().Add([manager] { manager->HidePreLevelScreen(); }, manager);

    eng::SceneObject& card = Card(panel, {820, 560}, {0, 40}, 72);
    ui._preLevelText = &TextAt(card, "LevelText", {0.5f, 1}, {0, -170}, {760, 160}, "LEVEL 1", 128,
                               eng::FontStyle::Bold, look::kInk);
    TextAt(card, "Subtitle", {0.5f, 1}, {0, -280}, {760, 60}, "Merge the chain before it gets away", 38,
           eng::FontStyle::Regular, look::kInkSoft);
    eng::SceneObject& play = Node(card, "Play");
    Place(play, {0.5f, 0}, {0.5f, 0.5f}, {0, 120}, {480, 130});
    Picture(play, look::kGo, look::RoundedRect(canvas.GetWorld(), {480, 130}, 65));
    eng::SceneObject& playText = Node(play, "Caption");
    Fill(playText);
    Text(playText, "TAP TO PLAY", 54, eng::FontStyle::Bold, look::kText)
        .SetShadow(look::kTextShadow, {0, -4});
    AddPulse(play);
    ui._preLevelScreen = &panel;
}

void BuildWin(UserInterfaceManager& ui, eng::SceneObject& canvas) {
    eng::World& world = canvas.GetWorld();
    eng::SceneObject& panel = Panel(canvas, "Win");
    eng::SceneObject& card = Card(panel, {880, 940}, {0, 0}, 80);
    TextAt(card, "Title", {0.5f, 1}, {0, -110}, {820, 110}, "LEVEL COMPLETE!", 72, eng::FontStyle::Bold,
           look::kInk);

    // Three stars, the middle one larger and higher; each shows first as a grey slot.
    struct Slot {
        float x, y, scale;
    };
    const Slot slots[] = {{-250, -340, UserInterfaceManager::STAR_SMALL_SCALE},
                          {0, -300, UserInterfaceManager::STAR_BIG_SCALE},
                          {250, -340, UserInterfaceManager::STAR_SMALL_SCALE}};
    constexpr float kStar = 250;
    const eng::TextureId star = Named(world, eng::Textures::kStar);
    for (int i = 0; i < 3; ++i) {
        const Slot& s = slots[i];
        eng::SceneObject& slot = Node(card, "StarSlot" + std::to_string(i));
        Place(slot, {0.5f, 1}, {0.5f, 0.5f}, {s.x, s.y}, Vec2{kStar, kStar} * s.scale + Vec2{18, 18});
        Picture(slot, look::kStarSlot, star);
        eng::SceneObject& gold = Node(card, "Star" + std::to_string(i));
        Place(gold, {0.5f, 1}, {0.5f, 0.5f}, {s.x, s.y}, {kStar, kStar});
        Picture(gold, look::kGold, star);
        gold.GetTransform().SetLocalScale({s.scale, s.scale, 1});
        ui._starObjs.push_back(&gold);
    }
    ui._winScoreText = &TextAt(card, "Score", {0.5f, 1}, {0, -540}, {820, 80}, "SCORE 0", 60,
                               eng::FontStyle::Bold, look::kInkSoft);
    eng::Button& next = PillButton(card, "NextButton", "NEXT", look::kGo, {0.5f, 0}, {0, 150}, {560, 150});
    UserInterfaceManager* manager = &ui;
    next.OnClick().Add([manager] { manager->WinButtonPressed(); }, manager);
    ui._winScreen = &panel;
}

void BuildLose(UserInterfaceManager& ui, eng::SceneObject& canvas) {
    eng::World& world = canvas.GetWorld();
    eng::SceneObject& panel = Panel(canvas, "Lose");
    eng::SceneObject& card = Card(panel, {880, 860}, {0, 0}, 80);
    TextAt(card, "Title", {0.5f, 1}, {0, -110}, {820, 110}, "SO CLOSE!", 88, eng::FontStyle::Bold,
           look::kInk);
    // The black hole that swallowed the chain.
    eng::SceneObject& hole = Node(card, "BlackHole");
    Place(hole, {0.5f, 1}, {0.5f, 0.5f}, {0, -330}, {230, 230});
    Picture(hole, eng::Rgba::FromBytes(0x1A, 0x10, 0x33), Named(world, look::kDisc));
    eng::SceneObject& ring = Node(hole, "Ring");
    Place(ring, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {270, 270});
    Picture(ring, look::kChip, Named(world, eng::Textures::kRing));
    eng::Label& why = TextAt(card, "Reason", {0.5f, 1}, {0, -530}, {760, 120},
                             "The chain reached the black hole", 44, eng::FontStyle::Regular, look::kInkSoft);
    why.SetWrap(true);
    eng::Button& retry =
        PillButton(card, "RetryButton", "TRY AGAIN", look::kRetry, {0.5f, 0}, {0, 150}, {560, 150});
    UserInterfaceManager* manager = &ui;
    retry.OnClick().Add([manager] { manager->LoseButtonPressed(); }, manager);
    ui._loseScreen = &panel;
}

}  // namespace

eng::ObjectTemplate GoalTrailTemplate() {
    return {"GoalTrail", [](eng::SceneObject& root) {
                eng::World& world = root.GetWorld();
                auto& textures = world.System<eng::TextureLibrary>();
                auto& trail = root.AddComponent<eng::TrailRenderer>();
                trail.SetTime(0.3f);
                trail.SetWidth(0.42f);
                trail.SetEndWidth(0);
                trail.SetMaterial(
                    eng::Material("GoalTrail", eng::Rgba::White(), textures.Get(eng::Textures::kWhite)));
                trail.SetSortingOrder(kTrailOrder);
                eng::SceneObject& head = world.CreateObject("Head", &root.GetTransform());
                auto& glow = head.AddComponent<eng::MeshRenderer>(eng::MeshKind::Sprite, Vec2{0.8f, 0.8f});
                glow.GetMaterial().SetMainTexture(textures.Get(eng::Textures::kParticle));
                glow.SetSortingOrder(kTrailOrder + 1);
            }};
}

UserInterfaceManager& CreateHud(eng::World& world) {
    look::EnsureTextures(world);
    eng::SceneObject& root = world.CreateObject("UserInterfaceManager");
    auto& ui = root.AddComponent<UserInterfaceManager>();
    ui._trailTemplate = GoalTrailTemplate();

    eng::SceneObject& hudCanvas = MakeCanvas(root, "HudCanvas", look::kHudSortOrder);
    eng::SceneObject& hud = Node(hudCanvas, "HUD");
    Fill(hud);
    BuildTopBar(ui, hud);
    // Shown by the level's goal (or the tap-to-play panel), not before.
    hud.SetActive(false);
    ui._HUD = &hud;
    BuildTutorial(ui, hudCanvas);

    eng::SceneObject& panels = MakeCanvas(root, "PanelCanvas", look::kPanelSortOrder);
    BuildTapToPlay(ui, panels);
    BuildPreLevel(ui, panels);
    BuildWin(ui, panels);
    BuildLose(ui, panels);

    // A veil over everything that lifts after each scene change: the new scene's first frame
    // is already its picture (it is set up before it is drawn), seen through the veil.
    eng::SceneObject& veilCanvas = MakeCanvas(root, "VeilCanvas", look::kPanelSortOrder + 5);
    eng::SceneObject& veil = Node(veilCanvas, "SceneVeil");
    Fill(veil);
    Picture(veil, look::kVeil, Named(world, eng::Textures::kWhite));
    auto& fade = veil.AddComponent<UiFade>();
    fade.rect = veil.GetComponent<eng::UiRect>();
    fade.from = kVeilStart;
    fade.to = 0;
    fade.seconds = UiFade::kSceneSeconds;
    fade.playWhenShown = false;
    veil.GetComponent<eng::UiRect>()->SetAlpha(0);
    eng::Ref<UiFade> fadeRef(&fade);
    world.System<eng::SceneManager>().SubscribeLoaded(
        [fadeRef](int, const std::string&) {
            if (UiFade* f = fadeRef.Get()) f->Play();
        },
        &fade);
    return ui;
}

void OpenSettingsFromHud(eng::World& world) {
    UserInterfaceManager* ui = UserInterfaceManager::Instance();
    const float before = eng::Time::Scale();
    const UserInterfaceManager::Screen screen = ui ? ui->CurrentScreen() : UserInterfaceManager::Screen::None;
    eng::Time::SetScale(0);
    korvo::PopupSettings* popup = korvo::OpenSettingsPopup(world, [before, screen] {
        // A screen that came or went meanwhile has set time itself.
        UserInterfaceManager* now = UserInterfaceManager::Instance();
        if (now && now->CurrentScreen() != screen) return;
        eng::Time::SetScale(before);
    });
    if (!popup) eng::Time::SetScale(before);
}

float HudDepthOnWideScreens(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return 0;
    // Matching the height, the interface's scale is the screen's height over the reference's.
    if (korvo::CanvasScalerExtension::WeightFor(screenWidth, screenHeight) < 1) return 0;
    return look::kHudDepth / look::kReference.y;
}

}  // namespace scenes
