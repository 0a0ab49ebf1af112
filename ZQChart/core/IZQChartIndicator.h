// The two interfaces through which the factory, the axes and the exported
// getters drive every chart indicator (the candlestick and each technical
// indicator) and reach its per-candle records. All indicators of one factory
// share the candle indexes of its candlestick; each stores one contiguous run
// [GetBeginIndex, GetEndIndex) of them. Single-threaded, like the whole library.
#pragma once

#include <cstdint>

#include "ZQChart.h"

class CZQCoordinateAxis;
class CZQKLineFactory;

// Where auto zoom puts the pixels that a value range leaves over on its axis.
enum class ZQAxisRangeKind : std::int32_t {
    MinAligned = 0,  // the minimum at pixel 0 (volume bars)
    Centred = 1,     // the range in the middle
    MaxAligned = 2,  // the range ends at the far end
};

class IZQChartIndicatorData {
public:
    virtual ~IZQChartIndicatorData() = default;
    // Pixels that the record keeps for drawing, from the time axis's grid entry
    // of index and the value axis's scale.
    virtual void CalcCoordinates(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis,
                                 std::int32_t index) = 0;
};

class IZQChartIndicator {
public:
    // Detaches from the value axis, then the time axis.
    virtual ~IZQChartIndicator();
    virtual void SetAxis(CZQCoordinateAxis* timeAxis, CZQCoordinateAxis* valueAxis);
    // Calc, then UpdateCoordinates, over [begin, end].
    virtual void Update(std::int32_t begin, std::int32_t end);
    virtual IZQChartIndicatorData* GetData(std::int32_t index) = 0;
    virtual std::int32_t GetBeginIndex() const = 0;
    virtual std::int32_t GetEndIndex() const = 0;
    // Value range of the records in [begin, end], computed first; false (outputs
    // untouched) when there is none. Values that are not finite are left out.
    virtual bool GetMaxMin(std::int32_t begin, std::int32_t end, double& max, double& min);
    // Drops every record; the first stored index becomes 0.
    virtual void Clear() = 0;
    virtual CZQCoordinateAxis* GetTimeAxis() const { return timeAxis_; }
    virtual CZQCoordinateAxis* GetValueAxis() const { return valueAxis_; }
    // Forgets an axis that goes away (both roles when it held both).
    virtual void RemoveAxis(CZQCoordinateAxis* axis);
    virtual ZQAxisRangeKind GetAxisRangeKind() const = 0;
    virtual std::int32_t GetCount() const { return 0; }
    virtual void Calc(std::int32_t begin, std::int32_t end) = 0;
    // The single value another indicator may take as input.
    virtual bool GetValue(std::int32_t index, double& value);
    // Told before any indicator of the factory, this one included, is destroyed.
    virtual void OnIndicatorRemoved(IZQChartIndicator* removed);
    virtual void UpdateCoordinates(std::int32_t begin, std::int32_t end);
    // Folds the record at index (which exists) into [min, max]; first sets them
    // (to NaN when the record has no finite value).
    virtual void GetRecordMaxMin(double& max, double& min, std::int32_t index, bool first) = 0;

    CZQKLineFactory* Factory() const { return factory_; }

    IZQChartIndicator(const IZQChartIndicator&) = delete;
    IZQChartIndicator& operator=(const IZQChartIndicator&) = delete;

protected:
    explicit IZQChartIndicator(CZQKLineFactory* factory) : factory_(factory) {}

    CZQCoordinateAxis* timeAxis_ = nullptr;
    CZQCoordinateAxis* valueAxis_ = nullptr;
    CZQKLineFactory* const factory_;
};
