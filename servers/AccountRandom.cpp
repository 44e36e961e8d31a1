/*
 * Fills every random value from getrandom. fillRandom keeps reading until the buffer is full, and
 * ends the process on any failure other than an interrupted call. randomBelow, randomDigits and
 * randomHex all draw through it.
 */
#include "servers/AccountRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/log/Log.h"

namespace servers {

namespace {

void fillRandom(void* buffer, std::size_t size) {
    auto* at = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // getrandom may return fewer bytes than asked for, so the next pass continues from `done`.
        const ssize_t got = getrandom(at + done, size - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            engine::log("account server: the system's random source failed; stopping");
            std::abort();
        }
        done += static_cast<std::size_t>(got);
    }
}

}  // namespace

std::uint32_t randomBelow(std::uint32_t bound) {
    // Draws again on the values that would favour the low numbers.
    const std::uint32_t limit = std::numeric_limits<std::uint32_t>::max() -
                                (std::numeric_limits<std::uint32_t>::max() % bound + 1) % bound;
    // With bound 10, max % 10 is 5, so limit is max − 6 = 4294967289. That leaves 4294967290
    // accepted values, a multiple of 10. For a power of two such as 16 the subtracted term is 0,
    // and nothing is redrawn. bound must be above zero for the modulo.
    for (;;) {
        std::uint32_t value = 0;
        fillRandom(&value, sizeof value);
        if (value <= limit) return value % bound;
    }
}

std::string randomDigits(std::size_t count) {
    std::string digits;
    for (std::size_t i = 0; i < count; ++i) digits += static_cast<char>('0' + randomBelow(10));
    return digits;
}

std::string randomHex(std::size_t bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::vector<std::uint8_t> random(bytes);
    fillRandom(random.data(), random.size());
    std::string text;
    for (const std::uint8_t byte : random) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

}  // namespace servers
