// Public header of the trading library: the records the host sees, the callback
// table and object, the trading interface and the exported functions.
#pragma once

#include "ZQTradeApiExport.h"
