// The HUD and its screens, in their minimal form: it keeps what the level and the managers
// tell it (level number, goal, score, which screen is up) and applies the screens' effect on
// time and flow, so that a level can be played end to end before the real panels exist.
// A tap while the pre-level screen is up dismisses it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "game/framework/Singleton.h"

class UserInterfaceManager : public korvo::Singleton<UserInterfaceManager> {
public:
    enum class Screen { None, TapToPlay, PreLevel, Win, Lose };
    // From the call to the goal bonus: the trail's flight and the goal circle's pulse.
    static constexpr float GOAL_TRAIL_SECONDS = 0.875f;

    void UpdateLevelText(int levelCompleted);
    void UpdateLevelGoal(const std::string& goalTxt, eng::Rgba goalColor);
    void UpdateLevelScore(int increment, int newScore);
    // Runs `callback` once the goal trail has arrived and the circle has pulsed (0.875 s of
    // scaled time).
    void OnGoalBubbleDestroyed(eng::Vec3 worldPos, eng::Rgba c, std::function<void()> callback);
    void ShowWinScreen();
    void ShowLoseScreen();
    void ShowPreLevelScreen();
    void HidePreLevelScreen();
    void WinButtonPressed();
    void LoseButtonPressed();
    void RestartLevel() { LoseButtonPressed(); }

    // What it shows, for tests, the bot and the summary line.
    Screen CurrentScreen() const { return _screen; }
    int LevelNumber() const { return _levelNumber; }
    const std::string& GoalText() const { return _goalText; }
    eng::Rgba GoalColor() const { return _goalColor; }
    int Score() const { return _score; }
    // Every call received, by name, oldest first.
    const std::vector<std::string>& Calls() const { return _calls; }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    std::string LevelId() const;

    Screen _screen = Screen::None;
    int _levelNumber = 0;
    std::string _goalText;
    eng::Rgba _goalColor;
    int _score = 0;
    std::vector<std::string> _calls;
    uint64_t _tapListener = 0;
};
