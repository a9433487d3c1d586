// The game-wide controller: holds the tuning, starts each level it is handed, starts the play
// once the pre-level screen is dismissed, turns a level's end into the win or lose screen,
// and offers the debug keys. CustomGameManager is the game's own subclass.
#pragma once

#include "engine/core/Task.h"
#include "game/framework/CallbackList.h"
#include "game/framework/Singleton.h"
#include "game/gameplay/GameConfigurationSO.h"
#include "game/gameplay/KorvoLevel.h"
#include "game/gameplay/PlayState.h"

// It is the chain's play state: the first game manager made answers the cannon and the chain.
class GameManager : public korvo::Singleton<GameManager>, public bt::PlayState {
public:
    GameManager();
    ~GameManager() override;

    // Seconds from a loss to the lose screen, while the chain falls into the hole.
    static constexpr float LOSE_SCREEN_DELAY = 1.0f;

    // The run's one tuning asset, shared with every other game manager.
    GameConfigurationSO& config = gameplay::Tuning();
    Korvo::CallbackList<bool> onGameFinished;
    // The level has ended, or the tap-to-play panel is up: touches and debug keys are off.
    bool isGameFinished = false;

    bool HasStarted() const override { return _hasStarted; }
    bool IsGameFinished() const override { return isGameFinished; }
    KorvoLevel* CurrentLevel() const;

    void OnLevelLoaded(int index, KorvoLevel* lvl);
    void StartGame(float afterX);
    void OnGameOver();
    void OnGameWin();
    void IncreaseSpeed();
    void DecreaseSpeed();

    void OnUpdate() override;

protected:
    void OnSingletonCreated() override;
    // The base start-up: registration has run; check the loading scene, set the frame rate.
    void BaseStartUp();

private:
    void OnLevelEnd(bool won);
    void ShowWinScreen();
    void CheckForDebugKeys();
    eng::Task StartGameRoutine(float afterX);

    bool _hasStarted = false;
};

class CustomGameManager : public GameManager {
public:
    bool useDebugLevel = false;
    // True while the current level's chain is not busy.
    bool CanFire() const override;

protected:
    void OnSingletonCreated() override;
};
