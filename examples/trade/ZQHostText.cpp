/*
 * Converts GBK bytes to UTF-8 with the Windows code-page calls or, elsewhere, with iconv; a null
 * or empty input gives an empty string.
 */
#include "ZQHostText.h"

#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

std::string Utf8FromGbk(const char* gbk, size_t length) {
    if (!gbk || length == 0) return {};
#if defined(_WIN32)
    int wide = MultiByteToWideChar(936, 0, gbk, static_cast<int>(length), nullptr, 0);
    std::vector<wchar_t> w(static_cast<size_t>(wide));
    MultiByteToWideChar(936, 0, gbk, static_cast<int>(length), w.data(), wide);
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, &out[0], n, nullptr, nullptr);
    return out;
#else
    iconv_t cd = iconv_open("UTF-8", "GBK");
    // Without a GBK converter the caller gets the bytes unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(gbk, length);
    std::string out(length * 3 + 4, '\0');
    char* src = const_cast<char*>(gbk);
    size_t srcLeft = length;
    char* dst = &out[0];
    size_t dstLeft = out.size();
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // iconv stops at a malformed or cut sequence; only what it wrote before that point is kept.
    out.resize(out.size() - dstLeft);
    return out;
#endif
}
