// The process-wide store of bar series: one series per instrument id and period
// unit, created on first lookup and kept, like the store itself, for the life of
// the process. Series sit in map nodes, so their addresses never change.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ZQKLineSeries.h"

class CZQSeriesStore {
public:
    // The series of the instrument in the map of the unit, created when absent.
    // Unit codes outside 0..7 share the minute map. Null id: null.
    CZQKLineSeries* FindOrCreate(const char* instrumentId, std::int32_t unit);
    CZQKLineSeries* FindOrCreate(const std::string& instrumentId, std::int32_t unit);
    // The series, or null when it was never created.
    CZQKLineSeries* Find(const std::string& instrumentId, std::int32_t unit);

private:
    using SeriesMap = std::map<std::string, CZQKLineSeries>;
    SeriesMap& MapOf(std::int32_t unit);

    SeriesMap yearMap_, quarterMap_, monthMap_, weekMap_, dayMap_, hourMap_, minuteMap_, unit0Map_;
};

// Created on the first call and never freed.
CZQSeriesStore* GetSeriesStore();
