// The minute records of one instrument's trading day, shared by every tick
// chart of the instrument through a process-wide registry.
//
// A record's index is its minute of session time minus that of the first
// record loaded into the empty store; records before the run are put in front
// (lower indexes), records after it at its end, so the run has no holes.
// Indexes stay stable within a day: index i lies at position i + offset.
//
// Charts learn of changes through two counters rather than being called: the
// day counter moves when a record of another trading day empties the store, the
// change counter with every write, and the ranges of the last few writes are
// kept so that a chart that fell behind copies only what changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ZQChartTick.h"
#include "ZQIndexedRun.h"
#include "ZQTradingSessions.h"

// Indexes written by one feed, first <= last.
struct ZQTickIndexRange {
    std::int32_t first;
    std::int32_t last;
};

class CZQTickDataStore {
public:
    explicit CZQTickDataStore(const std::string& instrumentId);

    // Minutes of session time before t in its trading day, t read in the
    // machine's local time; a time after the day's last close counts toward the
    // next trading day. 0 without sessions.
    std::int32_t MinuteIndex(std::int64_t t) const;
    // The trading day t belongs to, as a UTC+8 day number: with an evening
    // session t moves forward by how far the first session opens before
    // midnight, and a Saturday or Sunday is the Monday after.
    std::int64_t TradingDay(std::int64_t t) const;

    // A bulk load (n > 0). Into the empty store the records go in the given
    // order from index 0; otherwise record j belongs at the index of the first
    // record's minute plus j. first and last report the indexes written.
    void FeedRecords(const ZQTickMarketData* records, std::int32_t n, std::int32_t& first, std::int32_t& last,
                     bool& newDay);
    // One record: overwrites a stored minute (or the newest one, for the newest
    // record's minute), appends the next minute, drops any other. A record of
    // another trading day empties the store and is dropped. first = last = the
    // index written; both untouched when nothing was.
    void FeedLastRecord(const ZQTickMarketData& record, std::int32_t& first, std::int32_t& last, bool& newDay);
    // Overwrites index k inside the run, else puts the record at the run's
    // nearer end. Returns the index it now has.
    std::int32_t PutRecord(const ZQTickMarketData& record, std::int64_t k);

    // Parses the text into a new calendar that replaces the store's only when
    // it reads and holds sessions.
    bool SetSessions(const char* sessions);

    const CZQIndexedRun<ZQTickMarketData>& Records() const { return records_; }
    const CZQTradingSessions& Sessions() const { return sessions_; }
    const std::string& InstrumentId() const { return instrumentId_; }
    std::int32_t BaseMinuteIndex() const { return baseMinuteIndex_; }
    bool IsSpread() const { return isSpread_; }

    std::uint64_t DayCounter() const { return dayCounter_; }
    std::uint64_t ChangeCounter() const { return changeCounter_; }
    // Union of the writes after change number seen up to the newest: false when
    // they are no longer all kept (copy the whole run then). Nothing changed:
    // true with first > last.
    bool ChangesSince(std::uint64_t seen, ZQTickIndexRange& range) const;

private:
    void StartNewDay();
    void Record(std::int32_t first, std::int32_t last);

    static constexpr std::size_t kKeptChanges = 32;

    std::string instrumentId_;
    CZQIndexedRun<ZQTickMarketData> records_;
    CZQTradingSessions sessions_;
    std::int32_t baseMinuteIndex_ = 0;
    bool isSpread_;
    std::uint64_t dayCounter_ = 0;
    std::uint64_t changeCounter_ = 0;
    std::array<ZQTickIndexRange, kKeptChanges> changes_{};  // change c at c % kKeptChanges
};

// The registry: one store per instrument id, never freed.
CZQTickDataStore* FindTickStore(const std::string& instrumentId);
// Takes the store when the id is new; false, and the store stays the caller's,
// when it is registered already.
bool AddTickStore(const std::string& instrumentId, CZQTickDataStore* store);
// The instrument's store, made and registered on first use.
CZQTickDataStore* GetTickStore(const std::string& instrumentId);

// Trading minutes in a day of the session text; -1 when a part is not
// "h:m-h:m" or the sum is outside int32. An empty last part is skipped.
std::int32_t MinutesPerDay(const char* sessions);
