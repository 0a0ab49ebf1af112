/*
 * Reads a session text into intervals counted in seconds from the trading day's midnight, negative
 * where trading opens the evening before, and answers time questions from them. ParseSessions
 * comes first: it fills sessions_, the hour segments, the night-session flag and the summer-time
 * state that held while parsing. The queries leave that state unchanged and shift the intervals by
 * GetDaylightSavingOffset for the moment asked about. The range methods anchor the intervals to a
 * midnight, then move bounds that fall on a weekend; their ends are inclusive, and without
 * sessions they return false.
 */
#include "ZQTradingSessions.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "ZQLocalTime.h"
#include "ZQPlatformTime.h"

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kHour = 3600;
// Far above any real trading day; stops absurd hour values from filling memory.
constexpr std::int32_t kMaxHourSegments = 1024;

const char* const kUsExchanges[] = {"NYMEX", "CBOT", "CME", "ICUS", "COMEX", "ICE-IPE", "ICE-NYBOT"};
const char* const kEuropeanExchanges[] = {"EUREX", "LME", "NYSE-Liffe"};

template <std::size_t N>
bool InSet(const char* const (&set)[N], const char* id) {
    if (!id) return false;
    for (const char* name : set)
        if (std::strcmp(name, id) == 0) return true;
    return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One "%d" of the C scanner: leading white space, an optional sign, digits.
// A value outside int32 counts as unreadable.
bool ScanInt(const char*& p, const char* end, std::int64_t& value) {
    while (p < end && (IsBlank(*p) || *p == '\v' || *p == '\f')) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end || *p < '0' || *p > '9') return false;
    std::int64_t v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // One above int32's maximum is let through so that -2147483648 still reads. Stopping here
        // also keeps a long run of digits from overflowing v.
        if (v > std::numeric_limits<std::int32_t>::max() + std::int64_t{1}) return false;
    }
    value = negative ? -v : v;
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

bool ScanChar(const char*& p, const char* end, char c) {
    if (p == end || *p != c) return false;
    ++p;
    return true;
}

// "%d:%d-%d:%d" over [p, end): start hour, start minute, end hour, end minute.
bool ScanSession(const char* p, const char* end, std::int64_t v[4]) {
    return ScanInt(p, end, v[0]) && ScanChar(p, end, ':') && ScanInt(p, end, v[1]) &&
           ScanChar(p, end, '-') && ScanInt(p, end, v[2]) && ScanChar(p, end, ':') &&
           ScanInt(p, end, v[3]);
}

int Weekday(std::int64_t t) {
    std::tm tm{};
    return ZQLocalTime::FromSeconds(t, tm) ? tm.tm_wday : -1;
}

}  // namespace

bool CZQTradingSessions::IsUsExchange(const char* id) { return InSet(kUsExchanges, id); }

bool CZQTradingSessions::IsEuropeanExchange(const char* id) { return InSet(kEuropeanExchanges, id); }

bool CZQTradingSessions::ParseSessions(const char* sessions, const char* exchangeId) {
    if (!sessions || !exchangeId) return false;
    exchangeId_ = exchangeId;
    dstRule_ = IsUsExchange(exchangeId)         ? DstRule::Us
               : IsEuropeanExchange(exchangeId) ? DstRule::European
                                                : DstRule::None;
    sessions_.clear();

    const char* p = sessions;
    const char* const textEnd = sessions + std::strlen(sessions);
    while (p < textEnd) {
        while (p < textEnd && IsBlank(*p)) ++p;
        if (p == textEnd) break;
        const char* comma = static_cast<const char*>(std::memchr(p, ',', textEnd - p));
        const char* partEnd = comma ? comma : textEnd;
        if (partEnd == p) break;  // an empty part ends the text
        std::int64_t v[4];
        if (!ScanSession(p, partEnd, v)) return false;
        ZQTradingSession s{(v[0] * 60 + v[1]) * 60, (v[2] * 60 + v[3]) * 60};
        // 21:00-02:30 is read as 75600 to 9000 and becomes -10800 to 9000.
        if (s.end < s.start) s.start -= kDay;  // across midnight: opens the evening before
        sessions_.push_back(s);
        if (!comma) break;
        p = comma + 1;
    }

    // From the back, so a chain of evening sessions moves as a whole: each moves
    // once its successor, already moved, opens before it closes.
    for (std::size_t i = sessions_.size() >= 2 ? sessions_.size() - 1 : 0; i-- > 0;) {
        if (sessions_[i].start > sessions_[i].end) sessions_[i].start -= kDay;
        // For 20:00-21:00,21:30-22:00,09:00-10:00 the second session moves first, to -9000 to
        // -7200. The first, ending at 75600, now ends after its successor opens and moves to
        // -14400 to -10800. Front to back it would have been compared with 77400 and stayed.
        if (sessions_[i].end > sessions_[i + 1].start) {
            sessions_[i].start -= kDay;
            sessions_[i].end -= kDay;
        }
    }

    // The text is taken to describe the hours in force now, so this state is the reference that
    // later offsets are measured against.
    parseDstState_ = GetDaylightSavingState(ZQPlatform::Clock().NowSeconds());
    BuildHourSegments();
    nightSession_ = !sessions_.empty() && sessions_[0].start < 0;
    return true;
}

// Returns 0 in summer time and 1 otherwise, also when the exchange has no rule or t cannot be
// converted. Whole months are settled by number; only the two switching months need a date, worked
// out on the machine's local clock.
std::int32_t CZQTradingSessions::GetDaylightSavingState(std::int64_t t) const {
    if (dstRule_ == DstRule::None) return 1;
    std::tm lt{};
    if (!ZQLocalTime::FromSeconds(t, lt)) return 1;
    // The instant of a wall-clock time in t's month, and its weekday.
    auto at = [&lt](int mday, int hour, int minute, int second, std::int64_t& out, int& wday) {
        std::tm x = lt;
        x.tm_mday = mday;
        x.tm_hour = hour;
        x.tm_min = minute;
        x.tm_sec = second;
        if (!ZQLocalTime::ToSeconds(x, out)) return false;
        wday = Weekday(out);
        return wday >= 0;
    };
    std::int64_t T = 0;
    int w = 0;
    const int month = lt.tm_mon;
    if (dstRule_ == DstRule::Us) {
        if (month <= 1 || month == 11) return 1;
        if (month >= 3 && month <= 9) return 0;
        if (!at(1, 2, 0, 0, T, w)) return 1;
        if (month == 2) {  // second Sunday of March
            // If the 1st is a Friday (5), (7 - 5) % 7 adds two days to reach Sunday the 3rd, and
            // the extra 7 gives the 10th. The remainder keeps a month that starts on a Sunday from
            // skipping a week.
            T += (7 + (7 - w) % 7) * kDay;
            return t < T ? 1 : 0;
        }
        T += ((7 - w) % 7) * kDay;  // first Sunday of November
        return t >= T ? 1 : 0;
    }
    if (month <= 1 || month >= 10) return 1;
    if (month >= 3 && month <= 8) return 0;
    if (month == 2) {  // last Sunday of March
        if (!at(31, 2, 0, 0, T, w)) return 1;
        // Counts back from the 31st: a Wednesday (3) gives Sunday the 28th, and a Sunday stays
        // put.
        T -= w * kDay;
        return t < T ? 1 : 0;
    }
    if (!at(31, 1, 59, 59, T, w)) return 1;  // last Sunday of October
    T -= w * kDay;
    return t > T ? 1 : 0;
}

std::int64_t CZQTradingSessions::GetDaylightSavingOffset(std::int64_t t) const {
    if (dstRule_ == DstRule::None) return 0;
    const std::int32_t s = GetDaylightSavingState(t);
    // Sessions parsed in winter as opening at 23:00 open at 22:00 for a summer t; if they were
    // parsed in summer, a winter t moves them an hour later.
    if (s == 0 && parseDstState_ == 1) return -kHour;  // summer time began since parsing
    if (s == 1 && parseDstState_ == 0) return kHour;   // summer time ended since parsing
    return 0;
}

std::vector<ZQTradingSession> CZQTradingSessions::GetSessionsOfDay(std::int64_t t) const {
    std::vector<ZQTradingSession> day = sessions_;
    if (day.empty()) return day;
    const std::int64_t o = GetDaylightSavingOffset(t);
    for (ZQTradingSession& s : day) {
        s.start += o;
        s.end += o;
    }
    return day;
}

bool CZQTradingSessions::IsInSession(std::int64_t t) const {
    if (sessions_.empty()) return false;
    const std::int64_t o = GetDaylightSavingOffset(t);
    std::int64_t s = ZQLocalTime::Utc8(t) % kDay;
    // With a last close at 15:00, 21:30 (77400) becomes -9000 and is found in a night session of
    // -10800 to 9000. 01:00 stays 3600 and matches the same session without the shift.
    if (s > sessions_.back().end + o) s -= kDay;
    for (const ZQTradingSession& session : sessions_)
        if (session.start + o <= s && s < session.end + o) return true;
    return false;
}

std::int64_t CZQTradingSessions::GetSessionSecondsBefore(std::int64_t t) const {
    if (sessions_.empty()) return 0;
    std::int64_t s = 0;
    if (!ZQLocalTime::SecondsOfDay(t, s)) return 0;
    const std::int64_t o = GetDaylightSavingOffset(t);
    if (s > sessions_.back().end + o) s -= kDay;
    std::int64_t elapsed = 0;
    for (const ZQTradingSession& session : sessions_) {
        if (session.start + o > s) break;
        // For sessions of -10800 to 9000 and 32400 to 36900, 09:30 (34200) gives 19800 + 1800 =
        // 21600. A time in the break between them gets 19800, since min caps a session already
        // closed.
        elapsed += std::min(s, session.end + o) - (session.start + o);
    }
    return elapsed;
}

std::int32_t CZQTradingSessions::GetHourIndex(std::int64_t t) const {
    if (t <= 0) return 0;
    return static_cast<std::int32_t>(GetSessionSecondsBefore(t) / kHour);
}

// Cuts the sessions into pieces of 3600 trading seconds, bridging breaks, so key k matches the
// index GetHourIndex gives to times in that piece. Sessions of 09:00-10:15 and 10:30-11:30 give
// 09:00-10:00, 10:00-11:15 and a short last piece, 11:15-11:30.
void CZQTradingSessions::BuildHourSegments() {
    hourSegments_.clear();
    if (sessions_.empty()) return;
    const std::size_t n = sessions_.size();
    std::size_t j = 0;  // session that holds the cursor
    std::int64_t c = sessions_[0].start;
    for (std::int32_t k = 0; k < kMaxHourSegments; ++k) {
        const std::int64_t segmentStart = c;
        std::int64_t need = kHour;
        std::int64_t segmentEnd = 0;
        bool atLastEnd = false;
        for (;;) {
            const std::int64_t available = sessions_[j].end - c;
            if (available >= need) {
                segmentEnd = c + need;
                atLastEnd = j + 1 == n && segmentEnd == sessions_[j].end;
                break;
            }
            need -= available;
            if (j + 1 == n) {
                segmentEnd = sessions_[j].end;
                atLastEnd = true;
                break;
            }
            c = sessions_[++j].start;
        }
        hourSegments_[k] = {segmentStart, segmentEnd};
        if (atLastEnd) return;
        if (segmentEnd == sessions_[j].end) {
            // Session j + 1 exists here: a piece ending with the last session has already
            // returned. Starting at the close instead would put the break at the head of the next
            // piece.
            c = sessions_[++j].start;
        } else {
            c = segmentEnd;
        }
    }
}

bool CZQTradingSessions::GetHourRange(std::int64_t t, std::int64_t& start, std::int64_t& end,
                                      std::int32_t hourIndex) const {
    if (sessions_.empty()) return false;
    if (hourIndex == -1) hourIndex = GetHourIndex(t);
    const auto it = hourSegments_.find(hourIndex);
    if (it == hourSegments_.end()) return false;
    const std::int64_t o = GetDaylightSavingOffset(t);
    const std::int64_t d = DayStart(t);
    start = d + it->second.start + o;
    end = d + it->second.end + o - 1;
    std::tm tm{};
    if (!ZQLocalTime::FromSeconds(start, tm)) return false;
    if (nightSession_) {
        const ZQTradingSession& first = sessions_[0];
        // Segments are laid out from t's own midnight. At Monday 21:30 a first segment of -10800
        // to -7200 would fall on Sunday evening, so both bounds move a day on, to Monday 21:00.
        if (t >= d + first.start + kDay) {  // at or after the next trading day's opening
            start += kDay;
            end += kDay;
        } else if (Weekday(t) == 1 && StartsInNightSession(it->second.start)) {
            // Asked from its Monday part, an hour that began in the night
            // session began on Friday night, not on the weekend before Monday.
            start -= 2 * kDay;
        }
        // An hour that runs past the close of a Friday-night session goes on on Monday.
        const std::int64_t firstClose = ZQLocalTime::Utc8(d + kDay + first.end) % kDay;
        const std::int64_t endOfDay = ZQLocalTime::Utc8(end) % kDay;
        // Suppose night trading runs 21:00-02:30 and the day opens at 09:00. The sixth hour, asked
        // for at 02:10 on Saturday, runs from 02:00 to 09:29:59; that end is past the night close
        // on a Saturday, so it moves to Monday.
        if (endOfDay > firstClose && Weekday(end) == 6) end += 2 * kDay;
    }
    return true;
}

bool CZQTradingSessions::StartsInNightSession(std::int64_t s) const {
    for (const ZQTradingSession& session : sessions_)
        if (session.start < 0 && session.start <= s && s < session.end) return true;
    return false;
}

bool CZQTradingSessions::GetDayRange(std::int64_t t, std::int64_t& start, std::int64_t& end) const {
    if (sessions_.empty()) return false;
    const int w = Weekday(t);
    if (w < 0) return false;
    const std::int64_t o = GetDaylightSavingOffset(t);
    const std::int64_t d = DayStart(t);
    start = d + sessions_.front().start + o;
    end = d + sessions_.back().end + o - 1;
    std::tm tm{};
    if (!ZQLocalTime::FromSeconds(start, tm)) return false;
    if (tm.tm_hour >= 6 && tm.tm_hour <= 8) {
        // A day of 08:00-05:00 computed for Monday starts on Sunday 08:00, so the whole range
        // moves to Friday 08:00 through Saturday 04:59:59.
        if (w == 1) {
            start -= 2 * kDay;
            end -= 2 * kDay;
        }
    } else if (tm.tm_wday == 0) {  // the Friday-night session opens Monday's trading day
        start -= 2 * kDay;
    } else if (tm.tm_wday == 6) {
        start -= kDay;
    }
    return true;
}

std::int64_t CZQTradingSessions::GetWeekReferenceTime(std::int64_t t) const {
    const std::int64_t o = GetDaylightSavingOffset(t);
    bool opensDayBefore = false, closesOnDay = false;
    for (const ZQTradingSession& s : sessions_) {
        // Sessions of 08:00-05:00 are held as -57600 to 18000, so trading opens on the morning
        // before the day that names it, and Tuesday to Saturday refer to Monday to Friday. A 21:00
        // opening, at -10800, is later than -43200 and leaves t as it is.
        if (s.start + o >= -kDay && s.start + o <= -kDay / 2) opensDayBefore = true;
        if (s.end + o >= 0) closesOnDay = true;
    }
    if (!opensDayBefore || !closesOnDay) return t;
    switch (Weekday(t)) {
    case 1: return t - 3 * kDay;
    case 2: case 3: case 4: case 5: case 6: return t - kDay;
    default: return t;
    }
}

bool CZQTradingSessions::GetWeekRange(std::int64_t t, std::int64_t& start, std::int64_t& end) const {
    if (sessions_.empty()) return false;
    const std::int64_t r = GetWeekReferenceTime(t);
    const int w = Weekday(r);
    std::int64_t m = 0;
    if (w < 0 || !ZQLocalTime::Midnight(r, m)) return false;
    const std::int64_t o = GetDaylightSavingOffset(t);
    start = m - (w - 1) * kDay + sessions_.front().start + o;  // Monday; a Sunday gives the next one
    end = m + (5 - w) * kDay + sessions_.back().end - 1 + o;   // Friday
    std::tm tm{};
    if (!ZQLocalTime::FromSeconds(start, tm)) return false;
    if (tm.tm_wday == 0) {
        // An opening at -10800 gives Sunday 21:00 and goes back to Friday. One at -57600 with a
        // close at 18000 gives Sunday 08:00, so both bounds move a day on, to Monday 08:00 and
        // Saturday 04:59:59.
        if (tm.tm_hour > 12) {
            start -= 2 * kDay;  // the week opens with Friday's night session
        } else {
            start += kDay;
            end += kDay;
        }
    }
    return true;
}

bool CZQTradingSessions::GetMonthRange(std::int64_t t, std::int64_t& start, std::int64_t& end) const {
    if (sessions_.empty()) return false;
    std::tm lt{};
    std::int64_t m = 0;
    if (!ZQLocalTime::FromSeconds(t, lt) || !ZQLocalTime::Midnight(t, m)) return false;
    const std::int32_t n = GetDaysInMonth(t);
    const std::int64_t o = GetDaylightSavingOffset(t);
    start = m - (lt.tm_mday - 1) * kDay;
    end = start + (n - 1) * kDay;
    start += sessions_.front().start + o;
    end += sessions_.back().end - 1 + o;
    std::tm tm{};
    if (!ZQLocalTime::FromSeconds(start, tm)) return false;
    if (tm.tm_wday == 6 || tm.tm_wday == 0) {
        // With an opening at 09:00, a month starting on Saturday begins on Monday the 3rd. With
        // one at 21:00 the evening before, a month starting on Monday begins on the Friday before,
        // as Sunday 21:00 goes back two days.
        if (tm.tm_hour <= 12) {
            start += tm.tm_wday == 6 ? 2 * kDay : kDay;  // on to Monday
        } else {
            start -= tm.tm_wday == 6 ? kDay : 2 * kDay;  // back to Friday's night session
        }
    }
    const int endDay = Weekday(end);
    if (endDay < 0) return false;
    if (endDay == 6) end -= kDay;
    if (endDay == 0) end -= 2 * kDay;
    return true;
}

std::int32_t CZQTradingSessions::GetDaysInMonth(std::int64_t t) {
    std::tm tm{};
    if (!ZQLocalTime::FromSeconds(t, tm)) return 0;
    switch (tm.tm_mon) {
    // tm_mon counts from 0, so these are April, June, September and November.
    case 3: case 5: case 8: case 10: return 30;
    case 1: return IsLeapYear(tm.tm_year + 1900) ? 29 : 28;
    default: return 31;
    }
}

bool CZQTradingSessions::IsLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
