// The library hands over GBK text; a console wants UTF-8.
#pragma once

#include <string>

std::string Utf8FromGbk(const char* gbk, size_t length);
inline std::string Utf8FromGbk(const std::string& gbk) { return Utf8FromGbk(gbk.data(), gbk.size()); }
