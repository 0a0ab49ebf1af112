// Test helpers: UTF-8 expectations turned into the GBK bytes that the libraries
// produce, readable dumps of bytes, and bounded waiting.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace ZQTest {

std::string Gbk(const std::string& utf8);
std::string Utf8FromGbk(const std::string& gbk);
std::string Hex(const std::string& bytes);

// Polls pred until it holds or timeoutMs passed; true when it held.
inline bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace ZQTest
