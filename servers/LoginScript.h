#pragma once
// LoginScript: what the login server does on one connection, step by step. The server's own
// behaviour is the script {awaitLogon, answer, awaitClientClose}; tests script any other
// server, well-behaved or not: replies with any mix of items, records of the wrong size,
// unknown commands, delays, silence, a close or a reset at any point.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "servers/LoginRecords.h"

namespace servers {

struct LoginStep {
    enum class Kind {
        AwaitLogon,        // reads the client's first packet and records it as its logon
        Answer,            // answers the logon as the account book decides (see LoginServer)
        Send,              // one packet, (mainCmd, subCmd) with `bytes` as its body
        RoomLists,         // the list records and the rooms, roomsPerPacket to a (2, 103)
        Finish,            // (1, 102): the end of the logon
        Pause,             // waits `duration`
        AwaitClientClose,  // waits up to `duration` (0: the server's own limit) for the close
        Close,             // closes the connection
        Reset,             // closes the connection with a reset
    };

    Kind kind = Kind::Pause;
    std::uint16_t mainCmd = 0;
    std::uint16_t subCmd = 0;
    std::vector<std::uint8_t> bytes;
    std::chrono::milliseconds duration{0};
    std::size_t roomsPerPacket = kMaxRoomsPerPacket;

    static LoginStep awaitLogon();
    static LoginStep answer();
    static LoginStep send(std::uint16_t mainCmd, std::uint16_t subCmd,
                          std::vector<std::uint8_t> body = {});
    static LoginStep roomLists(std::size_t roomsPerPacket = kMaxRoomsPerPacket);
    static LoginStep finish();
    static LoginStep pause(std::chrono::milliseconds duration);
    static LoginStep awaitClientClose(std::chrono::milliseconds limit = {});
    static LoginStep close();
    static LoginStep reset();
};

using LoginScript = std::vector<LoginStep>;

// The login server's own behaviour.
LoginScript autonomousLoginScript();

}  // namespace servers
