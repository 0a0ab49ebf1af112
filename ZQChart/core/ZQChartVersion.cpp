// Identification texts; compiled to GBK bytes.
#include "ZQChart.h"

extern "C" {

ZQCHART_API const char* version(void) { return "1.0.2 build-51"; }

ZQCHART_API const char* buildTime(void) { return "2018/10/26 周五 14:51:12.94"; }

}  // extern "C"
