/*
 * Exercises the trading-hours calendar by feeding it a session text and an exchange name, then
 * asking where given moments fall. Parsing turns the text into sessions counted in seconds from
 * midnight of the trading day, with evening openings negative, and cuts them into trading-hour
 * segments. The later queries map a timestamp onto those two tables, so ParseSessions has to come
 * first; without sessions the range queries answer false. Parsing also keeps the daylight saving
 * state of the current clock, and sessions of other dates are moved relative to it. Tables of
 * cases run one assertion body over many inputs, while the plain tests follow one calendar through
 * several parses.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ZQChartTestClock.h"
#include "ZQChartTestSupport.h"
#include "ZQTradingSessions.h"

using ZQChartTest::Bj;
using ZQChartTest::ScopedNow;

// Found by argument lookup: the record lives in the global namespace.
bool operator==(const ZQTradingSession& a, const ZQTradingSession& b) {
    return a.start == b.start && a.end == b.end;
}

// Lets a failed comparison print the seconds of both ends instead of raw bytes; like the equality
// above, it has to be global to be found.
std::ostream& operator<<(std::ostream& os, const ZQTradingSession& s) {
    return os << "{" << s.start << ", " << s.end << "}";
}

namespace {

// The evening part stands first although its clock time is the latest: it belongs to the trading
// day of the parts after it, so 21:00 is read as 75600 - 86400 = -10800.
const char* const kNight = "21:00-23:00,09:00-10:15,10:30-11:30,13:30-15:00";
const char* const kDayOnly = "09:00-15:00";
// Same day part as kDayOnly, so differences between the two in the range tests come from the
// evening alone.
const char* const kNightAndDay = "21:00-23:00,09:00-15:00";

// Reduces a day to its openings, for tests where only the shift of the start matters.
std::vector<std::int64_t> Starts(const std::vector<ZQTradingSession>& day) {
    std::vector<std::int64_t> out;
    for (const ZQTradingSession& s : day) out.push_back(s.start);
    return out;
}

// ---- parsing ---------------------------------------------------------------

struct ParseCase {
    const char* text;
    bool ok;
    // Sessions expected after the call even when ok is false, because parts read before a bad one
    // stay.
    std::vector<ZQTradingSession> sessions;
    bool night;
};

std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << '"' << c.text << '"'; }

class ParseSessionsTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseSessionsTest, ReadsPartsIntoAscendingSessions) {
    const ParseCase& c = GetParam();
    CZQTradingSessions calendar;
    EXPECT_EQ(calendar.ParseSessions(c.text, "SHFE"), c.ok);
    EXPECT_EQ(calendar.Sessions(), c.sessions);
    // The flag goes with sessions placed on the previous evening, not with a late clock time:
    // 22:00-22:00 on its own stays at 79200 and is no night session.
    EXPECT_EQ(calendar.IsNightSession(), c.night);
    // The exchange is taken over for texts that fail to parse as well.
    EXPECT_EQ(calendar.ExchangeId(), "SHFE");
}

// Evening times count back from midnight and times after it count forward: 21:00-02:30 becomes
// -10800 to 9000, one session across zero. With 23:30-01:00 as a second evening part, the start is
// -1800 and the end 3600. An empty part ends the reading without an error, so a trailing comma is
// harmless, a double comma drops what follows it and a leading comma yields no sessions. A
// malformed part or an hour too large to hold returns false and keeps the sessions before it.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseSessionsTest,
    ::testing::Values(
        ParseCase{kNight, true, {{-10800, -3600}, {32400, 36900}, {37800, 41400}, {48600, 54000}}, true},
        ParseCase{"21:00-02:30,09:00-10:15", true, {{-10800, 9000}, {32400, 36900}}, true},
        ParseCase{"21:00-01:00", true, {{-10800, 3600}}, true},
        ParseCase{"21:00-23:00,23:30-01:00,09:00-10:15", true, {{-10800, -3600}, {-1800, 3600}, {32400, 36900}}, true},
        ParseCase{"09:30-11:30,13:00-15:00", true, {{34200, 41400}, {46800, 54000}}, false},
        ParseCase{"09:00-10:15, 10:30-11:30", true, {{32400, 36900}, {37800, 41400}}, false},
        ParseCase{"09:00-10:15,10:30-11:30,", true, {{32400, 36900}, {37800, 41400}}, false},
        ParseCase{" \t09:00-10:15\r\n", true, {{32400, 36900}}, false},
        ParseCase{"09:00-10:15,,10:30-11:30", true, {{32400, 36900}}, false},
        ParseCase{",09:00-10:15", true, {}, false},
        ParseCase{"", true, {}, false},
        ParseCase{"22:00-22:00", true, {{79200, 79200}}, false},
        ParseCase{"09:00-10:15,9-10", false, {{32400, 36900}}, false},
        ParseCase{"09:00-10:15,10:30-99999999999:00", false, {{32400, 36900}}, false},
        ParseCase{"0900-1015", false, {}, false}));

TEST(TradingSessionsTest, NullTextsAreRefusedWithoutEffect) {
    CZQTradingSessions calendar;
    ASSERT_TRUE(calendar.ParseSessions(kNight, "CME"));
    // Held by value, so the comparison below is against the state before the refused calls.
    const auto before = calendar.Sessions();
    EXPECT_FALSE(calendar.ParseSessions(nullptr, "SHFE"));
    // A valid text with a null exchange must not be half applied: had kDayOnly been read before
    // the check, both the sessions and the night flag would have changed.
    EXPECT_FALSE(calendar.ParseSessions(kDayOnly, nullptr));
    EXPECT_EQ(calendar.Sessions(), before);
    EXPECT_EQ(calendar.ExchangeId(), "CME");
    EXPECT_TRUE(calendar.IsNightSession());
}

// A bad part keeps what was read before it and the earlier hour segments; range
// queries must stay safe even when nothing was read.
TEST(TradingSessionsTest, BadPartLeavesPartialSessionsAndSafeRanges) {
    CZQTradingSessions calendar;
    ASSERT_TRUE(calendar.ParseSessions(kNight, "SHFE"));
    EXPECT_FALSE(calendar.ParseSessions("09:00-10:15,bad", "DCE"));
    // Unlike a null argument, a bad text does replace the exchange and the sessions.
    EXPECT_EQ(calendar.ExchangeId(), "DCE");
    EXPECT_EQ(calendar.Sessions(), (std::vector<ZQTradingSession>{{32400, 36900}}));
    EXPECT_TRUE(calendar.IsNightSession());  // kept from the last good text

    EXPECT_FALSE(calendar.ParseSessions("bad", "DCE"));
    EXPECT_TRUE(calendar.Sessions().empty());
    // The segments still come from kNight while the sessions are gone, so a query cannot take the
    // presence of segments as proof that there is a calendar.
    EXPECT_FALSE(calendar.HourSegments().empty());
    std::int64_t start = 0, end = 0;
    const std::int64_t t = Bj(2026, 1, 7, 9, 30);
    // Hour 0 has a left-over segment, yet the answer is false: missing sessions decide before the
    // segment is used.
    EXPECT_FALSE(calendar.GetHourRange(t, start, end, 0));
    EXPECT_FALSE(calendar.GetDayRange(t, start, end));
    EXPECT_FALSE(calendar.IsInSession(t));
    // 0 is also the index of a real first hour, so the index alone does not tell whether sessions
    // exist; the bool of GetHourRange does.
    EXPECT_EQ(calendar.GetHourIndex(t), 0);
}

// ---- the in-session test ------------------------------------------------------

struct InSessionCase {
    const char* text;
    std::int64_t t;
    bool in;
};

std::ostream& operator<<(std::ostream& os, const InSessionCase& c) {
    return os << '"' << c.text << "\" at " << c.t;
}

class InSessionTest : public ::testing::TestWithParam<InSessionCase> {};

// Sessions are half open, so touching sessions would never both claim the same second.
TEST_P(InSessionTest, OpeningIncludedClosingExcluded) {
    CZQTradingSessions calendar;
    ASSERT_TRUE(calendar.ParseSessions(GetParam().text, "SHFE"));
    EXPECT_EQ(calendar.IsInSession(GetParam().t), GetParam().in);
}

// An evening moment is measured against the next midnight. On kNight, 21:00 gives -10800, the
// opening itself, and is in; 22:59:59 gives -3601 and is in; 23:00 gives -3600, the close, and is
// out. After midnight the count goes on from zero: 01:00 is 3600, still inside -10800 to 9000, and
// 02:30 is 9000, just outside. Breaks such as 10:15 to 10:30 count as closed.
INSTANTIATE_TEST_SUITE_P(
    Times, InSessionTest,
    ::testing::Values(InSessionCase{kNight, Bj(2026, 1, 7, 21, 0), true},
                      InSessionCase{kNight, Bj(2026, 1, 7, 20, 59, 59), false},
                      InSessionCase{kNight, Bj(2026, 1, 7, 22, 0), true},
                      InSessionCase{kNight, Bj(2026, 1, 7, 22, 59, 59), true},
                      InSessionCase{kNight, Bj(2026, 1, 7, 23, 0), false},
                      InSessionCase{kNight, Bj(2026, 1, 7, 23, 30), false},
                      InSessionCase{kNight, Bj(2026, 1, 7, 9, 0), true},
                      InSessionCase{kNight, Bj(2026, 1, 7, 10, 15), false},
                      InSessionCase{kNight, Bj(2026, 1, 7, 10, 20), false},
                      InSessionCase{kNight, Bj(2026, 1, 7, 10, 30), true},
                      InSessionCase{kNight, Bj(2026, 1, 7, 14, 59, 59), true},
                      InSessionCase{kNight, Bj(2026, 1, 7, 15, 0), false},
                      InSessionCase{"21:00-02:30,09:00-10:15", Bj(2026, 1, 8, 1, 0), true},
                      InSessionCase{"21:00-02:30,09:00-10:15", Bj(2026, 1, 8, 2, 30), false},
                      InSessionCase{"21:00-02:30,09:00-10:15", Bj(2026, 1, 7, 23, 59, 59), true},
                      InSessionCase{"", Bj(2026, 1, 7, 10, 0), false}));

// ---- daylight saving --------------------------------------------------------

struct DstCase {
    const char* exchange;
    std::int64_t t;
    // 0 while daylight saving is in force, 1 otherwise, which includes exchanges that never
    // switch.
    std::int32_t state;
};

std::ostream& operator<<(std::ostream& os, const DstCase& c) { return os << c.exchange << " at " << c.t; }

class DaylightSavingStateTest : public ::testing::TestWithParam<DstCase> {};

TEST_P(DaylightSavingStateTest, FollowsTheExchangeSet) {
    CZQTradingSessions calendar;
    ASSERT_TRUE(calendar.ParseSessions(kDayOnly, GetParam().exchange));
    // The state is that of the time passed in, not of the moment of parsing.
    EXPECT_EQ(calendar.GetDaylightSavingState(GetParam().t), GetParam().state);
}

// Both sides of a switch are pinned one second apart. March 2026 starts on a Sunday, so the second
// Sunday is the 8th; March 2027 starts on a Monday, which makes it the 14th. The NYSE-Liffe case
// separates the two rule sets: at the start of 1 November 2026 it is already back to 1, while CME
// stays at 0 until 02:00 of that day.
INSTANTIATE_TEST_SUITE_P(
    Switches, DaylightSavingStateTest,
    ::testing::Values(
        // US: second Sunday of March to first Sunday of November, 02:00 local.
        DstCase{"CME", Bj(2026, 3, 8, 1, 59, 59), 1}, DstCase{"CME", Bj(2026, 3, 8, 2, 0, 0), 0},
        DstCase{"CME", Bj(2026, 11, 1, 1, 59, 59), 0}, DstCase{"CME", Bj(2026, 11, 1, 2, 0, 0), 1},
        DstCase{"NYMEX", Bj(2027, 3, 14, 1, 59, 59), 1}, DstCase{"NYMEX", Bj(2027, 3, 14, 2, 0, 0), 0},
        DstCase{"COMEX", Bj(2027, 11, 7, 1, 59, 59), 0}, DstCase{"COMEX", Bj(2027, 11, 7, 2, 0, 0), 1},
        DstCase{"CME", Bj(2026, 2, 15), 1}, DstCase{"CME", Bj(2026, 4, 1), 0}, DstCase{"CME", Bj(2026, 12, 1), 1},
        // Europe: last Sunday of March to last Sunday of October.
        DstCase{"EUREX", Bj(2026, 3, 29, 1, 59, 59), 1}, DstCase{"EUREX", Bj(2026, 3, 29, 2, 0, 0), 0},
        DstCase{"EUREX", Bj(2026, 10, 25, 1, 59, 59), 0}, DstCase{"EUREX", Bj(2026, 10, 25, 2, 0, 0), 1},
        DstCase{"LME", Bj(2026, 9, 30), 0}, DstCase{"NYSE-Liffe", Bj(2026, 11, 1), 1},
        // Any other exchange, names compared case-sensitively.
        DstCase{"CFFEX", Bj(2026, 7, 1), 1}, DstCase{"", Bj(2026, 7, 1), 1}, DstCase{"cme", Bj(2026, 7, 1), 1}));

// Whatever the date of parsing, a summer day of a US or European exchange opens
// one hour before a winter day; other exchanges never move.
TEST(TradingSessionsTest, SummerDayOpensAnHourBeforeWinterDay) {
    const std::int64_t winter = Bj(2027, 1, 13, 12, 0), summer = Bj(2027, 7, 14, 12, 0);
    for (const char* exchange : {"CME", "ICE-NYBOT", "EUREX"}) {
        CZQTradingSessions calendar;
        ASSERT_TRUE(calendar.ParseSessions(kNight, exchange));
        // No clock is pinned here, so the hour may be added to winter or taken from summer
        // depending on when the test runs; only the difference between the two days is fixed.
        const auto w = calendar.GetSessionsOfDay(winter), s = calendar.GetSessionsOfDay(summer);
        ASSERT_EQ(w.size(), 4u);
        ASSERT_EQ(s.size(), 4u);
        for (std::size_t i = 0; i < w.size(); ++i) {
            EXPECT_EQ(s[i].start, w[i].start - 3600) << exchange;
            EXPECT_EQ(s[i].end, w[i].end - 3600) << exchange;
        }
    }
    CZQTradingSessions calendar;
    ASSERT_TRUE(calendar.ParseSessions(kNight, "CFFEX"));
    EXPECT_EQ(calendar.GetSessionsOfDay(winter), calendar.GetSessionsOfDay(summer));
    // Without a switch the sessions of a day are the parsed ones, unmoved.
    EXPECT_EQ(calendar.GetSessionsOfDay(summer), calendar.Sessions());
}

// The text states the hours in force when it is read.
TEST(TradingSessionsTest, ShiftIsRelativeToTheStateAtParsing) {
    const std::int64_t january = Bj(2027, 1, 13, 12, 0), july = Bj(2027, 7, 14, 12, 0);
    CZQTradingSessions calendar;
    {
        // The pinned clock lives only for the parse; the queries after the block have to work from
        // the state kept with the text.
        ScopedNow now(Bj(2026, 7, 1, 12, 0));
        ASSERT_TRUE(calendar.ParseSessions(kDayOnly, "CME"));
    }
    EXPECT_EQ(calendar.ParseDaylightSavingState(), 0);
    EXPECT_EQ(Starts(calendar.GetSessionsOfDay(july)), (std::vector<std::int64_t>{32400}));
    // The text was read in July and means 09:00 summer time, so the January day opens an hour
    // later, at 10:00.
    EXPECT_EQ(Starts(calendar.GetSessionsOfDay(january)), (std::vector<std::int64_t>{32400 + 3600}));
    {
        ScopedNow now(Bj(2026, 1, 1, 12, 0));
        ASSERT_TRUE(calendar.ParseSessions(kDayOnly, "CME"));
    }
    EXPECT_EQ(calendar.ParseDaylightSavingState(), 1);
    EXPECT_EQ(Starts(calendar.GetSessionsOfDay(january)), (std::vector<std::int64_t>{32400}));
    // Read in January, the same text means 09:00 winter time, so July opens at 08:00.
    EXPECT_EQ(Starts(calendar.GetSessionsOfDay(july)), (std::vector<std::int64_t>{32400 - 3600}));
    // The in-session test and the session hours follow the moved sessions.
    EXPECT_TRUE(calendar.IsInSession(Bj(2027, 7, 14, 8, 30)));
    // The July day runs from 08:00 to 14:00, so 14:30 is closed although the text says 15:00.
    EXPECT_FALSE(calendar.IsInSession(Bj(2027, 7, 14, 14, 30)));
    EXPECT_FALSE(calendar.IsInSession(Bj(2027, 1, 13, 8, 30)));
    // Counted from the moved opening: at 09:00 an hour has been traded in July, but nothing in
    // January, when the market opens at that very second.
    EXPECT_EQ(calendar.GetSessionSecondsBefore(Bj(2027, 7, 14, 9, 0)), 3600);
    EXPECT_EQ(calendar.GetSessionSecondsBefore(Bj(2027, 1, 13, 9, 0)), 0);
}

// ---- session hours ------------------------------------------------------------

TEST(TradingSessionsTest, HourSegmentsSpanBreaks) {
    CZQTradingSessions calendar;
    ASSERT_TRUE(calendar.ParseSessions("09:00-10:15,10:30-11:30,13:30-15:00", "SHFE"));
    // A segment holds 3600 seconds of trading, not of clock time. Segment 1 starts at 36000, takes
    // 900 seconds up to the 10:15 break and the other 2700 from 37800, which ends it at 40500.
    // Segment 2 crosses lunch the same way: 900 seconds to 41400, then 2700 from 48600 to 51300.
    // The last one takes what is left, 2700 seconds.
    const std::map<std::int32_t, ZQTradingSession> day{
        {0, {32400, 36000}}, {1, {36000, 40500}}, {2, {40500, 51300}}, {3, {51300, 54000}}};
    EXPECT_EQ(calendar.HourSegments(), day);

    ASSERT_TRUE(calendar.ParseSessions(kNight, "SHFE"));
    // Evening hours are numbered first and the day hours continue the count, so the 09:00 hour has
    // index 2 here and 0 without the evening.
    const std::map<std::int32_t, ZQTradingSession> night{{0, {-10800, -7200}}, {1, {-7200, -3600}},
                                                        {2, {32400, 36000}},   {3, {36000, 40500}},
                                                        {4, {40500, 51300}},   {5, {51300, 54000}}};
    EXPECT_EQ(calendar.HourSegments(), night);

    // A session of no length still yields one segment, itself of no length.
    ASSERT_TRUE(calendar.ParseSessions("22:00-22:00", "SHFE"));
    EXPECT_EQ(calendar.HourSegments(), (std::map<std::int32_t, ZQTradingSession>{{0, {79200, 79200}}}));
    // An empty text parses successfully and therefore clears the segments, whereas a bad one
    // leaves the old ones in place.
    ASSERT_TRUE(calendar.ParseSessions("", "SHFE"));
    EXPECT_TRUE(calendar.HourSegments().empty());
}

struct HourCase {
    std::int64_t t;
    std::int32_t index;
    std::int64_t start, end;  // of the hour bar; start 0: no such hour
};

std::ostream& operator<<(std::ostream& os, const HourCase& c) { return os << "at " << c.t; }

class HourRangeTest : public ::testing::TestWithParam<HourCase> {};

TEST_P(HourRangeTest, IndexAndBoundsOfTheHour) {
    const HourCase& c = GetParam();
    CZQTradingSessions calendar;
    ASSERT_TRUE(calendar.ParseSessions("09:00-10:15,10:30-11:30,13:30-15:00", "SHFE"));
    // Index and range are asked separately from the same time; both must settle on the same
    // segment.
    EXPECT_EQ(calendar.GetHourIndex(c.t), c.index);
    std::int64_t start = 0, end = 0;
    ASSERT_EQ(calendar.GetHourRange(c.t, start, end), c.start != 0);
    if (c.start == 0) return;
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
}

// The end is the last second inside the hour, one before the segment's end: 40500 is 11:15, so
// hour 1 ends at 11:14:59. A time within a break belongs to the hour spanning it, as 10:20 does to
// hour 1, and 08:00, before the opening, falls to hour 0.
INSTANTIATE_TEST_SUITE_P(
    Day, HourRangeTest,
    ::testing::Values(HourCase{Bj(2026, 1, 7, 9, 0), 0, Bj(2026, 1, 7, 9, 0), Bj(2026, 1, 7, 9, 59, 59)},
                      HourCase{Bj(2026, 1, 7, 10, 45), 1, Bj(2026, 1, 7, 10, 0), Bj(2026, 1, 7, 11, 14, 59)},
                      HourCase{Bj(2026, 1, 7, 10, 20), 1, Bj(2026, 1, 7, 10, 0), Bj(2026, 1, 7, 11, 14, 59)},
                      HourCase{Bj(2026, 1, 7, 14, 0), 2, Bj(2026, 1, 7, 11, 15), Bj(2026, 1, 7, 14, 14, 59)},
                      HourCase{Bj(2026, 1, 7, 14, 59, 59), 3, Bj(2026, 1, 7, 14, 15), Bj(2026, 1, 7, 14, 59, 59)},
                      HourCase{Bj(2026, 1, 7, 8, 0), 0, Bj(2026, 1, 7, 9, 0), Bj(2026, 1, 7, 9, 59, 59)}));

TEST(TradingSessionsTest, HourRangeOfUnknownHourFails) {
    CZQTradingSessions calendar;
    ASSERT_TRUE(calendar.ParseSessions("09:00-10:15,10:30-11:30,13:30-15:00", "SHFE"));
    std::int64_t start = 0, end = 0;
    // The text gives hours 0 to 3, so index 4 has no segment.
    EXPECT_FALSE(calendar.GetHourRange(Bj(2026, 1, 7, 9, 0), start, end, 4));
    // An explicit index overrides the hour of the time passed in: 09:00 lies in hour 0, but the
    // answer is hour 2 of that day, starting at 11:15.
    EXPECT_TRUE(calendar.GetHourRange(Bj(2026, 1, 7, 9, 0), start, end, 2));
    EXPECT_EQ(start, Bj(2026, 1, 7, 11, 15));
}

TEST(TradingSessionsTest, NightHoursLieOnTheEveningAndRunIntoMonday) {
    CZQTradingSessions calendar;
    ASSERT_TRUE(calendar.ParseSessions(kNight, "SHFE"));
    std::int64_t start = 0, end = 0;
    // Friday 22:10 belongs to Monday's trading day, hour 1, on Friday evening.
    const std::int64_t friday = Bj(2026, 1, 9, 22, 10);
    // 22:10 is 6600 seconds before midnight, inside -7200 to -3600. The index ignores the weekend;
    // placing the hour on a date is what has to respect it.
    EXPECT_EQ(calendar.GetHourIndex(friday), 1);
    ASSERT_TRUE(calendar.GetHourRange(friday, start, end));
    EXPECT_EQ(start, Bj(2026, 1, 9, 22, 0));
    EXPECT_EQ(end, Bj(2026, 1, 9, 22, 59, 59));

    // After midnight of a Friday night the hour that runs past the night close
    // goes on on Monday morning.
    ASSERT_TRUE(calendar.ParseSessions("21:00-02:30,09:00-10:15", "SHFE"));
    const std::int64_t saturday = Bj(2026, 1, 10, 2, 10);
    // Five full hours run from 21:00 to 02:00. Hour 5 then takes 1800 seconds up to the 02:30
    // close and 1800 more from 09:00, giving the segment 7200 to 34200. Its end, 09:30, lies on
    // the next trading day, which after a Friday night is Monday.
    EXPECT_EQ(calendar.GetHourIndex(saturday), 5);
    ASSERT_TRUE(calendar.GetHourRange(saturday, start, end));
    EXPECT_EQ(start, Bj(2026, 1, 10, 2, 0));
    EXPECT_EQ(end, Bj(2026, 1, 12, 9, 29, 59));
    // The same hour asked from its Monday part (an hour bar takes the time of
    // its newest minute) began on Saturday too, not on Monday at 02:00.
    const std::int64_t monday = Bj(2026, 1, 12, 9, 20);
    // 09:20 is 33600, inside the same segment 7200 to 34200, so both moments must give identical
    // bounds.
    EXPECT_EQ(calendar.GetHourIndex(monday), 5);
    ASSERT_TRUE(calendar.GetHourRange(monday, start, end));
    EXPECT_EQ(start, Bj(2026, 1, 10, 2, 0));
    EXPECT_EQ(end, Bj(2026, 1, 12, 9, 29, 59));
    // An hour of an evening that ends before midnight: from Friday 23:00.
    ASSERT_TRUE(calendar.ParseSessions("21:00-23:30,09:00-10:15", "SHFE"));
    // With a 23:30 close, hour 2 starts at -3600 and again ends at 34200. A negative start belongs
    // to the evening itself, so it lands on Friday, while the start at 7200 above landed on the
    // Saturday after it.
    ASSERT_EQ(calendar.GetHourIndex(monday), 2);
    ASSERT_TRUE(calendar.GetHourRange(monday, start, end));
    EXPECT_EQ(start, Bj(2026, 1, 9, 23, 0));
    EXPECT_EQ(end, Bj(2026, 1, 12, 9, 29, 59));
    // A Tuesday morning's hour begins on the night just before.
    const std::int64_t tuesday = Bj(2026, 1, 13, 9, 20);
    // No weekend lies in between, so the start goes back a single evening, to Monday 23:00.
    ASSERT_TRUE(calendar.GetHourRange(tuesday, start, end));
    EXPECT_EQ(start, Bj(2026, 1, 12, 23, 0));
    EXPECT_EQ(end, Bj(2026, 1, 13, 9, 29, 59));
}

// ---- day, week and month ranges -------------------------------------------------

enum class Range { Day, Week, Month };

struct RangeCase {
    Range range;
    const char* text;
    std::int64_t t;
    // Expected first and last second of the period, both inside it.
    std::int64_t start, end;
};

std::ostream& operator<<(std::ostream& os, const RangeCase& c) {
    return os << static_cast<int>(c.range) << " \"" << c.text << "\" at " << c.t;
}

class PeriodRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PeriodRangeTest, InclusiveBounds) {
    const RangeCase& c = GetParam();
    CZQTradingSessions calendar;
    ASSERT_TRUE(calendar.ParseSessions(c.text, "SHFE"));
    std::int64_t start = 0, end = 0;
    // Starts as false, so a range that no case below handles would fail the test.
    bool ok = false;
    switch (c.range) {
    case Range::Day: ok = calendar.GetDayRange(c.t, start, end); break;
    case Range::Week: ok = calendar.GetWeekRange(c.t, start, end); break;
    case Range::Month: ok = calendar.GetMonthRange(c.t, start, end); break;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
}

// A period runs from the first opening of its first trading day to one second before the last
// close of its last. The opening may lie outside the calendar period: August 2026 starts trading
// on Monday the 3rd, whose evening session is on Friday 31 July at 21:00. Weekends at either end
// are stepped over, so May ends on Friday the 29th. Public holidays are not: May still begins on
// the 1st.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PeriodRangeTest,
    ::testing::Values(
        // Monday's trading day opens on Friday evening.
        RangeCase{Range::Day, kNightAndDay, Bj(2026, 1, 5, 12), Bj(2026, 1, 2, 21), Bj(2026, 1, 5, 14, 59, 59)},
        RangeCase{Range::Day, kNightAndDay, Bj(2026, 1, 7, 12), Bj(2026, 1, 6, 21), Bj(2026, 1, 7, 14, 59, 59)},
        RangeCase{Range::Day, kDayOnly, Bj(2026, 1, 7, 12), Bj(2026, 1, 7, 9), Bj(2026, 1, 7, 14, 59, 59)},
        // A Sunday selects the following week; a night text opens the week on Friday.
        RangeCase{Range::Week, kDayOnly, Bj(2026, 1, 4, 12), Bj(2026, 1, 5, 9), Bj(2026, 1, 9, 14, 59, 59)},
        RangeCase{Range::Week, kNightAndDay, Bj(2026, 1, 7, 12), Bj(2026, 1, 2, 21), Bj(2026, 1, 9, 14, 59, 59)},
        RangeCase{Range::Month, kDayOnly, Bj(2024, 2, 10), Bj(2024, 2, 1, 9), Bj(2024, 2, 29, 14, 59, 59)},
        // August 2026 begins on a Saturday and ends on a Monday.
        RangeCase{Range::Month, kDayOnly, Bj(2026, 8, 12), Bj(2026, 8, 3, 9), Bj(2026, 8, 31, 14, 59, 59)},
        RangeCase{Range::Month, kNightAndDay, Bj(2026, 8, 12), Bj(2026, 7, 31, 21), Bj(2026, 8, 31, 14, 59, 59)},
        // May 2026 ends on a Sunday, October 2026 on a Saturday.
        RangeCase{Range::Month, kDayOnly, Bj(2026, 5, 12), Bj(2026, 5, 1, 9), Bj(2026, 5, 29, 14, 59, 59)},
        RangeCase{Range::Month, kDayOnly, Bj(2026, 10, 12), Bj(2026, 10, 1, 9), Bj(2026, 10, 30, 14, 59, 59)}));

// A calendar that has never parsed anything behaves like one left without sessions by a bad text.
TEST(TradingSessionsTest, RangesNeedSessions) {
    CZQTradingSessions calendar;
    std::int64_t start = 0, end = 0;
    const std::int64_t t = Bj(2026, 1, 7, 12);
    EXPECT_FALSE(calendar.GetDayRange(t, start, end));
    EXPECT_FALSE(calendar.GetWeekRange(t, start, end));
    EXPECT_FALSE(calendar.GetMonthRange(t, start, end));
    EXPECT_FALSE(calendar.GetHourRange(t, start, end));
    EXPECT_TRUE(calendar.GetSessionsOfDay(t).empty());
    EXPECT_EQ(calendar.GetHourIndex(t), 0);
}

TEST(TradingSessionsTest, DaysInMonthAndLeapYears) {
    EXPECT_EQ(CZQTradingSessions::GetDaysInMonth(Bj(2024, 2, 10)), 29);
    // 2100 is divisible by 100 but not by 400 and is no leap year; 2000 below is divisible by 400
    // and is one.
    EXPECT_EQ(CZQTradingSessions::GetDaysInMonth(Bj(2100, 2, 10)), 28);
    EXPECT_EQ(CZQTradingSessions::GetDaysInMonth(Bj(2000, 2, 10)), 29);
    EXPECT_EQ(CZQTradingSessions::GetDaysInMonth(Bj(2026, 4, 30)), 30);
    EXPECT_EQ(CZQTradingSessions::GetDaysInMonth(Bj(2026, 12, 31)), 31);
    EXPECT_TRUE(CZQTradingSessions::IsLeapYear(2000));
    EXPECT_FALSE(CZQTradingSessions::IsLeapYear(1900));
    EXPECT_TRUE(CZQTradingSessions::IsLeapYear(2024));
    EXPECT_FALSE(CZQTradingSessions::IsLeapYear(2026));
}

// Sessions opening before noon of the previous day put Monday's trading into
// the week before.
TEST(TradingSessionsTest, WeekReferenceOfEarlyEveningSessions) {
    CZQTradingSessions calendar;
    // The end lies before the start, so the session opens on the previous day: 06:00 becomes 21600
    // - 86400 = -64800, earlier than that day's noon at -43200.
    ASSERT_TRUE(calendar.ParseSessions("06:00-05:00", "SHFE"));
    const std::int64_t monday = Bj(2026, 1, 5, 10), wednesday = Bj(2026, 1, 7, 10), sunday = Bj(2026, 1, 4, 10);
    // Monday's session opened on Friday, so the reference goes back three days, from the 5th to
    // the 2nd, and falls into the week before.
    EXPECT_EQ(calendar.GetWeekReferenceTime(monday), monday - 3 * 86400);
    // Midweek the previous day is enough, and it stays in the same week.
    EXPECT_EQ(calendar.GetWeekReferenceTime(wednesday), wednesday - 86400);
    EXPECT_EQ(calendar.GetWeekReferenceTime(sunday), sunday);
    // kNight opens at -10800, after noon of the previous day, so the time is returned unchanged
    // and Monday stays in its own week.
    ASSERT_TRUE(calendar.ParseSessions(kNight, "SHFE"));
    EXPECT_EQ(calendar.GetWeekReferenceTime(monday), monday);
}

}  // namespace
