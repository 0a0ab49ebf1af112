// Export macro of the chart library: C calling convention, undecorated names.
#pragma once

#if defined(_WIN32)
#  if defined(ZQCHART_BUILD)
#    define ZQCHART_API __declspec(dllexport)
#  else
#    define ZQCHART_API __declspec(dllimport)
#  endif
#else
#  define ZQCHART_API __attribute__((visibility("default")))
#endif
