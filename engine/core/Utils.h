#pragma once
// Small utilities shared across the engine: power-of-two sizes, number parsing for data files,
// the wall clock.

#include <cstdint>
#include <string>

namespace engine {

// A shared empty string, for getters that return a reference and have nothing to return.
extern const std::string STD_STRING_EMPTY;

namespace utils {

// The smallest power of two not below x: x itself when it is one, 0 for 0, and 0 when the
// answer does not fit in 32 bits (x above 2^31).
uint32_t nextPOT(uint32_t x);

// The number at the start of text (leading white space skipped, longest valid prefix),
// reading at most 255 characters and at most 7 digits after the first decimal point, so a
// value reads the same from every data file whatever its printed precision. 0.0 for null
// or for text that does not start with a number.
double atof(const char* text);

// Wall-clock time in milliseconds since the epoch.
int64_t getTimeInMilliseconds();

}  // namespace utils
}  // namespace engine
