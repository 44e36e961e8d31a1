#pragma once
// Scrambler settings for tests and the loopback servers: a seeded permutation and seeded
// key-stream constants, the same for every run with the same seed. Both ends of a test
// connection take them from here.

#include <cstdint>

#include "game/Net/PacketCipherSettings.h"

namespace test_support {

constexpr std::uint32_t kDefaultCipherSeed = 20240611;

PacketCipherSettings makeTestCipherSettings(std::uint32_t seed = kDefaultCipherSeed);

}  // namespace test_support
