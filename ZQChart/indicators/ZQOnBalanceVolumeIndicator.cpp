/*
 * Keeps a running volume total, each record built on the previous one by the direction of the
 * close.
 */
#include "ZQOnBalanceVolumeIndicator.h"

#include <cmath>

void CZQOnBalanceVolumeIndicator::GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) {
    ZQFoldValues(max, min, first, {RecordAt(index)->value});
}

bool CZQOnBalanceVolumeIndicator::CalcData(std::int32_t index, const ZQOnBalanceVolumeData* previous,
                                           ZQOnBalanceVolumeData& out, const CZQPassRecords<ZQOnBalanceVolumeData>&) {
    const ZQCandleStickData* c = Candle(index);
    if (!c) return false;
    const ZQCandleStickData* before = Candle(std::int64_t{index} - 1);
    // Without a candle before or a record to build on, the total starts at this candle's own
    // volume.
    if (!before || !previous) {
        out.value = SelectPrice(*c);
        return true;
    }
    // The direction comes from the closes, whatever the price type.
    const double d = c->close - before->close;
    const double volume = static_cast<double>(c->volume);
    // Changes within 1e-10 count as level. After 1000, a volume of 300 gives 1300 on a rise and
    // 700 on a fall.
    out.value = d > 1e-10 ? previous->value + volume : d < -1e-10 ? previous->value - volume : previous->value;
    return true;
}
