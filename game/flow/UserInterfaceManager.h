// The HUD and its screens: the level caption, the goal circle and the score over the play
// field, the four panels around a level (tap-to-play, pre-level, win, lose), the flight of a
// goal bubble's trail into the goal circle and the tutorial hand. It is the one place that
// freezes and unfreezes time between levels (time scale 0 and 1).
//
// The widgets are scene content, set by the HUD builder (game/scenes/HudScene); every field
// may be empty, and then that part is skipped, so a bare manager still runs the flow (which
// screen is up, time, reports) for tests. Survives scene loads; the latest one made is the
// Instance.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "game/gameplay/LevelHud.h"

class UserInterfaceManager : public eng::Component, public bt::LevelHud {
public:
    enum class Screen { None, TapToPlay, PreLevel, Win, Lose };

    // The trail's flight to the goal circle, and the whole sequence up to the bonus.
    static constexpr float GOAL_TRAIL_FLIGHT_SECONDS = 0.5f;
    static constexpr float GOAL_PULSE_AT = 0.375f;
    static constexpr float GOAL_TRAIL_SECONDS = 0.875f;
    // The trail aims this far right of the goal circle's pivot, in screen pixels.
    static constexpr float GOAL_TARGET_OFFSET_X = 50.0f;
    static constexpr float GOAL_TRAIL_BEND = 0.5f;
    // The win panel's stars: star 0, 1, 2 grow to these scales; time stops once they have.
    static constexpr float STAR_SMALL_SCALE = 0.82f;
    static constexpr float STAR_BIG_SCALE = 1.0f;
    static constexpr float WIN_FREEZE_SECONDS = 0.75f;
    static constexpr const char* TUTORIAL_STATE = "tutorial";

    static UserInterfaceManager* Instance() { return _instance.Get(); }

    // Scene content.
    bool recordCreativesMode = false;
    std::vector<eng::Ref<eng::SceneObject>> _dontShowOnCreatives;
    eng::Ref<eng::SceneObject> _HUD;
    eng::Ref<eng::SceneObject> _winScreen, _loseScreen, _tapToPlayScreen, _preLevelScreen;
    eng::Ref<eng::Label> _levelText;
    eng::Ref<eng::Label> _preLevelText;
    eng::Ref<eng::Label> _goalText;
    eng::Ref<eng::UiImage> _goalCircle;
    eng::ObjectTemplate _trailTemplate;
    eng::Ref<eng::Label> _scoreTxt;
    // The win animation uses the first three.
    std::vector<eng::Ref<eng::SceneObject>> _starObjs;
    // An animator in its children has the state "tutorial".
    eng::Ref<eng::SceneObject> _tutorial;
    // Optional: tinted with the goal bubble's colour (the goal circle keeps its own colour).
    eng::Ref<eng::UiImage> _goalTint;
    // Optional: the win panel's copy of the score.
    eng::Ref<eng::Label> _winScoreText;
    // Optional: the bar along the top; with the goal circle, what the HUD draws over the field.
    eng::Ref<eng::UiRect> _topBar;

    void UpdateLevelText(int levelCompleted);
    void UpdateLevelGoal(const std::string& goalTxt, eng::Rgba goalColor) override;
    void UpdateLevelScore(int increment, int newScore) override;
    // Flies a trail from `worldPos` to the goal circle and runs `callback` when the circle's
    // pulse ends, 0.875 s of scaled time later.
    void OnGoalBubbleDestroyed(eng::Vec3 worldPos, eng::Rgba c, std::function<void()> callback) override;
    // The top bar and the goal circle (a disc), while the HUD shows.
    bool Covers(eng::Vec2 screenPoint) const override;
    int FirstCoveredStep(eng::Vec2 a, eng::Vec2 b, int steps) const override;
    void ShowWinScreen();
    void ShowLoseScreen();
    void ShowPreLevelScreen();
    void HidePreLevelScreen();
    void WinButtonPressed();
    void LoseButtonPressed();
    void RestartLevel() { LoseButtonPressed(); }
    void ShowTapScreen();
    void HideTapScreen();
    // Shows the hand and plays "tutorial"; returns the object of the hand's animator (null
    // without a tutorial hand).
    eng::SceneObject* PlayTutorial();
    void HideTutorial();

    // What it shows, for tests, the bot and the summary line.
    Screen CurrentScreen() const { return _screen; }
    // The panel that shows `screen`, as the scene gave it; null for None and for a missing panel.
    eng::SceneObject* ScreenObject(Screen screen) const;
    int LevelNumber() const { return _levelNumber; }
    const std::string& GoalText() const { return _goalTextShown; }
    eng::Rgba GoalColor() const { return _goalColor; }
    // The score label read as an integer, as the reports read it.
    int Score() const;
    const std::string& LevelCaption() const { return _levelCaption; }
    // The level id of the reports: "Level" and the completed count plus one.
    std::string LevelId() const;

    void OnCreated() override;
    void OnUpdate() override;
    void OnDestroyed() override;

private:
    const std::string& ScoreText() const;
    void SetScoreText(const std::string& text);
    void KillStars();

    static inline eng::Ref<UserInterfaceManager> _instance;

    Screen _screen = Screen::None;
    // What the tap-to-play panel covers, back when it goes.
    Screen _screenUnderTap = Screen::None;
    int _levelNumber = 0;
    std::string _levelCaption;
    std::string _goalTextShown;
    eng::Rgba _goalColor = eng::Rgba::White();
    // The score label's text when there is no label.
    std::string _scoreShown = "0";
    eng::Sequence _stars;
};
