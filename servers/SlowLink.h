#pragma once
// SlowLink: the lowest write of the local servers' game connections, and the test switch that
// makes those links slow and ragged. With DDZ_TEST_SLOW_LINK=1 in the environment every packet
// goes out alone after a short pause, its bytes cut at odd places with a pause between the
// pieces, so that the reader at the other end meets reads that end anywhere in a packet, as
// on a slow real link. Off (the default, and any other value), a write is plain send(2) calls;
// the switch costs one test of a flag read once. Any thread.

#include <chrono>
#include <cstddef>
#include <vector>

namespace servers {

class SlowLink {
  public:
    static constexpr const char* kVariable = "DDZ_TEST_SLOW_LINK";

    // Whether the switch is on; the environment is read on the first call only.
    static bool isOn();

    // Sends the whole of `bytes` on the socket, slow and ragged when the switch is on. A
    // non-blocking socket gets until `deadline` for room. False on an error, on a closed peer,
    // or when no room came in time.
    static bool writeAll(int fd, const void* bytes, std::size_t size,
                         std::chrono::steady_clock::time_point deadline);
    // The same, slow and ragged or not as told, whatever the environment says.
    static bool writeAll(int fd, const void* bytes, std::size_t size,
                         std::chrono::steady_clock::time_point deadline, bool slow);

    // The sizes of the pieces a slow write of `size` bytes goes out in; `turn` varies the cuts
    // from one packet to the next. At most three pieces, none empty.
    static std::vector<std::size_t> piecesOf(std::size_t size, unsigned turn);

    // The pause before each piece.
    static constexpr std::chrono::milliseconds kPause{1};
};

}  // namespace servers
