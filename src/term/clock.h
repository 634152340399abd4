// The monotonic clock the terminal layer reads.
#pragma once

#include <cstdint>
#include <ctime>

// Monotonic microseconds from an arbitrary start.
inline int64_t MonotonicUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Monotonic milliseconds from the same start.
inline int64_t MonotonicMs() { return MonotonicUs() / 1000; }
