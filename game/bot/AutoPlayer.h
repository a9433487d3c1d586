// AutoPlayer: the bot behind --autoplay and the level check. A world system that, at the end
// of each frame, looks at the scene as a player would (the HUD's screen, the chain's bubbles
// and values, the loaded bubble, the cannon) and answers with finger events for the next
// frame: a tap to dismiss the pre-level panel, a drag and release to shoot where the
// ShotPlanner says, and a tap on the end screen's button. It never calls the gameplay
// directly, so it plays the same game a player does. Deterministic under its seed.
//
//   world.System<bot::AutoPlayer>().Start({.seed = 7});
#pragma once

#include <cstdint>
#include <random>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "game/bot/ShotPlanner.h"

class CustomLevel;

namespace bot {

struct AutoPlayerSettings {
    uint32_t seed = 1;
    // Seconds the bot looks before each shot once the cannon is ready, drawn in this range.
    float thinkMin = 0.5f;
    float thinkMax = 1.0f;
    // Spread of its aim, in degrees (a player's hand is not exact).
    float aimNoiseDegrees = 1.0f;
    // Merges of a cascade it foresees (see ShotView::mergeHorizon).
    int mergeHorizon = 2;
    // Presses the win or lose screen's button (to go on or to retry) after this many seconds;
    // off, it leaves the end screen up (the level check stops there).
    bool pressEndButtons = true;
    float endScreenSeconds = 1.0f;
    int fingerId = 0;
};

class AutoPlayer : public eng::WorldSystem {
public:
    static constexpr eng::Phase kPhases[] = {eng::Phase::EndOfFrame};

    explicit AutoPlayer(eng::World& world);

    void Start(const AutoPlayerSettings& settings);
    void Stop();
    bool Active() const { return _active; }

    // Releases it made that the cannon turned into shots, and the last plan it followed.
    int Releases() const { return _releases; }
    const ShotPlan& LastPlan() const { return _lastPlan; }

    // The level's chain and cannon as the planner needs them, or nothing when no level plays.
    static bool DescribeScene(eng::World& world, ShotView& view);
    // The same, for a level already found.
    static bool DescribeScene(eng::World& world, CustomLevel& level, ShotView& view);

    void RunPhase(eng::World& world, eng::Phase phase) override;

private:
    enum class Step { Idle, FingerDown, FingerMoved, Released };

    void Play(eng::World& world, CustomLevel& level);
    void Tap(eng::Vec2 screen);
    void PressEndScreenButton(eng::World& world, bool won);
    // Taps the first usable button under `panel`; false when there is none.
    bool TapButtonOn(eng::SceneObject* panel);
    // The level of the running scene; searched only when the last one is gone.
    CustomLevel* CurrentLevel(eng::World& world);
    float Uniform(float lo, float hi);
    float Gaussian();

    eng::World& _world;
    AutoPlayerSettings _settings;
    eng::Ref<CustomLevel> _level;
    bool _active = false;
    std::mt19937 _rng;

    Step _step = Step::Idle;
    eng::Vec2 _aimScreen;     // where the release happens
    double _readySince = -1;  // unscaled time at which the cannon became ready
    float _think = 0;
    int _shotsBefore = 0;
    double _releasedAt = 0;
    int _releases = 0;
    ShotPlan _lastPlan;

    bool _tapPending = false;  // a tap's finger is down; lift it next frame
    eng::Vec2 _tapAt;
    double _endScreenSince = -1;
    bool _endPressed = false;
};

}  // namespace bot
