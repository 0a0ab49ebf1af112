// The volume bars: one candle field per candle (normally the volume) as a bar
// standing on the value 0, which its value axis always shows.
#pragma once

#include "ZQCommonIncrementIndicator.h"

inline void ZQAssignValues(ZQVolumeData& to, const ZQVolumeData& from) { to.value = from.value; }

class CZQVolumeIndicatorData : public CZQIndicatorRecordData<ZQVolumeData> {
public:
    using CZQIndicatorRecordData::CZQIndicatorRecordData;
    void CalcCoordinates(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis, std::int32_t index) override;
};

class CZQVolumeIndicator : public CZQCommonIncrementIndicator<CZQVolumeIndicatorData, ZQVolumeData> {
public:
    CZQVolumeIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                       std::int32_t priceType)
        : CZQCommonIncrementIndicator(factory, timeAxis, valueAxis, priceType, {}) {}
    // Zoomed from the zero line.
    ZQAxisRangeKind GetAxisRangeKind() const override { return ZQAxisRangeKind::MinAligned; }
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;

protected:
    bool CalcData(std::int32_t index, ZQVolumeData& out) override;
};
