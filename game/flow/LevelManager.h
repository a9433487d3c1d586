// Which level is played, and the player's progress between runs ("CompletedLevels" and
// "CurrentLevel" in the settings store). Level scenes are build indices 1 … N − 1, played in
// order and then at random. Survives scene loads once created.
#pragma once

#include <cstdint>

#include "engine/core/Object.h"
#include "game/framework/Singleton.h"
#include "game/gameplay/KorvoLevel.h"

namespace eng {
class SettingsStore;
}

class LevelManager : public korvo::Singleton<LevelManager> {
public:
    static constexpr const char* COMPLETED_LEVELS_KEY = "CompletedLevels";
    static constexpr const char* CURRENT_LEVEL_KEY = "CurrentLevel";
    // The count stops here: far beyond any player, far below the int limit (the HUD adds 1).
    static constexpr int MAX_COMPLETED_LEVELS = 1000000000;

    // The saved count of completed levels, brought within 0 … MAX_COMPLETED_LEVELS (with a warning,
    // and written back) or started at 0; shared by every level manager.
    static int LoadCompletedLevels(eng::SettingsStore& s);

    int latestBackgroundIndexPicked = -1;
    int lowestRepeatingLevelIndex = 1;

    void OnCompleteLevel();
    void ReplayCurrentLevel();
    void LoadPreviousLevel();
    void LoadLevel(int levelIndex);
    KorvoLevel* GetCurrentLevel() const { return _currentLevel.Get(); }
    int GetCompletedLevels() const { return _levelsCompleted; }
    int GetCurrentLevelIndex() const { return _currentLevelIndex; }

    void OnStarted() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void SetPlayerData();
    void OnSceneLoaded(int buildIndex);
    void LoadNextLevel();
    void GoToLevel(int sceneIndex);
    void PlayRandomLevel();
    int SceneCount() const;

    int _levelsCompleted = 0;
    int _currentLevelIndex = 0;
    // The level the saved progress leads to, and whether this run started elsewhere (a level
    // chosen at the start): such a run captions its levels with their own numbers.
    int _savedLevelIndex = 0;
    bool _levelSeen = false;
    bool _startedAtChosenLevel = false;
    eng::Ref<KorvoLevel> _currentLevel;
    uint64_t _loadedListener = 0;
};
