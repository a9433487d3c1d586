// The fill bar.
#include "game/ui/HealthBar.h"

#include <string>

#include "engine/core/Log.h"

namespace korvo {

// Fills the image by current over maximum, so 30 of 120 gives 0.25; without an image it does
// nothing.
void HealthBar::UpdateProgressBar(float currentHealth, float maxHealth) {
    eng::UiImage* bar = progressBar.Get();
    if (!bar) return;
    // The negated test also catches a NaN maximum, which `maxHealth <= 0` would let through.
    if (!(maxHealth > 0)) {
        eng::Log::Warning("HealthBar: a maximum of " + std::to_string(maxHealth) + " shows an empty bar");
        bar->SetFillAmount(0);
        return;
    }
    bar->SetFillAmount(currentHealth / maxHealth);
}

}  // namespace korvo
