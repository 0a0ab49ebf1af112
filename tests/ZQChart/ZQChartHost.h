// A test host of the chart library: it sees only the public header and the
// shared library, records every request for bars and may answer it at once.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ZQChart.h"
#include "ZQChartTestSupport.h"

namespace ZQChartTest {

extern const char* const kNight;    // "21:00-23:00,09:00-10:15,10:30-11:30,13:30-15:00"
extern const char* const kDayOnly;  // "09:00-10:15,10:30-11:30,13:30-15:00"

struct Request {
    CZQKLineFactory* factory;
    std::string instrumentId;
    std::int32_t unit;
    std::int64_t time;
    std::int32_t count;
    std::int32_t backward;
};

class ChartHost : public ::testing::Test {
protected:
    void SetUp() override;
    // Destroys what the test left, in creation order.
    void TearDown() override;

    // A factory on a new instrument with the host's table and sessions.
    CZQKLineFactory* Make(std::int32_t count, std::int32_t unit, const char* sessions = kNight,
                          const char* exchange = "SHFE");
    // Another factory on the same instrument as f.
    CZQKLineFactory* MakeOn(const std::string& instrumentId, std::int32_t count, std::int32_t unit,
                            const char* sessions = kNight);
    void Feed(CZQKLineFactory* f, const std::vector<ZQKLineRecord>& records, std::int32_t dataUnit);
    void Forget(CZQKLineFactory* f);  // the test destroyed it itself

    // Candles from index first up to the last one (no time axis, so no request).
    static std::vector<ZQCandleStickData> Candles(CZQKLineFactory* f, std::int32_t first = 0);
    static std::int32_t FirstIndex(CZQKLineFactory* f);  // walks down from 0
    std::vector<Request> Backward() const;  // the requests for older bars

    std::vector<Request> requests;
    std::function<void(const Request&)> answer;  // runs inside the request
    std::vector<CZQKLineFactory*> factories;
    std::vector<std::string> ids;
    ZQFactoryCallback table{};

private:
    static void OnRequest(CZQKLineFactory* factory, const char* instrumentId, std::int32_t unit,
                          std::int64_t time, std::int32_t count, std::int32_t backward);
    static ChartHost* current;
};

}  // namespace ZQChartTest
