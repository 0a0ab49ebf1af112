/*
 * Picks a map by unit, then finds or inserts the instrument's series in it, so equal id and unit
 * lead every caller to the same object.
 */
#include "ZQSeriesStore.h"

CZQSeriesStore* GetSeriesStore() {
    // Never destroyed: series outlive every factory, also those a host leaves at exit.
    static CZQSeriesStore* const store = new CZQSeriesStore;
    return store;
}

CZQSeriesStore::SeriesMap& CZQSeriesStore::MapOf(std::int32_t unit) {
    switch (unit) {
    case ZQPeriodYear: return yearMap_;
    case ZQPeriodQuarter: return quarterMap_;
    case ZQPeriodMonth: return monthMap_;
    case ZQPeriodWeek: return weekMap_;
    case ZQPeriodDay: return dayMap_;
    case ZQPeriodHour: return hourMap_;
    case ZQPeriodUnfiltered: return unit0Map_;
    default: return minuteMap_;
    }
}

CZQKLineSeries* CZQSeriesStore::FindOrCreate(const char* instrumentId, std::int32_t unit) {
    // Tested before the string is built, since constructing std::string from a null pointer is
    // undefined.
    return instrumentId ? FindOrCreate(std::string(instrumentId), unit) : nullptr;
}

CZQKLineSeries* CZQSeriesStore::FindOrCreate(const std::string& instrumentId, std::int32_t unit) {
    SeriesMap& map = MapOf(unit);
    auto it = map.find(instrumentId);
    if (it == map.end()) {
        // A code outside 0..7 shares the minute series, which stays unit 1.
        const std::int32_t seriesUnit = unit >= 0 && unit <= 7 ? unit : ZQPeriodMinute;
        // A first lookup with unit 9 stores a unit 1 series in the minute map, and a later one
        // with unit 1 finds that same series.
        it = map.emplace(instrumentId, CZQKLineSeries(instrumentId, seriesUnit)).first;
    }
    return &it->second;
}

CZQKLineSeries* CZQSeriesStore::Find(const std::string& instrumentId, std::int32_t unit) {
    SeriesMap& map = MapOf(unit);
    auto it = map.find(instrumentId);
    return it == map.end() ? nullptr : &it->second;
}
