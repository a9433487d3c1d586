// Keys pressed during this frame, for debug shortcuts. Backends push key presses; they are
// applied at the next input phase and read as pressed for that one frame.
#pragma once

#include <bitset>
#include <vector>

#include "engine/core/World.h"

namespace eng {

// Letters are their upper-case characters ('A' … 'Z'); digits '0' … '9'.
using KeyCode = unsigned char;

class Keyboard final : public WorldSystem {
public:
    static constexpr Phase kPhases[] = {Phase::Input};
    explicit Keyboard(World&) {}

    void PushKeyDown(KeyCode key) { _queued.push_back(key); }
    // True in the frame in which the key went down.
    bool WasPressedThisFrame(KeyCode key) const { return _pressed.test(key); }

    void RunPhase(World&, Phase) override {
        _pressed.reset();
        for (KeyCode k : _queued) _pressed.set(k);
        _queued.clear();
    }

private:
    std::vector<KeyCode> _queued;
    std::bitset<256> _pressed;
};

}  // namespace eng
