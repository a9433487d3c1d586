#include "game/flow/UserInterfaceManager.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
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

void UserInterfaceManager::OnDisabled() { GetWorld().System<eng::TouchInput>().Unsubscribe(_tapListener); }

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
    Invoke("GoalTrail", 0.5f, [callback = std::move(callback)] {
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
    _screen = Screen::None;
    if (GameEventsManager* ev = GameEventsManager::Instance()) ev->OnGameLevelStarted(LevelId());
    if (GameManager* gm = GameManager::Instance()) gm->StartGame(0.5f);
}

void UserInterfaceManager::ShowWinScreen() {
    _calls.push_back("ShowWinScreen");
    _screen = Screen::Win;
    if (GameEventsManager* ev = GameEventsManager::Instance()) ev->OnGameLevelFinished(true, float(_score), LevelId());
    if (auto* sm = korvo::SoundManager::instance()) sm->playUISound(korvo::SoundClipId::WIN_LEVEL, 1);
    // The stars play before time stops.
    Invoke("FreezeAfterStars", 0.75f, [] { eng::Time::SetScale(0); });
}

void UserInterfaceManager::ShowLoseScreen() {
    _calls.push_back("ShowLoseScreen");
    _screen = Screen::Lose;
    if (GameEventsManager* ev = GameEventsManager::Instance()) ev->OnGameLevelFinished(false, float(_score), LevelId());
    if (auto* sm = korvo::SoundManager::instance()) sm->playUISound(korvo::SoundClipId::LOSE_LEVEL, 1);
    eng::Time::SetScale(0);
}

void UserInterfaceManager::WinButtonPressed() {
    _calls.push_back("WinButtonPressed");
    _screen = Screen::None;
    eng::Time::SetScale(1);
    if (LevelManager* lm = LevelManager::Instance()) lm->OnCompleteLevel();
}

void UserInterfaceManager::LoseButtonPressed() {
    _calls.push_back("LoseButtonPressed");
    _screen = Screen::None;
    eng::Time::SetScale(1);
    if (LevelManager* lm = LevelManager::Instance()) lm->ReplayCurrentLevel();
}
