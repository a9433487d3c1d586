// ShotPlanner: where the bot aims. From what a player can see (the chain's bubbles, their
// values and places on the track, the loaded value, the cannon, the side walls) it follows a
// fan of aims through the shot's straight flight with its wall bounces, while the chain rolls
// on, finds the bubble each aim would touch first, and weighs what the hit would do to the
// chain (ChainModel). It prefers merges, then insertions that set up pairs; when the chain's
// head nears the black hole and nothing merges it rather wastes the shot than feeds the chain.
// Pure geometry on plain data: no scene, no engine state, so it is tested on its own.
#pragma once

#include <optional>
#include <vector>

#include "engine/math/Vec3.h"
#include "engine/path/TrackPath.h"
#include "game/bot/ChainModel.h"
#include "game/gameplay/BubbleType.h"

namespace bot {

struct ChainBubble {
    float distance = 0;  // along the track
    EBubbleType type = EBubbleType::B_1;
};

struct ShotView {
    const eng::TrackPath* path = nullptr;
    std::vector<ChainBubble> chain;  // head first
    float queueSpeed = 0;            // distance per second while the chain rolls
    eng::Vec3 origin;                // where the shot starts
    EBubbleType loaded = EBubbleType::B_1;
    EBubbleType goal = EBubbleType::B_2048;
    float wallX = 5.4f;             // the side walls stand at x = +-wallX
    float topY = 9.6f;              // a shot past it has left the play field
    float bottomY = -9.6f;          // likewise
    float contactDistance = 0.78f;  // centre distance at which a shot touches a chain bubble
    float shotRadius = 0.39f;
    float shotSpeed = 15;
    float acceleration = 1.05f;  // per frame
    int maxBounces = 1;
    float frameSeconds = 1.0f / 60.0f;
    // Seconds from the plan to the shot's first move (the finger's frames and the recoil).
    float leadSeconds = 0.3f;
    // Aim only upward, as the cannon at the bottom does; the centred cannon aims all round.
    bool upwardOnly = true;
    // Merges of one shot that the bot foresees; a player sees the first few of a cascade.
    int mergeHorizon = 3;
};

struct ShotTrace {
    int hitIndex = -1;       // the chain bubble touched first, or -1: the shot leaves or bursts
    bool frontSide = false;  // touched on its head side
    float seconds = 0;       // flight time to the contact
    int bounces = 0;
};

struct ShotPlan {
    eng::Vec3 direction{0, 1, 0};
    ShotTrace trace;
    ShotOutcome outcome;
    float score = 0;
    bool wasted = false;  // aimed to miss on purpose
};

// Where the chain's bubbles will be at each frame of a flight, worked out once per plan and
// shared by every aim of the fan.
class ChainForecast {
public:
    explicit ChainForecast(const ShotView& view) : _view(view) {}
    // The bubbles' places (and the point 0.1 further on, for the side test) at flight frame f.
    const std::vector<eng::Vec3>& At(int frame);
    const std::vector<eng::Vec3>& AheadAt(int frame);

private:
    void Fill(int frame);
    const ShotView& _view;
    std::vector<std::vector<eng::Vec3>> _at, _ahead;
};

// Follows one aim frame by frame, as the shot and the chain would move.
ShotTrace TraceShot(const ShotView& view, const eng::Vec3& direction);
ShotTrace TraceShot(const ShotView& view, const eng::Vec3& direction, ChainForecast& forecast);
// The worth of a trace's result for the bot; higher is better.
float ScoreTrace(const ShotView& view, const ShotTrace& trace, ShotOutcome* outcome = nullptr);
// The best aim of a fan of `rays` directions. Of the aims that give the best result it takes
// the middle of the widest run, so that a small error still hits the same place.
ShotPlan PlanShot(const ShotView& view, int rays = 240);

}  // namespace bot
