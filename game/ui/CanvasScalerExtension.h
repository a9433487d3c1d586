// korvo::CanvasScalerExtension: chooses once, when created, how the interface scales: on
// screens wider than 3 : 5 it matches the height, on narrower ones it blends width and height
// equally. Sits on the object of the interface scaler it sets.
#pragma once

#include "engine/core/Component.h"

namespace korvo {

class CanvasScalerExtension : public eng::Component {
public:
    static constexpr double NARROW_RATIO = 0.6;

    // The weight for a screen: 1 when width ÷ height (in single precision) exceeds 0.6.
    static float WeightFor(int screenWidth, int screenHeight);

    void OnCreated() override;
};

}  // namespace korvo
