// korvo::DeviceOrientation: how the device is held, as its sensors report it. The engine has
// no orientation sensor, so the reading comes from a source that a mobile front end installs;
// without one (desktop, web, tests) the device reports Unknown and the screen's shape decides.
#pragma once

#include <cstdint>
#include <functional>

namespace korvo {

enum class DeviceOrientation : uint8_t {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    FaceUp,
    FaceDown,
};

class DeviceSensors {
public:
    using OrientationSource = std::function<DeviceOrientation()>;

    static DeviceOrientation Orientation() { return _source ? _source() : DeviceOrientation::Unknown; }
    // An empty source goes back to Unknown.
    static void SetOrientationSource(OrientationSource source) { _source = std::move(source); }

private:
    static inline OrientationSource _source;
};

}  // namespace korvo
