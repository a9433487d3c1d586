// The centred cannon's aiming hint.
#include "game/scenes/CenteredAimHint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/TextLabel.h"
#include "game/gameplay/Cannon.h"
#include "game/gameplay/CustomLevel.h"
#include "game/gameplay/PlayState.h"

namespace scenes {

namespace {
constexpr float kLineHeight = 0.5f;
constexpr float kOutline = 0.035f;
// Under the cannon in the middle of the screen, clear of its base.
constexpr float kBelowCannon = 1.6f;
constexpr int kSortingLayer = 20;
const eng::Rgba kInk = eng::Rgba::White();
const eng::Rgba kOutlineInk{0.08f, 0.05f, 0.16f, 1.0f};

void SetAlpha(eng::SceneObject& caption, float a) {
    // The outline fades with the text.
    if (auto* l = caption.GetComponent<eng::TextLabel>()) l->SetColor({kInk.r, kInk.g, kInk.b, a});
}
}  // namespace

// The caption hangs under the hint's own object and only the caption is switched off, so the
// component can go on updating while nothing shows. Its place is left to OnUpdate, which reads the
// cannon's position when it shows the text.
CenteredAimHint& CenteredAimHint::Create(eng::World& world, CustomLevel& level) {
    eng::SceneObject& obj = world.CreateObject("CenteredAimHint");
    auto& hint = obj.AddComponent<CenteredAimHint>();
    hint.level = &level;
    eng::SceneObject& caption = world.CreateObject("Caption", &obj.GetTransform());
    auto& label = caption.AddComponent<eng::TextLabel>(kText, kLineHeight);
    label.SetSortingLayer(kSortingLayer);
    label.SetOutline(kOutlineInk, kOutline);
    SetAlpha(caption, 0);
    caption.SetActive(false);
    hint.caption = &caption;
    return hint;
}

bool CenteredAimHint::Showing() const {
    const eng::SceneObject* c = caption.Get();
    return c && c->ActiveInHierarchy();
}

// Waits, shows, then ends for good: once _ended is set, the first test returns on every later
// frame. Time spent waiting for the play to start does not count towards kSeconds.
void CenteredAimHint::OnUpdate() {
    eng::SceneObject* c = caption.Get();
    CustomLevel* l = level.Get();
    if (_ended || !c || !l) return;
    const bt::PlayState* play = bt::PlayState::Current();
    if (!play || !play->HasStarted()) return;
    const Cannon* cannon = l->_cannon.Get();
    if (!cannon || cannon->ShotsFired() > 0 || play->IsGameFinished() || _shown >= kSeconds) {
        // Done: the player has found out, or has had long enough to read it.
        c->SetActive(false);
        _ended = true;
        return;
    }
    if (!c->ActiveSelf()) {
        const eng::Vec3 at = cannon->GetTransform().Position();
        c->GetTransform().SetPosition({at.x, at.y - kBelowCannon, 0});
        c->SetActive(true);
    }
    // Unscaled, so a change of the game's time scale neither shortens nor stretches the reading
    // time.
    _shown += eng::Time::UnscaledDelta();
    // The smaller ramp wins: at 0.2 s in is 0.5 and out is 1, so alpha is 0.5; at 7.8 s out brings
    // it back to 0.5. The last step can carry _shown past kSeconds and make out negative, hence
    // the floor at 0.
    const float in = std::min(1.0f, _shown / kFadeSeconds),
                out = std::min(1.0f, (kSeconds - _shown) / kFadeSeconds);
    SetAlpha(*c, std::max(0.0f, std::min(in, out)));
}

}  // namespace scenes
