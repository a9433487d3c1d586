// Measuring and drawing a track for makers.
#include "tools/trackpreview/TrackPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tools {

namespace {

// Upper limit on the distance between samples; Sample rounds the count up, so the real spacing is
// this or slightly less.
constexpr float kSampleStep = 0.05f;
// Two points count as different passes when they lie this far apart along the track.
constexpr float kPassSeparation = 2.5f;

bool InsideScreen(const eng::Vec3& p, float margin) {
    return std::fabs(p.x) <= kScreenHalfWidth - margin && std::fabs(p.y) <= kScreenHalfHeight - margin;
}

// Evenly spaced points with both ends included. A length of 2.3 with step 1 gives ceil(2.3) + 1 =
// 4 points, 0.77 apart. The minimum of two keeps the divisor n - 1 above zero.
std::vector<eng::Vec3> Sample(const eng::TrackPath& path, float step) {
    std::vector<eng::Vec3> points;
    int n = std::max(2, int(std::ceil(path.Length() / step)) + 1);
    points.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        points.push_back(
            path.PointAt(path.Length() * float(i) / float(n - 1), eng::TrackPath::EndMode::Clamp));
    return points;
}

// `format` must hold exactly one floating-point conversion; text beyond 63 characters is cut off.
std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

TrackReport MeasureTrack(const std::string& name, const eng::TrackPath& path) {
    TrackReport r;
    r.name = name;
    r.length = path.Length();
    auto points = Sample(path, kSampleStep);
    float step = r.length / float(points.size() - 1);
    // Off the screen means that a whole bubble is hidden: the first point lies beyond 5.8 in x or
    // 10.0 in y.
    r.startsOffScreen = !InsideScreen(points.front(), -kBubbleWidth * 0.5f);
    r.endsOnScreen = InsideScreen(points.back(), kBubbleWidth);
    // Stands for "nothing measured yet". passGap keeps this huge value when the track is too short
    // to have two points 2.5 apart along it, and so passes the gap check.
    r.bottomClearance = r.centreClearance = 1e9f;
    int inside = 0;
    for (const auto& p : points) {
        if (InsideScreen(p, kBubbleWidth * 0.5f)) ++inside;
        r.bottomClearance = std::min(r.bottomClearance, eng::Vec3::Distance(p, kBottomCannon));
        r.centreClearance = std::min(r.centreClearance, eng::Vec3::Distance(p, kCentreCannon));
    }
    r.onScreenShare = float(inside) / float(points.size());
    r.passGap = 1e9f;
    // The separation as a number of samples, about 50 at a spacing of 0.05. Without it,
    // neighbouring samples would count as passes and the gap would be one step.
    size_t apart = size_t(std::ceil(kPassSeparation / step));
    // Compares every remaining pair, so the time grows with the square of the length: a track of
    // 60 units takes about 660,000 distances.
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + apart; j < points.size(); ++j)
            r.passGap = std::min(r.passGap, eng::Vec3::Distance(points[i], points[j]));
    return r;
}

// The texts leave out the track's name, which the caller prints in front. The centre clearance and
// on-screen share are reported but not judged here.
std::vector<std::string> TrackProblems(const TrackReport& r) {
    std::vector<std::string> problems;
    if (!r.startsOffScreen)
        problems.push_back("starts on the screen; start it just off an edge so the chain rolls in");
    if (!r.endsOnScreen) problems.push_back("its end (the black hole) is not on the screen");
    // The limit is 0.96, a bubble's width plus a fifth.
    if (r.passGap < kBubbleWidth * 1.2f)
        problems.push_back(Format("two passes come within %.2f units; bubbles would overlap", r.passGap));
    if (r.bottomClearance < 1.5f)
        problems.push_back(Format("passes %.2f units from the cannon at the bottom", r.bottomClearance));
    if (r.length < 20.0f) problems.push_back(Format("is only %.1f units long", r.length));
    return problems;
}

// Later shapes cover earlier ones, so the order runs from the screen and grid through the band and
// centre line to the marks and captions.
Canvas DrawTrack(const std::string& name, const eng::TrackPath& path, float ppu) {
    // A margin around the screen shows where the track comes from.
    const float viewHalfW = kScreenHalfWidth + 1.6f, viewHalfH = kScreenHalfHeight + 1.4f;
    // At 40 pixels per unit the view of 14 by 22 units becomes 560 by 880 pixels.
    Canvas c(int(viewHalfW * 2 * ppu), int(viewHalfH * 2 * ppu), eng::Rgba(0.16f, 0.16f, 0.19f));
    auto px = [&](float x) { return (x + viewHalfW) * ppu; };
    // Flips y, since the world's y grows upward and the canvas's downward.
    auto py = [&](float y) { return (viewHalfH - y) * ppu; };

    c.Rect(px(-kScreenHalfWidth), py(kScreenHalfHeight), px(kScreenHalfWidth), py(-kScreenHalfHeight),
           eng::Rgba(0.93f, 0.92f, 0.88f));
    // A unit grid helps to place Bezier points by eye.
    for (int x = -5; x <= 5; ++x)
        c.Line(px(float(x)), py(kScreenHalfHeight), px(float(x)), py(-kScreenHalfHeight),
               x == 0 ? 1.5f : 1.0f, eng::Rgba(0, 0, 0, x == 0 ? 0.18f : 0.07f));
    for (int y = -9; y <= 9; ++y)
        c.Line(px(-kScreenHalfWidth), py(float(y)), px(kScreenHalfWidth), py(float(y)), y == 0 ? 1.5f : 1.0f,
               eng::Rgba(0, 0, 0, y == 0 ? 0.18f : 0.07f));

    const eng::Rgba stand(0.35f, 0.35f, 0.4f, 0.35f);
    c.Disc(px(kBottomCannon.x), py(kBottomCannon.y), 0.6f * ppu, stand);
    c.Ring(px(kCentreCannon.x), py(kCentreCannon.y), 0.6f * ppu, 2.0f, stand);

    auto points = Sample(path, 0.05f);
    float len = path.Length();
    for (size_t i = 1; i < points.size(); ++i) {
        float s = len * float(i) / float(points.size() - 1);
        eng::Rgba band =
            s > 0.9f * len ? eng::Rgba(0.85f, 0.3f, 0.25f, 0.35f) : eng::Rgba(0.25f, 0.45f, 0.85f, 0.3f);
        // Only the band's colour is used; the alpha is replaced by a faint one because about 16
        // neighbouring discs overlap at each point and add up.
        c.Disc(px(points[i].x), py(points[i].y), kBubbleWidth * 0.5f * ppu,
               eng::Rgba(band.r, band.g, band.b, 0.06f));
    }
    for (size_t i = 1; i < points.size(); ++i)
        c.Line(px(points[i - 1].x), py(points[i - 1].y), px(points[i].x), py(points[i].y), 2.0f,
               eng::Rgba(0.1f, 0.15f, 0.35f));
    // The ticks at 0 and 100 are left out because the ends get marks of their own. The red one at
    // 90 shows where the red band begins.
    for (int k = 1; k < 10; ++k) {
        eng::Vec3 p = path.PointAt(len * float(k) / 10.0f, eng::TrackPath::EndMode::Clamp);
        c.Disc(px(p.x), py(p.y), 4.0f, k == 9 ? eng::Rgba(0.8f, 0.15f, 0.1f) : eng::Rgba(0.1f, 0.15f, 0.35f));
        c.Text(px(p.x) + 5, py(p.y) - 5, std::to_string(k * 10), ppu / 25, eng::Rgba(0.1f, 0.1f, 0.1f));
    }
    c.Disc(px(points.front().x), py(points.front().y), 6.0f, eng::Rgba(0.1f, 0.6f, 0.2f));
    c.Disc(px(points.back().x), py(points.back().y), 0.5f * ppu, eng::Rgba(0.05f, 0.05f, 0.08f));
    c.Ring(px(points.back().x), py(points.back().y), 0.5f * ppu, 2.0f, eng::Rgba(0.6f, 0.3f, 0.9f));

    TrackReport r = MeasureTrack(name, path);
    std::string line1 = name + "   length " + Format("%.1f", r.length);
    std::string line2 = "pass gap " + Format("%.2f", r.passGap) + "  clear of cannon " +
                        Format("%.1f", r.bottomClearance) + " / centre " + Format("%.1f", r.centreClearance);
    // Offsets and text size shrink with the picture, so the lines stay apart: at 40 pixels per
    // unit this one spans about 6 to 20, and the next starts at 26, both within the 56-pixel top
    // margin.
    c.Text(8, 6 * ppu / 40, line1, ppu / 20, eng::Rgba(0.95f, 0.95f, 0.95f));
    c.Text(8, 26 * ppu / 40, line2, ppu / 25, eng::Rgba(0.8f, 0.8f, 0.8f));
    return c;
}

}  // namespace tools
