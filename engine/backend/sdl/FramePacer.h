// FramePacer: how long to wait after a frame is shown so that frames come no faster than the
// target rate. It trusts vsync until the frames show it is not pacing them: a run of frames far
// faster than the target (a hidden window, or a driver that ignores the swap interval), after
// which it paces them itself. Without vsync it paces from the start. Pure arithmetic on the
// times it is given, so it can be tested without a display.
#pragma once

namespace eng {

class FramePacer {
public:
    // Frames shorter than a 1 / (target x kFastFactor) second count as unpaced; this many in a
    // row end the trust in vsync. 2.5 leaves 144 Hz displays to their vsync.
    static constexpr double kFastFactor = 2.5;
    static constexpr int kFastFramesToDistrust = 30;

    FramePacer(int targetFrameRate, bool vsync);

    // Seconds to wait now, given how long the frame took from the last present to now.
    double WaitAfter(double frameSeconds);
    bool TrustsVsync() const { return _trustVsync; }

private:
    double _frame;
    bool _trustVsync;
    int _fastFrames = 0;
};

}  // namespace eng
