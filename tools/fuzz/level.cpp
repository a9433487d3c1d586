// A level file: refused with a reason, or a level whose fields are all in range.
#include "game/gameplay/BubbleQueue.h"
#include "game/scenes/ContentLoader.h"
#include "tools/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string error;
    auto level = content::LoadLevel(fuzz::AsFile(data, size, "level.json"), error);
    fuzz::Check(level.has_value() != !error.empty() || level.has_value());
    if (level) fuzz::Check(level->startingQueue.size() <= size_t(BubbleQueue::MAX_CHAIN_LENGTH));
    return 0;
}
