// Byte-exact comparison of records, naming the first differing offsets rather
// than dumping hundreds of bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ZQTestGbk.h"

namespace ZQTest {

// BytesOf turns a record's memory, padding included, into a string, and SameBytes compares two
// such strings as a gtest result that EXPECT_TRUE can print.
template <class T>
std::string BytesOf(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.size() << ", expected " << expected.size();
    std::string diffs;
    int shown = 0;
    // The sizes are equal here, so i indexes both strings; the scan stops after eight differences
    // to keep the message short.
    for (size_t i = 0; i < actual.size() && shown < 8; ++i) {
        if (actual[i] == expected[i]) continue;
        diffs += " @" + std::to_string(i) + ": " + Hex(actual.substr(i, 1)) + " not " + Hex(expected.substr(i, 1));
        ++shown;
    }
    if (shown == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "bytes differ" << diffs;
}

}  // namespace ZQTest
