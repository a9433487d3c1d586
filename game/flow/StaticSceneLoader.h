// The game's scene service. At the first start it loads the saved level's scene in the
// background under the loading scene, with a status line and a progress bar, and shows it once
// it is ready; afterwards it is the single entry through which the level manager changes
// scenes. Static state, main thread only; the loading scene's SceneLoader owns the loading
// task and steps the start-up every frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiImage.h"

class StaticSceneLoader {
public:
    enum class LoadingPhase { LOAD_MAIN_GAME = 0, LOAD_STARTING_SCENE = 1, DONE = 2 };
    static constexpr uint32_t MAINGAME_SCENE_LOADED = 1;
    // A held-back background load stops at this progress; the game counts it as loaded.
    static constexpr float HELD_PROGRESS = eng::SceneManager::kHeldProgress;
    static constexpr const char* LOADING_SCENE = "Loading";
    static constexpr const char* CURRENT_LEVEL_KEY = "CurrentLevel";

    using ListenerId = uint64_t;

    // True once the first load has completed (or the run started at a level on purpose, as
    // the headless level runs and tests do); cleared only by ResetAll.
    static inline bool initialised = false;
    static inline eng::Ref<eng::Label> status;
    static inline eng::Ref<eng::UiImage> progress;
    static inline LoadingPhase phase = LoadingPhase::LOAD_MAIN_GAME;
    static inline uint32_t loaded = 0;
    static inline std::shared_ptr<eng::SceneLoad> async;
    static inline std::string PREFIX_STATUS;
    static inline eng::Ref<eng::Component> owner;

    // Loads "Loading" and answers true while the game has not come up through it.
    static bool CheckForInitialisation();
    // False, changing nothing, when `obj` already owns the service.
    static bool SetNewOwner(eng::Component* obj, eng::Label* statusText, eng::UiImage* progressBar);
    static void ResetAll();
    // One step of the start-up; the owner calls it every frame.
    static void Update();
    // Replace the current scene; the frame-rate meter skips the frames of the change.
    static void LoadScene(int sceneIndex);
    static void LoadScene(const std::string& scene);
    static bool isPhaseLoaded(uint32_t i) { return (loaded & i) != 0; }

    // Raised once when the first load completes.
    static ListenerId SubscribeOnCompleteAllTasks(std::function<void()> listener);
    static void UnsubscribeOnCompleteAllTasks(ListenerId id);

    // "{prefix}Loading... {percent}%" for a load progress, the percent reaching 100 at 0.9.
    static std::string LoadingText(const std::string& prefix, float loadProgress);
    // The bar's fill for a load progress: full at 0.9.
    static float LoadingFill(float loadProgress);
    // The scene index the saved "CurrentLevel" names, made valid for `sceneCount` scenes: an
    // index that names no level scene is replaced (and logged) so the player is never stuck.
    static int ValidLevelIndex(int saved, int sceneCount);

    // Whether a level scene can be played (its level file was read); unset, every one can.
    // The scene builder sets it; ResetAll leaves it.
    static inline std::function<bool(int)> isLevelPlayable;
    // `index` when it can be played, else the next level that can, wrapping from the last
    // to the first (logged); -1 when none can.
    static int PlayableLevelFrom(int index, int sceneCount);
    // What the loading scene shows when no level can be played.
    static constexpr const char* NO_PLAYABLE_LEVEL = "No playable level: see the log";

private:
    static eng::Task LoadingTask();

    struct Listener {
        ListenerId id;
        std::function<void()> fn;
    };
    static inline std::vector<Listener> _onCompleteAllTasks;
    static inline ListenerId _nextListener = 1;
};
