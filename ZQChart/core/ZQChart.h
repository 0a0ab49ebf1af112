// Public header of the chart library: every export and the records that cross
// the boundary.
#pragma once

#include "ZQChartExport.h"
