/*
 * Connects a test to the chart library's callback for bars. Make and MakeOn give each factory the
 * fixture's callback table, so its requests reach the static OnRequest, which finds the running
 * test through current, logs the request and then runs the test's answer, if set. That answer may
 * call back into the library, for instance through Feed. Only one fixture can be live at a time,
 * because current is shared.
 */
#include "ZQChartHost.h"

#include <algorithm>

namespace ZQChartTest {

const char* const kNight = "21:00-23:00,09:00-10:15,10:30-11:30,13:30-15:00";
const char* const kDayOnly = "09:00-10:15,10:30-11:30,13:30-15:00";

ChartHost* ChartHost::current = nullptr;

void ChartHost::SetUp() {
    current = this;
    table.requestKLineData = &ChartHost::OnRequest;
}

// current is cleared last, so a request raised while a factory is being destroyed would still find
// its fixture.
void ChartHost::TearDown() {
    for (CZQKLineFactory* f : factories) ZQFactoryDestory(f);
    factories.clear();
    current = nullptr;
}

void ChartHost::OnRequest(CZQKLineFactory* factory, const char* instrumentId, std::int32_t unit,
                          std::int64_t time, std::int32_t count, std::int32_t backward) {
    ASSERT_NE(current, nullptr);
    const Request r{factory, instrumentId ? instrumentId : "", unit, time, count, backward};
    // Logged before the answer runs, so nested requests follow the one that caused them. The
    // answer gets the local r, which stays valid if a nested request makes the vector reallocate.
    current->requests.push_back(r);
    if (current->answer) current->answer(r);
}

CZQKLineFactory* ChartHost::Make(std::int32_t count, std::int32_t unit, const char* sessions,
                                 const char* exchange) {
    ids.push_back(NewInstrument("api"));
    CZQKLineFactory* f = ZQFactoryCreate(ids.back().c_str(), count, unit);
    EXPECT_NE(f, nullptr);
    factories.push_back(f);
    ZQFactorySetCallback(f, &table);
    ZQFactorySetOpenCloseTime(f, sessions, exchange);
    return f;
}

// Leaves ids untouched, so ids.back() still names the instrument of the last Make.
CZQKLineFactory* ChartHost::MakeOn(const std::string& instrumentId, std::int32_t count, std::int32_t unit,
                                   const char* sessions) {
    CZQKLineFactory* f = ZQFactoryCreate(instrumentId.c_str(), count, unit);
    EXPECT_NE(f, nullptr);
    factories.push_back(f);
    ZQFactorySetCallback(f, &table);
    ZQFactorySetOpenCloseTime(f, sessions, "SHFE");
    return f;
}

void ChartHost::Feed(CZQKLineFactory* f, const std::vector<ZQKLineRecord>& records, std::int32_t dataUnit) {
    ZQFactoryUpdateMarketData(f, records.data(), static_cast<std::int32_t>(records.size()), dataUnit);
}

void ChartHost::Forget(CZQKLineFactory* f) {
    factories.erase(std::remove(factories.begin(), factories.end(), f), factories.end());
}

std::vector<ZQCandleStickData> ChartHost::Candles(CZQKLineFactory* f, std::int32_t first) {
    std::vector<ZQCandleStickData> out;
    IZQChartIndicator* c = ZQIndicatorGetCandlestick(f);
    for (std::int32_t i = first;; ++i) {
        const ZQCandleStickData* d = ZQIndicatorGetCandlestickData(c, i);
        if (!d) break;
        out.push_back(*d);
    }
    return out;
}

// With candles from -3 on, the probes at -1, -2 and -3 succeed, -4 gives null and -3 is returned.
// Without a candle at -1 the result is 0, even on an empty chart. If a time axis is attached, the
// failing probe can itself raise a request for older bars.
std::int32_t ChartHost::FirstIndex(CZQKLineFactory* f) {
    IZQChartIndicator* c = ZQIndicatorGetCandlestick(f);
    std::int32_t i = 0;
    while (ZQIndicatorGetCandlestickData(c, i - 1)) --i;
    return i;
}

std::vector<Request> ChartHost::Backward() const {
    std::vector<Request> out;
    for (const Request& r : requests)
        if (r.backward == 1) out.push_back(r);
    return out;
}

}  // namespace ZQChartTest
