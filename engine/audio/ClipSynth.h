// The clip synthesiser: renders a SoundRecipe (SoundRecipe.h) into a mono float clip.
// Deterministic: the same recipe and rate give the same samples on every platform run (noise
// comes from the layer's own seeded generator). The mix is scaled down, never clipped, when
// layers add up past full scale.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundRecipe.h"

namespace eng {

ClipPtr SynthesizeClip(const SoundRecipe& recipe, int sampleRate);

}  // namespace eng
