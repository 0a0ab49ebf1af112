// Export macro of the trading library: C calling convention, undecorated names.
#pragma once

#if defined(_WIN32)
#  if defined(ZQTRADEAPI_BUILD)
#    define ZQTRADEAPI_API __declspec(dllexport)
#  else
#    define ZQTRADEAPI_API __declspec(dllimport)
#  endif
#else
#  define ZQTRADEAPI_API __attribute__((visibility("default")))
#endif
