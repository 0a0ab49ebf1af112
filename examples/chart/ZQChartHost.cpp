// A chart host: three weeks of minute bars of a futures contract with a night
// session, fed to a 15-minute chart of the ZQChart library the way a terminal
// would (recent days first, older bars when the library asks, then live minutes),
// and drawn as an SVG from nothing but the pixel positions the axes, the
// candles and the indicators report: a moving average and the Bollinger bands
// over the candles, a MACD pane and a KDJ pane under them. It also checks
// every drawn candle against the bars it was built from, and every drawn
// record against its value axis, and exits non-zero when one is wrong.
//
//   zq-chart-host [out.svg]      (default: chart.svg in the build folder)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "ZQChart.h"
#include "ZQExampleClock.h"

namespace {

using ZQExample::Beijing;
using ZQExample::Format;

const char* const kInstrument = "rb2605";
const char* const kSessions = "21:00-23:00,09:00-10:15,10:30-11:30,13:30-15:00";
const char* const kExchange = "SHFE";
constexpr int kCandleMinutes = 15;

// Canvas: the time axis spans the plot's width, the value axis its height;
// the indicator panes lie under the candles, one value axis each.
constexpr int kPlotLeft = 16, kPlotTop = 44, kPlotWidth = 1080, kPlotHeight = 520;
constexpr int kPaneGap = 24, kPaneHeight = 150;
constexpr int kMacdTop = kPlotTop + kPlotHeight + kPaneGap, kKdjTop = kMacdTop + kPaneHeight + kPaneGap;
constexpr int kWidth = kPlotLeft + kPlotWidth + 80, kHeight = kKdjTop + kPaneHeight + 44;
constexpr int kBarPixels = 9;

// ---- the market: three weeks of minute bars ----------------------------------------------

struct Market {
    std::vector<ZQKLineRecord> bars;  // oldest first
    std::size_t released = 0;         // bars that have happened so far
};

Market MakeMarket() {
    Market m;
    std::uint64_t seed = 20260302;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((seed >> 33) % 1000);
    };
    double price = 3520;
    struct Session { int hour, minute, length; bool evening; };
    const Session sessions[] = {{21, 0, 120, true}, {9, 0, 75, false}, {10, 30, 60, false}, {13, 30, 90, false}};
    // Trading days Monday 2026-03-02 to Friday 03-20; each opens the evening
    // before, Monday's on the Friday evening.
    for (int week = 0; week < 3; ++week) {
        for (int weekday = 0; weekday < 5; ++weekday) {
            const int day = 2 + week * 7 + weekday;
            const std::int64_t tradingDay = Beijing(2026, 3, day);
            const std::int64_t evening = tradingDay - (weekday == 0 ? 3 : 1) * 86400;
            std::int32_t volume = 0;
            for (const Session& s : sessions) {
                const std::int64_t open = (s.evening ? evening : tradingDay) + s.hour * 3600 + s.minute * 60;
                for (int k = 0; k < s.length; ++k) {
                    ZQKLineRecord r{};
                    r.time = open + k * 60;
                    r.tradingDay = tradingDay;
                    r.open = price;
                    const double drift = (3520 - price) * 0.004;
                    price = std::round(price + drift + (next() - 500) / 110.0);
                    r.close = price;
                    r.high = std::max(r.open, r.close) + next() % 3;
                    r.low = std::min(r.open, r.close) - next() % 3;
                    volume += 40 + next() % 160;
                    r.volume = volume;  // the running total of the trading day
                    m.bars.push_back(r);
                }
            }
        }
    }
    return m;
}

// ---- the host side of the library ------------------------------------------------------------

struct Request {
    std::int64_t time;
    std::int32_t count;
    bool older;
};

std::deque<Request> pending;
int answeredOlder = 0, answeredNewer = 0;

// Called inside the export that needs bars; answered once it has returned.
void OnRequest(CZQKLineFactory*, const char*, std::int32_t, std::int64_t time, std::int32_t count,
               std::int32_t backward) {
    pending.push_back(Request{time, count, backward == 1});
}

void Answer(CZQKLineFactory* f, Market& m) {
    while (!pending.empty()) {
        const Request r = pending.front();
        pending.pop_front();
        const auto released = m.bars.begin() + static_cast<std::ptrdiff_t>(m.released);
        std::vector<ZQKLineRecord>::iterator from, to;
        if (r.older) {  // the newest count bars before time
            to = std::lower_bound(m.bars.begin(), released, r.time,
                                  [](const ZQKLineRecord& b, std::int64_t t) { return b.time < t; });
            from = to - std::min<std::ptrdiff_t>(r.count, to - m.bars.begin());
            ++answeredOlder;
        } else {  // what has happened after time, if anything
            from = std::upper_bound(m.bars.begin(), released, r.time,
                                    [](std::int64_t t, const ZQKLineRecord& b) { return t < b.time; });
            to = from + std::min<std::ptrdiff_t>(r.count, released - from);
            ++answeredNewer;
        }
        if (from != to) ZQFactoryUpdateMarketData(f, &*from, static_cast<std::int32_t>(to - from), ZQPeriodMinute);
    }
}

// Reads every candle the time axis shows; a missing one makes the library ask
// for older bars, which are answered before reading again.
int ReadVisible(CZQKLineFactory* f, CZQCoordinateAxis* time, Market& m) {
    IZQChartIndicator* candles = ZQIndicatorGetCandlestick(f);
    int missing = 0;
    for (int round = 0; round < 8; ++round) {
        missing = 0;
        for (std::int32_t i = 0; i < ZQCoordinateAxisSize(time); ++i)
            if (!ZQIndicatorGetCandlestickData(candles, ZQCoordinateAxisGetCoordinate(time, i)->index)) ++missing;
        if (missing == 0 || pending.empty()) break;
        Answer(f, m);
    }
    return missing;
}

// A new candle lies past the time axis's last entry: scroll it into view.
void FollowNewest(CZQKLineFactory* f, CZQCoordinateAxis* time) {
    IZQChartIndicator* candles = ZQIndicatorGetCandlestick(f);
    while (ZQIndicatorGetCandlestickData(candles, ZQCoordinateAxisGetCoordinate(time, -1)->index + 1))
        ZQCoordinateAxisScroll(time, -ZQCoordinateAxisGetBarSize(time));
}

// ---- checking and drawing ---------------------------------------------------------------------

// The candle against the host's own bars of its period.
bool CheckCandle(const ZQCandleStickData& c, bool newest, const Market& m, CZQCoordinateAxis* value) {
    double open = 0, high = -1e300, low = 1e300, close = 0;
    int n = 0;
    for (std::size_t i = 0; i < m.released; ++i) {
        const ZQKLineRecord& b = m.bars[i];
        if (b.time < c.startTime || (newest ? b.time > c.endTime : b.time >= c.endTime)) continue;
        if (n++ == 0) open = b.open;
        high = std::max(high, b.high);
        low = std::min(low, b.low);
        close = b.close;
    }
    const bool prices = n > 0 && n <= kCandleMinutes && open == c.open && high == c.high && low == c.low &&
                        close == c.close;
    const bool pixels = c.highY == ZQCoordinateAxisGetPxByValue(value, c.high) &&
                        c.lowY == ZQCoordinateAxisGetPxByValue(value, c.low) &&
                        c.bodyY == ZQCoordinateAxisGetPxByValue(value, std::min(c.open, c.close));
    if (!prices || !pixels)
        std::fprintf(stderr, "candle at %s: %s\n", Format(c.startTime, "%m-%d %H:%M").c_str(),
                     prices ? "pixels differ from the value axis" : "prices differ from its bars");
    return prices && pixels;
}

int Y(std::int32_t pixel) { return kPlotTop + kPlotHeight - pixel; }  // the value axis grows upwards

// What is drawn besides the candles: two indicators over them, two panes.
struct Indicators {
    IZQChartIndicator* ma;
    IZQChartIndicator* boll;
    CZQCoordinateAxis* macdAxis;
    IZQChartIndicator* macd;
    CZQCoordinateAxis* kdjAxis;
    IZQChartIndicator* kdj;
};

// One line of an indicator: a point (x, y on its axis) per visible candle.
struct Line {
    const char* colour;
    std::vector<std::pair<int, int>> points;
};

void DrawLines(std::FILE* out, const std::vector<Line>& lines, int top, int height) {
    for (const Line& l : lines) {
        if (l.points.size() < 2) continue;
        std::fprintf(out, "<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"1.3\" points=\"", l.colour);
        for (const auto& p : l.points) std::fprintf(out, "%d,%d ", kPlotLeft + p.first, top + height - p.second);
        std::fprintf(out, "\"/>\n");
    }
}

void DrawPaneFrame(std::FILE* out, int top, const char* title, CZQCoordinateAxis* axis) {
    std::fprintf(out,
                 "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"#4a5866\"/>"
                 "<text x=\"%d\" y=\"%d\" fill=\"#d8dee4\">%s</text>\n",
                 kPlotLeft, top, kPlotWidth, kPaneHeight, kPlotLeft + 4, top - 6, title);
    for (std::int32_t i = 0; i < ZQCoordinateAxisSize(axis); ++i) {
        const ZQAxisCoordinate* g = ZQCoordinateAxisGetCoordinate(axis, i);
        if (g->pixel < 0 || g->pixel > kPaneHeight) continue;
        const int y = top + kPaneHeight - g->pixel;
        std::fprintf(out,
                     "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#232b33\"/>"
                     "<text x=\"%d\" y=\"%d\" fill=\"#8a96a3\">%g</text>\n",
                     kPlotLeft, y, kPlotLeft + kPlotWidth, y, kPlotLeft + kPlotWidth + 6, y + 4, g->value);
    }
}

// A record's point against its value axis: one that is off counts as wrong.
bool At(CZQCoordinateAxis* axis, double value, std::int32_t y, int& wrong) {
    if (ZQCoordinateAxisGetPxByValue(axis, value) == y) return true;
    ++wrong;
    return false;
}

// The indicators over the candles and in their panes, at the pixels their
// records carry, each checked against its value axis.
void DrawIndicators(std::FILE* out, CZQCoordinateAxis* time, CZQCoordinateAxis* value, const Indicators& ind,
                    int& wrong) {
    std::vector<Line> over = {{"#f0c040", {}}, {"#6aa8e8", {}}, {"#9a7ad8", {}}, {"#6aa8e8", {}}};
    std::vector<Line> macd = {{"#f0f0f0", {}}, {"#f0c040", {}}};
    std::vector<Line> kdj = {{"#f0f0f0", {}}, {"#f0c040", {}}, {"#d070d0", {}}};
    std::vector<const ZQMovingAverageConvergenceDivergenceData*> bars;
    for (std::int32_t i = 0; i < ZQCoordinateAxisSize(time); ++i) {
        const std::int32_t index = ZQCoordinateAxisGetCoordinate(time, i)->index;
        if (const ZQMovingAverageData* r = ZQIndicatorGetMovingAverage(ind.ma, index)) {
            if (At(value, r->value, r->y, wrong)) over[0].points.emplace_back(r->x, r->y);
        }
        if (const ZQBollingerBandsData* r = ZQIndicatorGetBollingerBands(ind.boll, index)) {
            if (At(value, r->upper, r->upperY, wrong)) over[1].points.emplace_back(r->upperX, r->upperY);
            if (At(value, r->middle, r->middleY, wrong)) over[2].points.emplace_back(r->middleX, r->middleY);
            if (At(value, r->lower, r->lowerY, wrong)) over[3].points.emplace_back(r->lowerX, r->lowerY);
        }
        if (const ZQMovingAverageConvergenceDivergenceData* r = ZQIndicatorGetMovingAverageConvergenceDivergence(ind.macd, index)) {
            if (At(ind.macdAxis, r->dif, r->difY, wrong)) macd[0].points.emplace_back(r->difX, r->difY);
            if (At(ind.macdAxis, r->dea, r->deaY, wrong)) macd[1].points.emplace_back(r->deaX, r->deaY);
            bars.push_back(r);
        }
        if (const ZQKDJData* r = ZQIndicatorGetKDJ(ind.kdj, index)) {
            if (At(ind.kdjAxis, r->k, r->kY, wrong)) kdj[0].points.emplace_back(r->kX, r->kY);
            if (At(ind.kdjAxis, r->d, r->dY, wrong)) kdj[1].points.emplace_back(r->dX, r->dY);
            if (At(ind.kdjAxis, r->j, r->jY, wrong)) kdj[2].points.emplace_back(r->jX, r->jY);
        }
    }
    std::fprintf(out, "<g clip-path=\"url(#plot)\">\n");
    DrawLines(out, over, kPlotTop, kPlotHeight);
    std::fprintf(out, "</g>\n");

    DrawPaneFrame(out, kMacdTop, "MACD(12,26,9)  DIF  DEA", ind.macdAxis);
    for (const ZQMovingAverageConvergenceDivergenceData* r : bars)
        std::fprintf(out, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", kPlotLeft + r->barLeft,
                     kMacdTop + kPaneHeight - (r->barTop + r->barHeight), r->barWidth, std::max(1, r->barHeight),
                     r->dif >= r->dea ? "#e04848" : "#2fb46a");
    DrawLines(out, macd, kMacdTop, kPaneHeight);
    DrawPaneFrame(out, kKdjTop, "KDJ(9,3,3)  K  D  J", ind.kdjAxis);
    DrawLines(out, kdj, kKdjTop, kPaneHeight);
}

bool WriteSvg(const std::string& path, CZQKLineFactory* f, CZQCoordinateAxis* time, CZQCoordinateAxis* value,
              const Indicators& ind, const Market& m, int& drawn, int& wrong) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    IZQChartIndicator* candles = ZQIndicatorGetCandlestick(f);
    std::fprintf(out,
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" font-family=\"sans-serif\" "
                 "font-size=\"12\">\n<rect width=\"100%%\" height=\"100%%\" fill=\"#101418\"/>\n"
                 "<clipPath id=\"plot\"><rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/></clipPath>\n",
                 kWidth, kHeight, kPlotLeft - kBarPixels / 2, kPlotTop, kPlotWidth + kBarPixels, kPlotHeight);

    // The value grid: one line per entry of the value axis, labelled at the right.
    const double step = ZQCoordinateAxisGetCoordinate(value, 0) && ZQCoordinateAxisSize(value) > 1
                            ? ZQCoordinateAxisGetCoordinate(value, 1)->value - ZQCoordinateAxisGetCoordinate(value, 0)->value
                            : 1;
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
    for (std::int32_t i = 0; i < ZQCoordinateAxisSize(value); ++i) {
        const ZQAxisCoordinate* g = ZQCoordinateAxisGetCoordinate(value, i);
        if (g->pixel < 0 || g->pixel > kPlotHeight) continue;
        std::fprintf(out,
                     "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#2c3540\"/>"
                     "<text x=\"%d\" y=\"%d\" fill=\"#8a96a3\">%.*f</text>\n",
                     kPlotLeft, Y(g->pixel), kPlotLeft + kPlotWidth, Y(g->pixel), kPlotLeft + kPlotWidth + 6,
                     Y(g->pixel) + 4, decimals, g->value);
    }

    // A dashed line where a trading day begins; the night session comes first.
    std::fprintf(out, "<g clip-path=\"url(#plot)\">\n");
    std::int64_t previousDay = 0;
    const std::int32_t newest = ZQCoordinateAxisGetCoordinate(time, -1)->index;
    drawn = wrong = 0;
    for (std::int32_t i = 0; i < ZQCoordinateAxisSize(time); ++i) {
        const ZQAxisCoordinate* g = ZQCoordinateAxisGetCoordinate(time, i);
        const ZQCandleStickData* c = ZQIndicatorGetCandlestickData(candles, g->index);
        if (!c) continue;
        if (c->tradingDay != previousDay && previousDay != 0) {
            const int x = kPlotLeft + c->highX - kBarPixels / 2;
            std::fprintf(out,
                         "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#4a5866\" stroke-dasharray=\"4 4\"/>"
                         "<text x=\"%d\" y=\"%d\" fill=\"#8a96a3\">%s</text>\n",
                         x, kPlotTop, x, kPlotTop + kPlotHeight, x + 4, kPlotTop + kPlotHeight - 6,
                         Format(c->tradingDay, "%m-%d").c_str());
        }
        previousDay = c->tradingDay;
        // Chinese convention: red rises, green falls.
        const char* colour = c->close >= c->open ? "#e04848" : "#2fb46a";
        std::fprintf(out,
                     "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"%s\"/>"
                     "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n",
                     kPlotLeft + c->highX, Y(c->highY), kPlotLeft + c->lowX, Y(c->lowY), colour,
                     kPlotLeft + c->bodyLeft, Y(c->bodyY + c->bodyHeight), c->bodyWidth, std::max(1, c->bodyHeight),
                     colour);
        ++drawn;
        if (!CheckCandle(*c, g->index == newest, m, value)) ++wrong;
    }
    std::fprintf(out, "</g>\n<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"#4a5866\"/>\n",
                 kPlotLeft, kPlotTop, kPlotWidth, kPlotHeight);
    DrawIndicators(out, time, value, ind, wrong);

    const ZQCandleStickData* last = ZQIndicatorGetCandlestickData(candles, newest);
    std::fprintf(out,
                 "<text x=\"%d\" y=\"26\" fill=\"#d8dee4\" font-size=\"16\">%s  %d-minute  %s  last %.0f</text>\n"
                 "<text x=\"%d\" y=\"%d\" fill=\"#8a96a3\">%d candles, MA(20) and BOLL(20,2) at the pixels the "
                 "library reports; sessions %s</text>\n</svg>\n",
                 kPlotLeft, kInstrument, kCandleMinutes, last ? Format(last->time, "%Y-%m-%d %H:%M").c_str() : "",
                 last ? last->close : 0.0, kPlotLeft, kHeight - 14, drawn, kSessions);
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The library reads weekdays and months in local time: a Shanghai terminal.
    ZQExample::PinZone();
    const std::string path = argc > 1 ? argv[1] : ZQ_CHART_SVG;
    std::printf("zq-chart-host: ZQChart %s\n", version());

    Market market = MakeMarket();
    ZQFactoryCallback table{&OnRequest};
    CZQKLineFactory* f = ZQFactoryCreate(kInstrument, kCandleMinutes, ZQPeriodMinute);
    ZQFactorySetCallback(f, &table);
    ZQFactorySetOpenCloseTime(f, kSessions, kExchange);
    CZQCoordinateAxis* time = ZQCoordinateAxisCreate(f, kPlotWidth);
    CZQCoordinateAxis* value = ZQCoordinateAxisCreate(f, kPlotHeight);
    ZQCoordinateAxisSetBarSize(time, kBarPixels);
    ZQCoordinateAxisSetMinBarSize(value, 40);
    ZQCoordinateAxisSetAutoZoom(value);
    ZQSetIndicatorAxis(ZQIndicatorGetCandlestick(f), time, value);
    Indicators ind{};
    ind.ma = ZQIndicatorCreateMovingAverage(f, time, value, 20, ZQPriceClose, nullptr);
    ind.boll = ZQIndicatorCreateBollingerBands(f, time, value, 20, 20, 2, ZQPriceClose);
    ind.macdAxis = ZQCoordinateAxisCreate(f, kPaneHeight);
    ind.kdjAxis = ZQCoordinateAxisCreate(f, kPaneHeight);
    for (CZQCoordinateAxis* pane : {ind.macdAxis, ind.kdjAxis}) {
        ZQCoordinateAxisSetMinBarSize(pane, 30);
        ZQCoordinateAxisSetAutoZoom(pane);
    }
    ind.macd = ZQIndicatorCreateMovingAverageConvergenceDivergence(f, time, ind.macdAxis, 12, 26, 9, ZQPriceClose);
    ind.kdj = ZQIndicatorCreateKDJ(f, time, ind.kdjAxis, 9, 3, 3);

    // The terminal starts with the last two trading days up to 14:00 of the
    // last; the minutes after that arrive live, one record each.
    const std::size_t perDay = 345;
    const std::size_t liveFrom = market.bars.size() - 60;
    const std::size_t loadFrom = market.bars.size() - 2 * perDay;
    market.released = liveFrom;
    ZQFactoryUpdateMarketData(f, &market.bars[loadFrom], static_cast<std::int32_t>(liveFrom - loadFrom),
                              ZQPeriodMinute);
    Answer(f, market);
    int missing = ReadVisible(f, time, market);
    for (std::size_t i = liveFrom; i < market.bars.size(); ++i) {
        market.released = i + 1;
        ZQFactoryUpdateMarketData(f, &market.bars[i], 1, ZQPeriodMinute);
        Answer(f, market);
        FollowNewest(f, time);
    }
    missing = ReadVisible(f, time, market);

    int drawn = 0, wrong = 0;
    const bool written = WriteSvg(path, f, time, value, ind, market, drawn, wrong);
    const ZQAxisCoordinate* low = ZQCoordinateAxisGetCoordinate(value, 0);
    const ZQAxisCoordinate* high = ZQCoordinateAxisGetCoordinate(value, -1);
    std::printf("%s %d-minute: %d candles drawn, %d missing, %d wrong; price grid %.0f..%.0f every %d px\n",
                kInstrument, kCandleMinutes, drawn, missing, wrong, low ? low->value : 0.0, high ? high->value : 0.0,
                ZQCoordinateAxisGetBarSize(value));
    std::printf("history requests answered: %d older, %d newer; %zu bars in the market\n", answeredOlder,
                answeredNewer, market.bars.size());
    ZQFactoryDestory(f);
    if (!written) {
        std::fprintf(stderr, "zq-chart-host: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("wrote %s\n", path.c_str());
    return missing == 0 && wrong == 0 && drawn > 0 ? 0 : 1;
}
