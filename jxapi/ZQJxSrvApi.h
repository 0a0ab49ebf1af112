// Public header of the push-server client library.
#pragma once

#if defined(_WIN32)
#  if defined(JXAPI_BUILD)
#    define JXAPI_API __declspec(dllexport)
#  else
#    define JXAPI_API __declspec(dllimport)
#  endif
#else
#  define JXAPI_API __attribute__((visibility("default")))
#endif
