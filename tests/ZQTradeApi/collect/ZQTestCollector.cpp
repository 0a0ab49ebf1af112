// A stand-in for the outside terminal-information collection library: fills
// the buffer with a known pattern and reports a length the test chose.
#include <atomic>

#if defined(_WIN32)
#define ZQ_COLLECTOR_API  // exported by the .def file, under the MSVC name
#else
#define ZQ_COLLECTOR_API __attribute__((visibility("default")))
#endif

namespace {
std::atomic<int> reportedLength{12};
std::atomic<int> calls{0};
}  // namespace

// Found by the trading library under the platform's decorated name of this signature.
ZQ_COLLECTOR_API int CTP_GetSystemInfo(char* buffer, int& length) {
    ++calls;
    int wanted = reportedLength.load();
    int written = wanted < 0 ? 0 : (wanted > 280 ? 280 : wanted);
    for (int i = 0; i < written; ++i) buffer[i] = static_cast<char>(i < 12 ? "sysinfo-0123"[i] : (i & 0xff));
    length = wanted;
    return 0;
}

extern "C" ZQ_COLLECTOR_API void ZQTestCollectorReport(int length) { reportedLength = length; }
extern "C" ZQ_COLLECTOR_API int ZQTestCollectorCalls() { return calls.load(); }
