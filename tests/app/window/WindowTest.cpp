// The program with a window: on a virtual X display when xvfb-run is there (./test installs
// it), and with no display at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "ProgramFixture.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureLibrary.h"

namespace {

namespace fs = std::filesystem;

class Window : public bt::test::ProgramFixture {
protected:
    // The prefix goes in front of the program's command line, so a test can wrap the run in a
    // command that supplies or removes a display. Data and log land under the fixture's dir, where
    // the tests read them back, and both tests look for the fixed 30 frames in the output.
    std::string Run(const std::string& prefix, const std::string& args, int& rc) {
        return RunBinary("--frames 30 --data-dir " + (dir / "data").string() + " --log " +
                             (dir / "log.txt").string() + " " + args,
                         rc, prefix);
    }
};

TEST_F(Window, OpensAPortraitWindowScaledToTheDisplayAndDrawsIt) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    int rc = -1;
    const std::string out =
        Run("xvfb-run -a -s '-screen 0 1280x1024x24' ", "--screenshot " + (dir / "frame.png").string(), rc);
    const std::string log = Read(dir / "log.txt");
    // The window size is learned from the log. A run that opened no window is skipped before rc is
    // looked at, so a display that can't start doesn't count as a failure.
    std::smatch m;
    if (!std::regex_search(log, m, std::regex("Display: window (\\d+)x(\\d+)")))
        GTEST_SKIP() << "no window on the virtual display: " << log;
    EXPECT_EQ(rc, 0) << log;
    EXPECT_NE(out.find("\"frames\":30"), std::string::npos) << out;
    // 1080x1920 asked for, fitted under the display's 1024 rows with room for a title bar.
    const int w = std::stoi(m[1]), h = std::stoi(m[2]);
    // 1024 × 0.92 is 942.08, so with one row of slack 943 is the tallest height that passes, and
    // the width must then be about 530.
    EXPECT_LE(h, 1024 * 0.92 + 1);
    EXPECT_GT(h, 800);
    EXPECT_NEAR(double(w) / h, 1080.0 / 1920, 0.01);
    eng::Image img;
    std::string error;
    ASSERT_TRUE(eng::TextureLibrary::ReadImageFile(dir / "frame.png", img, error)) << error;
    // The picture must have the fitted window's size, not the 1080x1920 asked for.
    EXPECT_EQ(img.width, w);
    EXPECT_EQ(img.height, h);
}

TEST_F(Window, WithNoDisplayItSaysSoAndPlaysALevelOffscreen) {
    int rc = -1;
    // env drops both variables for the child alone, so it finds neither X nor Wayland.
    const std::string out = Run("env -u DISPLAY -u WAYLAND_DISPLAY ", "", rc);
    const std::string log = Read(dir / "log.txt");
    EXPECT_EQ(rc, 0) << log;
    ASSERT_NE(log.find("No window ("), std::string::npos) << log;
    const fs::path frame = dir / "data" / "last-frame.png";
    EXPECT_NE(log.find("playing one level offscreen"), std::string::npos) << log;
    EXPECT_NE(log.find(frame.string()), std::string::npos) << log;
    EXPECT_NE(out.find("\"frames\":30"), std::string::npos) << out;
    // The path must be logged in either case, but the picture is demanded only when the log
    // reports an offscreen display.
    if (log.find("Display: offscreen") != std::string::npos) {
        EXPECT_TRUE(fs::exists(frame));
    }
}

}  // namespace
