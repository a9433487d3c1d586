// The scene service: the start-up through the loading scene and every later scene change.
#include "game/flow/StaticSceneLoader.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "game/utils/GameUtils.h"
#include "game/utils/ProfileTimer.h"

// Returns true when it has sent the run to the loading scene, and false once the start-up is
// complete.
bool StaticSceneLoader::CheckForInitialisation() {
    if (initialised) return false;
    LoadScene(LOADING_SCENE);
    return true;
}

bool StaticSceneLoader::SetNewOwner(eng::Component* obj, eng::Label* statusText, eng::UiImage* progressBar) {
    // The same owner registering again must not drop the load in progress or its widgets.
    if (obj && owner.Get() == obj) return false;
    owner = obj;
    async.reset();
    status = statusText;
    progress = progressBar;
    PREFIX_STATUS.clear();
    return true;
}

// Rearms the start-up for a new loading scene. The loaded bits must go too: a bit left from an
// earlier pass would let Update finish before the new load is ready.
void StaticSceneLoader::ResetAll() {
    initialised = false;
    phase = LoadingPhase::LOAD_MAIN_GAME;
    loaded = 0;
}

// The first call starts LoadingTask on the owner, and later calls wait for the bit that task sets.
// The call that finds it releases the scene and runs the listeners, after which initialised makes
// every call return at once until ResetAll.
void StaticSceneLoader::Update() {
    if (initialised) return;
    switch (phase) {
        case LoadingPhase::LOAD_MAIN_GAME:
            Korvo::Utils::ProfileTimer::startProfileTimer();
            if (eng::Component* o = owner.Get())
                o->StartTask(LoadingTask());
            else
                eng::Log::Error("StaticSceneLoader: no loading scene owns the start-up; nothing is loaded");
            phase = LoadingPhase::LOAD_STARTING_SCENE;
            break;
        case LoadingPhase::LOAD_STARTING_SCENE:
            // When no level can be played the task ends without setting the bit, so the start-up
            // waits here and the loading scene stays.
            if (!isPhaseLoaded(MAINGAME_SCENE_LOADED)) break;
            Korvo::Utils::ProfileTimer::catchProfileTime("Loading completed");
            phase = LoadingPhase::DONE;
            // Set before the listeners run, so one that calls CheckForInitialisation does not send
            // the game back to the loading scene.
            initialised = true;
            // The held-back scene replaces the loading scene at the end of this frame.
            if (async) async->allowSceneActivation = true;
            if (!_onCompleteAllTasks.empty()) {
                // A listener may unsubscribe while the list runs: run a copy.
                std::vector<Listener> listeners = _onCompleteAllTasks;
                // Because this is a copy, a listener removed by an earlier one during this pass is
                // still called this once.
                for (const Listener& l : listeners)
                    if (l.fn) l.fn();
            }
            break;
        case LoadingPhase::DONE:
            break;
    }
}

std::string StaticSceneLoader::LoadingText(const std::string& prefix, float loadProgress) {
    // A load that is held back counts as complete at HELD_PROGRESS, so half of that value reads as
    // 50%.
    const long percent = std::lround(double(loadProgress) / double(HELD_PROGRESS) * 100.0);
    return prefix + "Loading... " + std::to_string(percent) + "%";
}

float StaticSceneLoader::LoadingFill(float loadProgress) {
    return std::clamp(loadProgress / HELD_PROGRESS, 0.0f, 1.0f);
}

int StaticSceneLoader::ValidLevelIndex(int saved, int sceneCount) {
    if (sceneCount < 2) return saved;  // no level scene at all: nothing better to offer
    if (saved >= 1 && saved < sceneCount) return saved;
    // The nearest end of the range is taken: with 5 scenes, a saved 0 becomes 1 and a saved 9
    // becomes 4.
    const int fixed = saved < 1 ? 1 : sceneCount - 1;
    eng::Log::Warning("The saved \"CurrentLevel\" " + std::to_string(saved) +
                      " names no level scene (levels are 1 to " + std::to_string(sceneCount - 1) +
                      "); starting at level " + std::to_string(fixed));
    return fixed;
}

int StaticSceneLoader::PlayableLevelFrom(int index, int sceneCount) {
    // Without a check to ask, or without level scenes, the index comes back unchanged, even when
    // it is out of range.
    if (!isLevelPlayable || sceneCount < 2) return index;
    const int levels = sceneCount - 1;
    const int first = index >= 1 && index < sceneCount ? index : 1;
    for (int k = 0; k < levels; ++k) {
        // Walks the levels once around from the first choice, skipping scene 0. With 5 scenes and
        // index 3 the order is 3, 4, 1, 2. An index outside the levels starts the walk at 1.
        const int candidate = (first - 1 + k) % levels + 1;
        if (!isLevelPlayable(candidate)) continue;
        if (candidate != index)
            eng::Log::Warning("Level scene " + std::to_string(index) + " cannot be played; going on to " +
                              std::to_string(candidate));
        return candidate;
    }
    eng::Log::Error("No level scene can be played");
    return -1;
}

eng::Task StaticSceneLoader::LoadingTask() {
    eng::World& world = eng::World::Current();
    auto& scenes = world.System<eng::SceneManager>();
    auto& settings = world.System<eng::SettingsStore>();
    // The range is put right first, so the search for a playable level starts from the nearest
    // valid one. The choice is not written to the settings here.
    const int index = PlayableLevelFrom(
        ValidLevelIndex(settings.GetInt(CURRENT_LEVEL_KEY, 1), scenes.SceneCount()), scenes.SceneCount());
    if (index < 0) {
        // The loading scene stays up and says so; the saved progress is left as it is.
        if (eng::Label* s = status.Get()) s->SetText(NO_PLAYABLE_LEVEL);
        co_return;
    }
    async = scenes.LoadAsync(index, false);
    // This copy keeps the load alive across the waits below, even if SetNewOwner resets async
    // meanwhile.
    std::shared_ptr<eng::SceneLoad> load = async;
    if (load->Failed())
        eng::Log::Error("StaticSceneLoader: scene " + std::to_string(index) + " cannot be loaded");
    for (;;) {
        // The bit is set in the pass that shows the finished state, so the task ends on the
        // following frame.
        if (load->IsDone() || isPhaseLoaded(MAINGAME_SCENE_LOADED)) co_return;
        const float p = load->Progress();
        if (p >= HELD_PROGRESS) loaded |= MAINGAME_SCENE_LOADED;
        if (isPhaseLoaded(MAINGAME_SCENE_LOADED)) {
            // The widgets are fetched through their Refs on each pass, since they may have gone
            // between two frames.
            if (eng::Label* s = status.Get()) s->SetText(PREFIX_STATUS + "Done!");
            if (eng::UiImage* bar = progress.Get()) bar->SetFillAmount(1);
        } else {
            if (eng::Label* s = status.Get()) s->SetText(LoadingText(PREFIX_STATUS, p));
            if (eng::UiImage* bar = progress.Get()) bar->SetFillAmount(LoadingFill(p));
        }
        co_await eng::NextFrame{};
    }
}

// The hitch of a scene change is not a frame rate worth measuring.
static void SkipMeterFrames() {
    Korvo::Utils::GameUtils::FPS::paused = Korvo::Utils::GameUtils::FPS::PAUSE_ON_SCENE_LOAD;
}

void StaticSceneLoader::LoadScene(int sceneIndex) {
    SkipMeterFrames();
    eng::World::Current().System<eng::SceneManager>().LoadScene(sceneIndex);
}

void StaticSceneLoader::LoadScene(const std::string& scene) {
    SkipMeterFrames();
    eng::World::Current().System<eng::SceneManager>().LoadScene(scene);
}

StaticSceneLoader::ListenerId StaticSceneLoader::SubscribeOnCompleteAllTasks(std::function<void()> listener) {
    // Ids come from a counter, not from list positions, so removing one listener leaves the ids of
    // the others valid.
    const ListenerId id = _nextListener++;
    _onCompleteAllTasks.push_back({id, std::move(listener)});
    return id;
}

void StaticSceneLoader::UnsubscribeOnCompleteAllTasks(ListenerId id) {
    std::erase_if(_onCompleteAllTasks, [id](const Listener& l) { return l.id == id; });
}
