// The headless backend: no window, no GL, a fixed frame time, as fast as the CPU goes.
// Touches come from a script (tests, the bot, replays) queued by frame number.
// It is a full backend, not a mock: the world runs the same code as on desktop.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Platform.h"

namespace eng {

class HeadlessPlatform final : public Platform {
public:
    struct ScriptedTouch {
        uint64_t frame;  // delivered before this frame is stepped (frames count from 1)
        int finger;
        enum class Phase { Down, Move, Up } phase;
        Vec2 position;
    };

    HeadlessPlatform(int width = 1080, int height = 1920, float frameSeconds = 1.0f / 60)
        : _width(width), _height(height), _frameSeconds(frameSeconds) {}

    // Stop after this many frames (0: never).
    void SetFrameLimit(uint64_t frames) { _frameLimit = frames; }
    void Queue(const ScriptedTouch& touch) { _script.push_back(touch); }
    void Quit() { _quit = true; }
    uint64_t FramesDelivered() const { return _frame; }

    bool PollEvents(PlatformEvents& events) override;
    float FrameSeconds() override { return _frameSeconds; }
    void Present(World&) override {}
    int ScreenWidth() const override { return _width; }
    int ScreenHeight() const override { return _height; }

private:
    int _width, _height;
    float _frameSeconds;
    uint64_t _frameLimit = 0;
    uint64_t _frame = 0;
    size_t _next = 0;
    bool _quit = false;
    std::vector<ScriptedTouch> _script;
};

}  // namespace eng
