// A first-in first-out ring of at most N items, for the keyboard's queues.
#pragma once

#include <array>
#include <cstddef>

template <typename T, size_t N>
struct RING {
    std::array<T, N> items{};
    size_t head = 0;
    size_t count = 0;

    bool Empty() const { return count == 0; }
    bool Full() const { return count == N; }
    size_t Size() const { return count; }
    // Forget every item; their storage is left as it is.
    void Clear() {
        head = 0;
        count = 0;
    }
    // Put item at the back; false (and nothing stored) when the ring is full.
    bool Push(const T& item) {
        if (Full()) return false;
        items[(head + count) % N] = item;
        ++count;
        return true;
    }
    // Put item at the front; false (and nothing stored) when the ring is full.
    bool PushFront(const T& item) {
        if (Full()) return false;
        head = (head + N - 1) % N;
        items[head] = item;
        ++count;
        return true;
    }
    // Take the front item; false when the ring is empty.
    bool Pop(T& item) {
        if (Empty()) return false;
        item = items[head];
        head = (head + 1) % N;
        --count;
        return true;
    }
    // Whether test(item) holds for any item.
    template <typename PREDICATE>
    bool Any(PREDICATE test) const {
        for (size_t i = 0; i < count; ++i) {
            if (test(items[(head + i) % N])) return true;
        }
        return false;
    }
    // Drop the items for which drop(item) holds, keeping the others in order.
    template <typename PREDICATE>
    void RemoveIf(PREDICATE drop) {
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i) {
            const T& item = items[(head + i) % N];
            if (!drop(item)) items[(head + kept++) % N] = item;
        }
        count = kept;
    }
};
