// The HUD and its screens: captions, goal, score, the four panels, goal trails, the tutorial.
#include "game/flow/UserInterfaceManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Animator.h"
#include "game/audio/HapticsWrapper.h"
#include "game/audio/SoundManager.h"
#include "game/flow/GameEventsManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/BubbleLook.h"

namespace {

void SetActive(const eng::Ref<eng::SceneObject>& obj, bool active) {
    if (eng::SceneObject* o = obj.Get()) o->SetActive(active);
}

void PlayUISound(korvo::SoundClipId id) {
    if (auto* sm = korvo::SoundManager::instance()) sm->playUISound(id, 1);
}

// A label that does not hold a plain integer (it always should) counts as 0.
int ParseScore(const std::string& text) {
    int value = 0;
    // The whole text has to be one number: "120" gives 120, while "12a", an empty text and a value
    // too large for int all give 0.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return 0;
    return value;
}

}  // namespace

void UserInterfaceManager::OnCreated() {
    // Each new manager takes over both the instance and the HUD service, so the last one created
    // answers from here on.
    _instance = this;
    bt::ServiceSlot<bt::LevelHud>::Set(*this, *this);
    Owner().SurviveSceneLoads();
}

void UserInterfaceManager::OnDestroyed() {
    // A star timeline left running could still reach its end and set the time scale to 0 with no
    // manager there to undo it.
    KillStars();
    // If a newer manager has already taken the instance over, the end of this older one must leave
    // it alone.
    if (_instance.Get() == this) _instance.Reset();
    bt::ServiceSlot<bt::LevelHud>::Clear(*this);
}

eng::SceneObject* UserInterfaceManager::ScreenObject(Screen screen) const {
    switch (screen) {
        case Screen::TapToPlay:
            return _tapToPlayScreen.Get();
        case Screen::PreLevel:
            return _preLevelScreen.Get();
        case Screen::Win:
            return _winScreen.Get();
        case Screen::Lose:
            return _loseScreen.Get();
        case Screen::None:
            break;
    }
    return nullptr;
}

std::string UserInterfaceManager::LevelId() const {
    LevelManager* lm = LevelManager::Instance();
    // Three completed levels give "Level4"; without a level manager the count is taken as 0 and
    // the id is "Level1".
    return "Level" + std::to_string((lm ? lm->GetCompletedLevels() : 0) + 1);
}

const std::string& UserInterfaceManager::ScoreText() const {
    // A label's own text wins over the stored copy, so Score() follows whatever was last written
    // to the label, by this class or otherwise.
    if (eng::Label* l = _scoreTxt.Get()) return l->Text();
    return _scoreShown;
}

void UserInterfaceManager::SetScoreText(const std::string& text) {
    // The copy is stored even when a label exists, so the score can still be read once the label
    // is gone.
    _scoreShown = text;
    if (eng::Label* l = _scoreTxt.Get()) l->SetText(text);
}

int UserInterfaceManager::Score() const {
    return ParseScore(ScoreText());
}

void UserInterfaceManager::KillStars() {
    if (_stars.IsActive()) _stars.Kill();
    _stars = {};
}

void UserInterfaceManager::UpdateLevelText(int levelCompleted) {
    // Number and caption are kept apart from the labels, so LevelNumber() and LevelCaption()
    // answer without any widgets.
    _levelNumber = levelCompleted;
    _levelCaption = "LEVEL " + std::to_string(levelCompleted);
    if (eng::Label* l = _levelText.Get()) l->SetText(_levelCaption);
    if (eng::Label* l = _preLevelText.Get()) l->SetText(_levelCaption);
}

void UserInterfaceManager::UpdateLevelGoal(const std::string& goalTxt, eng::Rgba goalColor) {
    SetActive(_HUD, true);
    _goalTextShown = goalTxt;
    _goalColor = goalColor;
    if (eng::Label* l = _goalText.Get()) {
        l->SetText(goalTxt);
        // The goal's digits in the ink its bubbles use; without a tint the circle stays white.
        l->SetColor(_goalTint ? bt::ReadableInk(goalColor) : bt::kDarkInk);
    }
    if (eng::UiImage* tint = _goalTint.Get()) tint->SetColor(goalColor);
    // A new goal also starts the score over; Score() reads 0 until the next UpdateLevelScore.
    SetScoreText("0");
}

namespace {
// What the HUD draws over the field, taken once: the top bar and the goal circle's disc.
struct HudShape {
    bool shown = false;
    bool hasBar = false, hasCircle = false;
    eng::UiRect::ScreenArea bar;
    eng::Vec2 centre;
    float radius = 0;

    bool Contains(eng::Vec2 p) const {
        if (!shown) return false;
        if (hasBar && bar.Contains(p)) return true;
        // Squared lengths are compared, which needs no square root; a point exactly on the rim
        // counts as covered.
        return hasCircle && (p - centre).LengthSquared() <= radius * radius;
    }
    // A box around every point Contains takes, a pixel wider for the rounding of the bar's
    // inverse transform against its corners.
    eng::UiBox Bounds() const {
        // The box starts inside out so that the first add replaces both corners. With neither bar
        // nor circle it stays that way, so callers check for a part first, as FirstCoveredStep
        // does.
        eng::UiBox b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
        auto add = [&b](eng::Vec2 lo, eng::Vec2 hi) {
            b.min = {std::min(b.min.x, lo.x - 1), std::min(b.min.y, lo.y - 1)};
            b.max = {std::max(b.max.x, hi.x + 1), std::max(b.max.y, hi.y + 1)};
        };
        if (hasBar) add(bar.bounds.min, bar.bounds.max);
        if (hasCircle) add(centre - eng::Vec2{radius, radius}, centre + eng::Vec2{radius, radius});
        return b;
    }
};

// Reads the widgets' current screen areas into a plain copy. A hidden HUD leaves the shape empty
// with shown false, and a missing bar or circle only leaves its own flag false.
HudShape ShapeOf(const UserInterfaceManager& ui) {
    HudShape s;
    const eng::SceneObject* hud = ui._HUD.Get();
    s.shown = hud && hud->ActiveInHierarchy();
    if (!s.shown) return s;
    if (const eng::UiRect* bar = ui._topBar.Get()) {
        s.hasBar = true;
        s.bar = bar->Area();
    }
    if (const eng::UiImage* circle = ui._goalCircle.Get())
        if (const eng::UiRect* rect = circle->Owner().GetComponent<eng::UiRect>()) {
            // The disc is centred in the circle's screen bounds and its radius is half their
            // width; the height plays no part in it. Bounds from x 100 to x 180 give centre x 140
            // and radius 40.
            const eng::UiBox b = rect->ScreenBounds();
            s.hasCircle = true;
            s.centre = {(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f};
            s.radius = (b.max.x - b.min.x) * 0.5f;
        }
    return s;
}
}  // namespace

bool UserInterfaceManager::Covers(eng::Vec2 p) const {
    return ShapeOf(*this).Contains(p);
}

// Returns the lowest step from 0 to `steps`, both ends included, whose point lies under the HUD,
// or -1 when none does. It narrows the range with the bounding box first, then tests the remaining
// points against the exact shape.
int UserInterfaceManager::FirstCoveredStep(eng::Vec2 a, eng::Vec2 b, int steps) const {
    // The shape is taken once for the whole walk, so the widgets' areas are not worked out again
    // at every step.
    const HudShape shape = ShapeOf(*this);
    if (!shape.shown || (!shape.hasBar && !shape.hasCircle)) return -1;
    const eng::UiBox box = shape.Bounds();
    // A segment that passes wide of the HUD has no step under it.
    if (std::max(a.x, b.x) < box.min.x || std::min(a.x, b.x) > box.max.x || std::max(a.y, b.y) < box.min.y ||
        std::min(a.y, b.y) > box.max.y)
        return -1;
    // Only the steps near the part of the segment inside that box can be under the HUD; the
    // box test per step below stays the exact one, so two steps of slack cover the rounding.
    float t0 = 0, t1 = 1;
    auto clip = [&t0, &t1](float from, float d, float lo, float hi) {
        // Without movement along this axis the division below would be by zero. The test above has
        // already shown that the segment lies within the box on this axis, so there is nothing to
        // cut.
        if (d == 0) return;
        // u and v are the fractions of the segment at which it meets the two sides, swapped when
        // it runs backwards. From 0 with d 100 and sides at 25 and 50 they are 0.25 and 0.5; with
        // 20 steps that leaves steps 3 to 12 to test, slack included.
        float u = (lo - from) / d, v = (hi - from) / d;
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
    };
    clip(a.x, b.x - a.x, box.min.x, box.max.x);
    clip(a.y, b.y - a.y, box.min.y, box.max.y);
    // The segment is within the box's x range and its y range at different times, as when a
    // diagonal passes a corner, so it never enters the box.
    if (t0 > t1) return -1;
    const int first = std::max(0, int(std::floor(t0 * float(steps))) - 2);
    const int last = std::min(steps, int(std::ceil(t1 * float(steps))) + 2);
    for (int k = first; k <= last; ++k) {
        const eng::Vec2 p = StepPoint(a, b, k, steps);
        // The cheap box test goes first and spares most far points the exact one. Steps run
        // upwards, so the first hit is the lowest covered step.
        if (box.Contains(p) && shape.Contains(p)) return k;
    }
    return -1;
}

// The increment is ignored: the label shows the new total, not a running sum kept here.
void UserInterfaceManager::UpdateLevelScore(int, int newScore) {
    SetScoreText(std::to_string(newScore));
}

// Builds one sequence from the trail's flight and the circle's pulse and hangs the callback on its
// end. The bubble's colour is not used; the trail is always white.
void UserInterfaceManager::OnGoalBubbleDestroyed(eng::Vec3 worldPos, eng::Rgba,
                                                 std::function<void()> callback) {
    eng::World& world = GetWorld();
    // The circle's pivot is in screen pixels; the trail aims a little to its right.
    eng::Vec3 target = worldPos;
    eng::UiImage* circle = _goalCircle.Get();
    if (circle)
        if (eng::Camera* cam = eng::Camera::Main()) {
            // Without a circle or a main camera the target stays at the bubble, and the trail just
            // swings out sideways and comes back.
            eng::Vec3 screen = circle->GetTransform().Position();
            screen.x += GOAL_TARGET_OFFSET_X;
            target = cam->ScreenToWorld(screen);
        }

    eng::Ref<eng::SceneObject> trail;
    if (_trailTemplate) {
        eng::SceneObject& t =
            world.Instantiate(_trailTemplate, worldPos, eng::Quat::Identity(), &Owner().GetTransform());
        for (auto* r : t.GetComponentsInChildren<eng::TrailRenderer>(true))
            r->GetMaterial().SetColor(eng::Rgba::White());
        for (auto* r : t.GetComponentsInChildren<eng::MeshRenderer>(true))
            r->GetMaterial().SetColor(eng::Rgba::White());
        trail = &t;
    }

    eng::Sequence main = eng::Tweens::NewSequence(*this);
    if (circle) {
        eng::Transform& ct = circle->GetTransform();
        eng::Sequence pulse = eng::Tweens::NewSequence(*this);
        pulse.Append(eng::Tweens::ScaleTo(ct, 1.2f, 0.25f).SetEase(eng::Ease::InOutBounce));
        pulse.Append(eng::Tweens::ScaleTo(ct, 1.0f, 0.25f).SetEase(eng::Ease::InOutBounce));
        // The pulse starts before the trail lands at 0.5 s: 0.375 plus two halves of 0.25 s ends
        // at 0.875 s, which is GOAL_TRAIL_SECONDS. Change one of these times and the others have
        // to follow.
        main.Insert(GOAL_PULSE_AT, pulse);
    }
    if (eng::SceneObject* t = trail.Get()) {
        eng::Vec3 mid = (worldPos + target) * 0.5f;
        // The middle point is pushed half a unit left or right at random, so the flight is a curve
        // and not a straight line.
        mid.x += eng::Random::Cosmetic::Value() > 0.5f ? -GOAL_TRAIL_BEND : GOAL_TRAIL_BEND;
        const eng::Vec3 points[] = {worldPos, mid, target};
        main.Insert(0, eng::Tweens::FollowPath(t->GetTransform(), points, GOAL_TRAIL_FLIGHT_SECONDS, 10));
    }
    // Without a circle or a trail to show, the bonus still waits for the same time.
    if (main.Duration() < GOAL_TRAIL_SECONDS) main.AppendInterval(GOAL_TRAIL_SECONDS - main.Duration());
    // A flight without a circle lasts 0.5 s and has been padded by 0.375 s, so the callback comes
    // at the same time in each case. The trail is held by reference and looked up again here,
    // since it may have been destroyed during the flight.
    main.OnComplete([trail, callback = std::move(callback)] {
        if (eng::SceneObject* t = trail.Get()) eng::Destroy(*t);
        if (callback) callback();
    });
}

// Reports the result, shows the panel and starts the stars. Time keeps running, unlike on the lose
// screen, because the stars grow in scaled time; it stops only when their timeline completes.
void UserInterfaceManager::ShowWinScreen() {
    const int score = Score();
    if (GameEventsManager* ev = GameEventsManager::Instance())
        ev->OnGameLevelFinished(true, float(score), LevelId());
    PlayUISound(korvo::SoundClipId::WIN_LEVEL);
    korvo::HapticsWrapper::Haptic(korvo::HapticsWrapper::Korvo_HapticTypes::Success);
    _screen = Screen::Win;
    if (eng::Label* l = _winScoreText.Get()) l->SetText("SCORE " + std::to_string(score));
    SetActive(_winScreen, true);
    // All stars start at nothing, or a second win would show them full-sized from the last one.
    // Stars after the third are not animated below and stay at zero.
    for (const auto& star : _starObjs)
        if (eng::SceneObject* s = star.Get()) s->GetTransform().SetLocalScale({0, 0, 0});

    // A timeline left from an earlier call must go first; replacing the handle alone would leave
    // it running towards its own freeze.
    KillStars();
    _stars = eng::Tweens::NewSequence(*this);
    const size_t n = _starObjs.size();
    // A missing entry and an empty reference both give null, so that star's tween is left out
    // while the others keep their times.
    auto star = [&](size_t i) -> eng::SceneObject* { return i < n ? _starObjs[i].Get() : nullptr; };
    if (n < 3)
        eng::Log::Warning("UserInterfaceManager: the win panel needs three stars, it has " +
                          std::to_string(n));
    // Star 0 grows from 0 to 0.15 s, star 1 from 0.15 to 0.3 s, and star 2 after a pause from 0.5
    // to 0.75 s, which is WIN_FREEZE_SECONDS.
    if (eng::SceneObject* s = star(0))
        _stars.Insert(0, eng::Tweens::ScaleTo(s->GetTransform(), STAR_SMALL_SCALE, 0.15f));
    if (eng::SceneObject* s = star(1))
        _stars.Insert(0.15f, eng::Tweens::ScaleTo(s->GetTransform(), STAR_BIG_SCALE, 0.15f));
    if (eng::SceneObject* s = star(2))
        _stars.Insert(0.5f, eng::Tweens::ScaleTo(s->GetTransform(), STAR_SMALL_SCALE, 0.25f));
    // The stars' timeline holds even when a star is missing.
    if (_stars.Duration() < WIN_FREEZE_SECONDS) _stars.AppendInterval(WIN_FREEZE_SECONDS - _stars.Duration());
    _stars.OnComplete([] { eng::Time::SetScale(0); });
}

void UserInterfaceManager::ShowLoseScreen() {
    const int score = Score();
    if (GameEventsManager* ev = GameEventsManager::Instance())
        ev->OnGameLevelFinished(false, float(score), LevelId());
    // Nothing on this panel is animated here, so time can stop at once.
    eng::Time::SetScale(0);
    PlayUISound(korvo::SoundClipId::LOSE_LEVEL);
    korvo::HapticsWrapper::Haptic(korvo::HapticsWrapper::Korvo_HapticTypes::Failure);
    _screen = Screen::Lose;
    SetActive(_loseScreen, true);
}

void UserInterfaceManager::WinButtonPressed() {
    // A press before the stars end must not freeze the next level.
    KillStars();
    eng::Time::SetScale(1);
    PlayUISound(korvo::SoundClipId::BUTTON_CLICK);
    SetActive(_winScreen, false);
    if (_screen == Screen::Win) _screen = Screen::None;
    // The level manager comes last: a panel or time scale set during its call would otherwise be
    // overwritten by the lines above.
    if (LevelManager* lm = LevelManager::Instance()) lm->OnCompleteLevel();
}

// Also serves RestartLevel, so it may run with no lose panel up; then _screen keeps its value and
// the level is simply replayed.
void UserInterfaceManager::LoseButtonPressed() {
    KillStars();
    eng::Time::SetScale(1);
    PlayUISound(korvo::SoundClipId::BUTTON_CLICK);
    SetActive(_loseScreen, false);
    if (_screen == Screen::Lose) _screen = Screen::None;
    if (LevelManager* lm = LevelManager::Instance()) lm->ReplayCurrentLevel();
}

void UserInterfaceManager::ShowPreLevelScreen() {
    // Stopped time would only pause a star timeline; it would go on when HidePreLevelScreen
    // restarts time and then freeze the new level.
    KillStars();
    eng::Time::SetScale(0);
    SetActive(_preLevelScreen, true);
    // A new level's panel replaces whatever end screen the last one left up.
    SetActive(_winScreen, false);
    SetActive(_loseScreen, false);
    _screen = Screen::PreLevel;
}

void UserInterfaceManager::HidePreLevelScreen() {
    // Time runs again first: the game manager's start waits on scaled time.
    eng::Time::SetScale(1);
    SetActive(_preLevelScreen, false);
    if (_screen == Screen::PreLevel) _screen = Screen::None;
    if (GameManager* gm = GameManager::Instance()) gm->StartGame(0.5f);
    // The start is reported when the player leaves the panel, not when the panel appears.
    if (GameEventsManager* ev = GameEventsManager::Instance()) ev->OnGameLevelStarted(LevelId());
}

void UserInterfaceManager::ShowTapScreen() {
    // The game counts as finished while the panel is up; HideTapScreen takes the flag back.
    if (GameManager* gm = GameManager::Instance()) gm->isGameFinished = true;
    SetActive(_tapToPlayScreen, true);
    eng::Time::SetScale(0);
    // The screen below is remembered, not closed: with the win panel up, _screen goes from Win to
    // TapToPlay and back to Win in HideTapScreen.
    _screenUnderTap = _screen;
    _screen = Screen::TapToPlay;
}

void UserInterfaceManager::HideTapScreen() {
    SetActive(_tapToPlayScreen, false);
    if (GameManager* gm = GameManager::Instance()) gm->isGameFinished = false;
    eng::Time::SetScale(1);
    // If another screen was set while the tap panel was up, that one stays current.
    if (_screen == Screen::TapToPlay) _screen = _screenUnderTap;
}

eng::SceneObject* UserInterfaceManager::PlayTutorial() {
    eng::SceneObject* tutorial = _tutorial.Get();
    if (!tutorial) {
        eng::Log::Warning("UserInterfaceManager: there is no tutorial hand to show");
        return nullptr;
    }
    tutorial->SetActive(true);
    eng::Animator* animator = tutorial->GetComponentInChildren<eng::Animator>();
    if (!animator) {
        eng::Log::Warning("UserInterfaceManager: the tutorial hand has no animator");
        // The hand stays visible without its animation, and the caller gets the hand itself in
        // place of the animator's object.
        return tutorial;
    }
    animator->Play(TUTORIAL_STATE);
    return &animator->Owner();
}

void UserInterfaceManager::HideTutorial() {
    SetActive(_tutorial, false);
}

void UserInterfaceManager::OnUpdate() {
    if (!recordCreativesMode) return;
    // Repeated every frame, so an object that other code switches on again is hidden at the next
    // update. Objects already hidden, by themselves or through a parent, are left as they are.
    for (const auto& obj : _dontShowOnCreatives)
        if (eng::SceneObject* o = obj.Get(); o && o->ActiveInHierarchy()) o->SetActive(false);
}
