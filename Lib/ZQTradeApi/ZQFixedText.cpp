#include "ZQFixedText.h"

namespace ZQTradeApi {

size_t FixedTextLength(const char* field, size_t width) {
    // A plain loop rather than strnlen/memchr: it provably touches no byte past
    // the first zero, which matters for fields at the very end of a payload.
    size_t n = 0;
    while (n < width && field[n] != '\0') ++n;
    return n;
}

void WriteFixedText(char* field, size_t width, const char* text, size_t length) {
    size_t n = std::min(length, width);
    if (n > 0) std::memmove(field, text, n);
    std::memset(field + n, 0, width - n);
}

void WriteFixedText(char* field, size_t width, const char* text) {
    WriteFixedText(field, width, text, text == nullptr ? 0 : FixedTextLength(text, width));
}

void WipeBytes(void* bytes, size_t length) {
    volatile unsigned char* b = static_cast<volatile unsigned char*>(bytes);
    while (length--) *b++ = 0;
}

std::string ReadFixedText(const char* field, size_t width) {
    return std::string(field, FixedTextLength(field, width));
}

std::string ReadPayloadText(const void* payload, size_t length, size_t offset, size_t width) {
    if (payload == nullptr || offset >= length) return std::string();
    const char* field = static_cast<const char*>(payload) + offset;
    return ReadFixedText(field, std::min(width, length - offset));
}

std::string ReadPayloadText(const void* payload, size_t length, size_t offset) {
    return ReadPayloadText(payload, length, offset, length);
}

}  // namespace ZQTradeApi
