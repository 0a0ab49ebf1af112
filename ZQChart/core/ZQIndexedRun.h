// A contiguous run of elements addressed by a stable index: index i lies at
// position i + offset. Elements put in front raise the offset by their count,
// so every index already handed out keeps naming the same element; the first
// index is -offset and the end index (one past the last) count - offset.
//
// The storage keeps free slots in front of the run as a vector keeps them
// behind it, so putting elements in front costs amortised constant time per
// element, like appending. One rule for the offset: it saturates so that its
// negation is an int32 too, and the end index saturates at the top of int32.
//
// T must be default-constructible and assignable (free slots hold a default T).
// Pointers and references into the run stay valid only until the next change.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "ZQPixel.h"

template <typename T>
class CZQIndexedRun {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    std::int32_t Offset() const { return offset_; }
    std::int32_t Count() const { return static_cast<std::int32_t>(slots_.size() - head_); }
    bool Empty() const { return slots_.size() == head_; }
    std::int32_t BeginIndex() const { return -offset_; }
    std::int32_t EndIndex() const { return ZQPixel::Clamp(std::int64_t{Count()} - offset_); }

    T* At(std::int32_t index) {
        const std::int64_t p = std::int64_t{index} + offset_;
        return p >= 0 && p < Count() ? &slots_[head_ + static_cast<std::size_t>(p)] : nullptr;
    }
    const T* At(std::int32_t index) const { return const_cast<CZQIndexedRun*>(this)->At(index); }
    T& AtPosition(std::size_t p) { return slots_[head_ + p]; }
    const T& AtPosition(std::size_t p) const { return slots_[head_ + p]; }
    // Null when the run is empty.
    T* First() { return Empty() ? nullptr : &slots_[head_]; }
    T* Last() { return Empty() ? nullptr : &slots_.back(); }
    const T* First() const { return Empty() ? nullptr : &slots_[head_]; }
    const T* Last() const { return Empty() ? nullptr : &slots_.back(); }
    T& Front() { return slots_[head_]; }
    T& Back() { return slots_.back(); }
    const T& Front() const { return slots_[head_]; }
    const T& Back() const { return slots_.back(); }

    iterator begin() { return slots_.begin() + static_cast<std::ptrdiff_t>(head_); }
    iterator end() { return slots_.end(); }
    const_iterator begin() const { return slots_.begin() + static_cast<std::ptrdiff_t>(head_); }
    const_iterator end() const { return slots_.end(); }

    void Append(const T& value) { slots_.push_back(value); }
    void Append(T&& value) { slots_.push_back(std::move(value)); }

    // Puts [first, last), given oldest first, in front in one move.
    template <typename It>
    void Prepend(It first, It last) {
        const auto n = static_cast<std::size_t>(std::distance(first, last));
        if (n == 0) return;
        MakeRoomInFront(n);
        head_ -= n;
        std::copy(first, last, slots_.begin() + static_cast<std::ptrdiff_t>(head_));
        SetOffset(std::int64_t{offset_} + static_cast<std::int64_t>(n));
    }
    template <typename Container>
    void Prepend(const Container& older) {
        Prepend(std::begin(older), std::end(older));
    }
    void PushFront(const T& value) { Prepend(&value, &value + 1); }

    void RemoveFirst() {
        if (Empty()) return;
        slots_[head_] = T{};
        ++head_;
        SetOffset(std::int64_t{offset_} - 1);
    }
    void RemoveLast() {
        if (!Empty()) slots_.pop_back();
    }
    // Offset 0 and no elements; the storage stays for the next run.
    void Clear() {
        slots_.clear();
        head_ = 0;
        offset_ = 0;
    }
    void SetOffset(std::int64_t offset) {
        constexpr std::int64_t kMax = 2147483647;
        offset_ = static_cast<std::int32_t>(std::max(-kMax, std::min(offset, kMax)));
    }
    // Room for n elements; growing doubles, so reserving one more at a time
    // stays amortised constant.
    void Reserve(std::size_t n) {
        const std::size_t want = head_ + n;
        if (want > slots_.capacity()) slots_.reserve(std::max(want, 2 * slots_.capacity()));
    }

private:
    // At least n free slots in front; the run moves once per doubling.
    void MakeRoomInFront(std::size_t n) {
        if (head_ >= n) return;
        const std::size_t live = slots_.size() - head_;
        const std::size_t room = n + std::max<std::size_t>(live, 8);
        std::vector<T> grown;
        grown.reserve(room + live + (slots_.capacity() - slots_.size()));
        grown.resize(room);
        std::move(slots_.begin() + static_cast<std::ptrdiff_t>(head_), slots_.end(), std::back_inserter(grown));
        slots_.swap(grown);
        head_ = room;
    }

    std::vector<T> slots_;  // free slots [0, head_), the run [head_, size)
    std::size_t head_ = 0;
    std::int32_t offset_ = 0;
};
