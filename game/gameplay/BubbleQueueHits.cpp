// BubbleQueue: the first phase of a hit's resolution. The chain stops, decides where the shot
// goes (next to the bubble it hit, or next to a neighbour of its value), inserts it, slides it
// into place and pushes the front part forward to make room; without a match a wave of pulses
// runs along the chain from the shot.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "game/audio/SoundManager.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/TrackPathHolder.h"

using EndMode = eng::TrackPath::EndMode;
using korvo::SoundClipId;
using korvo::SoundManager;

void BubbleQueue::OnBubbleHit(Bubble* bubble, Bubble* other) {
    // (null, null): a shot's flight ended without a hit; the cannon cares, we don't.
    if (!bubble || !other) return;
    StartTask(ResolveHit(eng::Ref<Bubble>(bubble), eng::Ref<Bubble>(other)));
}

void BubbleQueue::EndResolution() {
    eng::Time::SetScale(1.0f);
    ResumeMovement();
    _isBusy = false;
}

bool BubbleQueue::IsOnFrontSide(const Bubble& shot, const Bubble& h) const {
    const float dx = GetBubbleDirection(h).x;
    const float hx = h.GetTransform().Position().x;
    const float sx = shot.GetTransform().Position().x;
    if (hx > hx + dx) return sx < hx;  // the chain runs toward smaller x here
    return sx >= hx;
}

bool BubbleQueue::HasMatchWithTheOtherCloseBubble(const Bubble& toInsert, const Bubble& inserted,
                                                  Bubble*& matchedBubble) const {
    const int q = GetBubbleQueueIndex(&inserted);
    const int i = IsOnFrontSide(toInsert, inserted) ? q - 1 : q + 1;
    matchedBubble = nullptr;
    if (q < 0 || !IsValidIndex(i)) return false;
    matchedBubble = _bubbles[size_t(i)].Get();
    return matchedBubble && matchedBubble->Type() == toInsert.Type();
}

eng::Task BubbleQueue::ResolveHit(eng::Ref<Bubble> bubble, eng::Ref<Bubble> other) {
    while (_isMerging) co_await eng::NextFrame{};

    // A duplicate report of a shot that an earlier resolution has already put in the chain
    // (both reports were waiting on a merge): that resolution owns the chain; touch nothing.
    if (bubble && other && bubble->IsInQueue() && other->IsInQueue()) co_return;

    _consecutiveMatches = 0;
    _isBusy = true;
    StopMovement();

    // The chain bubble (or the shot) went away while we waited.
    if (!other || !bubble) {
        EndResolution();
        co_return;
    }

    eng::Ref<Bubble> toInsert = bubble->IsInQueue() ? other : bubble;
    eng::Ref<Bubble> inserted = bubble->IsInQueue() ? bubble : other;
    toInsert->StopMovement();

    Bubble* m = nullptr;
    bool match = false;
    if (HasMatchWithTheOtherCloseBubble(*toInsert, *inserted, m)) {
        match = true;
        inserted = m;
    } else if (bubble->Type() == other->Type()) {
        match = true;
    }

    if (match) {
        co_await InsertAfter(toInsert, inserted);
        co_await ResolveMerges(toInsert, inserted);
    } else {
        co_await AttachNewBubbleToProperSide(toInsert, inserted);
        co_await ResolveMerges(nullptr, nullptr);
    }
}

eng::Task BubbleQueue::AttachNewBubbleToProperSide(eng::Ref<Bubble> toInsert, eng::Ref<Bubble> inserted) {
    if (!toInsert || !inserted) co_return;
    if (IsOnFrontSide(*toInsert, *inserted))
        co_await InsertBefore(toInsert, inserted);
    else
        co_await InsertAfter(toInsert, inserted);
    StartTask(WobbleLineFrom(toInsert));
}

void BubbleQueue::InsertAtIndex(Bubble& toInsert, int i) {
    i = std::clamp(i, 0, int(_bubbles.size()));
    _bubbles.insert(_bubbles.begin() + i, eng::Ref<Bubble>(toInsert));
}

eng::Task BubbleQueue::InsertAfter(eng::Ref<Bubble> toInsert, eng::Ref<Bubble> after) {
    const int q = after ? GetBubbleQueueIndex(after.Get()) : -1;
    if (q < 0 || !toInsert) {
        eng::Log::Error("Tried inserting after non existing bubble");
        co_return;
    }
    TrackPathHolder* path = _path.Get();
    InsertAtIndex(*toInsert, q + 1);
    // The shot takes the old place of `after`, which the push below moves on.
    const float d = after->DistanceCovered();
    toInsert->AddToQueue(*this, path, d, false);
    if (path)
        eng::Tweens::MoveTo(toInsert->GetTransform(), path->PointAt(d, EndMode::Wrap), INSERT_DURATION)
            .SetEase(eng::Ease::InQuad);
    SoundManager::Play(SoundClipId::BALL_ENTERS_LINE, 1.0f, false);
    co_await MoveAmountStartingAtIndex(SCOOCH_SPEED, toInsert->Diameter(), q, EMoveDirection::FORWARD,
                                       EMoveDirection::FORWARD, nullptr);
}

eng::Task BubbleQueue::InsertBefore(eng::Ref<Bubble> toInsert, eng::Ref<Bubble> before) {
    const int q = before ? GetBubbleQueueIndex(before.Get()) : -1;
    if (q < 0 || !toInsert) {
        eng::Log::Error("Tried inserting before non existing bubble");
        co_return;
    }
    TrackPathHolder* path = _path.Get();
    InsertAtIndex(*toInsert, q);
    SoundManager::Play(SoundClipId::BALL_ENTERS_LINE, 1.0f, false);
    const float diameter = toInsert->Diameter();
    if (q >= 1) {
        Bubble* ahead = _bubbles[size_t(q - 1)].Get();
        if (ahead && path)
            eng::Tweens::MoveTo(toInsert->GetTransform(),
                                path->PointAt(ahead->DistanceCovered(), EndMode::Wrap), 0.25f)
                .SetEase(eng::Ease::InQuad);
        toInsert->AddToQueue(*this, path, before->DistanceCovered() + diameter, false);
        co_await MoveAmountStartingAtIndex(SCOOCH_SPEED, diameter, q - 1, EMoveDirection::FORWARD,
                                           EMoveDirection::FORWARD, nullptr);
    } else {
        // In front of the head: one shot diameter ahead of it, nothing to push.
        const float d = before->DistanceCovered() + diameter;
        if (path)
            eng::Tweens::MoveTo(toInsert->GetTransform(), path->PointAt(d, EndMode::Wrap), 0.25f)
                .SetEase(eng::Ease::InQuad);
        toInsert->AddToQueue(*this, path, d, false);
    }
}

eng::Task BubbleQueue::WobbleLineFrom(eng::Ref<Bubble> toInsert) {
    const int q = GetBubbleQueueIndex(toInsert.Get());
    if (!IsValidIndex(q)) {
        eng::Log::Error("Dealing with bubble out of queue");
        co_return;
    }
    int up = q + 1;
    int down = q - 1;
    while (true) {
        if (!IsValidIndex(up) && !IsValidIndex(down)) co_return;
        if (IsValidIndex(up)) {
            if (Bubble* b = _bubbles[size_t(up)].Get()) b->Wobble();
            ++up;
        }
        if (IsValidIndex(down)) {
            if (Bubble* b = _bubbles[size_t(down)].Get()) b->Wobble();
            --down;
        }
        co_await eng::WaitSeconds(TIME_BETWEEN_WOBBLES);
    }
}
