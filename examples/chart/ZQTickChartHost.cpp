// A tick chart host: one trading day of a futures contract with a night
// session (Monday's trading day, opened on Friday evening), fed to a tick chart
// of the ZQChart library the way a terminal feeds it (the day so far at once,
// then every tick of the live minute), and drawn as an SVG from nothing but
// the points and ticks the exports return: the price and average-price lines
// on a price axis symmetric around the pre-close, the volume bars, the time
// ticks at the sessions' edges. It checks every point against the records it
// was fed and exits non-zero when one is wrong.
//
//   zq-tick-host [out.svg]      (default: tick.svg in the build folder)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "ZQChart.h"
#include "ZQExampleClock.h"

namespace {

using ZQExample::Beijing;
using ZQExample::Format;

const char* const kInstrument = "rb2605";
const char* const kSessions = "21:00-23:00,09:00-10:15,10:30-11:30,13:30-15:00";
constexpr double kPreClose = 3520;

// Canvas: the time axis spans the plot's width; price above, volume below.
constexpr int kLeft = 16, kTop = 44, kWidth = 1035, kPriceHeight = 360, kGap = 26, kVolumeHeight = 120;
constexpr int kVolumeTop = kTop + kPriceHeight + kGap;
constexpr int kCanvasWidth = kLeft + kWidth + 125, kCanvasHeight = kVolumeTop + kVolumeHeight + 60;

// ---- the market: every tick of one trading day -------------------------------------------

struct Session {
    int hour, minute, length;
    bool evening;
};
const Session kDay[] = {{21, 0, 120, true}, {9, 0, 75, false}, {10, 30, 60, false}, {13, 30, 90, false}};

// The ticks of each minute; the record of a minute is its last tick so far.
struct Market {
    std::vector<std::vector<ZQTickMarketData>> ticks;  // by session minute
};

Market MakeMarket() {
    Market m;
    std::uint64_t seed = 20260309;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((seed >> 33) % 1000);
    };
    const std::int64_t monday = Beijing(2026, 3, 9), friday = Beijing(2026, 3, 6);
    double price = kPreClose + 6, turnover = 0;
    std::int64_t volume = 0;
    std::int32_t openInterest = 1200000;
    for (const Session& s : kDay) {
        const std::int64_t open = (s.evening ? friday : monday) + s.hour * 3600 + s.minute * 60;
        for (int k = 0; k < s.length; ++k) {
            std::vector<ZQTickMarketData> minute;
            ZQTickMarketData r{};
            r.time = open + k * 60;
            for (int tick = 0; tick < 4; ++tick) {
                price = std::round(price + (next() - 500) / 160.0 + (kPreClose - 14 - price) * 0.002);
                const int traded = 20 + next() % 120;
                volume += traded;
                turnover += price * traded;
                openInterest += next() % 41 - 20;
                r.price = price;
                r.averagePrice = std::round(turnover / static_cast<double>(volume) * 100) / 100;
                r.volume += traded;  // the minute's volume so far
                r.openInterest = openInterest;
                minute.push_back(r);
            }
            m.ticks.push_back(minute);
        }
    }
    return m;
}

// ---- checking and drawing -------------------------------------------------------------------

std::vector<ZQTickDisplayPoint> Points(CZQTickChart* c) {
    std::vector<ZQTickDisplayPoint> points;
    while (const ZQTickDisplayPoint* p = ZQGetTimeAxisData(c, static_cast<std::int32_t>(points.size())))
        points.push_back(*p);
    return points;
}

// Each point holds its minute's record at the pixels the axes give its values.
int CountWrong(CZQTickChart* c, const std::vector<ZQTickDisplayPoint>& points, const Market& m) {
    int wrong = 0;
    const float ppm = static_cast<float>(kWidth) / static_cast<float>(ZQGetTimeBarCount(c));
    for (const ZQTickDisplayPoint& p : points) {
        const ZQTickMarketData& r = m.ticks[static_cast<std::size_t>(p.index)].back();
        const bool values = p.time == r.time && p.price == r.price && p.averagePrice == r.averagePrice &&
                            p.volume == r.volume && p.openInterest == r.openInterest;
        const bool pixels = p.yPrice == ZQGetPriceAxisPixelByValue(c, p.price) &&
                            p.yAveragePrice == ZQGetPriceAxisPixelByValue(c, p.averagePrice) &&
                            p.yVolume == ZQGetVolumeAxisPixelByValue(c, p.volume) &&
                            ZQGetTimeAxisValueByPixel(c, p.x + ppm / 2) == p.index;
        if (!values || !pixels) {
            std::fprintf(stderr, "point %d at %s: %s\n", p.index, Format(p.time, "%H:%M").c_str(),
                         values ? "pixels differ from the axes" : "values differ from its minute");
            ++wrong;
        }
    }
    return wrong;
}

std::string Polyline(const std::vector<ZQTickDisplayPoint>& points, bool average) {
    std::string d;
    char xy[48];
    for (const ZQTickDisplayPoint& p : points) {
        std::snprintf(xy, sizeof xy, "%.1f,%.1f ", kLeft + p.x, kTop + kPriceHeight - (average ? p.yAveragePrice : p.yPrice));
        d += xy;
    }
    return d;
}

bool WriteSvg(const std::string& path, CZQTickChart* c, const std::vector<ZQTickDisplayPoint>& points) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::fprintf(out,
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" font-family=\"sans-serif\" "
                 "font-size=\"12\">\n<rect width=\"100%%\" height=\"100%%\" fill=\"#101418\"/>\n",
                 kCanvasWidth, kCanvasHeight);

    // Price ticks: the middle one is the pre-close, rises above it in red, falls in green.
    for (std::int32_t i = 0; i < ZQGetPriceBarCount(c); ++i) {
        const ZQTickAxisTick* t = ZQGetPriceAxisData(c, i);
        const double y = kTop + kPriceHeight - t->pixel;
        const bool centre = t->value == kPreClose;
        const char* colour = centre ? "#d8dee4" : t->value > kPreClose ? "#e04848" : "#2fb46a";
        std::fprintf(out,
                     "<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"%s\" stroke-opacity=\"%s\"%s/>"
                     "<text x=\"%d\" y=\"%.1f\" fill=\"%s\">%.1f  %+.2f%%</text>\n",
                     kLeft, y, kLeft + kWidth, y, centre ? "#8a96a3" : "#2c3540", centre ? "1" : "0.9",
                     centre ? " stroke-dasharray=\"4 4\"" : "", kLeft + kWidth + 6, y + 4, colour, t->value,
                     (t->value - kPreClose) / kPreClose * 100);
    }
    // Volume ticks.
    for (std::int32_t i = 0; i < ZQGetVolumeBarCount(c); ++i) {
        const ZQTickAxisTick* t = ZQGetVolumeAxisData(c, i);
        if (t->pixel > kVolumeHeight + 0.5f) break;
        const double y = kVolumeTop + kVolumeHeight - t->pixel;
        std::fprintf(out,
                     "<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"#2c3540\"/>"
                     "<text x=\"%d\" y=\"%.1f\" fill=\"#8a96a3\">%.0f</text>\n",
                     kLeft, y, kLeft + kWidth, y, kLeft + kWidth + 6, y + 4, t->value);
    }

    // Time ticks at the sessions' edges, at the x of the point of that minute
    // (the close has no minute of its own: it is the axis's end).
    const struct {
        int position;
        const char* label;
    } edges[] = {{0, "21:00"}, {120, "23:00 | 09:00"}, {195, "10:15 | 10:30"}, {255, "11:30 | 13:30"}, {345, "15:00"}};
    const float ppm = static_cast<float>(kWidth) / static_cast<float>(ZQGetTimeBarCount(c));
    for (const auto& e : edges) {
        float x = static_cast<float>(e.position) * ppm;
        for (const ZQTickDisplayPoint& p : points)
            if (p.index == e.position) x = p.x;
        std::fprintf(out,
                     "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"#4a5866\" stroke-dasharray=\"2 4\"/>"
                     "<text x=\"%.1f\" y=\"%d\" fill=\"#8a96a3\" text-anchor=\"middle\">%s</text>\n",
                     kLeft + x, kTop, kLeft + x, kVolumeTop + kVolumeHeight, kLeft + x,
                     kVolumeTop + kVolumeHeight + 18, e.label);
    }

    // Volume bars, coloured by the minute's move against the one before.
    double previous = kPreClose;
    const float bar = std::max(1.0f, ppm - 1.0f);
    for (const ZQTickDisplayPoint& p : points) {
        const char* colour = p.price >= previous ? "#e04848" : "#2fb46a";
        previous = p.price;
        std::fprintf(out, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"/>\n",
                     kLeft + p.x - bar / 2, kVolumeTop + kVolumeHeight - p.yVolume, bar, std::max(0.5f, p.yVolume),
                     colour);
    }
    std::fprintf(out, "<polyline fill=\"none\" stroke=\"#e8c547\" stroke-width=\"1.2\" points=\"%s\"/>\n",
                 Polyline(points, true).c_str());
    std::fprintf(out, "<polyline fill=\"none\" stroke=\"#d8dee4\" stroke-width=\"1.2\" points=\"%s\"/>\n",
                 Polyline(points, false).c_str());
    std::fprintf(out,
                 "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"#4a5866\"/>"
                 "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"#4a5866\"/>\n",
                 kLeft, kTop, kWidth, kPriceHeight, kLeft, kVolumeTop, kWidth, kVolumeHeight);

    const ZQTickDisplayPoint& last = points.back();
    std::fprintf(out,
                 "<text x=\"%d\" y=\"26\" fill=\"#d8dee4\" font-size=\"16\">%s  trading day 2026-03-09 (night "
                 "session from Friday 03-06)  last %.0f  average %.2f  pre-close %.0f</text>\n"
                 "<text x=\"%d\" y=\"%d\" fill=\"#8a96a3\"><tspan fill=\"#d8dee4\">price</tspan>  "
                 "<tspan fill=\"#e8c547\">average price</tspan>  volume per minute; %zu minutes at the points "
                 "the tick chart reports; sessions %s</text>\n</svg>\n",
                 kLeft, kInstrument, last.price, last.averagePrice, kPreClose, kLeft, kCanvasHeight - 14,
                 points.size(), kSessions);
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The library reads the minute of a record in local time: a Shanghai terminal.
    ZQExample::PinZone();
    const std::string path = argc > 1 ? argv[1] : ZQ_TICK_SVG;
    std::printf("zq-tick-host: ZQChart %s\n", version());

    const Market market = MakeMarket();
    CZQTickChart* chart = ZQCreateTickChart(kInstrument, kSessions, "rb", 1.0, 0, 1, 1);
    if (!chart) return 1;
    ZQSetTimeAxisLength(chart, kWidth);
    ZQSetPriceAxisLength(chart, kPriceHeight);
    ZQSetVolumeAxisLength(chart, kVolumeHeight);
    ZQSetPositionAxisLength(chart, kPriceHeight);
    ZQSetPriceAxisCenterSymmetry(chart, kPreClose, 1);

    // The terminal opens at 10:45 with the day so far; every later tick
    // arrives on its own and replaces its minute's record.
    const std::size_t openedAt = 210;
    std::vector<ZQTickMarketData> sofar;
    for (std::size_t k = 0; k < openedAt; ++k) sofar.push_back(market.ticks[k].back());
    ZQUpdateMarketData(chart, sofar.data(), static_cast<std::int32_t>(sofar.size()));
    int ticks = 0;
    for (std::size_t k = openedAt; k < market.ticks.size(); ++k) {
        for (const ZQTickMarketData& tick : market.ticks[k]) {
            ZQUpdateMarketLastData(chart, &tick);
            ++ticks;
        }
    }

    // A second window on the same contract shows the same day without being fed.
    CZQTickChart* small = ZQCreateTickChart(kInstrument, kSessions, "rb", 1.0, 1, 1, 1);
    ZQSetTimeAxisLength(small, 345);

    const std::vector<ZQTickDisplayPoint> points = Points(chart);
    const int wrong = points.empty() ? 1 : CountWrong(chart, points, market);
    const std::size_t shared = Points(small).size();
    const ZQTickAxisTick* middle = ZQGetPriceAxisData(chart, ZQGetPriceBarCount(chart) / 2);
    const bool symmetric = middle && middle->value == kPreClose;
    const bool written = !points.empty() && WriteSvg(path, chart, points);

    const ZQTickAxisTick* low = ZQGetPriceAxisData(chart, 0);
    const ZQTickAxisTick* high = ZQGetPriceAxisData(chart, ZQGetPriceBarCount(chart) - 1);
    std::printf("%s: %zu minutes loaded at once and %d live ticks; %zu points drawn, %d wrong; "
                "the other window shows %zu\n",
                kInstrument, openedAt, ticks, points.size(), wrong, shared);
    std::printf("price axis %.0f..%.0f around the pre-close %.0f (%s), %d ticks; %d minute positions\n",
                low ? low->value : 0.0, high ? high->value : 0.0, kPreClose, symmetric ? "middle tick" : "off centre",
                ZQGetPriceBarCount(chart), ZQGetTimeBarCount(chart));
    ZQDestoryTickChart(small);
    ZQDestoryTickChart(chart);
    if (!written) {
        std::fprintf(stderr, "zq-tick-host: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("wrote %s\n", path.c_str());
    return wrong == 0 && symmetric && shared == points.size() && points.size() == market.ticks.size() ? 0 : 1;
}
