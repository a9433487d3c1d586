// The loss warning and the chain's fall into the hole.
#include "game/scenes/HoleWarning.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/TextureLibrary.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "game/audio/SoundManager.h"
#include "game/gameplay/BlackHole.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/CustomLevel.h"
#include "game/gameplay/PlayState.h"
#include "game/gameplay/TrackPathHolder.h"

namespace scenes {

namespace {
constexpr eng::Rgba kWarnColor{1.0f, 0.18f, 0.22f, 1.0f};
// The glow and the tint lie on the track, under the hole and the bubbles.
constexpr int kWarnOrder = -10;
constexpr float kGlowSize = 2.4f;
constexpr float kTintAlpha = 0.55f;
}  // namespace

// The listener holds a Ref, not a bare pointer, and asks it again when the level ends, since this
// component may be gone by then. A win is ignored.
void HoleWarning::OnStarted() {
    eng::Ref<HoleWarning> self(this);
    if (CustomLevel* l = level.Get())
        l->onLevelEnd.AddListener([self](bool won) {
            if (HoleWarning* w = self.Get(); w && !won) w->FallIn();
        });
}

// Called every frame and tries again until the level, its track and the black hole can all be
// found. After that _hole marks the work as done, so the glow and the tint are made once.
bool HoleWarning::Build() {
    if (_hole) return true;
    CustomLevel* l = level.Get();
    TrackPathHolder* track = l ? l->TrackPath() : nullptr;
    BlackHole* hole = GetWorld().FindComponent<BlackHole>();
    if (!track || !hole) return false;
    _hole = &hole->Owner();
    auto& textures = GetWorld().System<eng::TextureLibrary>();

    eng::SceneObject& glowObj = GetWorld().CreateObject("DangerGlow", &hole->GetTransform());
    auto& glow =
        glowObj.AddComponent<eng::MeshRenderer>(eng::MeshKind::Sprite, eng::Vec2{kGlowSize, kGlowSize});
    glow.GetMaterial().SetMainTexture(textures.Get(eng::Textures::kParticle));
    // Starts with alpha 0; OnUpdate raises it with the danger.
    glow.GetMaterial().SetColor({kWarnColor.r, kWarnColor.g, kWarnColor.b, 0});
    glow.SetSortingOrder(kWarnOrder);
    _glow = &glow;

    // The last stretch of the track, drawn again over it in red.
    std::vector<eng::Vec3> strip;
    const float length = track->Length();
    // Starts one unit before the warning distance, or at the track's start if that is nearer: on a
    // track of 20 units the points run from 15 in steps of 0.2. The loop stops short of the end,
    // so the exact end point is added after it.
    for (float d = std::max(0.0f, length - kWarnDistance - 1.0f); d < length; d += 0.2f)
        strip.push_back(track->PointAt(d, eng::TrackPath::EndMode::Clamp));
    strip.push_back(track->PointAt(length, eng::TrackPath::EndMode::Clamp));
    eng::SceneObject& tintObj = GetWorld().CreateObject("DangerTint", &track->GetTransform());
    auto& tint = tintObj.AddComponent<eng::MeshRenderer>(eng::MeshKind::TrackStrip);
    tintObj.GetTransform().SetPosition({});
    tint.SetStripPoints(strip);
    tint.SetStripWidth(1.0f);
    tint.GetMaterial().SetMainTexture(textures.Get(eng::Textures::kWhite));
    tint.GetMaterial().SetColor({kWarnColor.r, kWarnColor.g, kWarnColor.b, 0});
    tint.SetSortingOrder(kWarnOrder);
    _tint = &tint;
    return true;
}

void HoleWarning::OnUpdate() {
    if (!Build()) return;
    CustomLevel* l = level.Get();
    const bt::PlayState* play = bt::PlayState::Current();
    const bool running = play && play->HasStarted() && !play->IsGameFinished();
    float danger = 0;
    if (running && l && l->_queue) {
        const auto& bubbles = l->_queue->GetAllBubbles();
        if (!bubbles.empty() && bubbles.front()) {
            // With 3 units left the danger is 1 - 3 / 4 = 0.25, with 1 unit left 0.75. The clamp
            // holds it at 0 farther out and at 1 once the head has passed the end.
            const float left = l->TrackPath()->Length() - bubbles.front()->DistanceCovered();
            danger = std::clamp(1.0f - left / kWarnDistance, 0.0f, 1.0f);
        }
    }
    // Lost: the hole keeps its warning while the chain falls in.
    if (_lost) danger = 1;
    _danger = danger;

    const float dt = eng::Time::Delta();
    // Adds up the phase instead of multiplying the time by the rate, so a change of rate does not
    // make the pulse jump. The rate goes from 4 pulses a second towards 10; at a danger of 0.5 it
    // is 7.
    _phase += double(dt) * (4.0 + 6.0 * danger);
    // Without danger the pulse is multiplied away: no sine on a calm frame.
    const float pulse = danger > 0 ? 0.5f + 0.5f * float(std::sin(_phase * 6.2831853)) : 0.0f;
    if (eng::MeshRenderer* glow = _glow.Get()) {
        // At full danger the alpha swings between 0.45 and 0.9 and the size between 1 and 1.25.
        // Without danger the glow is invisible at its normal size.
        glow->GetMaterial().SetColor(
            {kWarnColor.r, kWarnColor.g, kWarnColor.b, danger * (0.45f + 0.45f * pulse)});
        const float s = 1.0f + 0.25f * danger * pulse;
        glow->GetTransform().SetLocalScale({s, s, 1});
    }
    if (eng::MeshRenderer* tint = _tint.Get())
        tint->GetMaterial().SetColor({kWarnColor.r, kWarnColor.g, kWarnColor.b, kTintAlpha * danger});

    if (danger <= 0 || _lost) {
        // Back to zero, so the next warning beats on its first frame. After a loss the glow stays
        // but the beat is silent.
        _untilBeat = 0;
        return;
    }
    _untilBeat -= dt;
    if (_untilBeat <= 0) {
        // Quicker and higher as the head comes nearer.
        _untilBeat = kBeatSeconds * (1.0f - 0.45f * danger);
        korvo::SoundManager::Play(korvo::SoundClipId::DANGER, 1.0f + 0.25f * danger, false);
    }
}

// Does nothing if Build has not found the hole yet; _lost then stays false. Otherwise setting it
// keeps the danger at 1, which would drop to 0 as soon as the game counts as finished.
void HoleWarning::FallIn() {
    CustomLevel* l = level.Get();
    eng::SceneObject* hole = _hole.Get();
    if (!l || !l->_queue || !hole) return;
    _lost = true;
    const eng::Vec3 at = hole->GetTransform().Position();
    int k = 0;
    for (const eng::Ref<Bubble>& ref : l->_queue->GetAllBubbles()) {
        Bubble* b = ref.Get();
        if (!b) continue;
        // Stopped first, so that the tweens alone carry the bubble from here.
        b->StopMovement();
        // Drawn in, not touching: a bubble reaching the hole's trigger would report the loss again.
        if (auto* collider = b->Owner().GetComponent<eng::Collider>()) collider->SetEnabled(false);
        eng::Transform& t = b->GetTransform();
        // Only live bubbles are counted, so a dead reference leaves no gap in the rhythm. Fifty
        // bubbles take 49 * 0.04 + 0.4, about 2.4 s in all.
        const float delay = float(k++) * kFallStagger;
        // Both tweens share one delay and duration, so a bubble reaches size 0 just as it arrives.
        // Its z is kept, so it moves only in x and y.
        eng::Tweens::NewSequence(t)
            .Insert(
                delay,
                eng::Tweens::MoveTo(t, {at.x, at.y, t.Position().z}, kFallSeconds).SetEase(eng::Ease::InQuad))
            .Insert(delay, eng::Tweens::ScaleTo(t, 0.0f, kFallSeconds).SetEase(eng::Ease::InQuad));
    }
}

}  // namespace scenes
