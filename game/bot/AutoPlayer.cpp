// The bot's frame: read the scene, answer with fingers.
#include "game/bot/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/input/TouchInput.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiRect.h"
#include "game/flow/GameManager.h"
#include "game/flow/UserInterfaceManager.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/BubbleTemplate.h"
#include "game/gameplay/Cannon.h"
#include "game/gameplay/CustomLevel.h"
#include "game/gameplay/TrackPathHolder.h"

namespace bot {

namespace {

using Screen = UserInterfaceManager::Screen;

// Frames between the plan and the shot's first move: down, move, up, then the recoil.
constexpr int kFingerFrames = 3;
constexpr float kRecoilSeconds = 0.25f;
// A release that the cannon has not turned into a shot by then was dropped.
constexpr float kReleaseTimeout = 1.0f;
// How far from the cannon, in pixels, a centred-mode drag runs.
constexpr float kDragPixels = 300.0f;
// Margin in pixels that keeps fingers inside the screen and clear of the cannon's dead zone.
constexpr float kEdgePixels = 8.0f;
constexpr float kAboveCannonPixels = Cannon::MIN_AIM_HEIGHT_PIXELS + 10.0f;
// An end screen still up this long after its button was pressed did not hear the press.
constexpr float kEndPressRetrySeconds = 5.0f;

}  // namespace

AutoPlayer::AutoPlayer(eng::World& world) : _world(world) {}

void AutoPlayer::Start(const AutoPlayerSettings& settings) {
    _settings = settings;
    _rng.seed(settings.seed);
    _active = true;
    _step = Step::Idle;
    _readySince = -1;
    _tapPending = false;
    _endScreenSince = -1;
    _endPressed = false;
}

void AutoPlayer::Stop() {
    if (_active && (_tapPending || _step == Step::FingerDown || _step == Step::FingerMoved))
        _world.System<eng::TouchInput>().LiftAll();
    _active = false;
    _step = Step::Idle;
    _tapPending = false;
}

float AutoPlayer::Uniform(float lo, float hi) {
    // Drawn from the raw 32-bit output so that every standard library gives the same numbers.
    const double u = double(_rng()) / 4294967296.0;
    return lo + float(u) * (hi - lo);
}

float AutoPlayer::Gaussian() {
    const float u1 = std::max(Uniform(0, 1), 1e-7f), u2 = Uniform(0, 1);
    return std::sqrt(-2.0f * std::log(u1)) * std::cos(2.0f * eng::kPi * u2);
}

void AutoPlayer::Tap(eng::Vec2 screen) {
    _world.System<eng::TouchInput>().PushDown(_settings.fingerId, screen);
    _tapPending = true;
    _tapAt = screen;
}

bool AutoPlayer::DescribeScene(eng::World& world, ShotView& view) {
    CustomLevel* level = world.FindComponent<CustomLevel>();
    return level && DescribeScene(world, *level, view);
}

CustomLevel* AutoPlayer::CurrentLevel(eng::World& world) {
    if (!_level || _level->IsDestroyPending())
        _level = eng::Ref<CustomLevel>(world.FindComponent<CustomLevel>());
    return _level.Get();
}

bool AutoPlayer::DescribeScene(eng::World& world, CustomLevel& levelRef, ShotView& view) {
    CustomLevel* level = &levelRef;
    BubbleQueue* queue = level->GetQueue();
    Cannon* cannon = level->GetCannon();
    TrackPathHolder* holder = level->TrackPath();
    eng::Camera* cam = eng::Camera::Main(world);
    GameManager* gm = GameManager::Instance();
    if (!queue || !cannon || !holder || !holder->Path() || !cam || !gm) return false;

    view = ShotView{};
    view.path = holder->Path();
    for (const auto& ref : queue->GetAllBubbles())
        if (const Bubble* b = ref.Get()) view.chain.push_back({b->DistanceCovered(), b->Type()});
    view.queueSpeed = gm->config.queueSpeed * world.Clock().timeScale;
    const Bubble* loaded = cannon->LoadedBubble();
    view.origin = loaded ? loaded->GetTransform().Position() : cannon->GetTransform().Position();
    view.origin.z = 0;
    if (loaded) view.loaded = loaded->Type();
    view.goal = queue->Goal();
    const eng::Vec3 centre = cam->GetTransform().Position();
    // The side walls stand half a bubble outside the screen's edges.
    view.wallX = cam->HalfWidth() + kBubbleBallDiameter * 0.5f;
    view.topY = centre.y + cam->HalfHeight();
    view.bottomY = centre.y - cam->HalfHeight();
    view.shotRadius = kBubbleColliderRadius;
    view.contactDistance = 2.0f * kBubbleColliderRadius;
    view.shotSpeed = gm->config.shotSpeed;
    view.acceleration = gm->config.mergeAcceleration;
    view.maxBounces = gm->config.maxBounces;
    view.frameSeconds = 1.0f / 60.0f;
    // The shot takes its first step in the launch frame itself: one frame less of lead.
    view.leadSeconds = float(kFingerFrames - 1) / 60.0f + kRecoilSeconds;
    view.upwardOnly = !cannon->IsCentered();
    return true;
}

void AutoPlayer::RunPhase(eng::World& world, eng::Phase) {
    if (!_active) return;
    auto& touch = world.System<eng::TouchInput>();
    if (_tapPending) {
        touch.PushUp(_settings.fingerId, _tapAt);
        _tapPending = false;
        return;
    }
    const float w = float(eng::Camera::ScreenWidth(world)), h = float(eng::Camera::ScreenHeight(world));
    UserInterfaceManager* ui = UserInterfaceManager::Instance();
    const Screen screen = ui ? ui->CurrentScreen() : Screen::None;
    if (screen != Screen::Win && screen != Screen::Lose) {
        _endScreenSince = -1;
        _endPressed = false;
    }
    if (screen != Screen::None && _step != Step::Idle) {
        // A panel came up in the middle of a shot: the shot is off, and the finger must be up
        // before it can tap the panel (a second down of the same finger is no tap).
        if (_step == Step::FingerDown || _step == Step::FingerMoved)
            touch.PushUp(_settings.fingerId, _aimScreen);
        _step = Step::Idle;
        _readySince = -1;
        return;
    }
    switch (screen) {
        case Screen::TapToPlay:
            // That panel goes at a touch anywhere.
            Tap({w * 0.5f, h * 0.5f});
            return;
        case Screen::PreLevel:
            // Its button is tapped where it is; a HUD without panels (a bare manager) has
            // nothing to tap, and its screen takes the tap itself.
            if (!TapButtonOn(ui->ScreenObject(Screen::PreLevel))) ui->HidePreLevelScreen();
            return;
        case Screen::Win:
        case Screen::Lose:
            if (!_settings.pressEndButtons) return;
            if (_endScreenSince < 0) _endScreenSince = world.Clock().unscaledTime;
            // A press that did not take (the screen is still up well after it) is made again.
            if (world.Clock().unscaledTime - _endScreenSince >=
                (_endPressed ? kEndPressRetrySeconds : _settings.endScreenSeconds)) {
                PressEndScreenButton(world, screen == Screen::Win);
                _endPressed = true;
                _endScreenSince = world.Clock().unscaledTime;
            }
            return;
        case Screen::None:
            break;
    }
    if (CustomLevel* level = CurrentLevel(world)) Play(world, *level);
}

bool AutoPlayer::TapButtonOn(eng::SceneObject* panel) {
    if (!panel || !panel->ActiveInHierarchy()) return false;
    eng::Button* button = panel->GetComponentInChildren<eng::Button>();
    if (!button || !button->Interactable() || !button->ActiveAndEnabled()) return false;
    Tap(button->Rect().ScreenPosition());
    return true;
}

void AutoPlayer::PressEndScreenButton(eng::World&, bool won) {
    UserInterfaceManager* ui = UserInterfaceManager::Instance();
    if (!ui) return;
    // The panel's button is tapped where it is, as a player would.
    if (TapButtonOn(ui->ScreenObject(won ? Screen::Win : Screen::Lose))) return;
    // A HUD without panels (a bare manager) has nothing to tap; its screen takes the press.
    if (won)
        ui->WinButtonPressed();
    else
        ui->LoseButtonPressed();
}

void AutoPlayer::Play(eng::World& world, CustomLevel& level) {
    auto& touch = world.System<eng::TouchInput>();
    Cannon* cannon = level.GetCannon();
    BubbleQueue* queue = level.GetQueue();
    GameManager* gm = GameManager::Instance();
    if (!cannon || !queue || !gm) return;
    const double now = world.Clock().unscaledTime;

    switch (_step) {
        case Step::FingerDown:
            touch.PushMove(_settings.fingerId, _aimScreen);
            _step = Step::FingerMoved;
            return;
        case Step::FingerMoved:
            touch.PushUp(_settings.fingerId, _aimScreen);
            _step = Step::Released;
            _releasedAt = now;
            return;
        case Step::Released:
            if (cannon->ShotsFired() > _shotsBefore) {
                ++_releases;
                _step = Step::Idle;
                _readySince = -1;
            } else if (now - _releasedAt > kReleaseTimeout) {
                _step = Step::Idle;  // the release was dropped: look again
                _readySince = -1;
            }
            return;
        case Step::Idle:
            break;
    }

    const bool ready = gm->HasStarted() && !gm->isGameFinished && cannon->LoadedBubble() &&
                       !cannon->IsFiring() && !cannon->IsFingerDown() && !queue->IsBusy();
    if (!ready) {
        _readySince = -1;
        return;
    }
    if (_readySince < 0) {
        _readySince = now;
        _think = Uniform(_settings.thinkMin, _settings.thinkMax);
    }
    if (now - _readySince < _think) return;

    ShotView view;
    if (!DescribeScene(world, level, view) || view.chain.empty()) return;
    view.mergeHorizon = _settings.mergeHorizon;
    _lastPlan = PlanShot(view);
    eng::Vec3 dir = _lastPlan.direction;
    const float noise = Gaussian() * _settings.aimNoiseDegrees * eng::kDegToRad;
    dir = {dir.x * std::cos(noise) - dir.y * std::sin(noise),
           dir.x * std::sin(noise) + dir.y * std::cos(noise), 0};

    eng::Camera* cam = eng::Camera::Main(world);
    if (!cam) return;
    const float w = float(eng::Camera::ScreenWidth(world)), h = float(eng::Camera::ScreenHeight(world));
    const eng::Vec3 pivot = cam->WorldToScreen(cannon->GetTransform().Position());
    eng::Vec2 down, up;
    if (!cannon->IsCentered()) {
        // The finger on the aim line itself, as far out as the screen allows.
        if (dir.y < 0.05f) dir = eng::Vec3{dir.x < 0 ? -1.0f : 1.0f, 0.05f, 0}.Normalized();
        float reach = (h - kEdgePixels - pivot.y) / dir.y;
        if (std::fabs(dir.x) > 1e-4f)
            reach = std::min(reach, ((dir.x > 0 ? w - kEdgePixels : kEdgePixels) - pivot.x) / dir.x);
        // Not on the HUD: a finger that goes down over the interface does not aim.
        const float least = kAboveCannonPixels / dir.y;
        while (reach > least && touch.IsOverGui({pivot.x + dir.x * reach, pivot.y + dir.y * reach}))
            reach = std::max(least, reach - kEdgePixels);
        reach = std::max(reach, least);
        up = {pivot.x + dir.x * reach, pivot.y + dir.y * reach};
        down = up;
    } else {
        // A drag along the aim; both ends above the cannon's dead zone, where the touch counts.
        const float lowest = pivot.y + kAboveCannonPixels;
        down = {w * 0.5f - dir.x * kDragPixels * 0.5f, std::max(lowest, lowest - dir.y * kDragPixels)};
        up = {down.x + dir.x * kDragPixels, down.y + dir.y * kDragPixels};
    }
    _aimScreen = up;
    _shotsBefore = cannon->ShotsFired();
    touch.PushDown(_settings.fingerId, down);
    _step = Step::FingerDown;
}

}  // namespace bot
