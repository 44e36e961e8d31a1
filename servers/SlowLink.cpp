#include "servers/SlowLink.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace servers {

namespace {

// Where a slow write makes its first cut: inside the 8-byte head or just past it, so that the
// reader's head and body reads both get split.
constexpr std::size_t kFirstCuts[] = {1, 3, 5, 7, 11, 13, 2, 9};
constexpr std::size_t kFirstCutCount = sizeof kFirstCuts / sizeof kFirstCuts[0];

// One packet's turn: threads writing at once still cut their packets differently.
std::atomic<unsigned> g_turn{0};

// One send(2) of at most `size` bytes, waiting for room until the deadline (a non-blocking
// socket); the bytes sent, or -1.
ssize_t sendSome(int fd, const std::uint8_t* bytes, std::size_t size,
                 std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const ssize_t put = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (put > 0) return put;
        if (put < 0 && errno == EINTR) continue;
        if (put == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return -1;
        pollfd waiting{fd, POLLOUT, 0};
        if (poll(&waiting, 1, static_cast<int>(std::min<long long>(left.count(), 1 << 30))) < 0 &&
            errno != EINTR)
            return -1;
    }
}

// Sends every byte, in as many send(2) calls as the socket needs.
bool sendRange(int fd, const std::uint8_t* bytes, std::size_t size,
               std::chrono::steady_clock::time_point deadline) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = sendSome(fd, bytes + done, size - done, deadline);
        if (put < 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

bool SlowLink::isOn() {
    static const bool on = [] {
        const char* value = std::getenv(kVariable);
        return value && std::strcmp(value, "1") == 0;
    }();
    return on;
}

bool SlowLink::writeAll(int fd, const void* bytes, std::size_t size,
                        std::chrono::steady_clock::time_point deadline) {
    return writeAll(fd, bytes, size, deadline, isOn());
}

bool SlowLink::writeAll(int fd, const void* bytes, std::size_t size,
                        std::chrono::steady_clock::time_point deadline, bool slow) {
    const std::uint8_t* at = static_cast<const std::uint8_t*>(bytes);
    if (!slow) return sendRange(fd, at, size, deadline);
    for (const std::size_t piece : piecesOf(size, g_turn++)) {
        std::this_thread::sleep_for(kPause);
        if (!sendRange(fd, at, piece, deadline)) return false;
        at += piece;
    }
    return true;
}

std::vector<std::size_t> SlowLink::piecesOf(std::size_t size, unsigned turn) {
    std::vector<std::size_t> pieces;
    std::size_t left = size;
    const std::size_t first = kFirstCuts[turn % kFirstCutCount];
    if (left > first) {
        pieces.push_back(first);
        left -= first;
    }
    // The second cut at an odd size near the middle of the rest.
    const std::size_t second = (left / 2) | 1;
    if (left > second && second > 0) {
        pieces.push_back(second);
        left -= second;
    }
    if (left > 0) pieces.push_back(left);
    return pieces;
}

}  // namespace servers
