#pragma once
// What the table records' fuzz targets hold every accepted record to: a failed property stops
// the run (libFuzzer keeps the input), chairs lie on the table (or are NONE where a record
// may name none), no card list is longer than the rule set allows, and a record built again
// from what was read gives back the same bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/Table/Records/RecordChecks.h"

namespace fuzzing {

inline void require(bool condition) {
    if (!condition) std::abort();
}

// A record that travels both ways must build back to the very body it was read from.
inline void requireBuiltAs(const std::vector<std::uint8_t>& built, const std::uint8_t* body,
                           std::size_t length) {
    require(built.size() == length && std::equal(built.begin(), built.end(), body));
}

struct TableBounds {
    int chairs;
    std::size_t mostCards;

    bool chair(std::uint16_t c) const { return c < chairs; }
    bool chairOrNone(std::uint16_t c) const { return c == records::NONE || chair(c); }
    bool cards(const std::vector<std::uint8_t>& list) const { return list.size() <= mostCards; }
};

}  // namespace fuzzing
