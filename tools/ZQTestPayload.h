// Builds and reads packed little-endian records by offset, independently of the
// libraries' own record definitions, so that a layout fault shows as a mismatch.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace ZQTest {

class PayloadWriter {
public:
    explicit PayloadWriter(std::size_t size) : bytes(size, '\0') {}
    PayloadWriter& I32(std::size_t at, std::int32_t v) { return Put(at, &v, 4); }
    PayloadWriter& F64(std::size_t at, double v) { return Put(at, &v, 8); }
    PayloadWriter& Char(std::size_t at, char c) { return Put(at, &c, 1); }
    // At most width bytes, the rest stays zero.
    PayloadWriter& Text(std::size_t at, std::size_t width, const std::string& text) {
        return Put(at, text.data(), text.size() < width ? text.size() : width);
    }
    const std::string& Bytes() const { return bytes; }
    operator const std::string&() const { return bytes; }

private:
    PayloadWriter& Put(std::size_t at, const void* p, std::size_t n) {
        // Little-endian hosts only (x86 and x86-64), as the wire format is.
        if (at + n <= bytes.size()) std::memcpy(&bytes[at], p, n);
        return *this;
    }
    std::string bytes;
};

class PayloadReader {
public:
    explicit PayloadReader(const std::string& b) : bytes(b) {}
    std::int32_t I32(std::size_t at) const { return Get<std::int32_t>(at); }
    double F64(std::size_t at) const { return Get<double>(at); }
    char Char(std::size_t at) const { return at < bytes.size() ? bytes[at] : '\0'; }
    // Up to the first zero byte or width bytes.
    std::string Text(std::size_t at, std::size_t width) const {
        if (at >= bytes.size()) return {};
        std::size_t n = 0;
        while (n < width && at + n < bytes.size() && bytes[at + n] != '\0') ++n;
        return bytes.substr(at, n);
    }
    std::string Raw(std::size_t at, std::size_t width) const { return at < bytes.size() ? bytes.substr(at, width) : ""; }

private:
    template <typename T>
    T Get(std::size_t at) const {
        T v{};
        if (at + sizeof(T) <= bytes.size()) std::memcpy(&v, &bytes[at], sizeof(T));
        return v;
    }
    const std::string& bytes;
};

}  // namespace ZQTest
