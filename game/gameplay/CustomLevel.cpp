// The level: its start (track, black hole, chain, cannon, goal), the win test and the score.
#include "game/gameplay/CustomLevel.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "game/gameplay/BlackHole.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/BubbleCreator.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/Cannon.h"
#include "game/gameplay/GameConfigurationSO.h"
#include "game/gameplay/Indy.h"
#include "game/gameplay/LevelHud.h"
#include "game/gameplay/PlayState.h"
#include "game/gameplay/TrackManager.h"
#include "game/gameplay/TrackPathHolder.h"

// Track, listeners, then Setup: Setup needs the path found here, and the creator's listener is in
// place before Setup makes its first bubbles. A track template that is already set is kept; the
// TrackManager is asked only when there is none.
void CustomLevel::OnStarted() {
    eng::World& world = GetWorld();
    if (!trackTemplate) {
        if (TrackManager* tm = TrackManager::Instance())
            trackTemplate = tm->GetRandomTrackTemplate();
        else
            eng::Log::Error("CustomLevel has no track template and there is no TrackManager to pick one");
    }
    if (trackTemplate) {
        eng::SceneObject& track = world.Instantiate(trackTemplate);
        _trackObj = &track;
        _trackPath = track.GetComponentInChildren<TrackPathHolder>();
        _blackHole = track.GetComponentInChildren<BlackHole>();
    }
    eng::Ref<CustomLevel> self(this);
    if (BlackHole* hole = _blackHole.Get()) {
        _blackHoleListener = hole->onBubbleEntered.AddListener([self] {
            if (CustomLevel* l = self.Get()) l->OnGameOver();
        });
    } else {
        eng::Log::Error("CustomLevel's track has no BlackHole: the level cannot be lost");
    }
    if (BubbleCreator* creator = BubbleCreator::Instance()) {
        // The creator is remembered so that OnDestroyed takes the listener off the same object it
        // was added to.
        _creator = creator;
        _creatorListener = creator->onBubbleCreated.AddListener([self](Bubble* b, bool belongsToQueue) {
            if (CustomLevel* l = self.Get()) l->OnBubbleCreated(b, belongsToQueue);
        });
    }
    // With no path from the track template, one placed under the level's own object is used
    // instead.
    if (!_trackPath) _trackPath = Owner().GetComponentInChildren<TrackPathHolder>();
    Setup(_definition);
}

// Needs both a chain and a path; without either it logs and leaves with no listener added. It is
// meant to run once per level, since each run subscribes anew and OnDestroyed knows only the
// latest ids.
void CustomLevel::Setup(const LevelDefinitionSO* definition) {
    _definition = definition;
    BubbleQueue* queue = _queue.Get();
    TrackPathHolder* path = _trackPath.Get();
    if (!queue || !path) {
        eng::Log::Error(std::string("CustomLevel cannot be set up: it has no ") +
                        (queue ? "track path" : "chain"));
        return;
    }
    // The chain comes before the cannon: Cannon::Setup loads its first bubble at once and asks
    // GetQueueBubbles for the values to draw from.
    queue->Setup(_startingQueue, *path, _goalValue);
    eng::Ref<CustomLevel> self(this);
    _goalListener = queue->onGoalBubbleDestroyed.AddListener([self](eng::Vec3 pos, eng::Rgba c) {
        if (CustomLevel* l = self.Get()) l->OnGoalBubbleDestroyed(pos, c);
    });
    _matchListener = queue->onMatchMade.AddListener([self](int n) {
        if (CustomLevel* l = self.Get()) l->AddScore(n);
    });

    BubbleCreator* creator = BubbleCreator::Instance();
    // A throwaway bubble of the goal value, made to measure the diameter and read the colour, and
    // destroyed once the cannon and the HUD have them. With no creator the diameter is 0 and the
    // colour white.
    Bubble* sample = creator ? creator->CreateBubble(_goalValue, &Owner().GetTransform(), false) : nullptr;
    const float diameter = sample ? sample->Diameter() : 0.0f;
    // The cannon gets a narrower width for its aiming line than the ball really has: a diameter of
    // 0.8 becomes 0.52.
    if (Cannon* cannon = _cannon.Get()) cannon->Setup(_goalValue, this, _centeredCannon, diameter * 0.65f);
    if (bt::LevelHud* ui = bt::LevelHud::Current())
        ui->UpdateLevelGoal(Bubble::TypeToString(_goalValue),
                            sample ? sample->GetColor() : eng::Rgba::White());
    if (sample) eng::Destroy(sample->Owner());

    if (eng::ParticleSystem* shower = _showerParticles.Get())
        if (eng::Camera* cam = eng::Camera::Main())
            shower->GetTransform().SetPosition(cam->ViewportToWorld({0.5f, 1.0f, 10.0f}));
    if (Indy* indy = _indy.Get()) indy->Setup(path);
}

void CustomLevel::OnUpdate() {
    // Asked again each frame, so a win that comes about without a new bubble is noticed too.
    if (_hasStarted && _queue && _queue->WinningCondition()) OnGameWin();
}

// Tests for the win as soon as a goal bubble appears instead of at the next update. Unlike
// OnUpdate it does not look at _hasStarted.
void CustomLevel::OnBubbleCreated(Bubble* bubble, bool) {
    if (bubble && bubble->Type() == _goalValue && _queue && _queue->WinningCondition()) OnGameWin();
}

// One entry per living bubble in chain order, duplicates included. Without a chain the list is
// empty, which the cannon's draw can handle.
std::vector<EBubbleType> CustomLevel::GetQueueBubbles() const {
    std::vector<EBubbleType> values;
    if (BubbleQueue* queue = _queue.Get()) {
        values.reserve(queue->GetAllBubbles().size());
        // Entries of destroyed bubbles wait in the list for the gaps to be cleared; they hold no value.
        for (const eng::Ref<Bubble>& b : queue->GetAllBubbles())
            if (Bubble* bubble = b.Get()) values.push_back(bubble->Type());
    }
    return values;
}

bool CustomLevel::isQueueBusy() const {
    return _queue && _queue->IsBusy();
}

void CustomLevel::SpawnShowerParticles() {
    eng::ParticleSystem* shower = _showerParticles.Get();
    if (!shower) return;
    for (eng::ParticleSystem* ps : shower->Owner().GetComponentsInChildren<eng::ParticleSystem>(true))
        ps->Play();
}

// The score stops at the int limits rather than wrap around.
int CustomLevel::ScoreAfter(int score, long long points) {
    // The sum is made in the wider type first, so it cannot overflow before the clamp: 2147483600
    // + 100 becomes 2147483647.
    const long long sum = (long long)score + points;
    return int(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void CustomLevel::AddScore(int consecutiveMatches) {
    const GameConfigurationSO& config = bt::Tuning();
    const std::vector<float>& table = config.matchMultiplierTable;
    const int n = int(table.size());
    float multiplier = 1.0f;
    if (n < 2) {
        // The lookup leaves the last entry unused, so a shorter table has no entry for the
        // first match: score every match with its one entry, or plainly with none.
        if (n == 1) multiplier = table[0];
        if (!_warnedShortTable)
            eng::Log::Error("matchMultiplierTable holds " + std::to_string(n) +
                            " entries, at least 2 are needed: every match scores with multiplier " +
                            std::to_string(multiplier));
        _warnedShortTable = true;
    } else {
        int c = consecutiveMatches;
        if (c >= n) c = n - 1;
        // Match c reads entry c - 1, with c held to n - 1. In a table of 4 the first match reads
        // entry 0, the third entry 2, and the fourth and later ones entry 2 again. A count of 0 or
        // less reads entry 0.
        multiplier = table[size_t(std::max(c - 1, 0))];
    }
    // The cast drops the fraction: a multiplier of 1.5 on a base score of 25 gives 37.
    const int increment = static_cast<int>(multiplier * static_cast<float>(config.baseScore));
    _score = ScoreAfter(_score, increment);
    ++_matchesMade;
    if (bt::LevelHud* ui = bt::LevelHud::Current()) ui->UpdateLevelScore(increment, _score);
}

// The bonus is not added here but in the callback handed to the HUD, so the score changes when the
// HUD calls it. Without a HUD this adds nothing.
void CustomLevel::OnGoalBubbleDestroyed(eng::Vec3 worldPos, eng::Rgba c) {
    bt::LevelHud* ui = bt::LevelHud::Current();
    if (!ui) return;
    eng::Ref<CustomLevel> self(this);
    ui->OnGoalBubbleDestroyed(worldPos, c, [self] {
        if (CustomLevel* l = self.Get()) l->AddGoalBubbleScore();
    });
}

// A flat bonus: the match multiplier does not apply and _matchesMade stays as it is.
void CustomLevel::AddGoalBubbleScore() {
    const int bonus = bt::Tuning().goalBallValue;
    _score = ScoreAfter(_score, bonus);
    if (bt::LevelHud* ui = bt::LevelHud::Current()) ui->UpdateLevelScore(bonus, _score);
}

// Each publisher may already be gone, so each is looked up through its reference first. The
// callbacks hold the level by reference too, so one that still fires finds no level.
void CustomLevel::OnDestroyed() {
    if (BlackHole* hole = _blackHole.Get()) hole->onBubbleEntered.RemoveListener(_blackHoleListener);
    if (BubbleCreator* creator = _creator.Get()) creator->onBubbleCreated.RemoveListener(_creatorListener);
    if (BubbleQueue* queue = _queue.Get()) {
        queue->onMatchMade.RemoveListener(_matchListener);
        queue->onGoalBubbleDestroyed.RemoveListener(_goalListener);
    }
}
