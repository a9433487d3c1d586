// korvo::HealthBar: an image drawn as a fill in proportion to a current and a maximum value.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UiImage.h"

namespace korvo {

class HealthBar : public eng::Component {
public:
    explicit HealthBar(eng::UiImage* bar = nullptr) : progressBar(bar) {}
    // A maximum that is not positive is logged and shows an empty bar.
    void UpdateProgressBar(float currentHealth, float maxHealth);

    eng::Ref<eng::UiImage> progressBar;
};

}  // namespace korvo
