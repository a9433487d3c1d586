/*
 * Pushes hand-made SDL events into SDL's queue, polls the platform once per frame and compares the
 * callbacks it makes with expected lines of text. The helpers build the events, and a recorder
 * turns each callback into a line, so order and coordinates are checked together. The queue, the
 * held fingers, the focus and the installed handlers live outside a single poll. Setup therefore
 * brings them to a known state, and tests that install a handler or hook take it out again.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "OffscreenFixture.h"
#include "engine/input/TouchInput.h"

namespace eng::test {
namespace {

struct Recorder final : PlatformEvents {
    std::vector<std::string> lines;
    // Prints tenths of a pixel, cut to an integer, so a half pixel stays visible without float
    // formatting: 10.5 becomes "105".
    static std::string P(Vec2 p) {
        return std::to_string(int(p.x * 10)) + "," + std::to_string(int(p.y * 10));
    }
    void FingerDown(int f, Vec2 p) override { lines.push_back("down " + std::to_string(f) + " " + P(p)); }
    void FingerMove(int f, Vec2 p) override { lines.push_back("move " + std::to_string(f) + " " + P(p)); }
    void FingerUp(int f, Vec2 p) override { lines.push_back("up " + std::to_string(f) + " " + P(p)); }
    void FocusChanged(bool focused) override { lines.push_back(focused ? "focus" : "blur"); }
    void Resized(int w, int h) override {
        lines.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    }
};

class SdlPlatformTest : public Offscreen {
protected:
    void SetUp() override {
        Offscreen::SetUp();
        // A skip in the base setup only returns from that function, so it is checked here before
        // the platform is used.
        if (IsSkipped()) return;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Start with no finger down and the focus held, whatever an earlier test left.
        Window(SDL_WINDOWEVENT_FOCUS_LOST);
        Window(SDL_WINDOWEVENT_FOCUS_GAINED);
        // Takes the lines of the focus change, so the first Poll of a test starts with an empty
        // list.
        Recorder settle;
        platform->PollEvents(settle);
    }
    // Motion and button events keep their coordinates in different members of the SDL_Event union,
    // so the type decides which one is filled. The y given here counts downwards.
    void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    // Positions are fractions of the window with y downwards. All fingers share one touch device
    // and differ only by id.
    void Touch(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    void Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }
    // One call is one frame: it drains what was pushed since the last one and expects the run to
    // go on.
    std::vector<std::string> Poll() {
        Recorder r;
        EXPECT_TRUE(platform->PollEvents(r));
        return r.lines;
    }
};

using Lines = std::vector<std::string>;

TEST_F(SdlPlatformTest, ReportsTheDrawableSizeAsTheScreen) {
    EXPECT_EQ(platform->ScreenWidth(), kWidth);
    EXPECT_EQ(platform->ScreenHeight(), kHeight);
    EXPECT_TRUE(platform->IsOffscreen());
}

TEST_F(SdlPlatformTest, LeftMouseButtonIsTheMouseFingerWithYUp) {
    int f = TouchInput::kMouseFingerId;
    Mouse(SDL_MOUSEMOTION, 5, 5);  // not pressed: nothing
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    Mouse(SDL_MOUSEMOTION, 11, 21);
    Mouse(SDL_MOUSEMOTION, 12, 22);  // moves within a frame come out as the last one
    std::string id = std::to_string(f);
    // A mouse position is the centre of its pixel with y turned up: on a screen 384 high, (10, 20)
    // gives x 10.5 and y 384 - 20.5 = 363.5.
    EXPECT_EQ(Poll(), (Lines{"down " + id + " 105,3635", "move " + id + " 125,3615"}));
    // The right button adds no line, and the left button's up carries its own position though no
    // motion came before it.
    Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT);
    Mouse(SDL_MOUSEBUTTONUP, 30, 40);
    EXPECT_EQ(Poll(), (Lines{"up " + id + " 305,3435"}));
    Mouse(SDL_MOUSEBUTTONUP, 30, 40);  // an up without a down
    EXPECT_EQ(Poll(), Lines{});
}

TEST_F(SdlPlatformTest, TouchFingersAreNormalisedToPixelsWithSmallIds) {
    Touch(SDL_FINGERDOWN, 900, 0.25f, 0.25f);
    Touch(SDL_FINGERDOWN, 901, 0.5f, 1.0f);
    Touch(SDL_FINGERMOTION, 900, 0.5f, 0.5f);
    Touch(SDL_FINGERUP, 900, 0.5f, 0.5f);
    Touch(SDL_FINGERMOTION, 555, 0.5f, 0.5f);  // never went down
    // On a 216 x 384 screen, (0.25, 0.25) becomes x 54 and y 0.75 * 384 = 288. SDL's ids 900 and
    // 901 become 0 and 1.
    EXPECT_EQ(Poll(), (Lines{"down 0 540,2880", "down 1 1080,0", "move 0 1080,1920", "up 0 1080,1920"}));
    // The freed id is given to the next new finger.
    Touch(SDL_FINGERDOWN, 902, 0, 0);
    EXPECT_EQ(Poll(), (Lines{"down 0 0,3840"}));
}

// The window losing the focus and a phone's app going to the background take one path: the
// mouse's pending move first, then every held finger lifts where it is, then one blur.
TEST_F(SdlPlatformTest, LosingFocusLiftsHeldFingersAndIsReportedOnce) {
    auto app = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    };
    struct Case {
        const char* name;
        std::function<void()> lose, gain;
    };
    const Case cases[] = {
        {"window", [&] { Window(SDL_WINDOWEVENT_FOCUS_LOST); },
         [&] { Window(SDL_WINDOWEVENT_FOCUS_GAINED); }},
        {"app", [&] { app(SDL_APP_WILLENTERBACKGROUND); }, [&] { app(SDL_APP_DIDENTERFOREGROUND); }},
    };
    const std::string id = std::to_string(TouchInput::kMouseFingerId);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
        Touch(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
        // Takes the two downs, so the next list starts with the pending move.
        Poll();
        Mouse(SDL_MOUSEMOTION, 30, 40);
        c.lose();
        c.lose();
        EXPECT_EQ(Poll(),
                  (Lines{"move " + id + " 305,3435", "up " + id + " 305,3435", "up 0 1080,1920", "blur"}));
        // Regaining the focus does not press the lifted fingers again. It also readies the
        // platform for the next case, where the touch gets id 0 once more.
        c.gain();
        c.gain();
        EXPECT_EQ(Poll(), Lines{"focus"});
    }
}

TEST_F(SdlPlatformTest, KeyPressesReachTheKeyHandlerWithoutRepeats) {
    std::vector<KeyCode> keys;
    platform->SetKeyHandler([&](KeyCode k) { keys.push_back(k); });
    auto key = [](SDL_Keycode sym, Uint8 repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        SDL_PushEvent(&e);
    };
    key(SDLK_d, 0);
    key(SDLK_d, 1);
    key(SDLK_7, 0);
    key(SDLK_F5, 0);  // not a debug key
    Poll();
    // The handler holds a reference to the local vector, so it must go before the test returns.
    platform->SetKeyHandler(nullptr);
    EXPECT_EQ(keys, (std::vector<KeyCode>{'D', '7'}));
}

TEST_F(SdlPlatformTest, EventHookCanKeepEventsFromTheGame) {
    // Returning true swallows the event: the mouse press leaves no line while the touch still
    // comes through.
    platform->SetEventHook([](const SDL_Event& e) { return e.type == SDL_MOUSEBUTTONDOWN; });
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    Touch(SDL_FINGERDOWN, 1, 0, 1);
    Lines got = Poll();
    platform->SetEventHook(nullptr);
    EXPECT_EQ(got, (Lines{"down 0 0,0"}));
    // Lifts the finger so that none stays held after the test.
    Touch(SDL_FINGERUP, 1, 0, 1);
    Poll();
}

TEST_F(SdlPlatformTest, FrameLimitAndQuitEndTheRun) {
    Recorder r;
    // The limit is a total count of polled frames, not a number still to run, hence the sum: two
    // more polls succeed and the third reports the end.
    platform->SetFrameLimit(platform->FramesPolled() + 2);
    EXPECT_TRUE(platform->PollEvents(r));
    EXPECT_TRUE(platform->PollEvents(r));
    EXPECT_FALSE(platform->PollEvents(r));
    // Zero removes the limit, and polling succeeds again even after it had reported the end.
    platform->SetFrameLimit(0);
    EXPECT_TRUE(platform->PollEvents(r));
    EXPECT_FLOAT_EQ(platform->FrameSeconds(), 1.0f / 60);
}

}  // namespace
}  // namespace eng::test
