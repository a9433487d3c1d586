// The level check's chart: the difficulty ramp at a glance.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/checklevels/CheckLevels.h"
#include "tools/raster/Canvas.h"

namespace tools {

// Lays the levels out as equal columns from left to right on two vertical scales: win rate on the
// left, median seconds on the right. The seconds scale is settled first, since the grid labels and
// the dots both use it. One pass over the reports then paints each column over the grid, and the
// result of writing the PNG is returned.
bool WriteRampChart(const std::vector<LevelReport>& reports, const std::string& file) {
    // At least one column is kept, so an empty list still gives a plot 42 pixels wide.
    const int n = std::max<int>(1, int(reports.size()));
    const float left = 70, right = 70, top = 50, bottom = 60;
    const float barW = 26, gap = 8;
    const float plotW = float(n) * (barW + gap) + gap, plotH = 360;
    Canvas c(int(left + plotW + right), int(top + plotH + bottom), eng::Rgba(0.98f, 0.98f, 0.97f));
    const eng::Rgba ink(0.15f, 0.15f, 0.18f), grid(0, 0, 0, 0.08f), bar(0.3f, 0.55f, 0.85f),
        dot(0.85f, 0.35f, 0.2f), broken(0.8f, 0.1f, 0.1f);

    double maxSeconds = 30;
    for (const auto& r : reports)
        if (auto s = r.MedianSeconds()) maxSeconds = std::max(maxSeconds, *s);
    // Rounded up to a multiple of 30: a longest median of 95 gives 120, so the grid reads 0, 30,
    // 60, 90 and 120 s.
    maxSeconds = std::ceil(maxSeconds / 30.0) * 30.0;

    // Pixel rows grow downwards, so share 0 lies at 410, 0.25 at 320 and 1 at 50.
    auto y = [&](double share) { return top + plotH - float(share) * plotH; };
    for (int k = 0; k <= 4; ++k) {
        float gy = y(k / 4.0);
        c.Line(left, gy, left + plotW, gy, 1, grid);
        c.Text(8, gy - 6, std::to_string(k * 25) + "%", 2, bar);
        std::string s = std::to_string(int(maxSeconds * k / 4)) + " s";
        c.Text(left + plotW + 8, gy - 6, s, 2, dot);
    }
    c.Line(left, top, left, top + plotH, 1.5f, ink);
    c.Line(left, top + plotH, left + plotW, top + plotH, 1.5f, ink);

    float prevX = 0, prevY = 0;
    bool havePrev = false;
    for (int i = 0; i < int(reports.size()); ++i) {
        const LevelReport& r = reports[size_t(i)];
        const float x0 = left + gap + float(i) * (barW + gap), cx = x0 + barW * 0.5f;
        if (!r.error.empty()) {
            c.Line(x0, y(0) - 4, x0 + barW, y(1), 3, broken);
            c.Line(x0, y(1), x0 + barW, y(0) - 4, 3, broken);
        } else {
            c.Rect(x0, y(r.WinRate()), x0 + barW, y(0), bar);
        }
        // A level without a median gets no dot, and the line then joins its neighbours directly.
        if (auto s = r.MedianSeconds()) {
            const float py = y(*s / maxSeconds);
            if (havePrev) c.Line(prevX, prevY, cx, py, 2, eng::Rgba(dot.r, dot.g, dot.b, 0.6f));
            c.Disc(cx, py, 5, dot);
            prevX = cx;
            prevY = py;
            havePrev = true;
        }
        const std::string label = std::to_string(i + 1);
        c.Text(cx - Canvas::TextWidth(label, 2) * 0.5f, top + plotH + 8, label, 2, ink);
    }
    c.Text(left, 14, "win rate by level (bars)", 2.4f, bar);
    c.Text(left + Canvas::TextWidth("win rate by level (bars)", 2.4f) + 30, 14,
           "median seconds to win (dots)", 2.4f, dot);
    c.Text(left, top + plotH + 34, "level", 2, ink);
    return c.WritePng(file);
}

}  // namespace tools
