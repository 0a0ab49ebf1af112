// Minute, hour and day aggregation, and bars of every unit built from history in
// the unit followed by live minute records.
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

// Bars are numbered by minutes of trading, counted from the start of the night session and
// skipping the breaks. The night covers 0 to 119, 09:00 is 120, 10:30 is 195 and 13:30 is 255. The
// numbers expected in these tests follow from that.
const char* const kNight = "21:00-23:00,09:00-10:15,10:30-11:30,13:30-15:00";
const std::int64_t kDay7 = Bj(2026, 1, 7);  // trading day of the night of the 6th and the day of the 7th
// Put into firstChanged before a call. Finding it there afterwards means the aggregation reported
// no change, which 0 or a negative number could not say, as both are real bar indexes.
constexpr std::int32_t kUntouched = 12345;

std::int64_t At(int hour, int minute, int second = 0) { return Bj(2026, 1, 7, hour, minute, second); }

class SeriesFixture : public ::testing::Test {
protected:
    // The fresh instrument id makes the store create an empty series, so tests do not see each
    // other's bars. The fixture holds a plain pointer and never frees it. Null sessions leave the
    // series without a trading calendar, which the day tests use.
    CZQKLineSeries* Make(std::int32_t unit, const char* sessions = kNight) {
        series = GetSeriesStore()->FindOrCreate(NewInstrument("agg"), unit);
        if (sessions) {
            EXPECT_TRUE(series->InitSessions(sessions, "SHFE"));
        }
        return series;
    }
    // Feeds a batch; returns what the aggregation reported as first changed.
    std::int32_t Add(const std::vector<ZQKLineRecord>& batch, std::int32_t dataUnit = ZQPeriodMinute) {
        std::int32_t firstChanged = kUntouched;
        // AddRecords answers true even for a batch it drops, so the tests tell a dropped batch by
        // firstChanged and the bar count.
        EXPECT_TRUE(series->AddRecords(batch.data(), static_cast<std::int32_t>(batch.size()), &firstChanged, dataUnit));
        return firstChanged;
    }
    std::vector<std::int64_t> Times() {
        std::vector<std::int64_t> out;
        // Starts at BeginIndex, which turns negative once history has been put in front of index
        // 0.
        for (std::int32_t i = series->BeginIndex(); i < series->EndIndex(); ++i) out.push_back(series->GetBar(i)->time);
        return out;
    }
    std::vector<std::int32_t> Numbers() {
        std::vector<std::int32_t> out;
        for (std::int32_t i = series->BeginIndex(); i < series->EndIndex(); ++i) out.push_back(series->GetBar(i)->number);
        return out;
    }

    CZQKLineSeries* series = nullptr;
};

// ---- minute -----------------------------------------------------------------

struct NewestMinuteCase {
    // The record sent in, then the time and volume the newest bar should end up with, then the
    // index the aggregation should report.
    std::int64_t time;
    std::int32_t volume;
    std::int64_t keptTime;
    std::int32_t keptVolume;
    std::int32_t firstChanged;
};

std::ostream& operator<<(std::ostream& os, const NewestMinuteCase& c) {
    return os << c.time << " volume " << c.volume;
}

class NewestMinuteTest : public SeriesFixture, public ::testing::WithParamInterface<NewestMinuteCase> {};

// The newest bar is 10:05:30 with volume 100. A later time replaces it even at equal volume, and
// an earlier time replaces it if the volume is larger, which sets the bar's time back to 10:05:10.
// Earlier and smaller is ignored, and the report is then 2, the end index, rather than kUntouched.
TEST_P(NewestMinuteTest, NewerOrFullerRecordReplacesTheBar) {
    const NewestMinuteCase& c = GetParam();
    Make(ZQPeriodMinute);
    Add({Tick(At(10, 4), kDay7, 1.0, 80), Tick(At(10, 5, 30), kDay7, 2.0, 100)});
    EXPECT_EQ(Add({Tick(c.time, kDay7, 3.0, c.volume)}), c.firstChanged);
    ASSERT_EQ(series->Count(), 2);
    EXPECT_EQ(series->GetBar(1)->time, c.keptTime);
    EXPECT_EQ(series->GetBar(1)->volume, c.keptVolume);
    EXPECT_EQ(series->GetBar(1)->number, series->BarNumber(c.keptTime, ZQPeriodMinute));
}

INSTANTIATE_TEST_SUITE_P(Live, NewestMinuteTest,
                         ::testing::Values(NewestMinuteCase{At(10, 5, 50), 100, At(10, 5, 50), 100, 1},
                                           NewestMinuteCase{At(10, 5, 10), 90, At(10, 5, 30), 100, 2},
                                           NewestMinuteCase{At(10, 5, 10), 120, At(10, 5, 10), 120, 1}));

// The newest bar's time, the record that follows it with its trading day, and whether that record
// should be taken.
struct GapCase {
    std::int64_t last;
    std::int64_t next, nextTradingDay;
    bool accepted;
};

std::ostream& operator<<(std::ostream& os, const GapCase& c) { return os << c.last << " then " << c.next; }

class MinuteGapTest : public SeriesFixture, public ::testing::WithParamInterface<GapCase> {};

// Neighbours are judged by session minute and not by the clock. 10:05 is minute 185 and 10:07 is
// 187, so 186 is missing and the record is dropped. 11:29 and 13:30 are minutes 254 and 255 and
// follow each other directly. A new trading day is accepted without this check, as the last case
// shows.
TEST_P(MinuteGapTest, AMissingSessionMinuteOnTheSameDayDropsTheRecord) {
    const GapCase& c = GetParam();
    Make(ZQPeriodMinute);
    Add({Tick(c.last, kDay7, 1.0)});
    const std::int32_t changed = Add({Tick(c.next, c.nextTradingDay, 2.0)});
    EXPECT_EQ(series->Count(), c.accepted ? 2 : 1);
    EXPECT_EQ(changed, c.accepted ? 1 : kUntouched);
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, MinuteGapTest,
    ::testing::Values(GapCase{At(10, 5), At(10, 6), kDay7, true}, GapCase{At(10, 5), At(10, 7), kDay7, false},
                      GapCase{At(11, 29), At(13, 30), kDay7, true},  // across the lunch break
                      GapCase{At(10, 14), At(10, 30), kDay7, true},
                      GapCase{Bj(2026, 1, 6, 22, 59), At(9, 0), kDay7, true},  // night to morning
                      GapCase{At(14, 59), At(21, 0), Bj(2026, 1, 8), true},    // next trading day
                      GapCase{At(9, 30), At(9, 45), Bj(2026, 1, 8), true}));

// Older records must reach right up to the first bar. A batch ending at 10:03 leaves 10:04 open
// before 10:05 and is dropped whole; one ending at 10:04 fits and takes indexes -2 and -1.
TEST_F(SeriesFixture, MinuteOlderBatchWithAGapIsDropped) {
    Make(ZQPeriodMinute);
    Add({Tick(At(10, 5), kDay7, 1.0)});
    EXPECT_EQ(Add({Tick(At(10, 2), kDay7, 2.0), Tick(At(10, 3), kDay7, 2.0)}), kUntouched);
    EXPECT_EQ(series->Count(), 1);
    EXPECT_EQ(Add({Tick(At(10, 3), kDay7, 2.0), Tick(At(10, 4), kDay7, 2.0)}), -2);
    EXPECT_EQ(Times(), (std::vector<std::int64_t>{At(10, 3), At(10, 4), At(10, 5)}));
}

class MinuteHistoryTest : public SeriesFixture {
protected:
    // Three bars at indexes 0 to 2, each stamped at second 30. Records sent later for the same
    // minutes carry other seconds, so a bar's time tells which record it came from.
    void SetUp() override {
        Make(ZQPeriodMinute);
        Add({Rec(At(10, 0, 30), kDay7, 1, 1, 1, 1, 10), Rec(At(10, 1, 30), kDay7, 2, 2, 2, 2, 20),
             Rec(At(10, 2, 30), kDay7, 3, 3, 3, 3, 30)});
    }
};

// The batch begins before the first bar and ends after the last. The three older minutes take
// indexes -3 to -1, the records for 10:00 and 10:01 are ignored despite their larger volume,
// 10:02:50 is merged into the newest bar, and the last two are appended as 3 and 4.
TEST_F(MinuteHistoryTest, CoveringBatchGoesInFrontMergesAndAppends) {
    const std::int32_t changed =
        Add({Tick(At(9, 57), kDay7, 0.5), Tick(At(9, 58), kDay7, 0.6), Tick(At(9, 59), kDay7, 0.7),
             Tick(At(10, 0), kDay7, 9.0, 99), Tick(At(10, 1), kDay7, 9.0, 99), Rec(At(10, 2, 50), kDay7, 8, 9, 2, 7, 35),
             Tick(At(10, 3), kDay7, 4.0), Tick(At(10, 4), kDay7, 5.0)});
    EXPECT_EQ(changed, -3);
    EXPECT_EQ(series->Base(), 3);
    EXPECT_EQ(Times(), (std::vector<std::int64_t>{At(9, 57), At(9, 58), At(9, 59), At(10, 0, 30), At(10, 1, 30),
                                                   At(10, 2, 50), At(10, 3), At(10, 4)}));
    // Indexes handed out before keep naming the same bars.
    EXPECT_EQ(series->GetBar(0)->close, 1.0);
    EXPECT_EQ(series->GetBar(0)->volume, 10);
    // The merge keeps the bar's open of 3 and takes close and volume from the later record. High
    // and low are the extremes of the two.
    const ZQKLineBar& merged = *series->GetBar(2);
    EXPECT_EQ(merged.open, 3.0);
    EXPECT_EQ(merged.close, 7.0);
    EXPECT_EQ(merged.high, 9.0);
    EXPECT_EQ(merged.low, 2.0);
    EXPECT_EQ(merged.volume, 35);
    // 09:57 is 57 minutes after 09:00, which is session minute 120.
    EXPECT_EQ(series->GetBar(-3)->number, 177);
    EXPECT_EQ(series->GetBar(4)->number, 184);
}

// The batch ends in the minute of the first bar. Its 10:00:10 record replaces that bar although it
// is earlier and has the smaller volume, 5 against 10, unlike a live record for the newest minute.
// Index 0 still names that minute.
TEST_F(MinuteHistoryTest, OlderBatchReplacesTheFirstBarOfItsMinute) {
    EXPECT_EQ(Add({Tick(At(9, 58), kDay7, 0.6), Tick(At(9, 59), kDay7, 0.7), Tick(At(10, 0, 10), kDay7, 7.0, 5)}), -2);
    EXPECT_EQ(Times(), (std::vector<std::int64_t>{At(9, 58), At(9, 59), At(10, 0, 10), At(10, 1, 30), At(10, 2, 30)}));
    EXPECT_EQ(series->GetBar(0)->close, 7.0);
    EXPECT_EQ(series->GetBar(-2)->number, 178);
}

// The batch starts at a minute the series already has in its middle, and that bar keeps its close
// of 2. The newest minute is replaced by the later record and 10:03 is appended, so the first
// change is at index 2.
TEST_F(MinuteHistoryTest, BatchStartingInsideRenewsTheNewestMinute) {
    EXPECT_EQ(Add({Tick(At(10, 1), kDay7, 6.0), Tick(At(10, 2, 40), kDay7, 8.0), Tick(At(10, 3), kDay7, 9.0)}), 2);
    EXPECT_EQ(Times(), (std::vector<std::int64_t>{At(10, 0, 30), At(10, 1, 30), At(10, 2, 40), At(10, 3)}));
    EXPECT_EQ(series->GetBar(1)->close, 2.0);
    EXPECT_EQ(series->GetBar(2)->close, 8.0);
}

// Neither batch reaches the newest minute. The second one also brings 09:59, which the series
// lacks, but it is not added, because the batch goes past the first bar and stops inside.
TEST_F(MinuteHistoryTest, BatchesEndingInsideChangeNothing) {
    const auto before = Times();
    EXPECT_EQ(Add({Tick(At(10, 1, 10), kDay7, 6.0)}), kUntouched);
    EXPECT_EQ(Add({Tick(At(9, 59), kDay7, 6.0), Tick(At(10, 1), kDay7, 6.0)}), kUntouched);
    EXPECT_EQ(Times(), before);
    EXPECT_EQ(series->GetBar(1)->close, 2.0);
}

// A large history batch goes in front in one piece and keeps every index.
TEST_F(MinuteHistoryTest, LongHistoryKeepsIndexesStable) {
    // These are the minutes 09:00 to 09:59, numbers 120 to 179, which join the first bar at 180
    // without a hole. Minute m lands at index m - 60, so index -1 holds 09:59 with close 159.
    std::vector<ZQKLineRecord> older;
    for (int m = 0; m < 60; ++m) older.push_back(Tick(At(9, 0) + m * 60, kDay7, 100.0 + m));
    EXPECT_EQ(Add(older), -60);
    EXPECT_EQ(series->BeginIndex(), -60);
    EXPECT_EQ(series->EndIndex(), 3);
    EXPECT_EQ(series->GetBar(-60)->close, 100.0);
    EXPECT_EQ(series->GetBar(-1)->close, 159.0);
    EXPECT_EQ(series->GetBar(0)->close, 1.0);
}

// ---- hour ------------------------------------------------------------------------

TEST_F(SeriesFixture, HourRecordOfTheNewestHourMergesKeepingTheOpen) {
    // Hours are counted in session minutes: 09:30 is minute 150, and 150 / 60 gives hour 2, the
    // same as 09:00. The record is merged, and its volume of 150 replaces the bar's 100 instead of
    // being added to it. A merge into the newest hour reports the end index, here 1.
    Make(ZQPeriodHour);
    Add({Rec(At(9, 0), kDay7, 10, 12, 9, 11, 100)}, ZQPeriodHour);
    ASSERT_EQ(series->GetBar(0)->number, 2);
    EXPECT_EQ(Add({Rec(At(9, 30), kDay7, 13, 13.5, 8, 13, 150)}), 1);
    ASSERT_EQ(series->Count(), 1);
    const ZQKLineBar& b = *series->GetBar(0);
    EXPECT_EQ(b.open, 10.0);
    EXPECT_EQ(b.close, 13.0);
    EXPECT_EQ(b.high, 13.5);
    EXPECT_EQ(b.low, 8.0);
    EXPECT_EQ(b.volume, 150);
    EXPECT_EQ(b.time, At(9, 30));

    // 11:20 is two session hours on: dropped. 10:05 opens hour 3.
    EXPECT_EQ(Add({Tick(At(11, 20), kDay7, 14.0)}), kUntouched);
    // 10:05 is session minute 185, hour 3, while 11:20 is minute 245, hour 4. The dropped record
    // left the series at hour 2, so hour 3 is still the next one.
    EXPECT_EQ(Add({Tick(At(10, 5), kDay7, 14.0)}), 1);
    EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{2, 3}));
}

// The 09:00 record falls in hour 2 like the first bar, but lies before the bar's own 09:20. It
// therefore supplies the open and widens high and low, while close, volume and time stay those of
// the later record. The other two records become the bars at -2 and -1.
TEST_F(SeriesFixture, HourHistoryOpensTheFirstBarOfItsHour) {
    Make(ZQPeriodHour);
    Add({Rec(At(9, 20), kDay7, 10, 12, 9, 11, 100)}, ZQPeriodHour);
    EXPECT_EQ(Add({Tick(Bj(2026, 1, 6, 21, 0), kDay7, 1.0), Tick(Bj(2026, 1, 6, 22, 0), kDay7, 2.0),
                   Rec(At(9, 0), kDay7, 5, 13, 4, 6, 40)},
                  ZQPeriodHour),
              -2);
    EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{0, 1, 2}));
    const ZQKLineBar& b = *series->GetBar(0);
    EXPECT_EQ(b.open, 5.0);
    EXPECT_EQ(b.high, 13.0);
    EXPECT_EQ(b.low, 4.0);
    EXPECT_EQ(b.close, 11.0);
    EXPECT_EQ(b.volume, 100);
    EXPECT_EQ(b.time, At(9, 20));
}

// Hour 2 of the day before is another bar, not the first bar's opening.
TEST_F(SeriesFixture, HourHistoryOfAnotherDayIsNotMergedIntoTheFirstBar) {
    // Both records have hour number 2, so the number alone cannot tell them apart; the trading day
    // has to be compared as well. The older one becomes a bar of its own at index -1.
    Make(ZQPeriodHour);
    Add({Rec(At(9, 20), kDay7, 10, 12, 9, 11, 100)}, ZQPeriodHour);
    EXPECT_EQ(Add({Rec(Bj(2026, 1, 6, 9, 20), Bj(2026, 1, 6), 5, 13, 4, 6, 40)}, ZQPeriodHour), -1);
    ASSERT_EQ(series->Count(), 2);
    EXPECT_EQ(series->GetBar(0)->open, 10.0);
    EXPECT_EQ(series->GetBar(-1)->open, 5.0);
}

// ---- day -------------------------------------------------------------------------

TEST_F(SeriesFixture, DayBarTakesLiveMinutesOfItsTradingDay) {
    // No sessions are set here, so day bars are matched by trading day alone. The live record
    // belongs to the newest day and is merged, and the report is 3, the end index, as with a
    // merged hour.
    Make(ZQPeriodDay, nullptr);
    Add({Rec(Bj(2026, 1, 5, 9), Bj(2026, 1, 5), 1, 2, 0.5, 1.5, 500), Rec(Bj(2026, 1, 6, 9), Bj(2026, 1, 6), 1, 2, 0.5, 1.5, 500),
         Rec(At(9, 0), kDay7, 1, 2, 0.8, 1.5, 500)},
        ZQPeriodDay);
    EXPECT_EQ(Add({Rec(At(10, 0), kDay7, 3, 6, 0.7, 5, 700)}), 3);
    ASSERT_EQ(series->Count(), 3);
    // The reference is kept across the next merge, which changes the bar in place. It is not used
    // after the new day is appended, as that may move the storage.
    ZQKLineBar& b = *series->GetBar(2);
    EXPECT_EQ(b.open, 1.0);
    EXPECT_EQ(b.close, 5.0);
    EXPECT_EQ(b.high, 6.0);
    EXPECT_EQ(b.low, 0.7);
    EXPECT_EQ(b.volume, 700);  // the minute record's running day total
    EXPECT_EQ(b.time, At(10, 0));
    // An earlier record only widens the range.
    Add({Rec(At(9, 30), kDay7, 3, 7, 0.7, 4, 650)});
    EXPECT_EQ(b.close, 5.0);
    EXPECT_EQ(b.volume, 700);
    EXPECT_EQ(b.high, 7.0);
    EXPECT_EQ(b.time, At(10, 0));
    // The next trading day opens a new bar.
    EXPECT_EQ(Add({Rec(Bj(2026, 1, 7, 21, 0), Bj(2026, 1, 8), 5, 5, 5, 5, 10)}), 3);
    EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{0, 1, 2, 3}));
}

// The history ends with a record for the first bar's own day. That record is from 15:00 and the
// bar from 09:00, so here the history is the later of the two: it supplies close, volume and time,
// and the bar keeps its open.
TEST_F(SeriesFixture, DayHistoryMergesIntoTheFirstBarAndNumbersByYear) {
    Make(ZQPeriodDay, nullptr);
    Add({Rec(Bj(2026, 1, 5, 9), Bj(2026, 1, 5), 1, 2, 0.5, 1.5, 500), Rec(Bj(2026, 1, 6, 9), Bj(2026, 1, 6), 1, 2, 0.5, 1.5, 500),
         Rec(At(9, 0), kDay7, 1, 2, 0.8, 1.5, 500)},
        ZQPeriodDay);
    EXPECT_EQ(Add({Tick(Bj(2025, 12, 30, 15), Bj(2025, 12, 30), 1.0), Tick(Bj(2025, 12, 31, 15), Bj(2025, 12, 31), 1.0),
                   Rec(Bj(2026, 1, 5, 15), Bj(2026, 1, 5), 9, 9, 0.1, 8, 900)},
                  ZQPeriodDay),
              -2);
    // Numbers count the day bars the series holds within a year and restart at 0 with the new one.
    // Putting history in front can therefore start a second count.
    EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{0, 1, 0, 1, 2}));
    const ZQKLineBar& first = *series->GetBar(0);
    EXPECT_EQ(first.open, 1.0);  // the bar's own record is the earlier one
    EXPECT_EQ(first.close, 8.0);
    EXPECT_EQ(first.volume, 900);
    EXPECT_EQ(first.high, 9.0);
    EXPECT_EQ(first.low, 0.1);
    EXPECT_EQ(first.time, Bj(2026, 1, 5, 15));
}

// The batch has the 5th to the 8th and the series already holds the 6th and 7th. Those two keep
// their closes of 6 and 7 rather than taking 56 and 57. The 5th goes in front and the 8th at the
// end, and the report names the lower index, -1.
TEST_F(SeriesFixture, DayBatchCoveringTheSeriesAddsOnlyNewDays) {
    Make(ZQPeriodDay, nullptr);
    Add({Tick(Bj(2026, 1, 6, 15), Bj(2026, 1, 6), 6.0), Tick(At(15, 0), kDay7, 7.0)}, ZQPeriodDay);
    std::vector<ZQKLineRecord> batch;
    // The trading days carry the hour 01:00 where the series has midnight. They still count as the
    // same days.
    for (int d = 5; d <= 8; ++d) batch.push_back(Tick(Bj(2026, 1, d, 15), Bj(2026, 1, d, 1), 50.0 + d));
    EXPECT_EQ(Add(batch, ZQPeriodDay), -1);
    EXPECT_EQ(Times(), (std::vector<std::int64_t>{Bj(2026, 1, 5, 15), Bj(2026, 1, 6, 15), At(15, 0), Bj(2026, 1, 8, 15)}));
    EXPECT_EQ(series->GetBar(0)->close, 6.0);
    EXPECT_EQ(series->GetBar(1)->close, 7.0);
    EXPECT_EQ(Numbers(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    // A batch inside the series changes nothing.
    EXPECT_EQ(Add({batch[1], batch[2]}, ZQPeriodDay), kUntouched);
    EXPECT_EQ(series->Count(), 4);
}

// ---- every unit: history in the unit, then live minute records ----------------------

struct UnitCase {
    const char* name;
    std::int32_t unit;
    std::int32_t historyUnit;
    std::vector<ZQKLineRecord> history;  // three consecutive periods, oldest first
    ZQKLineRecord sameLive;              // a minute record in the last period
    ZQKLineRecord nextLive;              // a minute record opening the next period
    std::vector<std::int32_t> numbers;   // of the four bars
};

std::ostream& operator<<(std::ostream& os, const UnitCase& c) { return os << c.name; }

class EveryUnitTest : public SeriesFixture, public ::testing::WithParamInterface<UnitCase> {};

// Two ways of feeding one series: a history batch in the series' own unit, then minute records as
// they come in live. The first live record must change the last bar without adding one, and the
// second must open a new bar at index 3.
TEST_P(EveryUnitTest, HistoryThenLiveMinutes) {
    const UnitCase& c = GetParam();
    Make(c.unit);
    EXPECT_EQ(Add(c.history, c.historyUnit), 0);
    ASSERT_EQ(series->Count(), 3);

    Add({c.sameLive});
    ASSERT_EQ(series->Count(), 3);
    const ZQKLineBar& last = *series->GetBar(2);
    EXPECT_EQ(last.close, c.sameLive.close);
    EXPECT_EQ(last.high, c.sameLive.high);
    // The live low of 13 is above the bar's low of 8, so the low from history has to survive the
    // merge, and so does the open.
    EXPECT_EQ(last.low, c.history[2].low);
    EXPECT_EQ(last.open, c.history[2].open);
    EXPECT_EQ(last.time, c.sameLive.time);

    EXPECT_EQ(Add({c.nextLive}), 3);
    ASSERT_EQ(series->Count(), 4);
    EXPECT_EQ(series->GetBar(3)->close, c.nextLive.close);
    EXPECT_EQ(series->GetBar(3)->time, c.nextLive.time);
    EXPECT_EQ(Numbers(), c.numbers);
}

ZQKLineRecord Bar(std::int64_t time, std::int64_t tradingDay) { return Rec(time, tradingDay, 10, 12, 8, 11, 100); }
// The price 13 lies above the high of 12 in Bar, so a merge is seen in both close and high. The
// volume is larger too.
ZQKLineRecord Live(std::int64_t time, std::int64_t tradingDay) { return Rec(time, tradingDay, 13, 13, 13, 13, 120); }

// Each unit has its own numbering. Days restart with the year: 31 December is 0, then 5 January is
// 0 again. Months count from January as 0. The three quarter bars are dated January, February and
// March, share number 0 and still stay three bars, and April is quarter 1. Weeks and years have
// number 0 throughout, so their bars cannot be told apart by number.
INSTANTIATE_TEST_SUITE_P(
    Units, EveryUnitTest,
    ::testing::Values(
        UnitCase{"minute", ZQPeriodMinute, ZQPeriodMinute,
                 {Bar(At(9, 0), kDay7), Bar(At(9, 1), kDay7), Bar(At(9, 2), kDay7)},
                 // A live minute carries the whole newest minute and replaces it.
                 Rec(At(9, 2, 30), kDay7, 10, 13, 8, 13, 120), Live(At(9, 3), kDay7), {120, 121, 122, 123}},
        UnitCase{"hour", ZQPeriodHour, ZQPeriodHour,
                 {Bar(Bj(2026, 1, 6, 21), kDay7), Bar(Bj(2026, 1, 6, 22), kDay7), Bar(At(9, 0), kDay7)},
                 Live(At(9, 30), kDay7), Live(At(10, 1), kDay7), {0, 1, 2, 3}},
        UnitCase{"day", ZQPeriodDay, ZQPeriodDay,
                 {Bar(Bj(2025, 12, 31, 9), Bj(2025, 12, 31)), Bar(Bj(2026, 1, 5, 9), Bj(2026, 1, 5)),
                  Bar(Bj(2026, 1, 6, 9), Bj(2026, 1, 6))},
                 Live(Bj(2026, 1, 6, 10), Bj(2026, 1, 6)), Live(At(9, 0), kDay7), {0, 0, 1, 2}},
        UnitCase{"week", ZQPeriodWeek, ZQPeriodWeek,
                 {Bar(Bj(2026, 1, 5, 9), Bj(2026, 1, 5)), Bar(Bj(2026, 1, 12, 9), Bj(2026, 1, 12)),
                  Bar(Bj(2026, 1, 19, 9), Bj(2026, 1, 19))},
                 Live(Bj(2026, 1, 21, 10), Bj(2026, 1, 21)), Live(Bj(2026, 1, 26, 9), Bj(2026, 1, 26)), {0, 0, 0, 0}},
        UnitCase{"month", ZQPeriodMonth, ZQPeriodMonth,
                 {Bar(Bj(2026, 1, 5, 9), Bj(2026, 1, 5)), Bar(Bj(2026, 2, 2, 9), Bj(2026, 2, 2)),
                  Bar(Bj(2026, 3, 2, 9), Bj(2026, 3, 2))},
                 Live(Bj(2026, 3, 20, 10), Bj(2026, 3, 20)), Live(Bj(2026, 4, 1, 9), Bj(2026, 4, 1)), {0, 1, 2, 3}},
        UnitCase{"quarter", ZQPeriodQuarter, ZQPeriodQuarter,
                 {Bar(Bj(2026, 1, 5, 9), Bj(2026, 1, 5)), Bar(Bj(2026, 2, 2, 9), Bj(2026, 2, 2)),
                  Bar(Bj(2026, 3, 2, 9), Bj(2026, 3, 2))},
                 Live(Bj(2026, 3, 20, 10), Bj(2026, 3, 20)), Live(Bj(2026, 4, 1, 9), Bj(2026, 4, 1)), {0, 0, 0, 1}},
        UnitCase{"year", ZQPeriodYear, ZQPeriodYear,
                 {Bar(Bj(2023, 1, 3, 9), Bj(2023, 1, 3)), Bar(Bj(2024, 1, 2, 9), Bj(2024, 1, 2)),
                  Bar(Bj(2025, 1, 2, 9), Bj(2025, 1, 2))},
                 Live(Bj(2025, 12, 31, 10), Bj(2025, 12, 31)), Live(Bj(2026, 1, 5, 9), Bj(2026, 1, 5)), {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

}  // namespace
