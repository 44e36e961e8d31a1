/*
 * Helpers for power-of-two sizes, a decimal reader whose precision is capped, and the wall clock
 * in milliseconds.
 */
#include "engine/core/Utils.h"

#include <sys/time.h>

#include <cstdlib>
#include <cstring>

namespace engine {

const std::string STD_STRING_EMPTY;

namespace utils {

uint32_t nextPOT(uint32_t x) {
    // Subtracting one first keeps exact powers: 8 becomes 7, the shifts fill every lower bit to
    // give 7, and adding one gives 8 again; 5 goes to 4, then 7, then 8.
    x = x - 1;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return x + 1;
}

double atof(const char* text) {
    if (!text) {
        return 0.0;
    }
    constexpr size_t kBufferSize = 256;
    // The point plus seven digits: anything finer is ignored.
    constexpr size_t kKeptAfterPoint = 8;

    char buffer[kBufferSize];
    std::strncpy(buffer, text, kBufferSize - 1);
    buffer[kBufferSize - 1] = '\0';

    const char* point = std::strchr(buffer, '.');
    if (point) {
        // The copy is cut seven digits past the first point, so "3.123456789" reads as
        // "3.1234567".
        const size_t end = static_cast<size_t>(point - buffer) + kKeptAfterPoint;
        if (end < kBufferSize) {
            buffer[end] = '\0';
        }
    }
    return std::atof(buffer);
}

int64_t getTimeInMilliseconds() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

}  // namespace utils
}  // namespace engine
