#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/WebQuery.h"
#include "engine/core/Log.h"

namespace {

// Each row: a page address's query, what the options become, and the warning it gives.
struct QueryCase {
    const char* search;
    std::optional<uint64_t> seed;
    std::optional<int> level;
    uint64_t frames;
    bool autoplay;
    bool fixed;
    const char* warning;  // a part of the one warning expected, or null for none
};

TEST(WebQuery, CarriesTheDesktopOptionsThatMakeSenseInABrowser) {
    const QueryCase cases[] = {
        {"", std::nullopt, std::nullopt, 0, false, false, nullptr},
        {"?seed=7&level=2&autoplay&fixed", 7, 2, 0, true, true, nullptr},
        {"seed=7&frames=600", 7, std::nullopt, 600, false, false, nullptr},
        {"?autoplay=1&fixed=true", std::nullopt, std::nullopt, 0, true, true, nullptr},
        {"?autoplay=0&fixed=false", std::nullopt, std::nullopt, 0, false, false, nullptr},
        {"?level=%33&&seed=4", 4, 3, 0, false, false, nullptr},  // an escape, an empty pair
        // A bad value costs only itself.
        {"?seed=seven&level=2", std::nullopt, 2, 0, false, false, "--seed needs a whole number, not seven"},
        {"?level=-1&autoplay", std::nullopt, std::nullopt, 0, true, false, "--level needs a scene index"},
        {"?autoplay=yes&level=1", std::nullopt, 1, 0, false, false, "autoplay takes no value or 1"},
        {"?data-dir=/tmp&level=1", std::nullopt, 1, 0, false, false, "data-dir means nothing"},
        {"?debug", std::nullopt, std::nullopt, 0, false, false, "debug options panel needs the desktop"},
        {"?seed=%zz", std::nullopt, std::nullopt, 0, false, false, "not %zz"},  // a broken escape stays
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.search);
        eng::LogCapture log;
        const bt::WebQuery q = bt::ParseWebQuery(c.search);
        EXPECT_EQ(q.options.seed, c.seed);
        EXPECT_EQ(q.options.level, c.level);
        EXPECT_EQ(q.options.frames, c.frames);
        EXPECT_EQ(q.options.autoplay, c.autoplay);
        EXPECT_EQ(q.fixed, c.fixed);
        EXPECT_FALSE(q.options.debug);
        if (c.warning) {
            EXPECT_EQ(log.Count(eng::LogLevel::Warning), 1);
            EXPECT_TRUE(log.Contains(c.warning));
        } else {
            EXPECT_EQ(log.Lines().size(), 0u);
        }
    }
}

}  // namespace
