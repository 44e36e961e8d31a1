#pragma once
// The random values of the account interface: session names, verification codes, order
// fields and the noise of the code pictures, all from the system's random source. A server
// that cannot draw them must not hand out guessable sessions: when the source fails (it does
// not, once the system has started) the process ends after a log line.
//
// Safe from any thread.

#include <cstddef>
#include <cstdint>
#include <string>

namespace servers {

// A uniform number from 0 to bound - 1 (bound > 0).
std::uint32_t randomBelow(std::uint32_t bound);
// `count` decimal digits, each uniform.
std::string randomDigits(std::size_t count);
// `bytes` random bytes as lower-case hexadecimal digits (twice as many characters).
std::string randomHex(std::size_t bytes);

}  // namespace servers
