// A chart host: three weeks of minute bars of a futures contract with a night
// session, fed to a 15-minute chart of the ZQChart library the way a terminal
// would (recent days first, older bars when the library asks, then live minutes),
// and drawn as an SVG from nothing but the pixel positions the axes and the
// candles report. It also checks every drawn candle against the bars it was
// built from and exits non-zero when one is wrong.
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
#include <vector>

#include "ZQChart.h"

namespace {

const char* const kInstrument = "rb2605";
const char* const kSessions = "21:00-23:00,09:00-10:15,10:30-11:30,13:30-15:00";
const char* const kExchange = "SHFE";
constexpr int kCandleMinutes = 15;

// Canvas: the time axis spans the plot's width, the value axis its height.
constexpr int kPlotLeft = 16, kPlotTop = 44, kPlotWidth = 1080, kPlotHeight = 520;
constexpr int kWidth = kPlotLeft + kPlotWidth + 80, kHeight = kPlotTop + kPlotHeight + 44;
constexpr int kBarPixels = 9;

// ---- time at UTC+8 ----------------------------------------------------------------

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t Beijing(int y, int m, int d, int hh = 0, int mm = 0) {
    return DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) * 86400 + hh * 3600 + mm * 60 - 28800;
}

std::string Format(std::int64_t t, const char* pattern) {
    const std::time_t shifted = static_cast<std::time_t>(t + 28800);
    std::tm tm{};
#if defined(_WIN32)
    gmtime_s(&tm, &shifted);
#else
    gmtime_r(&shifted, &tm);
#endif
    char text[64];
    std::strftime(text, sizeof text, pattern, &tm);
    return text;
}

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

bool WriteSvg(const std::string& path, CZQKLineFactory* f, CZQCoordinateAxis* time, CZQCoordinateAxis* value,
              const Market& m, int& drawn, int& wrong) {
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

    const ZQCandleStickData* last = ZQIndicatorGetCandlestickData(candles, newest);
    std::fprintf(out,
                 "<text x=\"%d\" y=\"26\" fill=\"#d8dee4\" font-size=\"16\">%s  %d-minute  %s  last %.0f</text>\n"
                 "<text x=\"%d\" y=\"%d\" fill=\"#8a96a3\">%d candles at the pixels the axes report; "
                 "sessions %s</text>\n</svg>\n",
                 kPlotLeft, kInstrument, kCandleMinutes, last ? Format(last->time, "%Y-%m-%d %H:%M").c_str() : "",
                 last ? last->close : 0.0, kPlotLeft, kHeight - 14, drawn, kSessions);
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The library reads weekdays and months in local time: a Shanghai terminal.
#if defined(_WIN32)
    _putenv_s("TZ", "CST-8");
    _tzset();
#else
    setenv("TZ", "CST-8", 1);
    tzset();
#endif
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
    const bool written = WriteSvg(path, f, time, value, market, drawn, wrong);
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
