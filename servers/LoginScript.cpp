/*
 * Builds the LoginStep values that make up a login script. Every factory starts from a default
 * step and sets only the fields its kind uses, so a step's unused fields keep their defaults (for
 * example Send keeps roomsPerPacket at 63 and duration at zero).
 */
#include "servers/LoginScript.h"

#include <utility>

namespace servers {

namespace {

LoginStep stepOf(LoginStep::Kind kind) {
    LoginStep step;
    step.kind = kind;
    return step;
}

}  // namespace

LoginStep LoginStep::awaitLogon() { return stepOf(Kind::AwaitLogon); }

LoginStep LoginStep::answer() { return stepOf(Kind::Answer); }

LoginStep LoginStep::send(std::uint16_t mainCmd, std::uint16_t subCmd,
                          std::vector<std::uint8_t> body) {
    LoginStep step = stepOf(Kind::Send);
    step.mainCmd = mainCmd;
    step.subCmd = subCmd;
    step.bytes = std::move(body);
    return step;
}

LoginStep LoginStep::roomLists(std::size_t roomsPerPacket) {
    LoginStep step = stepOf(Kind::RoomLists);
    step.roomsPerPacket = roomsPerPacket;
    return step;
}

LoginStep LoginStep::finish() { return stepOf(Kind::Finish); }

LoginStep LoginStep::pause(std::chrono::milliseconds duration) {
    LoginStep step = stepOf(Kind::Pause);
    step.duration = duration;
    return step;
}

// The wait limit is stored in the same duration field Pause uses; the default zero limit makes the
// runner fall back to the server's own clientCloseWait.
LoginStep LoginStep::awaitClientClose(std::chrono::milliseconds limit) {
    LoginStep step = stepOf(Kind::AwaitClientClose);
    step.duration = limit;
    return step;
}

LoginStep LoginStep::close() { return stepOf(Kind::Close); }

LoginStep LoginStep::reset() { return stepOf(Kind::Reset); }

// Reads the logon, answers it as the account book decides, then waits up to the server's own limit
// for the client to close.
LoginScript autonomousLoginScript() {
    return {LoginStep::awaitLogon(), LoginStep::answer(), LoginStep::awaitClientClose()};
}

}  // namespace servers
