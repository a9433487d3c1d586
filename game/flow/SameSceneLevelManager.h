// A second, self-contained level progression that keeps every level in one scene: it makes
// each level from one level template and a list of level definitions, and keeps the same two
// settings keys as LevelManager ("CompletedLevels", "CurrentLevel", here an index into the
// list from 0). Nothing in the game starts it: the game, its HUD and its backdrop picker work
// with LevelManager. Init makes it the instance and reads the saved progress.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplate.h"
#include "game/framework/CallbackList.h"
#include "game/gameplay/KorvoLevel.h"
#include "game/gameplay/LevelDefinitionSO.h"

class SameSceneLevelManager : public eng::Component {
public:
    static constexpr const char* COMPLETED_LEVELS_KEY = "CompletedLevels";
    static constexpr const char* CURRENT_LEVEL_KEY = "CurrentLevel";

    // Editor data: the levels in playing order, and a template whose root carries a KorvoLevel.
    std::vector<LevelDefinitionSO> levels;
    eng::ObjectTemplate levelTemplate;
    // Raised after each load with the completed-level count (not the index) and the level.
    Korvo::CallbackList<int, KorvoLevel*> onLevelLoaded;

    // The manager that ran Init, or null.
    static SameSceneLevelManager* Instance() { return _instance.Get(); }

    void Init();
    // Replaces the current level with level i; an index outside the list logs an error and
    // loads nothing.
    void LoadLevel(int i);
    void OnCompleteLevel();
    void LoadPreviousLevel();
    void ReplayCurrentLevel();

    KorvoLevel* GetCurrentLevel() const { return _currentLevel.Get(); }
    int GetCurrentLevelIndex() const { return _currentLevelIndex; }
    int GetCompletedLevels() const { return _levelsCompleted; }

private:
    void SetPlayerData();
    void LoadNextLevel();
    void PlayRandomLevel();

    static inline eng::Ref<SameSceneLevelManager> _instance;

    int _levelsCompleted = 0;
    int _currentLevelIndex = 0;
    eng::Ref<KorvoLevel> _currentLevel;
};
