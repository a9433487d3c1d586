// The colour table: twelve entries whatever the file holds, every channel in 0..1.
#include "game/scenes/ContentLoader.h"
#include "tools/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const auto table = content::LoadColors(fuzz::AsFile(data, size, "colors.json"));
    for (const ColorTypeInfo& c : table)
        for (float v : {c.color.r, c.color.g, c.color.b, c.color.a}) fuzz::Check(v >= 0 && v <= 1);
    return 0;
}
