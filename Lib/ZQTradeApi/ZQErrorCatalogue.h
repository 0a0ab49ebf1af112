// The error-code catalogue: result codes of the trading link and their GBK
// texts, and the formatting of the text that an answer's error info carries.
//
// The table is constant data in the library image: nothing builds it, nothing
// frees it, so any thread may read it at any time, also while the process
// exits and the callback thread is still delivering frames.
#pragma once

#include <cstddef>

#include "ZQErrorTextRows.h"

class ErrorCatalogue {
public:
    // Width of the errorMsg field: at most 80 text bytes and the terminator.
    static constexpr std::size_t kMsgSize = 81;
    // Width of the frame header's errorParam field; it need not hold a terminator.
    static constexpr std::size_t kParamSize = 10;

    // Rows in strictly ascending code order; an index past Size() gives {0, ""}.
    static std::size_t Size();
    static const ZQErrorText& At(std::size_t index);

    // The table's text of code, or nullptr when the catalogue has no such code.
    static const char* Find(int code);

    // Writes text into errorMsg with the parameter in place of each "%s".
    // errorParam is data, read up to its first zero byte and never past
    // kParamSize bytes (nullptr reads as empty). The result is cut to whole
    // GBK characters within 80 bytes and always terminated.
    static void Render(const char* text, const char* errorParam, char* errorMsg);

    // The longest start of text (length bytes) of at most limit bytes that ends
    // on a GBK character boundary: a lead byte is never kept without its trail.
    static std::size_t GbkFitLength(const char* text, std::size_t length, std::size_t limit);
};

// errorMsg (kMsgSize bytes) receives the text of code: -1 gives the fixed text
// for a bad parameter, a code the catalogue lacks gives the empty text. A null
// errorMsg is left alone.
void FormatErrorText(int code, const char* errorParam, char* errorMsg);
