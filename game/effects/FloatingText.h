// The praise text's own motion: it pops up in size, rises, fades out over the end of its
// life and destroys its object. It drives the TextLabel on the same object and starts
// counting when the object is first active, so the colour and text set before activation
// are what it fades (its outline with it), with the labels of its children in step. Runs on scaled time.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vec3.h"

class FloatingText : public eng::Component {
public:
    float lifetime = 1.0f;      // seconds until the object is destroyed
    float riseDistance = 1.2f;  // world units risen over the lifetime (eased out)
    float fadeStart = 0.55f;    // fraction of the lifetime after which it fades
    float popScale = 1.25f;     // size at the top of the pop, times the authored scale
    float popDuration = 0.12f;  // seconds to grow to the pop and as long to settle

    float Age() const { return _age; }

    void OnStarted() override;
    void OnUpdate() override;

private:
    void Pose();

    float _age = 0;
    float _baseAlpha = 1;
    std::vector<float> _childAlphas;
    eng::Vec3 _startPosition;
    eng::Vec3 _baseScale{1, 1, 1};
    bool _done = false;
};
