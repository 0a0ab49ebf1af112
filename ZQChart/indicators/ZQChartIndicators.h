// Public part of the chart library's header for the technical indicators: the
// records the getters hand out and the create, get and destroy exports. A host
// includes ZQChart.h, which includes this.
#pragma once

#include "ZQChart.h"
