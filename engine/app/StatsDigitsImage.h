#pragma once
// The image the director's frame statistics are drawn with: a PNG of 12 × 32 pixel cells,
// one per character from "." onwards (tools/make_stats_digits.py writes it).

#include <cstddef>

namespace engine {

constexpr int kStatsDigitWidth = 12;
constexpr int kStatsDigitHeight = 32;
constexpr char kStatsFirstCharacter = '.';

extern const unsigned char kStatsDigitsPng[];
extern const std::size_t kStatsDigitsPngSize;

}  // namespace engine
