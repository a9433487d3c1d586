// A recording: refused with its file and line, or touches in frame order.
#include "app/Recording.h"

#include "tools/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string error;
    auto r = bt::ReadRecording(fuzz::AsFile(data, size, "run.jsonl"), error);
    fuzz::Check(r.has_value() || !error.empty());
    if (r)
        for (size_t i = 1; i < r->touches.size(); ++i)
            fuzz::Check(r->touches[i - 1].frame <= r->touches[i].frame);
    return 0;
}
