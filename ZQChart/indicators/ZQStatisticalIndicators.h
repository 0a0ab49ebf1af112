// The internal window statistics that other indicators embed and the host
// never sees: the sample standard deviation (Bollinger bands), the mean
// deviation (CCI), the sum (CR) and the count of true flags (PSY). Each reads
// the function its owner binds, or else the candle field; none has axes.
#pragma once

#include <cstdint>
#include <functional>

#include "ZQMovingAverageIndicator.h"

typedef ZQSingleValueData ZQStandardDeviationData;
typedef ZQSingleValueData ZQAverageDeviationData;
typedef ZQSingleValueData ZQSumData;

struct ZQCountData {
    std::int32_t count;
    std::int32_t x;
    std::int32_t y;
};
static_assert(sizeof(ZQCountData) == 12, "ZQCountData is 12 bytes");

inline void ZQAssignValues(ZQCountData& to, const ZQCountData& from) { to.count = from.count; }

using CZQStandardDeviationIndicatorData = CZQSingleValueIndicatorData;
using CZQAverageDeviationIndicatorData = CZQSingleValueIndicatorData;
using CZQSumIndicatorData = CZQSingleValueIndicatorData;

class CZQCountIndicatorData : public CZQIndicatorRecordData<ZQCountData> {
public:
    using CZQIndicatorRecordData::CZQIndicatorRecordData;
    void CalcCoordinates(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis, std::int32_t index) override;
};

// A flag of a candle index (a rising bar); false when the index has none.
using ZQFlagFunction = std::function<bool(std::int32_t index, bool& flag)>;

// Deviation of the window's inputs from their moving average: the sample
// standard deviation or the mean absolute deviation. Needs every input.
template <typename Data, typename Record>
class CZQDeviationIndicator : public CZQCommonIncrementIndicator<Data, Record> {
public:
    bool GetValue(std::int32_t index, double& value) override { return average_.GetSourceValue(index, value); }
    void Clear() override {
        average_.Clear();
        CZQCommonIncrementIndicator<Data, Record>::Clear();
    }
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override {
        ZQFoldValues(max, min, first, {this->RecordAt(index)->value});
    }

protected:
    CZQDeviationIndicator(CZQKLineFactory* factory, std::int32_t period, std::int32_t priceType,
                          ZQSourceFunction sourceFunction)
        : CZQCommonIncrementIndicator<Data, Record>(factory, nullptr, nullptr, priceType, {period}),
          period_(period),
          average_(factory, nullptr, nullptr, period, priceType, nullptr, std::move(sourceFunction)) {}

    bool Prepare(std::int32_t begin, std::int32_t end) override {
        average_.Calc(begin, end);
        return average_.GetCount() > 0;
    }
    // The mean of the window at index and each input's distance from it, summed
    // by square (sample deviation) or by absolute value.
    bool SumDistances(std::int32_t index, bool squared, double& sum) {
        const ZQMovingAverageData* mean = average_.RecordAt(index);
        std::int32_t first = 0;
        if (!mean || !this->FullWindow(index, period_, first)) return false;
        sum = 0.0;
        auto add = [&](double v) {
            const double d = v - mean->value;
            sum += squared ? d * d : std::fabs(d);
        };
        if (!average_.HasSource()) {
            // The candle field itself: the window's candles lie side by side.
            return this->VisitCandles(first, index, [&](const ZQCandleStickData& c) { add(this->SelectPrice(c)); });
        }
        for (std::int64_t j = first; j <= index; ++j) {
            double v = 0.0;
            if (!GetValue(static_cast<std::int32_t>(j), v)) return false;
            add(v);
        }
        return true;
    }

    std::int32_t period_;
    CZQMovingAverageIndicator average_;
};

class CZQStandardDeviationIndicator
    : public CZQDeviationIndicator<CZQStandardDeviationIndicatorData, ZQStandardDeviationData> {
public:
    CZQStandardDeviationIndicator(CZQKLineFactory* factory, std::int32_t period, std::int32_t priceType,
                                  ZQSourceFunction sourceFunction = {})
        : CZQDeviationIndicator(factory, period, priceType, std::move(sourceFunction)) {}

protected:
    bool CalcData(std::int32_t index, ZQStandardDeviationData& out) override;
};

class CZQAverageDeviationIndicator
    : public CZQDeviationIndicator<CZQAverageDeviationIndicatorData, ZQAverageDeviationData> {
public:
    CZQAverageDeviationIndicator(CZQKLineFactory* factory, std::int32_t period, std::int32_t priceType,
                                 ZQSourceFunction sourceFunction = {})
        : CZQDeviationIndicator(factory, period, priceType, std::move(sourceFunction)) {}
    // The owner's input, for the deviations and their mean alike.
    void SetSourceFunction(ZQSourceFunction function) { average_.SetSourceFunction(std::move(function)); }

protected:
    bool CalcData(std::int32_t index, ZQAverageDeviationData& out) override;
};

// The sum of the inputs that exist in the window: a window reaching before the
// first candles sums fewer than N.
class CZQSumIndicator : public CZQCommonIncrementIndicator<CZQSumIndicatorData, ZQSumData> {
public:
    CZQSumIndicator(CZQKLineFactory* factory, std::int32_t period, std::int32_t priceType,
                    ZQSourceFunction sourceFunction = {});
    bool GetValue(std::int32_t index, double& value) override;
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;
    void SetSourceFunction(ZQSourceFunction function) { sourceFunction_ = std::move(function); }

protected:
    bool CalcData(std::int32_t index, ZQSumData& out) override;

private:
    ZQSourceFunction sourceFunction_;
    std::int32_t period_;
};

// How many flags of the window are true, over the indexes that have one.
class CZQCountIndicator : public CZQCommonIncrementIndicator<CZQCountIndicatorData, ZQCountData> {
public:
    CZQCountIndicator(CZQKLineFactory* factory, std::int32_t period, ZQFlagFunction sourceFunction);
    void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) override;

protected:
    bool CalcData(std::int32_t index, ZQCountData& out) override;

private:
    ZQFlagFunction sourceFunction_;
    std::int32_t period_;
};
