// Fixed-width text fields of the trade records. A text is written with at most
// the field's width and the rest zero-filled, so a full field has no terminator;
// reading therefore stops at the first zero byte or at the width, and for a
// received payload also at the payload's end, never past any of them.
// Plain functions of their arguments: any thread.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

namespace ZQTradeApi {

// Bytes of text in a field: up to its first zero byte, at most width.
size_t FixedTextLength(const char* field, size_t width);

// Writes the first min(length, width) bytes of text and zero-fills the rest.
void WriteFixedText(char* field, size_t width, const char* text, size_t length);
// The same for a zero-terminated text, of which no more than width bytes are
// read; null writes an empty field.
void WriteFixedText(char* field, size_t width, const char* text);

std::string ReadFixedText(const char* field, size_t width);

// The text at offset of a received payload of length bytes: up to its first
// zero byte, width bytes or the payload's end, whichever comes first. An offset
// at or past the end gives an empty text.
std::string ReadPayloadText(const void* payload, size_t length, size_t offset, size_t width);
// The same without a width: the text runs to its first zero byte or the payload's end.
std::string ReadPayloadText(const void* payload, size_t length, size_t offset);

template <size_t N>
void WriteFixedText(char (&field)[N], const char* text) {
    WriteFixedText(field, N, text);
}

template <size_t N>
void WriteFixedText(char (&field)[N], const std::string& text) {
    WriteFixedText(field, N, text.data(), text.size());
}

template <size_t N>
std::string ReadFixedText(const char (&field)[N]) {
    return ReadFixedText(field, N);
}

// The text of one field into another, read within the source's width and
// written within the target's.
template <size_t N, size_t M>
void CopyFixedText(char (&to)[N], const char (&from)[M]) {
    WriteFixedText(to, N, from, FixedTextLength(from, M));
}

// A carried field: its bytes as they are.
template <size_t N>
void CopyCarried(char (&to)[N], const char (&from)[N]) {
    std::memcpy(to, from, N);
}

// Zeroes bytes that held a secret; the writes are not optimised away.
void WipeBytes(void* bytes, size_t length);

// A record with every byte zero, the start of every record the library builds.
template <class Record>
Record Zeroed() {
    static_assert(std::is_trivially_copyable<Record>::value, "records are plain bytes");
    Record r;
    std::memset(&r, 0, sizeof r);
    return r;
}

}  // namespace ZQTradeApi
