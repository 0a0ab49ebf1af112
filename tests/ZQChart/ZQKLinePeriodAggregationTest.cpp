// Week, month, quarter and year aggregation: history, continuation, the lone
// bar cases and live minute records whose volume is the running day total.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ZQChartTestSupport.h"
#include "ZQSeriesStore.h"

using ZQChartTest::Bj;
using ZQChartTest::NewInstrument;
using ZQChartTest::Rec;
using ZQChartTest::Tick;

namespace {

// Handed in as firstChanged, so getting it back means AddRecords wrote no index. That does not
// mean the bars are unchanged: a live record that updates the newest of several bars also leaves
// it alone.
constexpr std::int32_t kUntouched = 12345;

class PeriodFixture : public ::testing::Test {
protected:
    // Takes a new instrument on every call, because the store outlives a test and would otherwise
    // hand back a series that already has bars. A second call within one test replaces both id and
    // series.
    CZQKLineSeries* Make(std::int32_t unit, const char* sessions = "21:00-23:00,09:00-15:00") {
        id = NewInstrument("period");
        series = GetSeriesStore()->FindOrCreate(id, unit);
        EXPECT_TRUE(series->InitSessions(sessions, "SHFE"));
        return series;
    }
    // Returns the index that AddRecords reports as first changed. It can be negative: putting two
    // bars in front of index 0 gives -2.
    std::int32_t Add(const std::vector<ZQKLineRecord>& batch, std::int32_t dataUnit) {
        std::int32_t firstChanged = kUntouched;
        EXPECT_TRUE(series->AddRecords(batch.data(), static_cast<std::int32_t>(batch.size()), &firstChanged, dataUnit));
        return firstChanged;
    }
    // A live minute record: running day total as volume.
    std::int32_t Live(std::int64_t time, std::int64_t tradingDay, double price, std::int32_t volume) {
        // The minute data unit goes with the record whatever the unit of the series; tests that
        // add history pass a day-based unit instead.
        return Add({Tick(time, tradingDay, price, volume)}, ZQPeriodMinute);
    }
    std::vector<std::int32_t> Numbers() {
        std::vector<std::int32_t> out;
        // Starts at BeginIndex rather than 0, since bars added in front get negative indexes.
        for (std::int32_t i = series->BeginIndex(); i < series->EndIndex(); ++i) out.push_back(series->GetBar(i)->number);
        return out;
    }
    // Dereferences without a check, so the series must already hold a bar.
    const ZQKLineBar& Last() { return *series->LastBar(); }

    std::string id;
    CZQKLineSeries* series = nullptr;
};

ZQKLineRecord MonthBar(int year, int month, std::int32_t volume = 1000) {
    return Rec(Bj(year, month, 2, 9), Bj(year, month, 2), 10, 12, 8, 11, volume);
}

// ---- volume of live records -------------------------------------------------------

TEST_F(PeriodFixture, LiveMinutesAdvanceTheMonthByTheGrowthOfTheDayTotal) {
    // The month starts at 1000. The first total of 100 adds 100 - 60 = 40, the next adds 150 - 100
    // = 50, and 140 is below 150 and adds nothing, while its price still moves close and high.
    Make(ZQPeriodMonth);
    Add({MonthBar(2025, 12), MonthBar(2026, 1)}, ZQPeriodMonth);
    // The day bar, half an hour before the first live minute, holds 60 already counted.
    const ZQKLineRecord dayBar = Rec(Bj(2026, 1, 7, 9, 30), Bj(2026, 1, 7), 10, 12, 8, 11, 60);
    // Goes into the day series of the same id, which is where the month series finds the 60 as its
    // starting total.
    GetSeriesStore()->FindOrCreate(id, ZQPeriodDay)->AddRecords(&dayBar, 1, nullptr, ZQPeriodDay);

    const std::int64_t day7 = Bj(2026, 1, 7);
    EXPECT_EQ(Live(Bj(2026, 1, 7, 10, 0), day7, 13, 100), kUntouched);
    EXPECT_EQ(Last().volume, 1040);
    Live(Bj(2026, 1, 7, 10, 1), day7, 14, 150);
    EXPECT_EQ(Last().volume, 1090);
    Live(Bj(2026, 1, 7, 10, 2), day7, 15, 140);  // a smaller total adds nothing
    EXPECT_EQ(Last().volume, 1090);
    EXPECT_EQ(Last().close, 15.0);
    EXPECT_EQ(Last().high, 15.0);
    EXPECT_EQ(Last().low, 8.0);
    EXPECT_EQ(Last().open, 10.0);
    // The last record is kept as it came, with its total of 140, while the bar's volume stays at
    // 1090.
    EXPECT_EQ(series->LastRecord().volume, 140);

    // An older record is ignored.
    Live(Bj(2026, 1, 7, 9, 59), day7, 1, 500);
    // Had the 09:59 record been taken, its price of 1 would have pulled the low down from 8.
    EXPECT_EQ(Last().volume, 1090);
    EXPECT_EQ(Last().low, 8.0);
}

// The day total starts from zero with each trading day: the new day's first
// total is all new volume.
TEST_F(PeriodFixture, NewTradingDayCountsItsWholeTotal) {
    Make(ZQPeriodMonth);
    Add({MonthBar(2025, 12), MonthBar(2026, 1)}, ZQPeriodMonth);
    // No day bar is stored and no live record came before, so there is nothing to measure 5000
    // against and it adds nothing. The next total adds 5200 - 5000 = 200.
    Live(Bj(2026, 1, 7, 14, 58), Bj(2026, 1, 7), 11, 5000);
    Live(Bj(2026, 1, 7, 14, 59), Bj(2026, 1, 7), 11, 5200);
    EXPECT_EQ(Last().volume, 1200);
    // The clock still shows the 7th but the trading day is the 8th, so 30 is added whole instead
    // of being compared with 5200. The record after it adds 45 - 30 = 15.
    Live(Bj(2026, 1, 7, 21, 0), Bj(2026, 1, 8), 11, 30);  // night session of the 8th
    EXPECT_EQ(Last().volume, 1230);
    Live(Bj(2026, 1, 7, 21, 1), Bj(2026, 1, 8), 11, 45);
    EXPECT_EQ(Last().volume, 1245);
}

// A live record that opens a period is where that period's volume counts from.
TEST_F(PeriodFixture, LiveRecordOpeningAPeriodStartsItsCount) {
    Make(ZQPeriodMonth);
    Add({MonthBar(2025, 12), MonthBar(2026, 1)}, ZQPeriodMonth);
    Live(Bj(2026, 1, 30, 14, 59), Bj(2026, 1, 30), 11, 9000);
    // The new bar gets index 2 and takes 20 as its volume, not a difference from January's 9000.
    // The following total of 50 adds 30 and so makes 50.
    EXPECT_EQ(Live(Bj(2026, 2, 2, 9, 0), Bj(2026, 2, 2), 12, 20), 2);
    ASSERT_EQ(series->Count(), 3);
    EXPECT_EQ(Last().volume, 20);
    EXPECT_EQ(Last().number, 2);
    Live(Bj(2026, 2, 2, 9, 1), Bj(2026, 2, 2), 12, 50);
    EXPECT_EQ(Last().volume, 50);
}

struct DayBarCase {
    std::int32_t unit;
    std::int64_t apart;  // seconds between the day bar and the live record
    // Volume expected on top of the 1000 already in the bar: 100 - 60 = 40 if the day bar counts,
    // otherwise 0.
    std::int32_t added;
};

std::ostream& operator<<(std::ostream& os, const DayBarCase& c) {
    return os << "unit " << c.unit << " apart " << c.apart;
}

// PeriodFixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class DayBarWindowTest : public PeriodFixture, public ::testing::WithParamInterface<DayBarCase> {};

TEST_P(DayBarWindowTest, DayBarCountsOnlyWhenCloseInTime) {
    const DayBarCase& c = GetParam();
    Make(c.unit);
    const std::int64_t day = Bj(2026, 1, 7), t = Bj(2026, 1, 7, 11, 0);
    // A quarter series is built from month bars, so its history is given as months.
    const std::int32_t historyUnit = c.unit == ZQPeriodQuarter ? ZQPeriodMonth : c.unit;
    // The two dates fall in different weeks, months, quarters and years, so every unit starts with
    // two bars. With a single bar the live record would merge without any volume and the window
    // could not be seen.
    Add({Rec(Bj(2025, 12, 29, 9), Bj(2025, 12, 29), 10, 12, 8, 11, 1000),
         Rec(Bj(2026, 1, 6, 9), Bj(2026, 1, 6), 10, 12, 8, 11, 1000)},
        historyUnit);
    ASSERT_EQ(series->Count(), 2);
    const ZQKLineRecord dayBar = Tick(t - c.apart, day, 10, 60);
    GetSeriesStore()->FindOrCreate(id, ZQPeriodDay)->AddRecords(&dayBar, 1, nullptr, ZQPeriodDay);
    Live(t, day, 13, 100);
    EXPECT_EQ(Last().volume, 1000 + c.added);
}

// The limit is one hour. Exactly 3600 seconds still counts for week, month and quarter, but for a
// year the gap must be below 3600, hence the 3599 and 3600 pair.
INSTANTIATE_TEST_SUITE_P(Windows, DayBarWindowTest,
                         ::testing::Values(DayBarCase{ZQPeriodMonth, 3600, 40}, DayBarCase{ZQPeriodMonth, 3601, 0},
                                           DayBarCase{ZQPeriodWeek, 3600, 40}, DayBarCase{ZQPeriodQuarter, 3600, 40},
                                           DayBarCase{ZQPeriodYear, 3599, 40}, DayBarCase{ZQPeriodYear, 3600, 0}));

// ---- history and single records ----------------------------------------------------

TEST_F(PeriodFixture, MonthHistoryEndingInTheFirstMonthMergesAndRenumbers) {
    Make(ZQPeriodMonth);
    Add({Rec(Bj(2026, 1, 5, 9), Bj(2026, 1, 5), 10, 12, 8, 11, 1000), MonthBar(2026, 2)}, ZQPeriodMonth);
    // November and December go in front as -2 and -1, and the January record merges into bar 0.
    // Existing indexes stay as they are, but the numbers run from 0 again beginning with the new
    // first bar.
    EXPECT_EQ(Add({MonthBar(2025, 11), MonthBar(2025, 12), Rec(Bj(2026, 1, 2, 9), Bj(2026, 1, 2), 0.5, 50, 7, 9, 77)},
                  ZQPeriodMonth),
              -2);
    EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    // The record of the 2nd is earlier than the bar of the 5th, so it supplies the open but not
    // the close. High and low widen to 50 and 7, and its volume of 77 is not added.
    const ZQKLineBar& january = *series->GetBar(0);
    EXPECT_EQ(january.open, 0.5);  // the record is the earlier one
    EXPECT_EQ(january.close, 11.0);
    EXPECT_EQ(january.high, 50.0);
    EXPECT_EQ(january.low, 7.0);
    EXPECT_EQ(january.volume, 1000);
    EXPECT_EQ(january.time, Bj(2026, 1, 5, 9));
}

TEST_F(PeriodFixture, SeveralRecordsInTheLastMonthContinueIt) {
    Make(ZQPeriodMonth);
    Add({MonthBar(2025, 12), MonthBar(2026, 1)}, ZQPeriodMonth);
    const ZQKLineRecord january = Rec(Bj(2026, 1, 30, 15), Bj(2026, 1, 30), 9, 20, 1, 19, 4000);
    // The January record belongs to the last bar, so the first change is at index 1 and February
    // is appended as index 2. Volume becomes 4000 rather than the sum of 5000.
    EXPECT_EQ(Add({january, MonthBar(2026, 2)}, ZQPeriodMonth), 1);
    ASSERT_EQ(series->Count(), 3);
    EXPECT_EQ(series->GetBar(1)->close, 19.0);
    EXPECT_EQ(series->GetBar(1)->volume, 4000);
    EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{0, 1, 2}));
    // A single month record replaces the newest bar whole.
    EXPECT_EQ(Add({Rec(Bj(2026, 2, 27, 15), Bj(2026, 2, 27), 1, 2, 0.5, 1.5, 7)}, ZQPeriodMonth), kUntouched);
    EXPECT_EQ(Last().open, 1.0);
    EXPECT_EQ(Last().volume, 7);
    EXPECT_EQ(Last().number, 2);
}

TEST_F(PeriodFixture, BatchesOlderThanTheLastPeriodAreIgnored) {
    Make(ZQPeriodMonth);
    Add({MonthBar(2025, 10), MonthBar(2025, 12), MonthBar(2026, 2)}, ZQPeriodMonth);
    // Neither month has a bar yet both are skipped: gaps between existing bars are not filled once
    // a later month is present.
    EXPECT_EQ(Add({MonthBar(2025, 11), MonthBar(2026, 1)}, ZQPeriodMonth), kUntouched);
    EXPECT_EQ(series->Count(), 3);
}

TEST_F(PeriodFixture, YearBatchInsideTheLastYearChangesNothing) {
    Make(ZQPeriodYear);
    Add({Rec(Bj(2024, 1, 2, 9), Bj(2024, 1, 2), 10, 12, 8, 11, 1000),
         Rec(Bj(2025, 1, 2, 9), Bj(2025, 1, 2), 10, 12, 8, 11, 1000)},
        ZQPeriodYear);
    // Unlike a month batch, which continues the last month, these records leave the 2025 bar
    // alone: the high stays 12, not 99.
    EXPECT_EQ(Add({Rec(Bj(2025, 6, 2, 9), Bj(2025, 6, 2), 1, 99, 1, 1, 1),
                   Rec(Bj(2025, 7, 1, 9), Bj(2025, 7, 1), 1, 99, 1, 1, 1)},
                  ZQPeriodYear),
              kUntouched);
    EXPECT_EQ(Last().high, 12.0);
    // Year history merges into the first bar only when given as years.
    EXPECT_EQ(Add({Rec(Bj(2023, 1, 3, 9), Bj(2023, 1, 3), 1, 1, 1, 1, 1), Rec(Bj(2024, 1, 2, 9), Bj(2024, 1, 2), 5, 30, 5, 5, 1)},
                  ZQPeriodYear),
              -1);
    EXPECT_EQ(series->GetBar(0)->high, 30.0);
    EXPECT_EQ(series->GetBar(0)->close, 5.0);  // equal times: the record is the later one
    // Year bars are not counted up; all three carry 0.
    EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{0, 0, 0}));
}

TEST_F(PeriodFixture, QuarterSeriesHoldsMonthsNumberedByQuarter) {
    Make(ZQPeriodQuarter);
    Add({MonthBar(2026, 1), MonthBar(2026, 2), MonthBar(2026, 3)}, ZQPeriodQuarter);
    EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(Add({MonthBar(2026, 4)}, ZQPeriodMonth), 3);
    EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{0, 0, 0, 1}));
    // The number is the quarter within the year counted from 0, so the added November and December
    // get 3 and January to March get 0. It is not a running count, and it falls back to 0 at the
    // new year.
    EXPECT_EQ(Add({MonthBar(2025, 11), MonthBar(2025, 12), MonthBar(2026, 1)}, ZQPeriodQuarter), -2);
    EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{3, 3, 0, 0, 0, 1}));
}

// Sessions that open at 06:00 of the previous day make Monday's trading part of
// the week before.
TEST_F(PeriodFixture, WeekOfEarlyEveningSessionsIncludesTheFollowingMonday) {
    // Each pass builds its own series through Make, so the first calendar and its bars do not
    // reach the second.
    for (const char* text : {"06:00-05:00", "09:00-15:00"}) {
        Make(ZQPeriodWeek, text);
        Add({Tick(Bj(2026, 1, 1, 9), Bj(2026, 1, 1), 1), Tick(Bj(2026, 1, 8, 9), Bj(2026, 1, 8), 1),
             Tick(Bj(2026, 1, 12, 9), Bj(2026, 1, 12), 1)},
            ZQPeriodWeek);
        const bool early = text[1] == '6';
        // The number counts up inside a week and returns to 0 in a new one. With the 06:00
        // opening, Monday the 12th shares the week of Thursday the 8th and gets 1; with 09:00 it
        // starts a week and gets 0.
        EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{0, 0, early ? 1 : 0})) << text;
        EXPECT_EQ(series->IsSameWeek(Bj(2026, 1, 8), Bj(2026, 1, 12)), early) << text;
        EXPECT_TRUE(series->IsSameWeek(Bj(2026, 1, 4), Bj(2026, 1, 9))) << text;  // a Sunday selects the next week
    }
}

// ---- the lone bar ---------------------------------------------------------------------

class LoneBarTest : public PeriodFixture, public ::testing::WithParamInterface<std::int32_t> {};

// With a single bar, prices and time follow the live record but the 9000 is left out and the
// volume stays 500. Here index 0 is reported, unlike the update of a newest bar that has others
// before it.
TEST_P(LoneBarTest, LiveRecordMergesWithoutVolume) {
    Make(GetParam());
    const std::int32_t dataUnit = GetParam() == ZQPeriodQuarter ? ZQPeriodMonth : GetParam();
    Add({Rec(Bj(2026, 1, 5, 9), Bj(2026, 1, 5), 10, 12, 8, 11, 500)}, dataUnit);
    EXPECT_EQ(Live(Bj(2026, 1, 7, 10), Bj(2026, 1, 7), 20, 9000), 0);
    ASSERT_EQ(series->Count(), 1);
    EXPECT_EQ(Last().close, 20.0);
    EXPECT_EQ(Last().high, 20.0);
    EXPECT_EQ(Last().low, 8.0);
    EXPECT_EQ(Last().open, 10.0);
    EXPECT_EQ(Last().time, Bj(2026, 1, 7, 10));
    EXPECT_EQ(Last().volume, 500);
}

INSTANTIATE_TEST_SUITE_P(Units, LoneBarTest, ::testing::Values(ZQPeriodWeek, ZQPeriodMonth, ZQPeriodQuarter));

class LoneLiveBarResetTest : public PeriodFixture, public ::testing::WithParamInterface<std::int32_t> {};

// History that covers a bar built from a live record replaces it.
TEST_P(LoneLiveBarResetTest, HistoryReplacesTheLiveBar) {
    Make(GetParam());
    EXPECT_EQ(Live(Bj(2026, 1, 7, 10), Bj(2026, 1, 7), 20, 9000), 0);
    ASSERT_EQ(series->Count(), 1);
    // The result has two bars starting at index 0, so the series is rebuilt: had the December bar
    // been put in front of the live one, it would sit at -1. Close and volume come from history,
    // not from the live 20 and 9000.
    EXPECT_EQ(Add({Rec(Bj(2025, 12, 29, 9), Bj(2025, 12, 29), 1, 2, 0.5, 1.5, 300),
                   Rec(Bj(2026, 1, 7, 15), Bj(2026, 1, 7), 3, 4, 2.5, 3.5, 400)},
                  GetParam()),
              0);
    ASSERT_EQ(series->Count(), 2);
    EXPECT_EQ(series->BeginIndex(), 0);
    EXPECT_EQ(Last().close, 3.5);
    EXPECT_EQ(Last().volume, 400);
}

INSTANTIATE_TEST_SUITE_P(Units, LoneLiveBarResetTest, ::testing::Values(ZQPeriodWeek, ZQPeriodMonth));

}  // namespace
