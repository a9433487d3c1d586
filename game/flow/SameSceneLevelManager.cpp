// The one-scene level progression: saved progress, loading a level from the template, next,
// previous, replay and random levels.
#include "game/flow/SameSceneLevelManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "game/flow/LevelManager.h"
#include "game/flow/UserInterfaceManager.h"

// Reads the progress but loads no level; that takes a later call to LoadLevel. If another manager
// runs Init afterwards, it becomes the instance instead.
void SameSceneLevelManager::Init() {
    _instance.Reset(this);
    Owner().SurviveSceneLoads();
    SetPlayerData();
}

void SameSceneLevelManager::SetPlayerData() {
    eng::SettingsStore& s = GetWorld().System<eng::SettingsStore>();
    _levelsCompleted = LevelManager::LoadCompletedLevels(s);
    // The saved index is not checked here; LoadLevel turns down one that lies outside the list.
    // Without a saved key the member keeps its initial 0, the same value that is stored.
    if (s.HasKey(CURRENT_LEVEL_KEY))
        _currentLevelIndex = s.GetInt(CURRENT_LEVEL_KEY);
    else
        s.SetInt(CURRENT_LEVEL_KEY, 0);
}

void SameSceneLevelManager::LoadLevel(int i) {
    // The old level goes before the new index is checked, so after any of the error returns below
    // there is no current level, while the index and the saved key keep their former values.
    if (KorvoLevel* current = _currentLevel.Get()) GetWorld().Destroy(current->Owner());
    _currentLevel.Reset();
    // Below 0 is as far out of the list as beyond its end.
    if (i < 0 || size_t(i) >= levels.size()) {
        eng::Log::Error("level index " + std::to_string(i) + " out of bounds! Returning null");
        return;
    }
    KorvoLevel* level = nullptr;
    if (levelTemplate) {
        eng::SceneObject& obj = GetWorld().Instantiate(levelTemplate);
        level = obj.GetComponentInChildren<KorvoLevel>(true);
        if (!level) {
            eng::Log::Error("SameSceneLevelManager: the level template makes no level");
            // The object was already made in the world, so it is removed again rather than left
            // behind without a level.
            GetWorld().Destroy(obj);
            return;
        }
    } else {
        eng::Log::Error("SameSceneLevelManager: no level template");
        return;
    }
    level->Setup(&levels[size_t(i)]);
    GetWorld().System<eng::SettingsStore>().SetInt(CURRENT_LEVEL_KEY, i);
    if (UserInterfaceManager* ui = UserInterfaceManager::Instance())
        ui->UpdateLevelText(_levelsCompleted + 1);
    _currentLevel.Reset(level);
    _currentLevelIndex = i;
    // Raised last, so that a listener asking this manager for the current level or its index gets
    // the new one.
    if (onLevelLoaded.ListenerCount() > 0) onLevelLoaded.Invoke(_levelsCompleted, level);
}

void SameSceneLevelManager::OnCompleteLevel() {
    if (_levelsCompleted < LevelManager::MAX_COMPLETED_LEVELS) ++_levelsCompleted;
    GetWorld().System<eng::SettingsStore>().SetInt(COMPLETED_LEVELS_KEY, _levelsCompleted);
    LoadNextLevel();
}

void SameSceneLevelManager::LoadNextLevel() {
    if (size_t(_levelsCompleted) >= levels.size())
        PlayRandomLevel();
    else
        LoadLevel(_currentLevelIndex + 1);
}

void SameSceneLevelManager::PlayRandomLevel() {
    const int n = int(levels.size());
    // A single level is simply played again, since there is no other to pick; an empty list ends
    // in LoadLevel's error.
    if (n < 2) {
        LoadLevel(_currentLevelIndex);
        return;
    }
    // Listing the other levels first means one draw is enough and the level just played cannot
    // come up. With four levels and index 2 current, the candidates are 0, 1 and 3.
    std::vector<int> candidates;
    for (int i = 0; i < n; ++i)
        if (i != _currentLevelIndex) candidates.push_back(i);
    LoadLevel(candidates[size_t(eng::Random::Range(0, int(candidates.size())))]);
}

void SameSceneLevelManager::LoadPreviousLevel() {
    if (_levelsCompleted > 0) {
        --_levelsCompleted;
        GetWorld().System<eng::SettingsStore>().SetInt(COMPLETED_LEVELS_KEY, _levelsCompleted);
    }
    const int i = _currentLevelIndex - 1;
    // From index 0 this wraps to the last level; with an empty list it gives -1, which LoadLevel
    // rejects.
    LoadLevel(i >= 0 ? i : int(levels.size()) - 1);
}

void SameSceneLevelManager::ReplayCurrentLevel() {
    LoadLevel(_currentLevelIndex);
}
