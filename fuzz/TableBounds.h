#pragma once
// What the table records' fuzz targets hold every accepted record to: a failed property stops
// the run (libFuzzer keeps the input), chairs lie on the table (or are NONE where a record
// may name none), and no card list is longer than the rule set allows.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/Table/Records/RecordChecks.h"

namespace fuzzing {

inline void require(bool condition) {
    if (!condition) std::abort();
}

struct TableBounds {
    int chairs;
    std::size_t mostCards;

    bool chair(std::uint16_t c) const { return c < chairs; }
    bool chairOrNone(std::uint16_t c) const { return c == records::NONE || chair(c); }
    bool cards(const std::vector<std::uint8_t>& list) const { return list.size() <= mostCards; }
};

}  // namespace fuzzing
