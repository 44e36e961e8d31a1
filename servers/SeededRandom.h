#pragma once
// SeededRandom: the room servers' own generator (SplitMix64), so that a seed gives the same
// decks, first chairs and seats on every machine and library; and the shuffled decks of both
// rule sets.

#include <cstdint>
#include <vector>

namespace servers {

class SeededRandom {
  public:
    explicit SeededRandom(std::uint64_t seed) : _state(seed) {}

    std::uint64_t next();
    // A number from 0 to bound - 1 (bound at least 1).
    int below(int bound);

  private:
    std::uint64_t _state;
};

// The seed of one hand of one table: the same (seed, table, hand) always gives the same one.
std::uint64_t handSeed(std::uint32_t seed, int table, int hand);

// A seed drawn from the system's random source, for a room run without a seed.
std::uint64_t systemSeed();

// Card ids 0 to 53, each `decks` times, shuffled.
std::vector<int> shuffledDeck(SeededRandom& random, int decks);

}  // namespace servers
