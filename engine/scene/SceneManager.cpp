// SceneManager: build list parsing, the end-of-frame load step and the loaded event.
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// Keeps the list of scene names and swaps the active scene for another on request. Load calls only
// check and record what is wanted; RunPhase later carries it out, so no scene is torn down in the
// middle of the call that asked for it. Both kinds of load end in Replace, which unloads the old
// scene, gives the new one an id, runs the builder, tells the listeners and starts what is
// pending. Errors are logged and reported through return values or the load's failed flag.
void Fail(const std::string& message) {
    Log::Error("SceneManager: " + message);
}

}  // namespace

bool SceneManager::LoadBuildList(const std::filesystem::path& file) {
    std::string text, why;
    if (!ReadRegularFile(file, text, why)) {
        Fail("cannot read the build list " + file.string() + ": it " + why);
        return false;
    }
    // With false as the last argument the parser throws nothing and marks bad input as discarded,
    // which the next test catches.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        Fail("the build list " + file.string() + " is not valid JSON");
        return false;
    }
    // The order matters: the key may be looked up only once the document is known to be an object.
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        Fail("the build list " + file.string() + " has no \"scenes\" array");
        return false;
    }
    std::vector<std::string> names;
    const auto& scenes = doc["scenes"];
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (!scenes[i].is_string()) {
            Fail("the build list " + file.string() + ": scene " + std::to_string(i) + " is not a name");
            return false;
        }
        names.push_back(scenes[i].get<std::string>());
    }
    return SetBuildList(std::move(names));
}

// The names are checked in full before the stored list is touched, so a rejected list leaves the
// earlier one in use. The active scene and loads already requested are not changed by a new list.
bool SceneManager::SetBuildList(std::vector<std::string> names) {
    if (names.empty()) {
        Fail("the build list is empty");
        return false;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty()) {
            Fail("the build list's scene " + std::to_string(i) + " has an empty name");
            return false;
        }
        // Names address scenes, so each must be unique.
        if (std::find(names.begin(), names.begin() + long(i), names[i]) != names.begin() + long(i)) {
            Fail("the build list names \"" + names[i] + "\" twice");
            return false;
        }
    }
    _buildList = std::move(names);
    return true;
}

// Gives -1 for an unknown name, which the load by name turns into its own error message.
int SceneManager::BuildIndexOf(std::string_view name) const {
    auto it = std::find(_buildList.begin(), _buildList.end(), name);
    return it == _buildList.end() ? -1 : int(it - _buildList.begin());
}

bool SceneManager::CheckIndex(int buildIndex) const {
    if (buildIndex >= 0 && buildIndex < SceneCount()) return true;
    Fail("no scene with build index " + std::to_string(buildIndex) + " (the build list has " +
         std::to_string(SceneCount()) + ")");
    return false;
}

bool SceneManager::LoadScene(int buildIndex) {
    if (!CheckIndex(buildIndex)) return false;
    // One slot only: a second call before the next run replaces the first, so the last request
    // wins.
    _pending = buildIndex;
    return true;
}

// The name becomes an index at once. If the build list is replaced before the load runs, that
// index is read against the new list.
bool SceneManager::LoadScene(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        Fail("no scene named \"" + std::string(name) + "\" in the build list");
        return false;
    }
    return LoadScene(index);
}

std::shared_ptr<SceneLoad> SceneManager::LoadAsync(int buildIndex, bool allowSceneActivation) {
    auto op = std::make_shared<SceneLoad>();
    op->_buildIndex = buildIndex;
    op->allowSceneActivation = allowSceneActivation;
    if (!CheckIndex(buildIndex)) {
        // A bad index still returns an object, already done and failed, so a caller waiting for it
        // to finish does not wait for ever.
        op->_done = op->_failed = true;
        return op;
    }
    _async.push_back(op);
    return op;
}

// Background loads go first, in the order they were queued, and the direct load last. If several
// are due in one run, each is built in turn and then unloaded by the next.
void SceneManager::RunPhase(World&, Phase) {
    // Requests made while this runs (by builders or loaded listeners) wait for the next frame.
    std::optional<int> pending = std::exchange(_pending, std::nullopt);
    std::vector<std::shared_ptr<SceneLoad>> ops = std::move(_async);
    // A moved-from vector has no guaranteed content; clearing it makes the queue surely empty
    // before loads are put back.
    _async.clear();

    for (auto& op : ops) {
        // Held back and forgotten by everyone else: nobody can ever allow it.
        if (!op->allowSceneActivation && op.use_count() == 1) continue;
        // With three frames to count, progress goes 0.3, 0.6, 0.9. A load that is allowed to
        // activate does so in the same run that reaches the last value.
        if (op->_framesLoaded < _asyncFrames) {
            ++op->_framesLoaded;
            // Counted, not summed, so that the last frame reaches 0.9 exactly.
            op->_progress = op->_framesLoaded >= _asyncFrames
                                ? kHeldProgress
                                : kHeldProgress * float(op->_framesLoaded) / float(_asyncFrames);
        }
        if (op->_progress >= kHeldProgress && op->allowSceneActivation) {
            // Progress and the done flag change only after this returns, so the builder and the
            // loaded listeners still see the load as unfinished.
            Replace(op->_buildIndex);
            op->_progress = 1;
            op->_done = true;
            continue;
        }
        // Still counting or held back: queued again for the next run.
        _async.push_back(op);
    }
    // An explicit load of this frame is the one that stays shown.
    if (pending) Replace(*pending);
}

void SceneManager::Replace(int buildIndex) {
    // The list may have been replaced since the request.
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        Fail("no scene with build index " + std::to_string(buildIndex) + " to load");
        return;
    }
    // Must come before the new id is set, while the active scene is still the old one.
    _world.UnloadScene(_world.ActiveScene());
    // Loading the same index again also takes a fresh id, so the two copies of the scene are never
    // confused.
    _world.SetActiveScene(_nextSceneId++);
    // Index and name are set before the builder runs, so it and the listeners already find the new
    // scene as the active one.
    _activeIndex = buildIndex;
    _activeName = _buildList[size_t(buildIndex)];
    const std::string name = _activeName;
    if (!_builder) {
        Log::Warning("SceneManager: no scene builder is set; scene \"" + name + "\" is empty");
    } else {
        try {
            _builder(_world, buildIndex);
        } catch (const std::exception& e) {
            // A builder that throws does not bring the old scene back: whatever it made so far
            // stays, and the loaded event still goes out.
            Fail("building scene \"" + name + "\" failed: " + e.what());
        }
    }
    RaiseLoaded(buildIndex, name);
    // The scene is drawn at the end of this frame: set up, not as its builder left it.
    _world.StartPending();
}

SceneManager::ListenerId SceneManager::SubscribeLoaded(LoadedHandler handler, Component* owner) {
    return _loaded.Subscribe(std::move(handler), owner);
}

void SceneManager::UnsubscribeLoaded(ListenerId id) {
    _loaded.Unsubscribe(id);
}

void SceneManager::RaiseLoaded(int buildIndex, const std::string& name) {
    _loaded.Raise(buildIndex, name);
}

}  // namespace eng
