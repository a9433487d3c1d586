// Level progression: saved progress, the loaded level, next, previous, replay and random levels.
#include "game/flow/LevelManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/settings/SettingsStore.h"
#include "game/flow/GameManager.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/flow/UserInterfaceManager.h"

namespace {
eng::SettingsStore& Settings() {
    return eng::World::Current().System<eng::SettingsStore>();
}
}  // namespace

void LevelManager::OnStarted() {
    Owner().SurviveSceneLoads();
    SetPlayerData();
}

void LevelManager::OnEnabled() {
    _loadedListener = GetWorld().System<eng::SceneManager>().SubscribeLoaded(
        [this](int buildIndex, const std::string&) { OnSceneLoaded(buildIndex); }, this);
}

void LevelManager::OnDisabled() {
    GetWorld().System<eng::SceneManager>().UnsubscribeLoaded(_loadedListener);
}

int LevelManager::SceneCount() const {
    return GetWorld().System<eng::SceneManager>().SceneCount();
}

int LevelManager::LoadCompletedLevels(eng::SettingsStore& s) {
    if (!s.HasKey(COMPLETED_LEVELS_KEY)) {
        s.SetInt(COMPLETED_LEVELS_KEY, 0);
        return 0;
    }
    int completed = s.GetInt(COMPLETED_LEVELS_KEY);
    // A damaged count must not break the level numbers and ids; the level stays as saved.
    if (completed < 0) {
        eng::Log::Warning("The saved \"CompletedLevels\" " + std::to_string(completed) +
                          " is negative; counting from 0");
        completed = 0;
        s.SetInt(COMPLETED_LEVELS_KEY, 0);
    } else if (completed > MAX_COMPLETED_LEVELS) {
        // Counting on from near the int limit would wrap it negative and reset the progress.
        eng::Log::Warning("The saved \"CompletedLevels\" " + std::to_string(completed) + " is above " +
                          std::to_string(MAX_COMPLETED_LEVELS) + "; counting from " +
                          std::to_string(MAX_COMPLETED_LEVELS));
        completed = MAX_COMPLETED_LEVELS;
        s.SetInt(COMPLETED_LEVELS_KEY, completed);
    }
    return completed;
}

void LevelManager::SetPlayerData() {
    eng::SettingsStore& s = Settings();
    _levelsCompleted = LoadCompletedLevels(s);
    if (s.HasKey(CURRENT_LEVEL_KEY)) {
        _currentLevelIndex = s.GetInt(CURRENT_LEVEL_KEY);
        if (_currentLevelIndex == 0) {
            _currentLevelIndex = 1;
            s.SetInt(CURRENT_LEVEL_KEY, 1);
        } else if (int n = SceneCount(); n >= 2 && (_currentLevelIndex < 1 || _currentLevelIndex >= n)) {
            // Below 1 every loaded scene would be ignored and the player left without a level.
            _currentLevelIndex = StaticSceneLoader::ValidLevelIndex(_currentLevelIndex, n);
            s.SetInt(CURRENT_LEVEL_KEY, _currentLevelIndex);
        }
    } else {
        s.SetInt(CURRENT_LEVEL_KEY, 1);
        _currentLevelIndex = s.GetInt(CURRENT_LEVEL_KEY);
    }
    _savedLevelIndex = _currentLevelIndex;
}

void LevelManager::OnSceneLoaded(int buildIndex) {
    if (_currentLevelIndex < 1) return;
    // The loading scene is never a level: taking it for one would save index 0 as the level.
    if (buildIndex < 1) return;
    auto& scenes = GetWorld().System<eng::SceneManager>();
    _currentLevelIndex = scenes.ActiveBuildIndex();
    if (!_levelSeen) {
        _levelSeen = true;
        _startedAtChosenLevel = _currentLevelIndex != _savedLevelIndex;
    }
    for (eng::SceneObject* root : scenes.RootsOfActiveScene()) {
        if (root->Name() != "Level") continue;
        _currentLevel = eng::Ref<KorvoLevel>(root->GetComponent<KorvoLevel>());
        if (_currentLevel)
            if (GameManager* gm = GameManager::Instance())
                gm->OnLevelLoaded(_currentLevelIndex, _currentLevel.Get());
    }
    Settings().SetInt(CURRENT_LEVEL_KEY, _currentLevelIndex);
    if (UserInterfaceManager* ui = UserInterfaceManager::Instance()) {
        // Past the last level the count goes on over random levels, as it does in any run.
        const bool inOrder = _levelsCompleted < SceneCount() - 1;
        ui->UpdateLevelText(_startedAtChosenLevel && inOrder ? _currentLevelIndex : _levelsCompleted + 1);
        ui->ShowPreLevelScreen();
    }
}

void LevelManager::OnCompleteLevel() {
    if (_levelsCompleted < MAX_COMPLETED_LEVELS) ++_levelsCompleted;
    Settings().SetInt(COMPLETED_LEVELS_KEY, _levelsCompleted);
    LoadNextLevel();
}

// The count and the level it leads to are set in the same frame, so the store writes them
// together: a kill in between cannot pair a new count with the old level.
// A level whose file cannot be played is passed over for the next one that can.
void LevelManager::GoToLevel(int sceneIndex) {
    const int target = StaticSceneLoader::PlayableLevelFrom(sceneIndex, SceneCount());
    if (target < 0) return;  // logged; the current level stays
    Settings().SetInt(CURRENT_LEVEL_KEY, target);
    StaticSceneLoader::LoadScene(target);
}

void LevelManager::LoadNextLevel() {
    int n = SceneCount();
    // After P has wrapped to the last level with fewer completions counted, the next index
    // would be past the build: go on at random as after the last level.
    if (_levelsCompleted < n - 1 && _currentLevelIndex + 1 < n)
        GoToLevel(_currentLevelIndex + 1);
    else
        PlayRandomLevel();
}

void LevelManager::PlayRandomLevel() {
    int n = SceneCount();
    int idx = eng::Random::Range(lowestRepeatingLevelIndex, n);
    if (n < 3) {
        ReplayCurrentLevel();
        return;
    }
    while (idx == _currentLevelIndex) idx = eng::Random::Range(1, n);
    GoToLevel(idx);
}

void LevelManager::LoadPreviousLevel() {
    if (_levelsCompleted > 0) {
        --_levelsCompleted;
        Settings().SetInt(COMPLETED_LEVELS_KEY, _levelsCompleted);
    }
    int i = _currentLevelIndex - 1;
    GoToLevel(i > 0 ? i : SceneCount() - 1);
}

void LevelManager::ReplayCurrentLevel() {
    StaticSceneLoader::LoadScene(_currentLevelIndex);
}

void LevelManager::LoadLevel(int levelIndex) {
    const int target = StaticSceneLoader::PlayableLevelFrom(levelIndex, SceneCount());
    StaticSceneLoader::LoadScene(target < 0 ? levelIndex : target);
}
