#include "servers/RoomConnection.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "servers/ServerPackets.h"
#include "servers/SlowLink.h"
#include "servers/WireBytes.h"

namespace servers {

RoomConnection::RoomConnection(int fd, const PacketCipherSettings& settings)
    : _fd(fd), _cipher(settings) {
    const int flags = fcntl(_fd, F_GETFL, 0);
    if (flags >= 0) fcntl(_fd, F_SETFL, flags | O_NONBLOCK);
    // The room's records are small and come in quick runs (a computer player's play right
    // after the one before it). With Nagle's algorithm the kernel would hold each one back
    // until the client acknowledged the last, and a client with nothing to send acknowledges
    // late: a run would reach the table tens of milliseconds apart, whatever the room's clock.
    const int noDelay = 1;
    setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
}

RoomConnection::~RoomConnection() { close(); }

void RoomConnection::close(bool reset) {
    if (_fd < 0) return;
    if (reset) {
        // A zero linger time turns the close into a reset.
        const linger immediately{1, 0};
        setsockopt(_fd, SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
    }
    ::close(_fd);
    _fd = -1;
}

RoomConnection::ReadResult RoomConnection::readAvailable() {
    if (_fd < 0) return ReadResult::Closed;
    std::uint8_t buffer[kMaxPacketBytes];
    for (;;) {
        const ssize_t got = recv(_fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (got < 0) return ReadResult::Broken;
        if (got == 0) return frame() ? ReadResult::Closed : ReadResult::Broken;
        _pending.insert(_pending.end(), buffer, buffer + got);
        if (!frame()) return ReadResult::Broken;
    }
    return ReadResult::Open;
}

bool RoomConnection::frame() {
    std::size_t start = 0;
    while (_pending.size() - start >= kPacketHeadBytes) {
        std::uint8_t* packet = _pending.data() + start;
        const std::uint16_t wireSize = getLe16(packet + kHeadSizeAt);
        if (wireSize < kPacketHeadBytes || wireSize > kMaxPacketBytes) return false;
        if (_pending.size() - start < wireSize) break;
        std::optional<PeerPacket> taken = _cipher.unscramblePacket(packet, wireSize);
        if (!taken) return false;
        _packets.push_back(std::move(*taken));
        start += wireSize;
    }
    _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

PeerPacket RoomConnection::takePacket() {
    PeerPacket packet = std::move(_packets.front());
    _packets.pop_front();
    return packet;
}

bool RoomConnection::send(std::uint16_t mainCmd, std::uint16_t subCmd,
                          const std::vector<std::uint8_t>& body,
                          std::chrono::milliseconds deadline) {
    if (_fd < 0 || body.size() > kMaxBodyBytes || !_cipher.keyReceived()) return false;
    const std::vector<std::uint8_t> packet = _cipher.scramblePacket(mainCmd, subCmd, body);

    return SlowLink::writeAll(_fd, packet.data(), packet.size(),
                              std::chrono::steady_clock::now() + deadline);
}

}  // namespace servers
