// OBV: the volume added on a candle that closes higher than the one before and
// taken away on one that closes lower, from the first candle's volume on.
#pragma once

#include "ZQCommonAccumulationIndicator.h"

using CZQOnBalanceVolumeIndicatorData = CZQSingleValueIndicatorData;

class CZQOnBalanceVolumeIndicator
    : public CZQCommonAccumulationIndicator<CZQOnBalanceVolumeIndicatorData, ZQOnBalanceVolumeData> {
public:
    CZQOnBalanceVolumeIndicator(CZQKLineFactory* factory, CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis)
        : CZQCommonAccumulationIndicator(factory, timeAxis, valueAxis, ZQPriceVolume, {}) {}
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;

protected:
    bool CalcData(std::int32_t index, const ZQOnBalanceVolumeData* previous, ZQOnBalanceVolumeData& out,
                  const CZQPassRecords<ZQOnBalanceVolumeData>&) override;
    bool IsConverged(std::int32_t index, const ZQOnBalanceVolumeData& computed) override {
        return ValueConverged(index, computed, 1e-10);
    }
};
