// Public part of the chart library's header for the tick chart. A host
// includes ZQChart.h, which includes this.
#pragma once

#include "ZQChart.h"
