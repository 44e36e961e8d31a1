/*
 * Runs each flood on its own thread: run() makes and scrambles the packets in index order, gathers
 * their wire bytes into batches of about 64 KiB and hands each batch to sendAll(). sendAll() uses
 * non-blocking sends with polls of at most 20 ms, so it sees _stop and measures the stall from
 * _lastProgressMs. waitUntilQuiet() reads the same progress time from the caller's thread. The
 * ending is published under _mutex, so wait() can sleep on the condition variable. The destructor
 * sets _stop and joins, so a flood that is still sending ends as Failed.
 */
#include "tests/support/PeerFlood.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace test_support {

namespace {

// Bytes gathered before one send: whole packets, so that small packets go out in batches.
constexpr std::size_t kBatchBytes = 64 * 1024;
// Longest single wait for room, so that a stop request is seen soon.
constexpr int kPollSliceMs = 20;

std::int64_t nowMs() {
    using namespace std::chrono;
    // The steady clock keeps stall and quiet times clear of system-time changes.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PeerFlood::PeerFlood(PeerConnection& peer, std::size_t count, Maker make, Options options)
    : _peer(peer), _lastProgressMs(nowMs()) {
    // The thread is started in the body, after every member it uses has been initialised.
    _thread =
        std::thread([this, count, make = std::move(make), options] { run(count, make, options); });
}

PeerFlood::~PeerFlood() {
    // The flag comes before the join; without it, the join would wait for the whole count to be
    // sent or stall.
    _stop = true;
    _thread.join();
}

void PeerFlood::run(std::size_t count, const Maker& make, Options options) {
    Ending ending = Ending::Running;
    std::vector<std::uint8_t> batch;
    std::size_t batched = 0;
    for (std::size_t index = 0; index < count && ending == Ending::Running; ++index) {
        const Packet packet = make(index);
        const std::vector<std::uint8_t> wire =
            _peer.scrambled(packet.mainCmd, packet.subCmd, packet.body);
        batch.insert(batch.end(), wire.begin(), wire.end());
        ++batched;
        // A batch goes out when it reaches kBatchBytes or holds the last packet, so it may exceed
        // the limit by one packet. With 1000-byte wires, the 66th packet makes 66000 bytes and is
        // sent with batched at 66.
        if (batch.size() < kBatchBytes && index + 1 < count) continue;
        ending = sendAll(batch, options.stallLimit);
        // Only whole batches are counted, so packets of a batch cut off partway are not added.
        if (ending == Ending::Running) _packetsSent += batched;
        batch.clear();
        batched = 0;
    }
    // A count of 0 also ends as AllSent.
    if (ending == Ending::Running) ending = Ending::AllSent;
    // The reset happens before the ending is published, so a waiter sees the connection already
    // reset.
    if (ending == Ending::Stalled && options.resetWhenStalled) _peer.abort();
    std::lock_guard<std::mutex> lock(_mutex);
    _ending = ending;
    _ended.notify_all();
}

PeerFlood::Ending PeerFlood::sendAll(const std::vector<std::uint8_t>& bytes,
                                     std::chrono::milliseconds stallLimit) {
    const int fd = _peer.descriptor();
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (_stop) return Ending::Failed;
        const ssize_t put =
            send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            _lastProgressMs = nowMs();
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return Ending::Failed;
        // Measured from the last byte taken in any batch, not from the start of this call.
        if (nowMs() - _lastProgressMs >= stallLimit.count()) return Ending::Stalled;
        pollfd waiting{fd, POLLOUT, 0};
        // The poll's result is not checked: the loop tries the send again either way.
        poll(&waiting, 1, kPollSliceMs);
    }
    return Ending::Running;
}

PeerFlood::Ending PeerFlood::wait(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(_mutex);
    // On time-out the ending is returned as it stands, which is Running.
    _ended.wait_for(lock, timeout, [this] { return _ending != Ending::Running; });
    return _ending;
}

bool PeerFlood::waitUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    const std::int64_t deadline = nowMs() + timeout.count();
    while (nowMs() < deadline) {
        // Checked every 20 ms, so quiet may be noticed up to one slice late. Before the first
        // byte, quiet counts from construction.
        if (_ending != Ending::Running || nowMs() - _lastProgressMs >= quiet.count()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollSliceMs));
    }
    return false;
}

std::ostream& operator<<(std::ostream& out, PeerFlood::Ending ending) {
    switch (ending) {
        case PeerFlood::Ending::Running:
            return out << "running";
        case PeerFlood::Ending::AllSent:
            return out << "all sent";
        case PeerFlood::Ending::Failed:
            return out << "failed";
        case PeerFlood::Ending::Stalled:
            return out << "stalled";
    }
    // Reached only for a value outside the enum.
    return out;
}

}  // namespace test_support
