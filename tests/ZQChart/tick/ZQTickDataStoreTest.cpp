// The instrument's minute store: minute indexes of times, minutes per day of a
// session text, bulk and last-record feeding in order, out of order and with
// gaps (each reporting the indexes it wrote), the trading-day test across
// midnight and weekends, the calendar kept against a bad text, the registry
// and the counters through which charts catch up.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ZQTickDataStore.h"
#include "ZQTickTestSupport.h"

using ZQChartTest::Bj;
using ZQTickTest::kDayOnly;
using ZQTickTest::kNight;
using ZQTickTest::kPastMidnight;
using ZQTickTest::Tick;

namespace {

CZQTickDataStore StoreWith(const char* sessions) {
    CZQTickDataStore store(ZQChartTest::NewInstrument("store"));
    EXPECT_TRUE(store.SetSessions(sessions));
    return store;
}

struct MinuteCase {
    const char* sessions;
    int hour, minute;
    std::int32_t expected;
};

// The day-only sessions last 75, 60 and 90 minutes, so 13:31 is 75 + 60 + 1 = 136 and the close is
// 225. Evening sessions count first: the one past midnight is 330 minutes long, so 00:00 is 180
// and 10:15 is 330 + 75 = 405.
const MinuteCase kMinuteCases[] = {
    {kDayOnly, 9, 0, 0},        {kDayOnly, 10, 15, 75},     {kDayOnly, 10, 20, 75},  // a break counts as its start
    {kDayOnly, 10, 31, 76},     {kDayOnly, 13, 29, 135},    {kDayOnly, 13, 31, 136},
    {kDayOnly, 15, 0, 225},     {kDayOnly, 8, 0, 0},        {kDayOnly, 15, 30, 0},  // after the close: next day
    {kPastMidnight, 21, 0, 0},  {kPastMidnight, 21, 30, 30}, {kPastMidnight, 23, 59, 179},
    {kPastMidnight, 0, 0, 180}, {kPastMidnight, 1, 0, 240},  {kPastMidnight, 2, 30, 330},
    {kPastMidnight, 8, 0, 330}, {kPastMidnight, 9, 0, 330},  {kPastMidnight, 10, 15, 405},
    {kNight, 21, 0, 0},         {kNight, 22, 59, 119},       {kNight, 23, 30, 120},
    {kNight, 9, 0, 120},        {kNight, 14, 59, 344},       {kNight, 15, 0, 345},
};

TEST(TickStoreTest, MinuteIndexCountsSessionMinutesBeforeTheTime) {
    for (const MinuteCase& c : kMinuteCases) {
        CZQTickDataStore store = StoreWith(c.sessions);
        EXPECT_EQ(store.MinuteIndex(Bj(2026, 1, 8, c.hour, c.minute)), c.expected)
            << c.sessions << " at " << c.hour << ":" << c.minute;
    }
    // Without a session text there is nothing to count, so even a mid-morning time gives 0.
    CZQTickDataStore none(ZQChartTest::NewInstrument("store"));
    EXPECT_EQ(none.MinuteIndex(Bj(2026, 1, 8, 10, 0)), 0);
}

// Two tests use this fixture and expect opposite things: the minute index follows the machine's
// zone, the trading day does not.
class TickStoreUtcTest : public ZQTickTest::UtcZoneTest {};

TEST_F(TickStoreUtcTest, MinuteIndexReadsTheMachinesClock) {
    CZQTickDataStore store = StoreWith(kDayOnly);
    // 10:31 at UTC+8 is 02:31 here, before the first session; 10:31 here is 76.
    EXPECT_EQ(store.MinuteIndex(Bj(2026, 1, 8, 10, 31)), 0);
    EXPECT_EQ(store.MinuteIndex(Bj(2026, 1, 8, 18, 31)), 76);
}

// 0 and -1 are different answers: 0 is for a text that reads but whose sessions have no length, -1
// for one that cannot be used. The row that overflows is 99999999 * 60 = 5999999940 minutes.
TEST(TickStoreTest, MinutesPerDayOfSessionTexts) {
    const struct {
        const char* text;
        std::int32_t minutes;
    } cases[] = {
        {kDayOnly, 225},
        {kPastMidnight, 405},
        {kNight, 345},
        {"09:00-10:15,10:30-11:30,", 135},  // an empty last part is skipped
        {"09:00-10:15,  ", 75},
        {"09:00-09:00", 0},
        {" 09:00- 10:15", 75},              // read like atoi: blanks first
        {"9:0x-10:15", 75},                 // digits up to the first other character
        {"09:00-10:15-11:00", -1},          // three pieces
        {"0900-1015", -1},                  // no colon
        {"09:00-10:15,,10:30-11:30", -1},   // an empty part inside
        {",", -1},                          // a separator in the first character does not split
        {"99999999:00-0:00", -1},           // more minutes than an int32 holds
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(MinutesPerDay(c.text), c.minutes) << '"' << c.text << '"';
    EXPECT_EQ(MinutesPerDay(nullptr), -1);
}

// ---- feeding ------------------------------------------------------------------------------

// A time code: day of January 2026 x 10000 + hhmm (day 0 means the 8th).
std::int64_t T(int code) {
    // A code of up to four digits is a time on the 8th, so 900 is 09:00. Longer codes carry the
    // day in front: 72357 is the 7th at 23:57.
    const int day = code / 10000 == 0 ? 8 : code / 10000;
    return Bj(2026, 1, day, code % 10000 / 100, code % 100);
}

// Put into first and last before each feed, so it must stay outside the indexes the cases reach.
// Finding it afterwards means the feed reported no write.
constexpr std::int32_t kUntouched = 9999;

// One feed and what it must report. The two indexes are inclusive, and newDay can be true while
// both stay untouched: a last record of a new day empties the store and is itself dropped.
struct Step {
    bool bulk;
    std::vector<int> codes;
    std::int32_t first, last;  // kUntouched: not written
    bool newDay;
};

// A stored record: its time code and the number (from 1) of the step that wrote it.
struct Stored {
    int code;
    int step;
};

struct FeedCase {
    std::string name;
    const char* sessions;
    std::vector<Step> steps;
    std::int32_t begin;
    std::vector<Stored> stored;  // in index order from begin
};

std::ostream& operator<<(std::ostream& os, const FeedCase& c) { return os << c.name; }

// With the opening at 08:55, 09:00 is minute 5, so 08:58 and 08:59 are session minutes that can go
// in front of a load starting at 09:00.
const char* const k0855 = "08:55-10:15,10:30-11:30";

// The first bulk load starts at index 0. A last record may overwrite a stored minute, follow the
// newest by one or go in front; 09:05 after 09:02 would leave a hole and is dropped. Bulk records
// after a gap are packed, so 09:10 after 09:02 gets index 3, not 10, and a last record of 09:03 in
// front of 09:05 gets -1, not -2. When a new day arrives as a last record, the store is emptied
// and the next last record is dropped too, because no load has started the day.
std::vector<FeedCase> FeedCases() {
    return {
        {"BulkThenTheNextMinute", kDayOnly,
         {{true, {900, 901, 902}, 0, 2, false}, {false, {903}, 3, 3, false}}, 0,
         {{900, 1}, {901, 1}, {902, 1}, {903, 2}}},
        {"LastTwoMinutesAheadIsDropped", kDayOnly,
         {{true, {900, 901, 902}, 0, 2, false}, {false, {905}, kUntouched, kUntouched, false}}, 0,
         {{900, 1}, {901, 1}, {902, 1}}},
        {"LastOverwritesAnOlderMinuteAndReportsIt", kDayOnly,
         {{true, {900, 901, 902}, 0, 2, false}, {false, {901}, 1, 1, false}}, 0,
         {{900, 1}, {901, 2}, {902, 1}}},
        {"LastOutOfOrder", kDayOnly,
         {{true, {900, 901, 902, 903}, 0, 3, false},
          {false, {904}, 4, 4, false},
          {false, {902}, 2, 2, false},
          {false, {904}, 4, 4, false},
          {false, {905}, 5, 5, false}},
         0, {{900, 1}, {901, 1}, {902, 3}, {903, 1}, {904, 4}, {905, 5}}},
        {"OlderMinutesGoInFront", k0855,
         {{true, {900, 901, 902}, 0, 2, false}, {true, {858, 859}, -2, -1, false}}, -2,
         {{858, 2}, {859, 2}, {900, 1}, {901, 1}, {902, 1}}},
        {"BulkOverlappingTheFrontAndTheRun", kDayOnly,
         {{true, {905, 906, 907}, 0, 2, false}, {true, {903, 904, 905, 906, 907, 908, 909}, -2, 4, false}}, -2,
         {{903, 2}, {904, 2}, {905, 2}, {906, 2}, {907, 2}, {908, 2}, {909, 2}}},
        {"BulkInsideTheRun", kDayOnly,
         {{true, {900, 901, 902, 903, 904}, 0, 4, false}, {true, {902, 903}, 2, 3, false}}, 0,
         {{900, 1}, {901, 1}, {902, 2}, {903, 2}, {904, 1}}},
        // A gap before or after the run: the records close it up at the run's
        // end, and the indexes they got are the ones reported.
        {"BulkWithAGapBefore", kDayOnly,
         {{true, {910, 911, 912}, 0, 2, false}, {true, {900, 901, 902}, -3, -1, false}}, -3,
         {{900, 2}, {901, 2}, {902, 2}, {910, 1}, {911, 1}, {912, 1}}},
        {"BulkWithAGapAfter", kDayOnly,
         {{true, {900, 901, 902}, 0, 2, false}, {true, {910, 911}, 3, 4, false}}, 0,
         {{900, 1}, {901, 1}, {902, 1}, {910, 2}, {911, 2}}},
        {"LastBeforeTheRunGoesInFront", kDayOnly,
         {{true, {905, 906}, 0, 1, false}, {false, {903}, -1, -1, false}}, -1, {{903, 2}, {905, 1}, {906, 1}}},
        // After a gap the newest record's index differs from its minute; its
        // minute again overwrites it, the minute after it follows it.
        {"NewestMinuteAgainAfterAGap", kDayOnly,
         {{true, {900, 901, 902}, 0, 2, false},
          {true, {910, 911}, 3, 4, false},
          {false, {911}, 4, 4, false},
          {false, {912}, 5, 5, false}},
         0, {{900, 1}, {901, 1}, {902, 1}, {910, 2}, {911, 3}, {912, 4}}},
        {"NewDayByBulk", kDayOnly,
         {{true, {70900, 70901}, 0, 1, false}, {true, {80900, 80901, 80902}, 0, 2, true}}, 0,
         {{80900, 2}, {80901, 2}, {80902, 2}}},
        {"NewDayByLastEmptiesAndDrops", kDayOnly,
         {{true, {70900, 70901}, 0, 1, false},
          {false, {80900}, kUntouched, kUntouched, true},
          {false, {80901}, kUntouched, kUntouched, false}},
         0, {}},
        // Thursday's trading day opens on Wednesday at 21:00 and runs past
        // midnight: 00:00 is the same day; Thursday's evening is the next one.
        {"NightPastMidnight", kPastMidnight,
         {{true, {72357, 72358, 72359}, 0, 2, false},
          {false, {80000}, 3, 3, false},
          {false, {80001}, 4, 4, false},
          {false, {80001}, 4, 4, false},
          {false, {80002}, 5, 5, false},
          {false, {82100}, kUntouched, kUntouched, true}},
         0, {}},
        // Monday's trading day opens on Friday evening, past midnight into Saturday.
        {"FridayNightPastMidnightThenMonday", kPastMidnight,
         {{true, {92358, 92359}, 0, 1, false},
          {false, {100000}, 2, 2, false},
          {false, {100001}, 3, 3, false},
          {true, {100002, 100003}, 4, 5, false}},
         0, {{92358, 1}, {92359, 1}, {100000, 2}, {100001, 3}, {100002, 4}, {100003, 4}}},
        {"FridayNightThenMondayMorning", kNight,
         {{true, {92258, 92259}, 0, 1, false},
          {false, {120900}, 2, 2, false},
          {false, {120901}, 3, 3, false},
          {false, {122100}, kUntouched, kUntouched, true}},
         0, {}},
        {"DayOnlyFridayThenMondayIsANewDay", kDayOnly,
         {{true, {91459, 91500}, 0, 1, false}, {true, {120900}, 0, 0, true}}, 0, {{120900, 2}}},
    };
}

class TickStoreFeedTest : public ::testing::TestWithParam<FeedCase> {};

TEST_P(TickStoreFeedTest, StoresAtTheReportedIndexes) {
    const FeedCase& c = GetParam();
    CZQTickDataStore store = StoreWith(c.sessions);
    int number = 0;
    for (const Step& step : c.steps) {
        ++number;
        SCOPED_TRACE("step " + std::to_string(number));
        std::vector<ZQTickMarketData> records;
        // The price carries two marks: the whole part is the time code and the hundredths are the
        // step, so 901 fed in step 2 is 901.02. This tells an overwritten record from one left
        // alone.
        for (int code : step.codes) records.push_back(Tick(T(code), code + 0.01 * number));
        std::int32_t first = kUntouched, last = kUntouched;
        bool newDay = false;
        if (step.bulk) {
            store.FeedRecords(records.data(), static_cast<std::int32_t>(records.size()), first, last, newDay);
        } else {
            store.FeedLastRecord(records[0], first, last, newDay);
        }
        EXPECT_EQ(first, step.first);
        EXPECT_EQ(last, step.last);
        EXPECT_EQ(newDay, step.newDay);
        // Every index reported holds a record of this step.
        for (std::int32_t i = first; first != kUntouched && i <= last; ++i) {
            ASSERT_NE(store.Records().At(i), nullptr) << i;
            const double price = store.Records().At(i)->price;
            // Cutting off the whole part leaves the step's hundredths. The subtraction loses
            // digits for large codes, hence the tolerance.
            EXPECT_NEAR(price - static_cast<int>(price), 0.01 * number, 1e-6) << i;
        }
    }
    ASSERT_EQ(store.Records().Count(), static_cast<std::int32_t>(c.stored.size()));
    EXPECT_EQ(store.Records().BeginIndex(), c.begin);
    for (std::size_t j = 0; j < c.stored.size(); ++j) {
        const ZQTickMarketData& r = *store.Records().At(c.begin + static_cast<std::int32_t>(j));
        EXPECT_EQ(r.time, T(c.stored[j].code)) << j;
        EXPECT_DOUBLE_EQ(r.price, c.stored[j].code + 0.01 * c.stored[j].step) << j;
    }
}

// The case name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TickStoreFeedTest, ::testing::ValuesIn(FeedCases()),
                         [](const ::testing::TestParamInfo<FeedCase>& i) { return i.param.name; });

// The base minute is the session minute of the first load's first record. 09:00 is 5 minutes after
// the 08:55 opening; putting 08:56 in front must leave the base alone, or later minutes would be
// turned into different indexes.
TEST(TickStoreTest, TheFirstLoadFixesTheBaseMinute) {
    CZQTickDataStore store = StoreWith(k0855);
    std::vector<ZQTickMarketData> day = {Tick(T(900), 1), Tick(T(901), 2)};
    std::int32_t first = 0, last = 0;
    bool newDay = false;
    store.FeedRecords(day.data(), 2, first, last, newDay);
    EXPECT_EQ(store.BaseMinuteIndex(), 5);
    std::vector<ZQTickMarketData> older = {Tick(T(856), 3)};
    store.FeedRecords(older.data(), 1, first, last, newDay);
    EXPECT_EQ(store.BaseMinuteIndex(), 5);
    // These records are dated the 7th, before the day already loaded. A different trading day
    // starts over even when it is earlier, and 09:01 makes the base 6.
    std::vector<ZQTickMarketData> next = {Tick(T(70901), 4), Tick(T(70902), 5)};
    store.FeedRecords(next.data(), 2, first, last, newDay);
    EXPECT_EQ(store.BaseMinuteIndex(), 6);
}

// ---- trading days --------------------------------------------------------------------

struct DayCase {
    const char* sessions;
    int code;           // as T()
    int tradingDay;     // of January 2026
};

// With an evening session, 21:00 opens the next trading day: 20:59 on the 7th is still the 7th,
// 21:00 is the 8th. From Friday the 9th at 21:00 through the weekend it is Monday the 12th. After
// midnight the date is already the trading day's own, so 00:30 on the 8th stays the 8th, while
// 02:00 on Saturday still moves to Monday.
const DayCase kDayCases[] = {
    {kDayOnly, 80900, 8},       {kDayOnly, 82300, 8},       {kDayOnly, 101000, 10},  // no move without an evening
    {kNight, 72100, 8},         {kNight, 72059, 7},         {kNight, 80900, 8},
    {kNight, 92100, 12},        {kNight, 101000, 12},       {kNight, 111200, 12},     // Friday evening, the weekend
    {kNight, 120900, 12},       {kNight, 122100, 13},
    {kPastMidnight, 80030, 8},  {kPastMidnight, 100200, 12}, {kPastMidnight, 82059, 8},
};

void ExpectTradingDays() {
    for (const DayCase& c : kDayCases) {
        CZQTickDataStore store = StoreWith(c.sessions);
        // The result is a day number counted from 1970 in UTC+8 days. Midnight of the 8th there is
        // 16:00 UTC on the 7th, so without the added 28800 seconds the division would give the
        // 7th.
        EXPECT_EQ(store.TradingDay(T(c.code)), (Bj(2026, 1, c.tradingDay) + 28800) / 86400)
            << c.sessions << " at " << c.code;
    }
}

TEST(TickStoreTest, TradingDayOfATime) { ExpectTradingDays(); }

TEST_F(TickStoreUtcTest, TradingDayDoesNotDependOnTheMachinesZone) { ExpectTradingDays(); }

TEST(TickStoreTest, TradingDayOfTimesFarOutsideTheCalendar) {
    CZQTickDataStore store = StoreWith(kNight);
    // Adding a zone offset to the largest int64 would overflow, so times at either end need care.
    // -far is representable because the smallest int64 lies one below it.
    const std::int64_t far = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(store.TradingDay(far), store.TradingDay(far - 1000));
    EXPECT_EQ(store.TradingDay(-far), store.TradingDay(-far + 1000));
}

// ---- calendar, registry, counters --------------------------------------------------------

TEST(TickStoreTest, ATextThatDoesNotReadKeepsTheCalendar) {
    CZQTickDataStore store = StoreWith(kDayOnly);
    // The first text fails only in its second part, so a text must be taken whole or not at all.
    // The cast gives the list a single element type.
    for (const char* bad : {"09:00-10:15,9-10", "garbage", ",09:00-10:15", "", static_cast<const char*>(nullptr)}) {
        EXPECT_FALSE(store.SetSessions(bad)) << (bad ? bad : "null");
        ASSERT_EQ(store.Sessions().Sessions().size(), 3u);
        EXPECT_EQ(store.MinuteIndex(Bj(2026, 1, 8, 10, 31)), 76);
    }
    EXPECT_TRUE(store.SetSessions(kNight));
    // The night text puts 120 evening minutes in front, so 10:31 moves from 76 to 196.
    EXPECT_EQ(store.MinuteIndex(Bj(2026, 1, 8, 10, 31)), 196);
    EXPECT_EQ(store.Sessions().ExchangeId(), "CFFEX");
}

TEST(TickStoreTest, SpreadsAreIdsWithAnAmpersand) {
    for (const char* id : {"a&b", "&x", "x&", "SP m2605&m2609"}) EXPECT_TRUE(CZQTickDataStore(id).IsSpread()) << id;
    for (const char* id : {"m2605", "", "a+b"}) EXPECT_FALSE(CZQTickDataStore(id).IsSpread()) << id;
}

TEST(TickStoreTest, RegistryKeepsTheFirstStoreOfAnId) {
    const std::string id = ZQChartTest::NewInstrument("registry");
    EXPECT_EQ(FindTickStore(id), nullptr);
    // Allocated on the heap because the registry keeps the pointer beyond this test. The local
    // store below can be offered only because its id is already taken.
    auto* store = new CZQTickDataStore(id);
    EXPECT_TRUE(AddTickStore(id, store));
    CZQTickDataStore other(id);
    EXPECT_FALSE(AddTickStore(id, &other));
    EXPECT_EQ(FindTickStore(id), store);
    EXPECT_EQ(GetTickStore(id), store);
    EXPECT_FALSE(AddTickStore(ZQChartTest::NewInstrument("registry"), nullptr));

    const std::string fresh = ZQChartTest::NewInstrument("registry");
    // Unlike FindTickStore, this call makes and registers a store for an unknown id, so asking
    // again gives the same one.
    CZQTickDataStore* made = GetTickStore(fresh);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->InstrumentId(), fresh);
    EXPECT_EQ(GetTickStore(fresh), made);
}

TEST(TickStoreTest, CountersTellWhatChangedSinceAChartLooked) {
    CZQTickDataStore store = StoreWith(kDayOnly);
    ZQTickIndexRange range{};
    // Nothing has been written yet, so the call succeeds with an empty range, shown by first lying
    // past last.
    EXPECT_TRUE(store.ChangesSince(0, range));
    EXPECT_GT(range.first, range.last);  // nothing yet

    std::vector<ZQTickMarketData> day = {Tick(T(900), 1), Tick(T(901), 1), Tick(T(902), 1)};
    std::int32_t first = 0, last = 0;
    bool newDay = false;
    store.FeedRecords(day.data(), 3, first, last, newDay);
    const std::uint64_t afterLoad = store.ChangeCounter();
    store.FeedLastRecord(Tick(T(901), 2), first, last, newDay);
    store.FeedLastRecord(Tick(T(903), 2), first, last, newDay);
    store.FeedLastRecord(Tick(T(910), 2), first, last, newDay);  // dropped: no change
    // The two writes are the overwrite of index 1 and the new index 3. 09:10 is too far past 09:03
    // to be stored.
    EXPECT_EQ(store.ChangeCounter(), afterLoad + 2);
    ASSERT_TRUE(store.ChangesSince(afterLoad, range));
    // The range spans the lowest to the highest index written, so it takes in index 2 although
    // that record did not change.
    EXPECT_EQ(range.first, 1);
    EXPECT_EQ(range.last, 3);
    ASSERT_TRUE(store.ChangesSince(afterLoad + 1, range));
    EXPECT_EQ(range.first, 3);
    EXPECT_EQ(range.last, 3);

    // Many writes later the oldest ones are no longer kept.
    for (int i = 0; i < 40; ++i) store.FeedLastRecord(Tick(T(903), 3 + i), first, last, newDay);
    // The forty writes hit one minute, yet each counts, which puts afterLoad 42 changes back.
    // False means the range can no longer be told, so a caller must not rely on it. Looking 32
    // changes back must still work.
    EXPECT_FALSE(store.ChangesSince(afterLoad, range));
    EXPECT_TRUE(store.ChangesSince(store.ChangeCounter() - 32, range));
    EXPECT_FALSE(store.ChangesSince(store.ChangeCounter() + 1, range));

    const std::uint64_t days = store.DayCounter();
    // The 7th is another trading day, so this last record empties the store. The day counter moves
    // although the record itself is dropped.
    store.FeedLastRecord(Tick(T(70903), 1), first, last, newDay);
    EXPECT_EQ(store.DayCounter(), days + 1);
}

}  // namespace
