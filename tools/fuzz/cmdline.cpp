// The command line: the input split at NUL bytes into arguments.
#include <string>
#include <vector>

#include "app/Options.h"
#include "tools/fuzz/FuzzInput.h"

// Builds an argument list behind a fixed program name and checks that parsing gives options or a
// reason.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::vector<std::string> args{"bubbletrack"};
    std::string arg;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(std::move(arg));
            arg.clear();
        } else {
            arg += char(data[i]);
        }
    }
    // Bytes after the last NUL still count; "a", NUL, "b" gives two arguments.
    if (!arg.empty()) args.push_back(arg);
    std::string error;
    auto options = bt::ParseOptions(args, error);
    fuzz::Check(options.has_value() || !error.empty());
    return 0;
}
