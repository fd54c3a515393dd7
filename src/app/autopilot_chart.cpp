// The autopilot's chart as a small SVG: four panels over the sixteen levels, the share
// of runs won, the mean stars, the seconds to the ship and the close calls, each with
// its spread over the seeds, bonuses off and on side by side.
#include "app/autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace app {

namespace {

// The layout in SVG units: the first panel spans y 90 to 280 and the second starts at 340, so the
// kGapY of 60 between them has to hold one panel's level numbers and the next one's title.
constexpr double kWidth = 960, kLeft = 70, kRight = 20, kPanel = 190, kGapY = 60, kTop = 70;
constexpr const char* kOff = "#39e6ff";
constexpr const char* kOn = "#ff4fd8";
constexpr const char* kInk = "#e8ecff";
constexpr const char* kGrid = "#3a3470";

// The format must take exactly one double. Output longer than 63 characters is cut, still
// terminated.
std::string fmt(const char* f, double a)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}

// Collects the picture as text, one element a line. SVG paints in document order, so whatever is
// added later covers what came before: background first, then grid, bars and whiskers.
class Svg {
public:
    void add(const std::string& s) { text_ += s + "\n"; }
    void rect(double x, double y, double w, double h, const char* fill, double opacity = 1)
    {
        // SVG allows no negative width or height, so both are held at zero or more.
        add("<rect x='" + fmt("%.1f", x) + "' y='" + fmt("%.1f", y) + "' width='" + fmt("%.1f", std::max(0.0, w)) +
            "' height='" + fmt("%.1f", std::max(0.0, h)) + "' fill='" + fill + "' fill-opacity='" +
            fmt("%.2f", opacity) + "'/>");
    }
    void line(double x1, double y1, double x2, double y2, const char* stroke, double width = 1)
    {
        add("<line x1='" + fmt("%.1f", x1) + "' y1='" + fmt("%.1f", y1) + "' x2='" + fmt("%.1f", x2) + "' y2='" +
            fmt("%.1f", y2) + "' stroke='" + stroke + "' stroke-width='" + fmt("%.1f", width) + "'/>");
    }
    void label(double x, double y, const std::string& s, const char* anchor = "middle", int size = 13,
               const char* fill = kInk)
    {
        add("<text x='" + fmt("%.1f", x) + "' y='" + fmt("%.1f", y) + "' font-size='" + std::to_string(size) +
            "' text-anchor='" + anchor + "' fill='" + fill + "'>" + s + "</text>");
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Indexed by the level itself, 1 to 16, with slot 0 left unused. A null means no summary for that
// level. The pointers lead into the caller's vector, so they hold only while it is unchanged.
struct Series {
    const LevelSummary* byLevel[17] = {};
};

}  // namespace

// Works in two passes: the first sorts the summaries into the two series and finds the scales, the
// second draws every panel against those scales.
std::string autopilotChart(const std::vector<LevelSummary>& summaries, const std::string& title)
{
    Series off, on;
    bool anyOff = false, anyOn = false;
    // Starting above zero keeps the scales usable with no summaries or all-zero ones, since every
    // bar height is divided by its panel's maximum.
    double maxSeconds = 10, maxClose = 5;
    for (const LevelSummary& s : summaries) {
        // Keeps the index inside byLevel. If a level comes twice with the same bonus setting, the
        // later summary is the one drawn.
        if (s.level < 1 || s.level > 16) continue;
        (s.bonuses ? on : off).byLevel[s.level] = &s;
        (s.bonuses ? anyOn : anyOff) = true;
        // The spread is added so that the upper whisker fits in the panel too, not just the bar.
        maxSeconds = std::max(maxSeconds, s.secondsMean + s.secondsSd);
        maxClose = std::max(maxClose, s.closeCallsMean + s.closeCallsSd);
    }
    // Four steps of whole multiples of five seconds.
    maxSeconds = std::ceil(maxSeconds / 20) * 20;
    // Rounded up to a multiple of five, so that five ticks fall on whole numbers: 7.2 becomes 10,
    // with a tick every 2.
    maxClose = std::ceil(maxClose / 5) * 5;
    constexpr int kPanels = 4;
    // Comes to 1090: the last panel ends at 1030, and the rest holds its level numbers and the
    // axis label.
    const double height = kTop + kPanels * kPanel + (kPanels - 1) * kGapY + 80;
    const double plotW = kWidth - kLeft - kRight;
    const double slot = plotW / 16;
    const bool both = anyOff && anyOn;
    // A slot is 870 / 16 = 54.4 wide. Two bars of 19.6 with 2 between them take 41.2 of it, and a
    // lone bar takes 32.6.
    const double barW = both ? slot * 0.36 : slot * 0.6;

    Svg svg;
    svg.add("<svg xmlns='http://www.w3.org/2000/svg' width='" + fmt("%.0f", kWidth) + "' height='" +
            fmt("%.0f", height) + "' font-family='DejaVu Sans, sans-serif'>");
    svg.rect(0, 0, kWidth, height, "#0b1030");
    svg.label(kLeft, 30, "Jetfall autopilot: " + title, "start", 18);
    double legendX = kLeft;
    if (anyOff) {
        svg.rect(legendX, 44, 14, 14, kOff);
        svg.label(legendX + 20, 56, "bonuses off", "start");
        legendX += 130;
    }
    if (anyOn) {
        svg.rect(legendX, 44, 14, 14, kOn);
        svg.label(legendX + 20, 56, "bonuses on (2 of each)", "start");
        legendX += 200;
    }
    svg.label(legendX, 56, "whiskers: one standard deviation over the seeds", "start", 12, "#a9a4d8");

    struct Panel {
        const char* title;
        double max;
        const char* tickFormat;
        double tickStep;
    };
    const Panel panels[kPanels] = {
        {"share of runs won, %", 100, "%.0f", 25},
        {"stars (hit points left), mean over all runs", 5, "%.0f", 1},
        {"seconds to the ship, won runs", maxSeconds, "%.0f", maxSeconds / 4},
        {"close calls: hazards that came within 30 px of the astronaut, per run", maxClose, "%.0f", maxClose / 5}};
    for (int p = 0; p < kPanels; ++p) {
        const double top = kTop + p * (kPanel + kGapY) + 20;
        const double bottom = top + kPanel;
        const Panel& panel = panels[p];
        svg.label(kLeft, top - 8, panel.title, "start", 14);
        // The small slack would keep the top grid line if adding up a fractional step landed just
        // above the maximum.
        for (double t = 0; t <= panel.max + 1e-9; t += panel.tickStep) {
            // SVG's y grows downwards, so values are subtracted from the bottom edge: 50 of 100
            // lies 95 above it.
            const double y = bottom - t / panel.max * kPanel;
            svg.line(kLeft, y, kWidth - kRight, y, kGrid);
            svg.label(kLeft - 8, y + 4, fmt(panel.tickFormat, t), "end", 11, "#a9a4d8");
        }
        for (int level = 1; level <= 16; ++level) {
            const double cx = kLeft + (level - 0.5) * slot;
            svg.label(cx, bottom + 16, std::to_string(level), "middle", 12);
            int k = 0;
            for (const Series* series : {&off, &on}) {
                const LevelSummary* s = series->byLevel[level];
                const char* colour = series == &off ? kOff : kOn;
                if (!s) continue;
                // With both bars present, the first starts at cx - 20.6 and the second at cx + 1,
                // leaving the slot's centre in the gap.
                const double x = both ? cx - barW - 1 + k++ * (barW + 2) : cx - barW / 2;
                double value = 0, spread = 0;
                // The max avoids dividing by zero for a summary without runs. The win share sets
                // no spread, so this panel has no whiskers.
                if (p == 0) value = 100.0 * s->wins / std::max(1, s->runs);
                if (p == 1) value = s->starsMean, spread = s->starsSd;
                if (p == 2) value = s->secondsMean, spread = s->secondsSd;
                if (p == 3) value = s->closeCallsMean, spread = s->closeCallsSd;
                const double h = value / panel.max * kPanel;
                svg.rect(x, bottom - h, barW, h, colour, 0.85);
                if (spread > 0) {
                    const double mid = x + barW / 2;
                    // Both ends are clipped to the panel: a mean of 4.6 stars with a deviation of
                    // 0.8 stops at 5, not 5.4.
                    const double y1 = bottom - std::min(panel.max, value + spread) / panel.max * kPanel;
                    const double y2 = bottom - std::max(0.0, value - spread) / panel.max * kPanel;
                    svg.line(mid, y1, mid, y2, kInk, 1.5);
                    svg.line(mid - 4, y1, mid + 4, y1, kInk, 1.5);
                    svg.line(mid - 4, y2, mid + 4, y2, kInk, 1.5);
                }
            }
        }
    }
    svg.label(kLeft + plotW / 2, height - 14, "level", "middle", 13);
    svg.add("</svg>");
    return svg.text();
}

}  // namespace app
