#include "tests/support/TestCipherSettings.h"

#include <array>
#include <random>

namespace test_support {

PacketCipherSettings makeTestCipherSettings(std::uint32_t seed) {
    // mt19937 is fully specified by the standard, and the shuffle is written out here (the
    // library's shuffle may differ between implementations), so a seed means the same values
    // everywhere.
    std::mt19937 random(seed);
    std::array<std::uint8_t, 256> table;
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
    for (int i = 255; i > 0; --i) {
        const int j = static_cast<int>(random() % static_cast<std::uint32_t>(i + 1));
        std::swap(table[i], table[j]);
    }
    const std::uint32_t startKey = random();
    const std::uint32_t multiplier = random() | 1u;
    const std::uint32_t addend = random();
    const std::uint32_t mask = random();
    return PacketCipherSettings::fromSendTable(table, startKey, multiplier, addend, mask);
}

}  // namespace test_support
