#pragma once
// PeerFlood: a server that floods its client. From a thread of its own it scrambles and sends
// `count` packets made by a function of their index, as fast as the connection takes them,
// and stops when all are sent, when a send fails (the client has gone), or when the client
// has taken nothing for the stall limit (it has stopped reading); a flood may then reset the
// connection, as a server that gives up on a silent client does. The PeerConnection belongs
// to the flood's thread until the flood has ended (wait() or the destructor).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "servers/PeerConnection.h"

namespace test_support {

using servers::kPeerTimeout;
using servers::PeerConnection;

class PeerFlood {
  public:
    struct Packet {
        std::uint16_t mainCmd = 0;
        std::uint16_t subCmd = 0;
        std::vector<std::uint8_t> body;
    };
    using Maker = std::function<Packet(std::size_t index)>;

    enum class Ending { Running, AllSent, Failed, Stalled };

    struct Options {
        // How long the client may take nothing before the flood stops.
        std::chrono::milliseconds stallLimit = kPeerTimeout;
        // Reset the connection when the flood stops on a stall.
        bool resetWhenStalled = false;
    };

    PeerFlood(PeerConnection& peer, std::size_t count, Maker make, Options options);
    PeerFlood(PeerConnection& peer, std::size_t count, Maker make)
        : PeerFlood(peer, count, std::move(make), Options()) {}
    ~PeerFlood();  // stops the flood and waits for its thread

    PeerFlood(const PeerFlood&) = delete;
    PeerFlood& operator=(const PeerFlood&) = delete;

    // Waits until the flood has ended; its ending, Running on time-out.
    Ending wait(std::chrono::milliseconds timeout = kPeerTimeout);
    // Waits until no byte has gone out for `quiet`, or the flood has ended; false on time-out.
    bool waitUntilQuiet(std::chrono::milliseconds quiet,
                        std::chrono::milliseconds timeout = kPeerTimeout);

    Ending ending() const { return _ending; }
    // Packets handed whole to the kernel so far.
    std::size_t packetsSent() const { return _packetsSent; }

  private:
    void run(std::size_t count, const Maker& make, Options options);
    // Sends every byte; Running when all went out, else why it stopped.
    Ending sendAll(const std::vector<std::uint8_t>& bytes, std::chrono::milliseconds stallLimit);

    PeerConnection& _peer;
    std::atomic<bool> _stop{false};
    std::atomic<Ending> _ending{Ending::Running};
    std::atomic<std::size_t> _packetsSent{0};
    std::atomic<std::int64_t> _lastProgressMs;
    std::mutex _mutex;
    std::condition_variable _ended;  // with _mutex, when _ending leaves Running
    std::thread _thread;
};

// For test failure messages.
std::ostream& operator<<(std::ostream& out, PeerFlood::Ending ending);

}  // namespace test_support
