// The stand-in HUD: records what it is told and applies the screens' effect on time and flow.
#include "game/flow/UserInterfaceManager.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "game/audio/HapticsWrapper.h"
#include "game/audio/SoundManager.h"
#include "game/flow/GameEventsManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"

void UserInterfaceManager::OnEnabled() {
    _tapListener = GetWorld().System<eng::TouchInput>().Subscribe(
        eng::FingerEvent::Up,
        [this](const eng::Finger&) {
            if (_screen == Screen::PreLevel) HidePreLevelScreen();
        },
        this);
}

void UserInterfaceManager::OnDisabled() {
    GetWorld().System<eng::TouchInput>().Unsubscribe(_tapListener);
}

std::string UserInterfaceManager::LevelId() const {
    LevelManager* lm = LevelManager::Instance();
    return "Level" + std::to_string((lm ? lm->GetCompletedLevels() : 0) + 1);
}

void UserInterfaceManager::UpdateLevelText(int levelCompleted) {
    _calls.push_back("UpdateLevelText");
    _levelNumber = levelCompleted;
}

void UserInterfaceManager::UpdateLevelGoal(const std::string& goalTxt, eng::Rgba goalColor) {
    _calls.push_back("UpdateLevelGoal");
    _goalText = goalTxt;
    _goalColor = goalColor;
    _score = 0;
}

void UserInterfaceManager::UpdateLevelScore(int, int newScore) {
    _calls.push_back("UpdateLevelScore");
    _score = newScore;
}

void UserInterfaceManager::OnGoalBubbleDestroyed(eng::Vec3, eng::Rgba, std::function<void()> callback) {
    _calls.push_back("OnGoalBubbleDestroyed");
    Invoke("GoalTrail", GOAL_TRAIL_SECONDS, [callback = std::move(callback)] {
        if (callback) callback();
    });
}

void UserInterfaceManager::ShowPreLevelScreen() {
    _calls.push_back("ShowPreLevelScreen");
    _screen = Screen::PreLevel;
    eng::Time::SetScale(0);
}

void UserInterfaceManager::HidePreLevelScreen() {
    _calls.push_back("HidePreLevelScreen");
    // Time runs again first: the game manager's start waits on scaled time.
    eng::Time::SetScale(1);
    _screen = Screen::None;
    if (GameManager* gm = GameManager::Instance()) gm->StartGame(0.5f);
    if (GameEventsManager* ev = GameEventsManager::Instance()) ev->OnGameLevelStarted(LevelId());
}

void UserInterfaceManager::ShowWinScreen() {
    _calls.push_back("ShowWinScreen");
    _screen = Screen::Win;
    if (GameEventsManager* ev = GameEventsManager::Instance())
        ev->OnGameLevelFinished(true, float(_score), LevelId());
    if (auto* sm = korvo::SoundManager::instance()) sm->playUISound(korvo::SoundClipId::WIN_LEVEL, 1);
    korvo::HapticsWrapper::Haptic(korvo::HapticsWrapper::Korvo_HapticTypes::Success);
    // The stars play before time stops.
    Invoke("FreezeAfterStars", 0.75f, [] { eng::Time::SetScale(0); });
}

void UserInterfaceManager::ShowLoseScreen() {
    _calls.push_back("ShowLoseScreen");
    _screen = Screen::Lose;
    if (GameEventsManager* ev = GameEventsManager::Instance())
        ev->OnGameLevelFinished(false, float(_score), LevelId());
    eng::Time::SetScale(0);
    if (auto* sm = korvo::SoundManager::instance()) sm->playUISound(korvo::SoundClipId::LOSE_LEVEL, 1);
    korvo::HapticsWrapper::Haptic(korvo::HapticsWrapper::Korvo_HapticTypes::Failure);
}

void UserInterfaceManager::WinButtonPressed() {
    _calls.push_back("WinButtonPressed");
    eng::Time::SetScale(1);
    if (auto* sm = korvo::SoundManager::instance()) sm->playUISound(korvo::SoundClipId::BUTTON_CLICK, 1);
    _screen = Screen::None;
    if (LevelManager* lm = LevelManager::Instance()) lm->OnCompleteLevel();
}

void UserInterfaceManager::LoseButtonPressed() {
    _calls.push_back("LoseButtonPressed");
    eng::Time::SetScale(1);
    if (auto* sm = korvo::SoundManager::instance()) sm->playUISound(korvo::SoundClipId::BUTTON_CLICK, 1);
    _screen = Screen::None;
    if (LevelManager* lm = LevelManager::Instance()) lm->ReplayCurrentLevel();
}
