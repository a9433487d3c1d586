// The browser's page address as the program's options: its query parameters carry the
// desktop options that make sense in a browser, with the same meaning and checks.
//
//   ?seed=7&level=2&autoplay&fixed&frames=600
//
// `seed`, `level` and `frames` take the values of --seed, --level and --frames; `autoplay`
// (present, or =1 / =true) is --autoplay; `fixed` steps whole 60ths of a second per frame
// (tests); `debug` is accepted and refused with a warning, as the debug panel needs the
// desktop. A bad value or a parameter of no meaning here is a warning and is left out.
#pragma once

#include <string_view>

#include "app/Options.h"

namespace bt {

struct WebQuery {
    Options options;
    bool fixed = false;
};

// `search` is location.search, with or without its leading '?'.
WebQuery ParseWebQuery(std::string_view search);

}  // namespace bt
