/*
 * A deterministic generator, hand seeds and a shuffle: handSeed() packs a room seed, table and
 * hand into one start state, and shuffledDeck() draws a deck from any SeededRandom, so the same
 * generator state always gives the same deck.
 */
#include "servers/SeededRandom.h"

#include <random>
#include <utility>

namespace servers {

namespace {

constexpr int kCardIds = 54;

}  // namespace

std::uint64_t SeededRandom::next() {
    // SplitMix64: Steele, Lea and Flood's constants.
    _state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = _state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int SeededRandom::below(int bound) {
    if (bound <= 1) return 0;
    return static_cast<int>(next() % static_cast<std::uint64_t>(bound));
}

std::uint64_t handSeed(std::uint32_t seed, int table, int hand) {
    // Seed 1, table 0, hand 2 packs to 0x0000000100000002; one next() then spreads that packed
    // value over all 64 bits.
    SeededRandom mixer((std::uint64_t{seed} << 32) ^ (static_cast<std::uint64_t>(table) << 16) ^
                       static_cast<std::uint64_t>(hand));
    return mixer.next();
}

std::uint64_t systemSeed() {
    std::random_device source;
    return (std::uint64_t{source()} << 32) ^ std::uint64_t{source()};
}

std::vector<int> shuffledDeck(SeededRandom& random, int decks) {
    std::vector<int> deck;
    for (int d = 0; d < decks; ++d)
        for (int id = 0; id < kCardIds; ++id) deck.push_back(id);
    // Fisher–Yates from the back: position i swaps with one of 0 to i, so two decks give 108 ids,
    // each appearing twice.
    for (int i = static_cast<int>(deck.size()) - 1; i > 0; --i)
        std::swap(deck[static_cast<std::size_t>(i)],
                  deck[static_cast<std::size_t>(random.below(i + 1))]);
    return deck;
}

}  // namespace servers
