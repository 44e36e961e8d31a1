#pragma once
// RoomScript: what a room server does on one connection when a test scripts it in place of
// the room's own behaviour: expect the client's packets one by one (main, sub and a check of
// the body), send packets of any content or size, pause, wait for the client's close, close.
// The client's heartbeat answers never count as expected packets. A packet that arrives
// before its Expect step waits for it, so a script need not race the client.
//
// Checks run on the server's thread; what they capture must be safe to touch from there (read
// it only after the server stopped or the session ended).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace servers {

struct RoomStep {
    enum class Kind {
        Expect,      // the next client packet: (mainCmd, subCmd) and `check`; fails on time-out
        Send,        // one packet with `bytes` as its body
        Pause,       // waits `duration`
        AwaitClose,  // waits up to `duration` for the client to close its end
        Close,       // closes the connection
        Reset,       // closes the connection with a reset
    };

    // A check of an expected body: empty when it passes, else what is wrong.
    using Check = std::function<std::string(const std::vector<std::uint8_t>& body)>;

    Kind kind = Kind::Pause;
    std::uint16_t mainCmd = 0;
    std::uint16_t subCmd = 0;
    std::vector<std::uint8_t> bytes;
    Check check;
    std::chrono::milliseconds duration{0};

    static constexpr std::chrono::milliseconds kExpectLimit{5000};

    static RoomStep expect(std::uint16_t mainCmd, std::uint16_t subCmd, Check check = {},
                           std::chrono::milliseconds limit = kExpectLimit);
    static RoomStep send(std::uint16_t mainCmd, std::uint16_t subCmd,
                         std::vector<std::uint8_t> body = {});
    static RoomStep pause(std::chrono::milliseconds duration);
    static RoomStep awaitClose(std::chrono::milliseconds limit = kExpectLimit);
    static RoomStep close();
    static RoomStep reset();
};

using RoomScript = std::vector<RoomStep>;

// Checks for Expect steps.
// The body has exactly `size` bytes.
RoomStep::Check bodySize(std::size_t size);
// The body equals `bytes`.
RoomStep::Check bodyEquals(std::vector<std::uint8_t> bytes);

}  // namespace servers
