/*
 * Keeps one trading day of minute records per instrument in a run of consecutive indexes and logs
 * which indexes each write touched. A feed first compares trading days and may empty the run, then
 * turns times into indexes relative to baseMinuteIndex_, writes, and ends in Record. Readers must
 * compare DayCounter before they use ChangesSince, because the logged ranges of an earlier day are
 * not cleared. FeedRecords has to fill an empty store before FeedLastRecord can write, as it sets
 * the base minute.
 */
#include "ZQTickDataStore.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "ZQLocalTime.h"
#include "ZQPixel.h"

namespace {

constexpr std::int64_t kDay = 86400;
// Record times beyond this are no dates; clamping keeps the day arithmetic defined.
constexpr std::int64_t kTimeLimit = std::int64_t{1} << 62;

// The calendar of every tick chart: an exchange of neither daylight-saving set.
const char* const kTickExchange = "CFFEX";

std::map<std::string, CZQTickDataStore*>& Registry() {
    // Never destroyed: a store outlives every chart, also those a host leaves at exit.
    static auto* const registry = new std::map<std::string, CZQTickDataStore*>;
    return *registry;
}

// Pieces of text between the separators; a separator in the first character
// is part of the first piece.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    // Starting at 1 keeps a leading '-' as a sign: "-5" stays one piece. The last piece is pushed
    // even when empty, so the result has at least one piece and callers may use back().
    for (std::size_t p = 1; p < text.size(); ++p) {
        if (text[p] != separator) continue;
        pieces.push_back(text.substr(from, p - from));
        from = p + 1;
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

// Read the way atoi reads (blanks, a sign, digits up to the first other
// character, none = 0), saturated to int32 instead of overflowing.
std::int64_t ReadInt(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    std::size_t p = 0;
    while (p < text.size() && blank(text[p])) ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    // Capping at 2^31 after each digit keeps v * 10 well inside int64. The cap is one above the
    // int32 maximum so that -2147483648 is still reached exactly; the return line cuts the
    // positive side.
    std::int64_t v = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
        v = std::min<std::int64_t>(v * 10 + (text[p] - '0'), std::int64_t{1} << 31);
    v = negative ? -v : v;
    return std::max<std::int64_t>(std::numeric_limits<std::int32_t>::min(),
                                  std::min<std::int64_t>(v, std::numeric_limits<std::int32_t>::max()));
}

bool IsBlankText(const std::string& text) { return text.find_first_not_of(" \t\n\r") == std::string::npos; }

// Minutes from midnight of "h:m"; false unless exactly one ':' splits it.
bool ReadClock(const std::string& text, std::int64_t& minutes) {
    // "9:30" gives 9 * 60 + 30 = 570, while "9" and "9:30:00" are refused and leave minutes
    // untouched.
    const std::vector<std::string> hm = Split(text, ':');
    if (hm.size() != 2) return false;
    minutes = ReadInt(hm[0]) * 60 + ReadInt(hm[1]);
    return true;
}

}  // namespace

CZQTickDataStore::CZQTickDataStore(const std::string& instrumentId)
    : instrumentId_(instrumentId), isSpread_(instrumentId.find('&') != std::string::npos) {}

std::int32_t CZQTickDataStore::MinuteIndex(std::int64_t t) const {
    return ZQPixel::Clamp(sessions_.GetSessionSecondsBefore(t) / 60);
}

std::int64_t CZQTickDataStore::TradingDay(std::int64_t t) const {
    t = std::max(-kTimeLimit, std::min(t, kTimeLimit));
    const std::int64_t firstOpen = sessions_.HasSessions() ? sessions_.Sessions().front().start : 0;
    if (firstOpen >= 0) return ZQLocalTime::Utc8Day(t);
    // A first session opening at 21:00 the evening before has start -10800, so t moves three hours
    // on: Friday 21:00 becomes Saturday 0:00, weekday 6, and day + 2 is Monday. Friday's evening
    // and Monday's daytime thus share one trading day.
    const std::int64_t day = ZQLocalTime::Utc8Day(t + std::min(-firstOpen, kTimeLimit));
    const std::int64_t weekday = ((day + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday; 0 = Sunday
    return weekday == 6 ? day + 2 : weekday == 0 ? day + 1 : day;
}

// The record goes next to the run even when k lies further out, so callers must use the returned
// index and not k. With indexes 0 to 9 stored, k = 15 is written at 10.
std::int32_t CZQTickDataStore::PutRecord(const ZQTickMarketData& record, std::int64_t k) {
    if (k >= records_.BeginIndex() && k < records_.EndIndex()) {
        *records_.At(static_cast<std::int32_t>(k)) = record;
        return static_cast<std::int32_t>(k);
    }
    if (k < records_.BeginIndex()) {
        records_.PushFront(record);
        return records_.BeginIndex();
    }
    records_.Append(record);
    return records_.EndIndex() - 1;
}

// The change counter and the base minute stay as they are; the next bulk load sets the base again.
void CZQTickDataStore::StartNewDay() {
    records_.Clear();
    ++dayCounter_;
}

// Counting first puts change c at slot c % 32, so change 33 overwrites change 1.
void CZQTickDataStore::Record(std::int32_t first, std::int32_t last) {
    ++changeCounter_;
    changes_[changeCounter_ % kKeptChanges] = {first, last};
}

void CZQTickDataStore::FeedRecords(const ZQTickMarketData* records, std::int32_t n, std::int32_t& first,
                                   std::int32_t& last, bool& newDay) {
    if (!records || n <= 0) return;
    if (const ZQTickMarketData* newest = records_.Last();
        newest && TradingDay(records[0].time) != TradingDay(newest->time)) {
        // Only the batch's first record decides about the day. After emptying, control reaches the
        // empty-store branch below, so this batch becomes the new day's content.
        StartNewDay();
        newDay = true;
    }
    if (records_.Empty()) {
        records_.Reserve(static_cast<std::size_t>(n));
        for (std::int32_t j = 0; j < n; ++j) records_.Append(records[j]);
        baseMinuteIndex_ = MinuteIndex(records[0].time);
        first = records_.BeginIndex();
        last = records_.EndIndex() - 1;
        Record(first, last);
        return;
    }
    // Record j belongs at i0 + j. Those at or after the run's start go in
    // ascending order, those before it in descending order, so that each put in
    // front lands before the one put there last.
    const std::int64_t i0 = std::int64_t{MinuteIndex(records[0].time)} - baseMinuteIndex_;
    const std::int64_t iLast = i0 + n - 1;
    const std::int64_t begin = records_.BeginIndex();
    // Both ends come from the indexes PutRecord returns, since a record beyond the run lands
    // nearer than k. As n > 0, at least one put happens and lo <= hi.
    std::int32_t lo = std::numeric_limits<std::int32_t>::max(), hi = std::numeric_limits<std::int32_t>::min();
    auto put = [&](std::int64_t k) {
        const std::int32_t written = PutRecord(records[k - i0], k);
        lo = std::min(lo, written);
        hi = std::max(hi, written);
    };
    // With 0 to 9 stored and four records from -2 on, this loop overwrites 0 and 1, then the next
    // puts -1 and -2 in front; the range is -2 to 1.
    for (std::int64_t k = std::max(i0, begin); k <= iLast; ++k) put(k);
    for (std::int64_t k = std::min(iLast, begin - 1); k >= i0; --k) put(k);
    first = lo;
    last = hi;
    Record(first, last);
}

void CZQTickDataStore::FeedLastRecord(const ZQTickMarketData& record, std::int32_t& first, std::int32_t& last,
                                      bool& newDay) {
    const ZQTickMarketData* newest = records_.Last();
    if (!newest) return;
    if (TradingDay(record.time) != TradingDay(newest->time)) {
        StartNewDay();
        newDay = true;
        return;
    }
    const std::int64_t k = std::int64_t{MinuteIndex(record.time)} - baseMinuteIndex_;
    const std::int64_t kNewest = std::int64_t{MinuteIndex(newest->time)} - baseMinuteIndex_;
    const std::int64_t lastIndex = records_.EndIndex() - 1;
    std::int32_t written = 0;
    if (k == kNewest) {
        // The newest record's minute again, also where an earlier gap made its
        // index differ from its minute.
        written = PutRecord(record, lastIndex);
    } else if (k > lastIndex) {
        // After an earlier gap the newest record may be minute 12 at index 10: minute 13 is then
        // appended at 11, while minutes 11 and 15 are dropped.
        if (k - kNewest != 1) return;  // not the next minute
        written = PutRecord(record, lastIndex + 1);
    } else {
        written = PutRecord(record, k);
    }
    first = last = written;
    Record(first, last);
}

bool CZQTickDataStore::ChangesSince(std::uint64_t seen, ZQTickIndexRange& range) const {
    range = {0, -1};
    if (seen > changeCounter_) return false;
    // With 32 kept, seen = 5 and the counter at 37 still covers changes 6 to 37; at 38, change 6
    // has been overwritten.
    if (changeCounter_ - seen > kKeptChanges) return false;
    for (std::uint64_t c = seen + 1; c <= changeCounter_; ++c) {
        const ZQTickIndexRange& change = changes_[c % kKeptChanges];
        // The first change is taken whole, since merging it with {0, -1} would pull index 0 into
        // the union.
        if (range.first > range.last) {
            range = change;
        } else {
            range.first = std::min(range.first, change.first);
            range.last = std::max(range.last, change.last);
        }
    }
    return true;
}

bool CZQTickDataStore::SetSessions(const char* sessions) {
    CZQTradingSessions parsed;
    if (!parsed.ParseSessions(sessions, kTickExchange) || !parsed.HasSessions()) return false;
    sessions_ = parsed;
    return true;
}

CZQTickDataStore* FindTickStore(const std::string& instrumentId) {
    auto& registry = Registry();
    const auto it = registry.find(instrumentId);
    return it == registry.end() ? nullptr : it->second;
}

bool AddTickStore(const std::string& instrumentId, CZQTickDataStore* store) {
    if (!store) return false;
    return Registry().emplace(instrumentId, store).second;
}

CZQTickDataStore* GetTickStore(const std::string& instrumentId) {
    if (CZQTickDataStore* store = FindTickStore(instrumentId)) return store;
    // The unique_ptr owns the store until the registry has it, so a refused or throwing insert
    // frees it.
    auto store = std::make_unique<CZQTickDataStore>(instrumentId);
    if (!AddTickStore(instrumentId, store.get())) return nullptr;
    return store.release();
}

std::int32_t MinutesPerDay(const char* sessions) {
    if (!sessions) return -1;
    std::vector<std::string> parts = Split(sessions, ',');
    if (parts.size() > 1 && IsBlankText(parts.back())) parts.pop_back();  // after a trailing comma
    std::int64_t total = 0;
    for (const std::string& part : parts) {
        const std::vector<std::string> ends = Split(part, '-');
        std::int64_t start = 0, end = 0;
        if (ends.size() != 2 || !ReadClock(ends[0], start) || !ReadClock(ends[1], end)) return -1;
        // A part that ends earlier than it starts crosses midnight: 21:00-2:30 is 150 - 1260 +
        // 1440 = 330. Equal ends count as 0.
        total += end - start + (end < start ? 1440 : 0);
        if (total < std::numeric_limits<std::int32_t>::min() || total > std::numeric_limits<std::int32_t>::max())
            return -1;
    }
    return static_cast<std::int32_t>(total);
}
