/*
 * Checks that the store gives one shared series per instrument and unit, and how such a series
 * filters records, keeps its session calendar, numbers bars and asks for newer ones. Records pass
 * a validity window first; minute and hour series then need sessions before they take a valid
 * record, so InitSessions has to come before AddRecords for them. Reading past the last bar
 * through GetBar calls back into a table supplied by the caller, and the series remembers how far
 * it has asked. The store lives as long as the process, so tests that use it take new instrument
 * ids to start with empty series.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ZQChartTestSupport.h"
#include "ZQSeriesStore.h"

using ZQChartTest::Bj;
using ZQChartTest::NewInstrument;
using ZQChartTest::Tick;

namespace {

// One trading day of 345 minutes, 120 + 75 + 60 + 90, with the night part first. The bar number
// cases below rest on these lengths.
const char* const kNight = "21:00-23:00,09:00-10:15,10:30-11:30,13:30-15:00";

// ---- the store --------------------------------------------------------------

TEST(SeriesStoreTest, OneSeriesPerInstrumentAndUnit) {
    CZQSeriesStore* store = GetSeriesStore();
    ASSERT_EQ(store, GetSeriesStore());
    const std::string id = NewInstrument("store");
    std::vector<CZQKLineSeries*> seen;
    for (std::int32_t unit = 0; unit <= 7; ++unit) {
        CZQKLineSeries* s = store->FindOrCreate(id, unit);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Unit(), unit);
        EXPECT_EQ(s->InstrumentId(), id);
        // The instrument is matched by its text, so a plain character pointer finds the same
        // series as the string.
        EXPECT_EQ(store->FindOrCreate(id.c_str(), unit), s);
        for (CZQKLineSeries* other : seen) EXPECT_NE(other, s);
        // Units are added in rising order, so seen[1] below is the minute series.
        seen.push_back(s);
    }
    // Codes outside 0..7 share the minute series, which stays unit 1.
    EXPECT_EQ(store->FindOrCreate(id, 9), seen[1]);
    EXPECT_EQ(store->FindOrCreate(id, -1), seen[1]);
    EXPECT_NE(store->FindOrCreate(NewInstrument("store"), 1), seen[1]);
    // A null id yields no series at all, unlike a bad unit, which falls back to minutes.
    EXPECT_EQ(store->FindOrCreate(static_cast<const char*>(nullptr), 1), nullptr);
}

TEST(SeriesStoreTest, OutOfRangeUnitFirstStillMakesAMinuteSeries) {
    // Nothing exists for this instrument yet, so the fallback has to create the series with unit 1
    // and not store the 42 it was asked for.
    CZQKLineSeries* s = GetSeriesStore()->FindOrCreate(NewInstrument("store"), 42);
    EXPECT_EQ(s->Unit(), 1);
}

// ---- filtering ----------------------------------------------------------------

struct WindowCase {
    std::int64_t time, tradingDay;
    bool kept;
};

std::ostream& operator<<(std::ostream& os, const WindowCase& c) {
    return os << "time " << c.time << " trading day " << c.tradingDay;
}

class ValidWindowTest : public ::testing::TestWithParam<WindowCase> {};

// Dropping a record is not an error: AddRecords returns true either way, so the bar count is what
// tells the cases apart.
TEST_P(ValidWindowTest, RecordsOutside1980To2050AreDropped) {
    CZQKLineSeries* s = GetSeriesStore()->FindOrCreate(NewInstrument("window"), ZQPeriodDay);
    const ZQKLineRecord r = Tick(GetParam().time, GetParam().tradingDay, 1.0);
    EXPECT_TRUE(s->AddRecords(&r, 1, nullptr, ZQPeriodDay));
    EXPECT_EQ(s->Count(), GetParam().kept ? 1 : 0);
}

// Both bounds are themselves valid. The failing cases move either the time or the trading day one
// second outside while the other stays on the bound, so each of the two checks is tested alone.
constexpr std::int64_t kLo = CZQKLineSeries::kFirstValidTime, kHi = CZQKLineSeries::kLastValidTime;
INSTANTIATE_TEST_SUITE_P(Bounds, ValidWindowTest,
                         ::testing::Values(WindowCase{kLo - 1, kLo, false}, WindowCase{kLo, kLo, true},
                                           WindowCase{kHi, kHi, true}, WindowCase{kHi + 1, kHi, false},
                                           WindowCase{kLo, kLo - 1, false}, WindowCase{kHi, kHi + 1, false}));

TEST(KLineSeriesTest, MinuteAndHourSeriesRefuseRecordsUntilSessionsArrive) {
    const std::string id = NewInstrument("nosessions");
    const ZQKLineRecord valid = Tick(Bj(2026, 1, 7, 9, 30), Bj(2026, 1, 7), 1.0);
    const ZQKLineRecord invalid = Tick(100, 100, 1.0);
    for (std::int32_t unit : {ZQPeriodMinute, ZQPeriodHour}) {
        CZQKLineSeries* s = GetSeriesStore()->FindOrCreate(id, unit);
        const ZQKLineRecord batch[] = {invalid, valid};
        std::int32_t firstChanged = 77;
        // The window filter runs before the session check. A batch with one valid record fails for
        // lack of sessions, while a batch holding just the invalid one ends up empty and succeeds.
        // Neither writes firstChanged, which stays 77.
        EXPECT_FALSE(s->AddRecords(batch, 2, &firstChanged, ZQPeriodMinute));
        EXPECT_TRUE(s->AddRecords(&invalid, 1, &firstChanged, ZQPeriodMinute));
        EXPECT_EQ(s->Count(), 0);
        EXPECT_EQ(firstChanged, 77);

        // Needed again for the hour series although the minute series of the same instrument
        // already has its sessions: each series has its own calendar.
        ASSERT_TRUE(s->InitSessions(kNight, "SHFE"));
        EXPECT_TRUE(s->AddRecords(batch, 2, &firstChanged, ZQPeriodMinute));
        EXPECT_EQ(s->Count(), 1);
    }
    // Day-based series need no sessions.
    CZQKLineSeries* day = GetSeriesStore()->FindOrCreate(id, ZQPeriodDay);
    EXPECT_TRUE(day->AddRecords(&valid, 1, nullptr, ZQPeriodDay));
    EXPECT_EQ(day->Count(), 1);
}

TEST(KLineSeriesTest, MinuteRecordsOutsideSessionsAreDropped) {
    CZQKLineSeries* s = GetSeriesStore()->FindOrCreate(NewInstrument("offsession"), ZQPeriodMinute);
    ASSERT_TRUE(s->InitSessions(kNight, "SHFE"));
    const std::int64_t day = Bj(2026, 1, 7);
    // A session includes its start but not its end: 10:14 and 10:30 are kept, while 10:15 and
    // 10:20 in the break are dropped. The prices 1 to 4 show which records survived.
    const ZQKLineRecord batch[] = {Tick(Bj(2026, 1, 7, 10, 14), day, 1.0), Tick(Bj(2026, 1, 7, 10, 15), day, 2.0),
                                   Tick(Bj(2026, 1, 7, 10, 20), day, 3.0), Tick(Bj(2026, 1, 7, 10, 30), day, 4.0)};
    ASSERT_TRUE(s->AddRecords(batch, 4, nullptr, ZQPeriodMinute));
    ASSERT_EQ(s->Count(), 2);
    EXPECT_EQ(s->GetBar(0)->close, 1.0);
    EXPECT_EQ(s->GetBar(1)->close, 4.0);
}

TEST(KLineSeriesTest, UnitZeroFiltersButNeverAggregates) {
    CZQKLineSeries* s = GetSeriesStore()->FindOrCreate(NewInstrument("unit0"), ZQPeriodUnfiltered);
    const ZQKLineRecord r = Tick(Bj(2026, 1, 7, 9, 30), Bj(2026, 1, 7), 1.0);
    std::int32_t firstChanged = 5;
    // The call succeeds, yet no bar is made and firstChanged keeps its 5.
    EXPECT_TRUE(s->AddRecords(&r, 1, &firstChanged, ZQPeriodUnfiltered));
    EXPECT_EQ(s->Count(), 0);
    EXPECT_EQ(firstChanged, 5);
}

// ---- sessions of a shared series ---------------------------------------------------

TEST(KLineSeriesTest, EmptyOrNullSessionTextLeavesTheSharedCalendar) {
    CZQKLineSeries* s = GetSeriesStore()->FindOrCreate(NewInstrument("init"), ZQPeriodMinute);
    ASSERT_TRUE(s->InitSessions(kNight, "CME"));
    EXPECT_EQ(s->ExchangeId(), "CME");
    EXPECT_EQ(s->Sessions().Sessions().size(), 4u);

    // A factory that never got sessions changes its period: it passes empty texts.
    EXPECT_FALSE(s->InitSessions("", ""));
    EXPECT_FALSE(s->InitSessions("", "SHFE"));
    EXPECT_FALSE(s->InitSessions(nullptr, "SHFE"));
    EXPECT_FALSE(s->InitSessions(kNight, nullptr));
    EXPECT_EQ(s->Sessions().Sessions().size(), 4u);
    EXPECT_EQ(s->Sessions().ExchangeId(), "CME");
    EXPECT_EQ(s->ExchangeId(), "CME");

    // A new text replaces the sessions; an empty exchange id is not kept.
    EXPECT_TRUE(s->InitSessions("09:00-15:00", ""));
    EXPECT_EQ(s->Sessions().Sessions().size(), 1u);
    EXPECT_EQ(s->ExchangeId(), "CME");
    // False does not mean that nothing changed here: one malformed part fails the call, but the
    // new exchange id is still taken.
    EXPECT_FALSE(s->InitSessions("09:00-15:00,bad", "DCE"));
    EXPECT_EQ(s->ExchangeId(), "DCE");
}

struct NumberCase {
    std::int64_t time;
    std::int32_t unit;
    std::int32_t number;
};

std::ostream& operator<<(std::ostream& os, const NumberCase& c) { return os << c.time << " unit " << c.unit; }

class BarNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(BarNumberTest, CountsSessionTimeOnly) {
    // Built directly rather than through the store, so every case has its own series. The unit is
    // an argument of BarNumber, so a minute series can answer for other units too.
    CZQKLineSeries s("number", ZQPeriodMinute);
    ASSERT_TRUE(s.InitSessions(kNight, "SHFE"));
    EXPECT_EQ(s.BarNumber(GetParam().time, GetParam().unit), GetParam().number);
}

// Time stands still outside sessions: 09:05 is 120 + 5 = 125, and 10:20 in the break stays at 120
// + 75 = 195. Unit 7 counts whole hours of session time, so 90 minutes give 1 and 345 give 5. A
// time of 0 yields 0.
INSTANTIATE_TEST_SUITE_P(Night, BarNumberTest,
                         ::testing::Values(NumberCase{Bj(2026, 1, 6, 21, 0), 1, 0},
                                           NumberCase{Bj(2026, 1, 6, 22, 30), 1, 90},
                                           NumberCase{Bj(2026, 1, 7, 9, 5), 1, 125},
                                           NumberCase{Bj(2026, 1, 7, 10, 20), 1, 195},  // in the break
                                           NumberCase{Bj(2026, 1, 7, 15, 0), 1, 345},
                                           NumberCase{Bj(2026, 1, 6, 22, 30), 7, 1},
                                           NumberCase{Bj(2026, 1, 7, 15, 0), 7, 5},
                                           NumberCase{Bj(2026, 1, 7, 9, 5), 2, 0},
                                           NumberCase{0, 1, 0}));

TEST(KLineSeriesTest, PeriodRangeFollowsTheUnit) {
    const std::string id = NewInstrument("range");
    std::int64_t start = 0, end = 0;
    CZQKLineSeries* day = GetSeriesStore()->FindOrCreate(id, ZQPeriodDay);
    ASSERT_TRUE(day->InitSessions("21:00-23:00,09:00-15:00", "SHFE"));
    // The night session belongs to the next trading day, so the 7th starts at 21:00 on the 6th.
    ASSERT_TRUE(day->PeriodRange(Bj(2026, 1, 7, 12), start, end, -1));
    EXPECT_EQ(start, Bj(2026, 1, 6, 21));
    CZQKLineSeries* quarter = GetSeriesStore()->FindOrCreate(id, ZQPeriodQuarter);
    ASSERT_TRUE(quarter->InitSessions("09:00-15:00", "SHFE"));
    ASSERT_TRUE(quarter->PeriodRange(Bj(2024, 2, 10), start, end, -1));
    // The quarter series answers with the range of a month, February of a leap year, and the end
    // is the last second before the 15:00 close.
    EXPECT_EQ(end, Bj(2024, 2, 29, 14, 59, 59));
    CZQKLineSeries* hour = GetSeriesStore()->FindOrCreate(id, ZQPeriodHour);
    ASSERT_TRUE(hour->InitSessions("09:00-10:15,10:30-11:30,13:30-15:00", "SHFE"));
    // The last argument is the hour's number, used in place of the clock hour. Number 2 starts
    // after 120 session minutes: 75 up to 10:15, then 45 more from 10:30, which is 11:15.
    ASSERT_TRUE(hour->PeriodRange(Bj(2026, 1, 7, 9, 0), start, end, 2));
    EXPECT_EQ(start, Bj(2026, 1, 7, 11, 15));
    CZQKLineSeries* minute = GetSeriesStore()->FindOrCreate(id, ZQPeriodMinute);
    ASSERT_TRUE(minute->InitSessions("09:00-15:00", "SHFE"));
    // Minute series have no period range and report false.
    EXPECT_FALSE(minute->PeriodRange(Bj(2026, 1, 7, 9, 0), start, end, -1));
}

// ---- requests for newer bars -------------------------------------------------------

struct Request {
    CZQKLineFactory* factory;
    // Held as a string so that the record does not depend on the caller's pointer after the
    // callback returns.
    std::string instrumentId;
    std::int32_t unit;
    std::int64_t time;
    std::int32_t count;
    std::int32_t backward;
};

// The callback is a plain function without a context argument, so it records into a global, which
// SetUp empties before each test.
std::vector<Request> requests;

void RecordRequest(CZQKLineFactory* factory, const char* instrumentId, std::int32_t unit, std::int64_t time,
                   std::int32_t count, std::int32_t backward) {
    requests.push_back({factory, instrumentId, unit, time, count, backward});
}

class BarRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        requests.clear();
        id = NewInstrument("request");
        // Three day bars, 5 to 7 January, so EndIndex is 3 in the tests below.
        series = Fill(ZQPeriodDay, 3);
    }

    CZQKLineSeries* Fill(std::int32_t unit, int days) {
        CZQKLineSeries* s = GetSeriesStore()->FindOrCreate(id, unit);
        for (int d = 0; d < days; ++d) {
            const ZQKLineRecord r = Tick(Bj(2026, 1, 5 + d, 15), Bj(2026, 1, 5 + d), 1.0 + d);
            // Records go in one at a time, as the store's series would receive them over several
            // calls. Quarter data is labelled as such; for other units the records count as days.
            s->AddRecords(&r, 1, nullptr, unit == ZQPeriodQuarter ? ZQPeriodQuarter : ZQPeriodDay);
        }
        return s;
    }

    // Serves as an identity to compare in the callback. It points at an int, so the series must
    // pass it on without reading through it. Taking the address of a member declared further down
    // is fine, as its value is not used.
    CZQKLineFactory* const factory = reinterpret_cast<CZQKLineFactory*>(&factoryStandIn);
    int factoryStandIn = 0;
    ZQFactoryCallback table{&RecordRequest};
    std::string id;
    CZQKLineSeries* series = nullptr;
};

TEST_F(BarRequestTest, EndIndexAsksForNewerBarsOnce) {
    const std::int32_t end = series->EndIndex();
    ASSERT_EQ(end, 3);
    // The last argument scales the request: 200 bars for each unit of it, so 5 asks for 1000
    // although one bar is missing. The request starts from the time of the newest bar.
    EXPECT_EQ(series->GetBar(end, factory, &table, 5), nullptr);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].factory, factory);
    EXPECT_EQ(requests[0].instrumentId, id);
    EXPECT_EQ(requests[0].unit, ZQPeriodDay);
    EXPECT_EQ(requests[0].time, Bj(2026, 1, 7, 15));
    EXPECT_EQ(requests[0].count, 1000);
    EXPECT_EQ(requests[0].backward, 0);
    EXPECT_EQ(series->RequestedUpTo(), end + 999);

    // Index 1002 is the last one covered by the first request, so nothing more is sent. Index 1003
    // is past it, and indexes 3 to 1003 are 1001 missing bars, more than the usual 1000.
    EXPECT_EQ(series->GetBar(end + 999, factory, &table, 5), nullptr);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(series->GetBar(end + 1000, factory, &table, 5), nullptr);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].count, 1001);  // every missing bar up to the index
}

TEST_F(BarRequestTest, FarIndexAsksForEveryMissingBar) {
    // Index 1503 leaves 3 to 1503 missing, 1501 bars, which again exceeds 5 * 200.
    EXPECT_EQ(series->GetBar(series->EndIndex() + 1500, factory, &table, 5), nullptr);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].count, 1501);
}

TEST_F(BarRequestTest, QuarterSeriesAsksForMonths) {
    CZQKLineSeries* quarter = Fill(ZQPeriodQuarter, 1);
    ASSERT_EQ(quarter->Count(), 1);
    // The quarter series is made of months, so the request names the month unit; its size is 3 *
    // 200 = 600.
    quarter->GetBar(quarter->EndIndex(), factory, &table, 3);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].unit, ZQPeriodMonth);
    EXPECT_EQ(requests[0].count, 600);
}

TEST_F(BarRequestTest, NothingIsAskedWithoutTableBarsOrForOlderIndexes) {
    ASSERT_NE(series->GetBar(0, factory, &table, 1), nullptr);
    // An index before the first bar gives null without a request, as this path asks for newer bars
    // and not for history.
    EXPECT_EQ(series->GetBar(-1, factory, &table, 1), nullptr);
    EXPECT_EQ(series->GetBar(series->EndIndex(), nullptr, &table, 1), nullptr);
    EXPECT_EQ(series->GetBar(series->EndIndex(), factory, nullptr, 1), nullptr);
    EXPECT_EQ(series->GetBar(series->EndIndex()), nullptr);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(series->RequestedUpTo(), 0);

    // A table without its entry asks nothing but counts the index as asked.
    ZQFactoryCallback empty{nullptr};
    EXPECT_EQ(series->GetBar(series->EndIndex(), factory, &empty, 1), nullptr);
    EXPECT_TRUE(requests.empty());
    // The mark moves to 3 + 200 - 1 = 202 although no call was made, so a null entry is not the
    // same as a null table, which leaves it at 0.
    EXPECT_EQ(series->RequestedUpTo(), 3 + 199);
}

TEST_F(BarRequestTest, ClearKeepsCalendarIdsAndRequestedIndex) {
    ASSERT_TRUE(series->InitSessions("09:00-15:00", "SHFE"));
    series->GetBar(series->EndIndex(), factory, &table, 1);
    ASSERT_EQ(requests.size(), 1u);
    series->Clear();
    EXPECT_EQ(series->Count(), 0);
    EXPECT_EQ(series->Base(), 0);
    // Index 500 is beyond the 202 already asked for, so it is the lack of bars that stops the
    // request and not the earlier one.
    EXPECT_EQ(series->GetBar(500, factory, &table, 1), nullptr);
    EXPECT_EQ(requests.size(), 1u);  // an empty series asks nothing
    EXPECT_EQ(series->RequestedUpTo(), 3 + 199);
    EXPECT_EQ(series->ExchangeId(), "SHFE");
    EXPECT_TRUE(series->Sessions().HasSessions());
}

}  // namespace
