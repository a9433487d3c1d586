// BubbleQueue: the second phase of a hit's resolution. Equal neighbours merge into the doubled
// value, one pair at a time from the head, until none are left; each merge closes its gap and
// pulls the chain back a little; bubbles that reach the goal value shrink out of the chain.
// Successive merges of one shot raise the global time scale; the resolution ends at 1.
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/WaitTween.h"
#include "game/audio/HapticsWrapper.h"
#include "game/audio/SoundManager.h"
#include "game/effects/ConfettiParticlesColorCustomizer.h"
#include "game/effects/FeedbackManager.h"
#include "game/effects/ParticleEffectLibrary.h"
#include "game/gameplay/BubbleCreator.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/TrackPathHolder.h"

using korvo::HapticsWrapper;
using korvo::SoundClipId;
using korvo::SoundManager;
using Haptic = korvo::HapticsWrapper::Korvo_HapticTypes;

namespace {
// Seconds before a spawned effect object is destroyed; it covers the merge, goal and confetti
// effects, but not the final boom.
constexpr float kEffectLifetime = 5.0f;
// The whole shrink in seconds. RemoveGoalBubbles splits it in two equal waits, so the sound and
// the boom come at 0.75 s and the bubble leaves the list at 1.5 s.
constexpr float kGoalShrinkDuration = 1.5f;
}  // namespace

// ResolveHit passes the shot and its match, or two nulls when the shot matched nothing; the null
// case goes straight to the scan. The chain must already be stopped and marked busy, as only the
// end of this task undoes that.
eng::Task BubbleQueue::ResolveMerges(eng::Ref<Bubble> first, eng::Ref<Bubble> partner) {
    // The shot's own merge runs at the time scale the hit found.
    if (first || partner) {
        while (_isMerging) co_await eng::NextFrame{};
        // Held for the whole of Merge, including the gap closing and goal removal it awaits,
        // because ResolveHit waits on this flag before it touches the chain.
        _isMerging = true;
        co_await Merge(first, partner);
        // Cleared here and not inside Merge, so that Merge's early returns release it too.
        _isMerging = false;
    }
    Bubble* b1 = nullptr;
    Bubble* b2 = nullptr;
    // The scan restarts at the head after every merge, since a new bubble can match a neighbour:
    // 4, 4, 8 becomes 8, 8 and then 16.
    while (HasMergesToDo(b1, b2)) {
        eng::Ref<Bubble> r1(b1), r2(b2);
        while (_isMerging) co_await eng::NextFrame{};
        _isMerging = true;
        // Adds up over the merges of one shot: from scale 1 and with the default increment the
        // loop's merges run at 1.1, 1.2 and so on, unless the test below sets it back to 1.
        eng::Time::SetScale(eng::Time::Scale() + TIMESCALE_MERGE_INCREMENT);
        // A pair that makes a goal bubble is celebrated at normal speed.
        if (r1 && r1->Type() == _goal) eng::Time::SetScale(1.0f);
        co_await Merge(r1, r2);
        _isMerging = false;
    }
    // Also reached when nothing merged, so a shot that was only inserted still gets the chain
    // rolling again.
    EndResolution();
}

bool BubbleQueue::HasMergesToDo(Bubble*& b1, Bubble*& b2) const {
    b1 = nullptr;
    b2 = nullptr;
    // Written as i + 1 < size, not i < size - 1, because the unsigned subtraction would wrap on an
    // empty list.
    for (size_t i = 0; i + 1 < _bubbles.size(); ++i) {
        Bubble* a = _bubbles[i].Get();
        Bubble* b = _bubbles[i + 1].Get();
        // A null entry matches nothing, so two equal bubbles with a gap entry between them are not
        // a pair until ClearQueueGaps has run.
        if (!a || !b || a->Type() != b->Type()) continue;
        // Two 2048s cannot merge; finding them again would never let the resolution end.
        if (a->Type() == EBubbleType::B_2048) continue;
        b1 = a;
        b2 = b;
        return true;
    }
    return false;
}

// Swaps only the list entry. The bubble that held the slot is not destroyed here; Merge does that
// itself.
void BubbleQueue::ReplaceAtIndex(Bubble& toReplace, int i) {
    if (!IsValidIndex(i)) {
        eng::Log::Error("Trying to replace a bubble outside the queue");
        return;
    }
    _bubbles[size_t(i)] = &toReplace;
}

// Slides the pair together, then swaps it for one bubble of the next type and repairs the chain
// around it. Either bubble may disappear while the task waits, so the refs are tested again after
// the tween.
eng::Task BubbleQueue::Merge(eng::Ref<Bubble> bubble1, eng::Ref<Bubble> bubble2) {
    // A pair that is already gone has nothing left to merge: no sound, no score, no new bubble.
    if (!bubble1 || !bubble2) {
        ClearQueueGaps();
        co_return;
    }
    const eng::Vec3 midPos = (bubble1->GetTransform().Position() + bubble2->GetTransform().Position()) * 0.5f;

    // The callback below runs later from the tween, when the queue may be gone; it therefore holds
    // a ref and tests it instead of using this.
    eng::Ref<BubbleQueue> self(this);
    eng::Sequence seq = eng::Tweens::NewSequence(*this);
    seq.Insert(
        0,
        eng::Tweens::MoveTo(bubble1->GetTransform(), midPos, MERGE_DURATION).SetEase(eng::Ease::InOutExpo));
    seq.Insert(
        0,
        eng::Tweens::MoveTo(bubble2->GetTransform(), midPos, MERGE_DURATION).SetEase(eng::Ease::InOutExpo));
    // While the two are still closing in; the counter is not yet raised for this merge.
    seq.InsertCallback(MERGE_DURATION * 0.75f, [self] {
        BubbleQueue* q = self.Get();
        if (!q) return;
        SoundManager::Play(SoundClipId::MATCH, 1.0f + 0.5f * float(q->_consecutiveMatches), false);
        // The counter still holds the earlier merges of this shot: the first two merges give a
        // light tap, the third a medium one, the fourth and later a heavy one.
        if (q->_consecutiveMatches >= 3)
            HapticsWrapper::Haptic(Haptic::HeavyImpact);
        else if (q->_consecutiveMatches == 2)
            HapticsWrapper::Haptic(Haptic::MediumImpact);
        else
            HapticsWrapper::Haptic(Haptic::LightImpact);
    });
    co_await eng::WaitTween(seq);

    // ResolveHit zeroes this for each shot, so listeners get 1 for the first merge. It must rise
    // before PlayFeedback, which picks the text size from it.
    ++_consecutiveMatches;
    if (!onMatchMade.Empty()) onMatchMade.Invoke(_consecutiveMatches);
    PlayFeedback(false);

    if (!bubble1 || !bubble2) {
        ClearQueueGaps();
        co_return;
    }
    // The next type number stands for the doubled value. Past the last type there is none, and the
    // pair stays in the chain.
    const int n = ToNumber(bubble1->Type()) + 1;
    if (n >= kBubbleTypeCount) {
        eng::Log::Error("Broke the law!");
        co_return;
    }

    BubbleCreator* creator = BubbleCreator::Instance();
    Bubble* merged = creator ? creator->CreateBubble(FromNumber(n), &GetTransform(), true) : nullptr;
    if (!merged) {
        eng::Log::Error("Merge could not create its merged bubble: the pair stays in the chain");
        co_return;
    }
    if (merged->Type() == _goal) merged->EnableRainbowMaterial();

    // Looked up only now, because indices taken before the tween could be stale.
    const int i1 = GetBubbleQueueIndex(bubble1.Get());
    const int i2 = GetBubbleQueueIndex(bubble2.Get());
    // The order differs by caller: InsertAfter puts the shot behind its match, so the shot's own
    // pair arrives rear first, while HasMergesToDo gives the front one first.
    const bool firstIsFront = i1 <= i2;
    const int frontIndex = firstIsFront ? i1 : i2;
    const int rearIndex = firstIsFront ? i2 : i1;

    TrackPathHolder* path = _path.Get();
    // The tween has pulled both bubbles off their own distances, so the new one is computed from
    // the meeting point.
    const float d = path ? path->ClosestDistance(midPos) : 0.0f;
    merged->AddToQueue(*this, path, d, true);

    SpawnMergeParticles(midPos, merged->GetColor(), GetTransform());

    // The merged bubble takes the rear one's slot; the front one leaves the list.
    eng::Ref<Bubble> mergedRef(merged);
    // Replace first, erase second: erasing the front entry shifts the rear index. With A, X, Y, B
    // and the pair X, Y, slot 2 becomes M, then slot 1 goes, leaving A, M, B.
    if (IsValidIndex(rearIndex))
        ReplaceAtIndex(*merged, rearIndex);
    else
        _bubbles.push_back(mergedRef);
    if (IsValidIndex(frontIndex) && frontIndex != rearIndex) _bubbles.erase(_bubbles.begin() + frontIndex);

    if (bubble1) eng::Destroy(bubble1->Owner());
    if (bubble2) eng::Destroy(bubble2->Owner());
    // The two still read as alive until the end of the frame; drop them from the list by hand.
    std::erase_if(_bubbles, [&](const eng::Ref<Bubble>& b) { return b == bubble1 || b == bubble2; });
    ClearQueueGaps();

    // Goal removal comes last, so a new goal bubble shrinks in a chain that is already closed up
    // and pulled back.
    co_await StickTheQueueBackTogetherAtBubble(mergedRef);
    co_await MoveAllQueueBack(MERGE_DIST_GAIN);
    co_await RemoveGoalBubbles();
}

// Closes the space on both sides of the merged bubble, which itself stays put: the front part
// moves backward and the rear part forward, at the same time.
eng::Task BubbleQueue::StickTheQueueBackTogetherAtBubble(eng::Ref<Bubble> newBubble) {
    const int q = GetBubbleQueueIndex(newBubble.Get());
    if (!IsValidIndex(q)) {
        eng::Log::Error("Trying to perform queue operations with non belonging bubble!");
        co_return;
    }
    const float dc = newBubble->DistanceCovered();
    const float diameter = newBubble->Diameter();
    float g = diameter;
    // The free space is the distance between centres less one diameter: ahead at 12, merged at 10
    // and diameter 1 give 1.
    if (q >= 1)
        if (Bubble* ahead = _bubbles[size_t(q - 1)].Get()) g = ahead->DistanceCovered() - dc - diameter;

    // Shared with the movements, which may outlive this task (it ends when either is done).
    auto frontPartDone = std::make_shared<bool>(false);
    StartTask(MoveAmountStartingAtIndex(MERGE_SPEED, g, q - 1, EMoveDirection::BACKWARD,
                                        EMoveDirection::FORWARD, [frontPartDone] { *frontPartDone = true; }));

    // The same sum for the rear side: merged at 10, diameter 1 and behind at 8.5 give 0.5.
    if (q + 1 < int(_bubbles.size()))
        if (Bubble* behind = _bubbles[size_t(q + 1)].Get()) g = dc - diameter - behind->DistanceCovered();

    auto backPartDone = std::make_shared<bool>(false);
    StartTask(MoveAmountStartingAtIndex(MERGE_SPEED, g, q + 1, EMoveDirection::FORWARD,
                                        EMoveDirection::BACKWARD, [backPartDone] { *backPartDone = true; }));

    while (!*frontPartDone && !*backPartDone) co_await eng::NextFrame{};
}

// Removes goal bubbles one after another from the head. The cursor is never reset: after a removal
// slot i holds the next member, so in A, G, G the second G is found at index 1 again.
eng::Task BubbleQueue::RemoveGoalBubbles() {
    int i = 0;
    while (true) {
        while (i < int(_bubbles.size()) && !(_bubbles[size_t(i)] && _bubbles[size_t(i)]->Type() == _goal))
            ++i;
        if (i >= int(_bubbles.size())) {
            ClearQueueGaps();
            co_return;
        }
        eng::Ref<Bubble> goalBubble = _bubbles[size_t(i)];
        // Copied, because the boom and the listeners need the place after waits during which the
        // bubble may vanish.
        const eng::Vec3 pos = goalBubble->GetTransform().Position();
        SpawnGoalParticles(pos, goalBubble->GetColor(), goalBubble->GetTransform());

        const float duration = kGoalShrinkDuration;
        eng::Transform& t = goalBubble->GetTransform();
        eng::Tween shrink = eng::Tweens::ScaleTo(t, eng::Vec3::Zero(), duration);
        if (goalBallBlassAnimationCurve.Empty())
            shrink.SetEase(eng::Ease::Linear);
        else
            shrink.SetCurve(goalBallBlassAnimationCurve);
        eng::Tweens::NewSequence(t).Append(shrink);
        co_await eng::WaitSeconds(duration * 0.5f);

        if (SoundManager* sm = SoundManager::instance()) sm->play(SoundClipId::GOAL_BALL, 1.0f, false);
        SpawnFinalBoomParticles(pos, GetTransform());
        PlayFeedback(true);
        co_await eng::WaitSeconds(duration * 0.5f);

        if (Bubble* b = goalBubble.Get()) {
            // Also the width of the gap: with members at 12 and 10 around a goal bubble at 11 and
            // diameter 1, moving the front part back by 1 leaves 11 and 10 touching.
            const float diameter = b->Diameter();
            const eng::Rgba color = b->GetColor();
            const int at = GetBubbleQueueIndex(b);
            if (at >= 0) _bubbles.erase(_bubbles.begin() + at);
            // Told after the list has lost the bubble, so a listener that asks WinningCondition on
            // the last one already gets true.
            if (!onGoalBubbleDestroyed.Empty()) onGoalBubbleDestroyed.Invoke(pos, color);
            eng::Destroy(b->Owner());
            // The members that stood ahead of it close the gap; a removed head leaves none.
            if (!_bubbles.empty() && i >= 1)
                co_await MoveAmountStartingAtIndex(MERGE_SPEED, diameter, i - 1, EMoveDirection::BACKWARD,
                                                   EMoveDirection::FORWARD, nullptr);
        } else {
            // The bubble went away during the shrink; dropping its null entry lets the scan go on.
            ClearQueueGaps();
        }
    }
}

void BubbleQueue::PlayFeedback(bool isGoalMatch) {
    const FeedbackType kind = isGoalMatch               ? FeedbackType::Big
                              : _consecutiveMatches > 1 ? FeedbackType::Medium
                                                        : FeedbackType::Small;
    int count = 0;
    for (const TextFeedback& t : textFeedbacks)
        if (t.FeedbackType == kind) ++count;
    FeedbackManager* fm = FeedbackManager::Instance();
    // Shakes before the text check, so a missing text does not cost the shake.
    if (fm) fm->ShakeCamera(FeedbackType::Small);
    if (count == 0) {
        eng::Log::Warning(std::string("No praise text of kind ") + FeedbackTypeName(kind) + ": none shown");
        return;
    }
    int pick = eng::Random::Range(0, count);
    for (const TextFeedback& t : textFeedbacks) {
        if (t.FeedbackType != kind) continue;
        // Counts down over matching entries only: a pick of 1 passes the first match and shows the
        // second.
        if (pick-- == 0) {
            if (fm) fm->GenerateTextFeedback(t.Text, t.Color);
            return;
        }
    }
}

void BubbleQueue::SpawnMergeParticles(const eng::Vec3& midPos, const eng::Rgba& c, eng::Transform& parent) {
    if (!mergeParticlesTemplate) return;
    eng::SceneObject& fx = GetWorld().Instantiate(mergeParticlesTemplate, midPos, eng::Quat{}, &parent);
    if (auto* ps = fx.GetComponent<eng::ParticleSystem>()) ps->GetMaterial().SetColor(c);
    if (auto* tint = fx.GetComponent<ConfettiParticlesColorCustomizer>()) tint->SetColor(c);
    effects::ParticleEffectLibrary::PlayAll(fx);
    eng::Destroy(fx, kEffectLifetime);
}

// The caller passes the goal bubble's own transform as parent, whereas the merge effect hangs on
// the chain. The colour is ignored.
void BubbleQueue::SpawnGoalParticles(const eng::Vec3& midPos, const eng::Rgba&, eng::Transform& parent) {
    if (!goalBubbleParticlesTemplate) return;
    eng::SceneObject& fx = GetWorld().Instantiate(goalBubbleParticlesTemplate, midPos, eng::Quat{}, &parent);
    effects::ParticleEffectLibrary::PlayAll(fx);
    eng::Destroy(fx, kEffectLifetime);
}

// The caller parents these to the chain, as the goal bubble is destroyed while they may still be
// playing. Either template may be empty independently of the other.
void BubbleQueue::SpawnFinalBoomParticles(const eng::Vec3& pos, eng::Transform& parent) {
    if (finalBoomParticlesTemplate) {
        // Its lifetime is the template's affair.
        eng::SceneObject& boom =
            GetWorld().Instantiate(finalBoomParticlesTemplate, pos, eng::Quat{}, &parent);
        effects::ParticleEffectLibrary::PlayAll(boom);
    }
    if (goalConfettiParticlesTemplate) {
        eng::SceneObject& confetti =
            GetWorld().Instantiate(goalConfettiParticlesTemplate, pos, eng::Quat{}, &parent);
        effects::ParticleEffectLibrary::PlayAll(confetti);
        eng::Destroy(confetti, kEffectLifetime);
    }
}
