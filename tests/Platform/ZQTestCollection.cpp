// Writes a fixed, recognisable system-information record.
#include <cstring>

#if defined(_WIN32)
#define ZQ_TEST_EXPORT
#else
#define ZQ_TEST_EXPORT __attribute__((visibility("default")))
#endif

// length is only written, never read as a capacity, so buffer must have room for 18 bytes.
ZQ_TEST_EXPORT int CTP_GetSystemInfo(char* buffer, int& length) {
    static const char info[] = "test-collection\x01\x00\xff";
    // sizeof rather than strlen, which would stop at the embedded zero byte; 19 less the
    // terminator is 18.
    std::memcpy(buffer, info, sizeof info - 1);
    length = static_cast<int>(sizeof info - 1);
    return 7;
}
