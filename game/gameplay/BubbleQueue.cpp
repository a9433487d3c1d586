// BubbleQueue: the chain's set-up, its queries and the movement machinery that the hit
// resolution uses (stopping and resuming, moving runs of members, re-spacing, retreating).
#include "game/gameplay/BubbleQueue.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/gameplay/BubbleCreator.h"
#include "game/gameplay/ChainRoller.h"
#include "game/gameplay/PlayState.h"
#include "game/gameplay/TrackPathHolder.h"

using EndMode = eng::TrackPath::EndMode;

std::string BubbleQueue::MoveDirectionName(EMoveDirection d) {
    switch (d) {
        case EMoveDirection::FORWARD:
            return "FORWARD";
        case EMoveDirection::BACKWARD:
            return "BACKWARD";
    }
    return std::to_string(int(d));
}

void BubbleQueue::Setup(const std::vector<EBubbleType>& initialBubbles, TrackPathHolder& p,
                        EBubbleType goal) {
    _path = &p;
    _goal = goal;

    {
        const GameConfigurationSO& cfg = bt::Tuning();
        FALLBACK_SPEED = cfg.fallbackSpeed;
        MERGE_SPEED = cfg.mergeSpeed;
        ACCELERATION = cfg.mergeAcceleration;
        minPathDistance = cfg.startingDistance;
        MERGE_DIST_GAIN = cfg.mergeDistanceRetraction;
        TIMESCALE_MERGE_INCREMENT = cfg.timescaleMergeIncrement;
        MERGE_DURATION = cfg.mergeDuration;
        INSERT_DURATION = cfg.insertDuration;
    }

    _bubbles.clear();
    _hasList = true;

    Unsubscribe();
    BubbleCreator* creator = BubbleCreator::Instance();
    if (!creator) {
        eng::Log::Error("BubbleQueue set up without a BubbleCreator: the chain starts empty");
        return;
    }
    eng::Ref<BubbleQueue> self(this);
    _creator = creator;
    _creatorListener = creator->onBubbleCreated.AddListener([self](Bubble* b, bool belongsToQueue) {
        if (BubbleQueue* q = self.Get()) q->OnBubbleCreated(b, belongsToQueue);
    });

    _bubbles.reserve(initialBubbles.size());
    Roller();
    for (EBubbleType t : initialBubbles)
        if (Bubble* b = creator->CreateBubble(t, &GetTransform(), true)) _bubbles.emplace_back(b);

    // From the tail up: the tail stands at minPathDistance, each member one diameter (of the
    // member behind it) further along.
    float d = minPathDistance;
    for (int i = int(_bubbles.size()) - 1; i >= 0; --i) {
        Bubble& b = *_bubbles[size_t(i)];
        b.GetTransform().SetPosition(p.PointAt(d, EndMode::Wrap));
        b.AddToQueue(*this, &p, d, true);
        d += b.Diameter();
    }
    ResumeMovement();
}

void BubbleQueue::OnBubbleCreated(Bubble* bubble, bool belongsToQueue) {
    if (!bubble || belongsToQueue) return;
    eng::Ref<BubbleQueue> self(this);
    bubble->onBubbleHit.AddListener([self](Bubble* b, Bubble* other) {
        if (BubbleQueue* q = self.Get()) q->OnBubbleHit(b, other);
    });
}

void BubbleQueue::Unsubscribe() {
    if (BubbleCreator* c = _creator.Get()) c->onBubbleCreated.RemoveListener(_creatorListener);
    _creator = nullptr;
    _creatorListener = bt::kNoListener;
}

bt::ChainRoller& BubbleQueue::Roller() {
    if (bt::ChainRoller* r = _roller.Get()) return *r;
    // On an object of its own, not the chain's: a member taken elsewhere rolls on while the
    // chain (or what holds it) is hidden or goes, as it would by itself.
    eng::SceneObject& o = GetWorld().CreateObject("ChainRoller");
    bt::ChainRoller& r = o.AddComponent<bt::ChainRoller>();
    r.chain = this;
    _roller = &r;
    return r;
}

void BubbleQueue::OnDestroyed() {
    Unsubscribe();
}

int BubbleQueue::GetBubbleQueueIndex(const Bubble* b) const {
    if (!b) return -1;
    for (size_t i = 0; i < _bubbles.size(); ++i)
        if (_bubbles[i].Get() == b) return int(i);
    return -1;
}

eng::Vec3 BubbleQueue::GetBubbleDirection(const Bubble& b) const {
    TrackPathHolder* path = _path.Get();
    if (GetBubbleQueueIndex(&b) < 0 || !path) {
        eng::Log::Error("Trying to get direction of bubble non belonging to the queue");
        return eng::Vec3::Zero();
    }
    return path->PointAt(b.DistanceCovered() + 0.1f, EndMode::Wrap) - b.GetTransform().Position();
}

void BubbleQueue::StopMovement() {
    for (auto& b : _bubbles)
        if (Bubble* p = b.Get()) p->StopMovement();
}

void BubbleQueue::ResumeMovement() {
    for (auto& b : _bubbles)
        if (Bubble* p = b.Get())
            if (!p->IsHolding()) p->ResumeMovement();
}

void BubbleQueue::ClearQueueGaps() {
    std::erase_if(_bubbles, [](const eng::Ref<Bubble>& b) { return b == nullptr; });
}

void BubbleQueue::EnsureCorrectDistanceRespectedFromBubble(const Bubble& b) {
    int q = GetBubbleQueueIndex(&b);
    if (!IsValidIndex(q)) {
        eng::Log::Error("Trying to perform queue operations with non belonging bubble!");
        return;
    }
    // Everyone is lined up on b's own diameter, so the chain ends evenly spaced around it.
    const float step = b.Diameter();
    float d = b.DistanceCovered();
    for (int j = q - 1; j >= 0; --j) {
        d += step;
        if (Bubble* m = _bubbles[size_t(j)].Get()) m->UpdateDistanceCovered(d);
    }
    d = b.DistanceCovered();
    for (int j = q + 1; j < int(_bubbles.size()); ++j) {
        d -= step;
        if (Bubble* m = _bubbles[size_t(j)].Get()) m->UpdateDistanceCovered(d);
    }
}

eng::Task BubbleQueue::MoveAmountStartingAtIndex(float speed, float distanceToCover,
                                                 int startingIndexToUpdate, EMoveDirection direction,
                                                 EMoveDirection indexDirection,
                                                 std::function<void()> callback) {
    // One speed for every running movement: a movement that starts resets the others', and
    // each one accelerates it after its own step.
    _moveSpeed = speed;
    while (distanceToCover > 0 && !_bubbles.empty()) {
        const float step = _moveSpeed * GetWorld().Clock().deltaTime;
        auto moveOne = [&](int i) {
            Bubble* m = _bubbles[size_t(i)].Get();
            if (!m) return;
            if (direction == EMoveDirection::FORWARD)
                m->UpdateDistanceCovered(m->DistanceCovered() + step);
            else if (direction == EMoveDirection::BACKWARD)
                m->UpdateDistanceCovered(m->DistanceCovered() - step);
            else
                eng::Log::Error("Trying to move to unknown direction " + MoveDirectionName(direction));
        };
        if (indexDirection == EMoveDirection::FORWARD) {
            // A start at or past the end walks nothing (there is no member there to start from).
            if (startingIndexToUpdate < int(_bubbles.size()))
                for (int i = startingIndexToUpdate; i >= 0; --i) moveOne(i);
        } else {
            for (int i = std::max(startingIndexToUpdate, 0); i < int(_bubbles.size()); ++i) moveOne(i);
        }
        distanceToCover -= step;
        // A step that covered nothing (frozen time) does not speed up: growing to infinity would
        // make the next step NaN and throw every member off the track.
        if (GetWorld().Clock().deltaTime > 0)
            _moveSpeed = std::min(_moveSpeed * ACCELERATION, MAX_MOVE_SPEED);
        co_await eng::NextFrame{};
    }
    if (startingIndexToUpdate >= 1 && startingIndexToUpdate < int(_bubbles.size()))
        if (Bubble* m = _bubbles[size_t(startingIndexToUpdate)].Get())
            EnsureCorrectDistanceRespectedFromBubble(*m);
    if (callback) callback();
}

eng::Task BubbleQueue::MoveAllQueueBack(float amount) {
    const Bubble* tail = nullptr;
    for (auto it = _bubbles.rbegin(); it != _bubbles.rend() && !tail; ++it) tail = it->Get();
    if (!tail) co_return;
    const float t = tail->DistanceCovered();
    // The tail stops at minPathDistance; from below it nothing moves.
    if (minPathDistance > t - amount) amount = t - minPathDistance;
    co_await MoveAmountStartingAtIndex(FALLBACK_SPEED, amount, int(_bubbles.size()) - 1,
                                       EMoveDirection::BACKWARD, EMoveDirection::FORWARD, nullptr);
}

void BubbleQueue::DEBUG_PrintQueue() const {
    std::string text;
    for (int i = int(_bubbles.size()) - 1; i >= 0; --i) {
        text += " ";
        if (const Bubble* b = _bubbles[size_t(i)].Get()) text += b->ToString();
    }
    eng::Log::Info("<color=yellow>" + text + "</color>");
}
