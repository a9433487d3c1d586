// The game's level: places the track, builds the chain and the cannon, shows the goal,
// keeps the score and decides the win; the black hole decides the loss.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "game/gameplay/BubbleType.h"
#include "game/gameplay/KorvoLevel.h"
#include "game/gameplay/ListenerList.h"

namespace eng {
class ParticleSystem;
}
class BlackHole;
class Bubble;
class BubbleCreator;
class BubbleQueue;
class Cannon;
class Indy;
class TrackPathHolder;

class CustomLevel : public KorvoLevel {
public:
    // Set by the level designer (the scene builder, from the level file).
    eng::Ref<Indy> _indy;               // may be empty
    eng::ObjectTemplate trackTemplate;  // empty: the track manager picks one
    bool _centeredCannon = false;
    int extraStartingBubbles = 0;  // carried, not read in play
    EBubbleType _goalValue = EBubbleType::B_2048;
    std::vector<EBubbleType> _startingQueue;  // head first
    eng::Ref<BubbleQueue> _queue;
    eng::Ref<Cannon> _cannon;
    // The celebration on a win; every particle system of its object plays.
    eng::Ref<eng::ParticleSystem> _showerParticles;

    void Setup(const LevelDefinitionSO* definition) override;
    // The values of the chain's bubbles, head first.
    std::vector<EBubbleType> GetQueueBubbles() const;
    bool isQueueBusy() const;
    void SpawnShowerParticles();

    int Score() const { return _score; }
    // Merges scored since the level began.
    int MatchesMade() const { return _matchesMade; }
    TrackPathHolder* TrackPath() const { return _trackPath.Get(); }
    BlackHole* GetBlackHole() const { return _blackHole.Get(); }
    // The chain and the cannon the scene gave it (null when it has none).
    BubbleQueue* GetQueue() const { return _queue.Get(); }
    Cannon* GetCannon() const { return _cannon.Get(); }
    eng::SceneObject* TrackObject() const { return _trackObj.Get(); }

    // Before the first frame: place the track, hook the black hole, set the level up.
    void OnStarted() override;
    // The win test.
    void OnUpdate() override;
    void OnDestroyed() override;
    // `score` plus `points`, stopping at the int limits.
    static int ScoreAfter(int score, long long points);

private:
    void OnBubbleCreated(Bubble* bubble, bool belongsToQueue);
    void AddScore(int consecutiveMatches);
    void OnGoalBubbleDestroyed(eng::Vec3 worldPos, eng::Rgba c);
    void AddGoalBubbleScore();

    eng::Ref<TrackPathHolder> _trackPath;
    eng::Ref<BlackHole> _blackHole;
    eng::Ref<eng::SceneObject> _trackObj;
    int _score = 0;
    int _matchesMade = 0;
    bool _warnedShortTable = false;

    bt::ListenerId _blackHoleListener = bt::kNoListener;
    eng::Ref<BubbleCreator> _creator;
    bt::ListenerId _creatorListener = bt::kNoListener;
    bt::ListenerId _matchListener = bt::kNoListener;
    bt::ListenerId _goalListener = bt::kNoListener;
};
