// Touch input: the fingers on the screen and their events, finger down, finger update (every
// frame while a finger is down, including the frame it went down) and finger up.
//
// Backends, replays and scripts feed raw events (PushDown/PushMove/PushUp); they queue and are
// applied in order at the next Phase::Input, so every listener runs at the same point of the
// frame whatever the backend. The mouse's left button is one more finger (kMouseFingerId).
// Whether a finger is over the interface is asked of a hit test that the interface installs;
// without one no finger is. Strange input (an up without a down, positions that are not
// numbers, too many fingers) is logged and dropped; it never reaches a listener.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/World.h"
#include "engine/input/Finger.h"
#include "engine/input/ScriptedFinger.h"

namespace eng {

enum class FingerEvent { Down, Update, Up };

class TouchInput : public WorldSystem {
public:
    static constexpr Phase kPhases[] = {Phase::Input};
    static constexpr int kMouseFingerId = -1;
    static constexpr int kMaxFingers = 10;
    static constexpr size_t kMaxQueuedEvents = 4096;
    // Bad-touch warnings: at most this many lines per window of frames.
    static constexpr int kMaxWarningsPerWindow = 5;
    static constexpr uint64_t kWarningWindowFrames = 60;

    using Handler = std::function<void(const Finger&)>;
    using ListenerId = SignalId;
    using OverGuiTest = std::function<bool(Vec2 screenPosition)>;
    // Sees every raw event as it is applied, with the frame: what a recording keeps.
    using RawObserver = std::function<void(uint64_t frame, int fingerId, TouchPhase phase, Vec2 position)>;

    explicit TouchInput(World& world) : _world(world) {}

    // Raw events, applied at the next input phase.
    void PushDown(int fingerId, Vec2 position) { Push(fingerId, TouchPhase::Down, position); }
    void PushMove(int fingerId, Vec2 position) { Push(fingerId, TouchPhase::Move, position); }
    void PushUp(int fingerId, Vec2 position) { Push(fingerId, TouchPhase::Up, position); }
    void Push(int fingerId, TouchPhase phase, Vec2 position);
    // Lifts every finger at its place at the next input phase (focus lost, scene reset).
    void LiftAll();
    // Plays a script; its steps are applied after the backend's events of the same frame.
    void Play(const ScriptedFinger& script);
    bool IsPlaying() const { return !_scripted.empty(); }
    // The frame number that the next Step will apply (for scripts).
    uint64_t NextFrame() const { return _world.Clock().frameCount + 1; }

    // A listener with an owner is skipped, and forgotten, once the owner is destroyed.
    // Components subscribe when enabled and unsubscribe when disabled; unsubscribing inside a
    // dispatch is safe, and a listener added inside one hears the next event on.
    ListenerId Subscribe(FingerEvent event, Handler handler, Component* owner = nullptr);
    void Unsubscribe(ListenerId id);

    void SetOverGuiTest(OverGuiTest test) { _overGui = std::move(test); }
    bool IsOverGui(Vec2 screenPosition) const { return _overGui && _overGui(screenPosition); }
    void SetRawObserver(RawObserver observer) { _rawObserver = std::move(observer); }

    // The fingers that are down, in the order they went down.
    const std::vector<Finger>& Fingers() const { return _fingers; }
    const Finger* FindFinger(int fingerId) const;

    void RunPhase(World& world, Phase phase) override;

private:
    struct RawEvent {
        int fingerId;
        TouchPhase phase;
        Vec2 position;
        bool liftAll = false;  // lifts every finger down at that point, each at its place
    };
    struct ScriptedEvent {
        uint64_t frame;
        RawEvent event;
    };

    void Apply(const RawEvent& e, uint64_t frame);
    void ApplyDown(const RawEvent& e, uint64_t frame);
    void ApplyUp(const RawEvent& e, uint64_t frame);
    Finger* Find(int fingerId);
    void Dispatch(FingerEvent event, const Finger& finger);
    void Warn(const std::string& what);

    World& _world;
    std::vector<Finger> _fingers;
    std::vector<RawEvent> _queue;
    std::vector<RawEvent> _batch;  // the frame's events being applied; kept to reuse its storage
    std::vector<int> _updateIds;
    std::vector<ScriptedEvent> _scripted;  // sorted by frame
    // One signal per finger event, in the enum's order.
    Signal<const Finger&> _listeners[3];
    bool _warnedQueueFull = false;
    uint64_t _warningWindow = ~uint64_t(0);
    int _warningsInWindow = 0;
    int _warningsLeftOut = 0;
    OverGuiTest _overGui;
    RawObserver _rawObserver;
};

}  // namespace eng
