// Scenes: the build list (content/build.json), loading a scene in place of the current one,
// background loads with progress, and the scene-loaded event.
//
// A scene is built by code: the game registers one builder that, given a build index, creates
// that scene's root objects. Loading unloads every object of the current scene (objects marked
// to survive scene loads stay), makes a fresh scene active, runs the builder and then raises
// the loaded event, so listeners see the new scene's objects. Loads take effect at the end of
// the frame in which they were asked (Phase::EndOfFrame, after that frame's destruction),
// never in the middle of an update pass; the new scene's components start on the next frame.
// Bad requests (no such name or index, a bad build list) are logged and load nothing.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/World.h"

namespace eng {

// A background load. Its progress rises over a few frames to 0.9; while allowSceneActivation
// is false it stays there and the scene is not shown. Once allowed, the scene replaces the
// current one at the end of that frame, and the load is done with progress 1.
class SceneLoad {
public:
    bool allowSceneActivation = true;

    float Progress() const { return _progress; }
    bool IsDone() const { return _done; }
    // Done without loading anything (no such scene).
    bool Failed() const { return _failed; }
    int BuildIndex() const { return _buildIndex; }

private:
    friend class SceneManager;
    int _buildIndex = -1;
    float _progress = 0;
    int _framesLoaded = 0;
    bool _done = false;
    bool _failed = false;
};

class SceneManager : public WorldSystem {
public:
    static constexpr Phase kPhases[] = {Phase::EndOfFrame};
    static constexpr int kDefaultAsyncFrames = 4;
    // A held-back load stops here.
    static constexpr float kHeldProgress = 0.9f;

    using Builder = std::function<void(World& world, int buildIndex)>;
    using LoadedHandler = std::function<void(int buildIndex, const std::string& name)>;
    using ListenerId = SignalId;

    explicit SceneManager(World& world) : _world(world) {}

    // {"scenes": ["Loading", "Level1", ...]}: names, unique, not empty. On a bad file the
    // previous list stays and false comes back.
    bool LoadBuildList(const std::filesystem::path& file);
    bool SetBuildList(std::vector<std::string> names);
    const std::vector<std::string>& BuildList() const { return _buildList; }
    int SceneCount() const { return int(_buildList.size()); }
    // -1 when absent.
    int BuildIndexOf(std::string_view name) const;

    void SetBuilder(Builder builder) { _builder = std::move(builder); }

    // Loads at the end of this frame; a later request in the same frame wins. False (and a
    // log line) when there is no such scene.
    bool LoadScene(int buildIndex);
    bool LoadScene(std::string_view name);
    // Never null; a load of a scene that does not exist is done and failed at once.
    std::shared_ptr<SceneLoad> LoadAsync(int buildIndex, bool allowSceneActivation = true);
    // Frames a background load takes to reach 0.9 (at least 1).
    void SetAsyncLoadFrames(int frames) { _asyncFrames = frames < 1 ? 1 : frames; }
    size_t PendingAsyncLoads() const { return _async.size(); }

    // The loaded event, raised after the new scene's objects exist. Listeners with an owner
    // are skipped once it is destroyed; unsubscribing inside the event is safe.
    ListenerId SubscribeLoaded(LoadedHandler handler, Component* owner = nullptr);
    void UnsubscribeLoaded(ListenerId id);

    // "" and -1 until the first load.
    const std::string& ActiveSceneName() const { return _activeName; }
    int ActiveBuildIndex() const { return _activeIndex; }
    std::vector<SceneObject*> RootsOfActiveScene() const { return _world.Roots(_world.ActiveScene()); }

    void RunPhase(World& world, Phase phase) override;

private:
    bool CheckIndex(int buildIndex) const;
    void Replace(int buildIndex);
    void RaiseLoaded(int buildIndex, const std::string& name);

    World& _world;
    std::vector<std::string> _buildList;
    Builder _builder;
    std::optional<int> _pending;
    std::vector<std::shared_ptr<SceneLoad>> _async;
    int _asyncFrames = kDefaultAsyncFrames;
    Signal<int, const std::string&> _loaded;
    std::string _activeName;
    int _activeIndex = -1;
    int _nextSceneId = 1;
};

}  // namespace eng
