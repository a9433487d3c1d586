// The geometry of a filled image: what part of its rectangle (and of its texture) a fill
// amount shows. Linear fills cut the rectangle; a radial fill is a pie around the centre.
// Pure functions, shared by the image's draw items, the renderer and the tests.
#pragma once

#include <cstdint>

#include "engine/ui/UiTypes.h"

namespace eng {

enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };

// Where a fill starts. Horizontal: Left or Right; vertical: Bottom or Top; radial: the edge
// whose middle the pie starts from.
enum class FillOrigin : uint8_t { Bottom, Right, Top, Left };

struct FillPart {
    UiBox rect;
    UiBox uv;
};

// The shown part of a horizontal or vertical fill (amount clamped to 0..1). Other methods
// give the whole rectangle back.
FillPart LinearFill(const UiBox& rect, const UiBox& uv, FillMethod method, FillOrigin origin, float amount);

// The outline of a radial fill: the centre, then the points along the edge from the origin
// in the turning direction. Returns the number of points written (0 for nothing shown, at
// most kMaxRadialPoints); a full fill gives the centre and the four corners closed on the start.
inline constexpr int kMaxRadialPoints = 8;
int RadialFillPolygon(const UiBox& rect, FillOrigin origin, bool clockwise, float amount,
                      Vec2 (&out)[kMaxRadialPoints]);

}  // namespace eng
