// checklevels: the level check on its own, the same as `bubbletrack check-levels`.
#include <string>
#include <vector>

#include "tools/checklevels/CheckLevels.h"

int main(int argc, char** argv) {
    return tools::RunCheckLevels(std::vector<std::string>(argv + 1, argv + argc));
}
