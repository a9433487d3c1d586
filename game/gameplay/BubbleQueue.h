// BubbleQueue: the chain. It owns the ordered list of its bubbles (head first: index 0 is the
// bubble furthest along the track), the track path they roll on, its tuning values, and the
// frame-stepped machinery that stops, resumes and moves runs of members. While it rolls the
// chain moves nothing itself: each member advances at the same speed. Around a hit it stops,
// inserts the shot, merges equal neighbours, removes goal bubbles and resumes.
//
// The code is split by concern: BubbleQueue.cpp (model and movement), BubbleQueueHits.cpp
// (hit resolution and insertion), BubbleQueueMerges.cpp (merges, gap closing, goal bubbles).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/Task.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/tween/AnimationCurve.h"
#include "game/effects/FeedbackType.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/ListenerList.h"

class BubbleCreator;
class TrackPathHolder;
namespace bt {
class ChainRoller;
}

class BubbleQueue : public eng::Component {
public:
    // A direction of travel (FORWARD raises a member's distance, toward the head's end) and an
    // order of walking the list (FORWARD toward the head, BACKWARD toward the tail).
    enum class EMoveDirection : int32_t { FORWARD = 0, BACKWARD = 1 };
    static std::string MoveDirectionName(EMoveDirection d);

    // The number of merges of the current shot so far, this one included.
    using OnMatchMade = bt::ListenerList<int>;
    // A removed goal bubble's world position when its removal began, and its colour.
    using OnGoalBubbleDestroyed = bt::ListenerList<eng::Vec3, eng::Rgba>;

    // Tuning: construction defaults; Setup takes eight of them from the game configuration.
    float MERGE_DURATION = 0.2f;
    float FALLBACK_SPEED = 2.5f;
    float SCOOCH_SPEED = 3.5f;
    float MERGE_SPEED = 4.5f;
    float ACCELERATION = 1.05f;
    // World units per second; a closing movement never needs more than a frame at this speed.
    static constexpr float MAX_MOVE_SPEED = 2000.0f;
    // The longest starting chain a level may have (a level file above it is refused); a frame
    // of a chain this long stays well inside a 60 Hz frame (bench/game/gameplay).
    static constexpr int MAX_CHAIN_LENGTH = 500;
    float minPathDistance = 6.7f;
    float MERGE_DIST_GAIN = 0.33f;
    float TIMESCALE_MERGE_INCREMENT = 0.1f;
    float INSERT_DURATION = 0.25f;
    float TIME_BETWEEN_WOBBLES = 0.125f;

    // Editor data of the merges and goal removals.
    eng::ObjectTemplate mergeParticlesTemplate;
    eng::ObjectTemplate goalBubbleParticlesTemplate;
    eng::ObjectTemplate finalBoomParticlesTemplate;
    eng::ObjectTemplate goalConfettiParticlesTemplate;
    std::vector<TextFeedback> textFeedbacks;
    // The easing of a goal bubble's shrink; an empty curve shrinks linearly.
    eng::AnimationCurve goalBallBlassAnimationCurve = eng::AnimationCurve::EaseInOut(0, 0, 1, 1);

    OnMatchMade onMatchMade;
    OnGoalBubbleDestroyed onGoalBubbleDestroyed;

    // --- Public interface --------------------------------------------------------------
    // Builds the chain for a level: `initialBubbles` head first, on `p`, with the level's goal.
    void Setup(const std::vector<EBubbleType>& initialBubbles, TrackPathHolder& p, EBubbleType goal);
    // The chain has been set up and is empty: the level is won.
    bool WinningCondition() const { return _hasList && _bubbles.empty(); }
    bool IsBusy() const { return _isBusy; }
    // The list itself, head first. Destroyed bubbles read as null until the gaps are cleared.
    const std::vector<eng::Ref<Bubble>>& GetAllBubbles() const { return _bubbles; }
    // A contact notification of a bubble outside the chain: starts the hit's resolution.
    void OnBubbleHit(Bubble* bubble, Bubble* other);
    void OnBubbleCreated(Bubble* bubble, bool belongsToQueue);

    bool IsMerging() const { return _isMerging; }
    int ConsecutiveMatches() const { return _consecutiveMatches; }
    EBubbleType Goal() const { return _goal; }
    TrackPathHolder* Path() const { return _path.Get(); }
    float MoveSpeed() const { return _moveSpeed; }

    // --- Model and movement (BubbleQueue.cpp) --------------------------------------------
    int GetBubbleQueueIndex(const Bubble* b) const;
    bool IsValidIndex(int index) const { return index >= 0 && index < int(_bubbles.size()); }
    // The chain's local direction of travel at `b` (not normalised); zero for a non-member.
    eng::Vec3 GetBubbleDirection(const Bubble& b) const;
    void StopMovement();
    void ResumeMovement();
    void ClearQueueGaps();
    void EnsureCorrectDistanceRespectedFromBubble(const Bubble& b);
    eng::Task MoveAmountStartingAtIndex(float speed, float distanceToCover, int startingIndexToUpdate,
                                        EMoveDirection direction, EMoveDirection indexDirection,
                                        std::function<void()> callback);
    eng::Task MoveAllQueueBack(float amount);
    void DEBUG_PrintQueue() const;

    // --- Hits and insertion (BubbleQueueHits.cpp) ----------------------------------------
    eng::Task ResolveHit(eng::Ref<Bubble> bubble, eng::Ref<Bubble> other);
    // Whether `shot` lies on `h`'s front side (toward the head), by x alone.
    bool IsOnFrontSide(const Bubble& shot, const Bubble& h) const;
    bool HasMatchWithTheOtherCloseBubble(const Bubble& toInsert, const Bubble& inserted,
                                         Bubble*& matchedBubble) const;
    eng::Task AttachNewBubbleToProperSide(eng::Ref<Bubble> toInsert, eng::Ref<Bubble> inserted);
    eng::Task InsertAfter(eng::Ref<Bubble> toInsert, eng::Ref<Bubble> after);
    eng::Task InsertBefore(eng::Ref<Bubble> toInsert, eng::Ref<Bubble> before);
    void InsertAtIndex(Bubble& toInsert, int i);
    eng::Task WobbleLineFrom(eng::Ref<Bubble> toInsert);

    // --- Merges and goal bubbles (BubbleQueueMerges.cpp) ---------------------------------
    // The first pair of equal neighbours from the head (b1 nearer the head). Pairs of B_2048,
    // which cannot merge, are passed over.
    bool HasMergesToDo(Bubble*& b1, Bubble*& b2) const;
    eng::Task Merge(eng::Ref<Bubble> bubble1, eng::Ref<Bubble> bubble2);
    void ReplaceAtIndex(Bubble& toReplace, int i);
    eng::Task StickTheQueueBackTogetherAtBubble(eng::Ref<Bubble> newBubble);
    eng::Task RemoveGoalBubbles();
    void PlayFeedback(bool isGoalMatch);
    void SpawnMergeParticles(const eng::Vec3& midPos, const eng::Rgba& c, eng::Transform& parent);
    void SpawnGoalParticles(const eng::Vec3& midPos, const eng::Rgba& c, eng::Transform& parent);
    void SpawnFinalBoomParticles(const eng::Vec3& pos, eng::Transform& parent);

    // The component that runs the members' updates in one loop; made on first use, on an
    // object of its own (Setup makes it before the first members, so it updates in their place).
    bt::ChainRoller& Roller();

    void OnDestroyed() override;

private:
    // The second phase of a resolution, from the first pair (if any) to the chain rolling again.
    eng::Task ResolveMerges(eng::Ref<Bubble> first, eng::Ref<Bubble> partner);
    // What every resolution ends with: time scale 1, the chain rolling, not busy.
    void EndResolution();
    void Unsubscribe();

    std::vector<eng::Ref<Bubble>> _bubbles;
    bool _hasList = false;
    eng::Ref<TrackPathHolder> _path;
    EBubbleType _goal = EBubbleType::B_2048;
    float _moveSpeed = 0;
    bool _isBusy = false;
    bool _isMerging = false;
    int _consecutiveMatches = 0;
    eng::Ref<bt::ChainRoller> _roller;
    eng::Ref<BubbleCreator> _creator;
    bt::ListenerId _creatorListener = bt::kNoListener;
};
