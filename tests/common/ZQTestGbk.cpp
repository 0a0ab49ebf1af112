/*
 * Converts test text between UTF-8 and GBK and prints bytes as hex. Windows goes through UTF-16 in
 * two steps with code page numbers, other platforms through iconv with encoding names, so Convert
 * has a different signature on each. The iconv path throws when text cannot be converted.
 */
#include "ZQTestGbk.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace ZQTest {

namespace {

#if defined(_WIN32)
std::string Convert(const std::string& in, unsigned from, unsigned to) {
    // MultiByteToWideChar treats a zero input length as an error, so empty text returns early.
    if (in.empty()) return {};
    int wide = MultiByteToWideChar(from, 0, in.data(), static_cast<int>(in.size()), nullptr, 0);
    std::vector<wchar_t> w(static_cast<size_t>(wide));
    MultiByteToWideChar(from, 0, in.data(), static_cast<int>(in.size()), w.data(), wide);
    int n = WideCharToMultiByte(to, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(to, 0, w.data(), wide, &out[0], n, nullptr, nullptr);
    return out;
}
#else
std::string Convert(const std::string& in, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    // Four bytes per input byte covers both directions, and the extra 4 keep the buffer non-empty
    // for empty input.
    std::string out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = &out[0];
    size_t dstLeft = out.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Closed before the check, so the throw does not leak the descriptor.
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) throw std::runtime_error("text not convertible");
    out.resize(out.size() - dstLeft);
    return out;
}
#endif

}  // namespace

#if defined(_WIN32)
std::string Gbk(const std::string& utf8) { return Convert(utf8, CP_UTF8, 936); }
std::string Utf8FromGbk(const std::string& gbk) { return Convert(gbk, 936, CP_UTF8); }
#else
std::string Gbk(const std::string& utf8) { return Convert(utf8, "UTF-8", "GBK"); }
std::string Utf8FromGbk(const std::string& gbk) { return Convert(gbk, "GBK", "UTF-8"); }
#endif

std::string Hex(const std::string& bytes) {
    std::string out;
    char b[4];
    // unsigned char keeps a byte such as ff from being sign-extended and printed as ffffffff.
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02x ", c);
        out += b;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

}  // namespace ZQTest
