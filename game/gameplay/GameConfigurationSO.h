// The game-wide tuning data, held by the game manager and read by bubbles, the chain,
// the cannon and the level. Defaults are those of a fresh configuration; the shipped
// values come from content/config.json.
//
// A run has one tuning asset, kept by its world: every level's game manager holds that one
// (GameManager::config is a reference to it), the debug options change it in place, and so
// a change lasts across scene loads until the program ends. gameplay::Tuning is the one way
// to reach it; it needs neither a game manager nor a level.
#pragma once

#include <vector>

namespace eng {
class World;
}

struct GameConfigurationSO {
    float queueSpeed = 0.1f;               // track distance per second of the rolling chain
    float shotSpeed = 15.0f;               // world units per second of a shot at launch
    float mergeSpeed = 4.0f;               // start speed of gap-closing movements
    float fallbackSpeed = 2.0f;            // start speed of the chain's retreat after a merge
    float mergeAcceleration = 1.05f;       // per-frame speed factor of shots and chain movements
    float startingDistance = 3.0f;         // the tail's distance at the start; least retreat distance
    float mergeDistanceRetraction = 0.2f;  // retreat after each merge
    float mergeDuration = 0.2f;            // seconds for two merging bubbles to meet
    float timescaleMergeIncrement = 0.1f;  // added to the time scale before each further merge
    float insertDuration = 0.25f;          // seconds of a shot's slide into place
    int maxBounces = 1;                    // side-wall bounces before a shot bursts
    int baseScore = 100;                   // points of one match before its multiplier
    std::vector<float> matchMultiplierTable;
    int goalBallValue = 200;  // points per removed goal bubble
};

namespace gameplay {

// The run's tuning asset: the defaults until LoadTuningOnce fills it.
GameConfigurationSO& Tuning(eng::World& world);
// Tuning of the current world.
GameConfigurationSO& Tuning();
// Copies the content's values into the asset the first time a level is built in this world;
// later levels keep what the run has changed since.
void LoadTuningOnce(eng::World& world, const GameConfigurationSO& fromContent);

}  // namespace gameplay
