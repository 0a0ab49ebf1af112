// The catalogue's rows, one array per family of codes, kept in their own
// translation units (compiled to GBK). Each run is strictly ascending and the
// runs follow one another in ascending code order.
#pragma once

#include <cstddef>

// One row of the catalogue: a result code and its GBK text.
struct ZQErrorText {
    int code;
    const char* text;
};

struct ZQErrorTextRun {
    const ZQErrorText* rows;
    std::size_t count;
};

namespace ZQErrorTexts {

ZQErrorTextRun Ctp();          // -1, 0 and the upstream CTP codes up to 3038
ZQErrorTextRun From10001();    // 10001 to 41033
ZQErrorTextRun From50001();    // 50001 to 50177
ZQErrorTextRun From60001();    // 60001 to 60203
ZQErrorTextRun CtpPending();   // 999999, a CTP code that sorts after every family

template <std::size_t N>
constexpr bool Ascending(const ZQErrorText (&rows)[N]) {
    for (std::size_t i = 1; i < N; ++i) {
        if (rows[i - 1].code >= rows[i].code) return false;
    }
    return true;
}

}  // namespace ZQErrorTexts
