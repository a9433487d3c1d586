// The praise texts: every kind has at least one text, whatever the file holds.
#include "game/effects/TextFeedbackContent.h"
#include "tools/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const auto texts = effects::ParseTextFeedbacks(fuzz::AsText(data, size), "texts.json");
    fuzz::Check(!texts.empty());
    return 0;
}
