/*
 * Builds the steps of a room script through named constructors, each filling only the fields its
 * kind reads. Also holds the two stock body checks for Expect steps, which return an empty string
 * on a pass and the first difference found otherwise.
 */
#include "servers/RoomScript.h"

#include <utility>

#include "servers/CommandBytes.h"

namespace servers {

namespace {

// Every constructor starts from a default step, so fields its kind does not use keep their
// defaults.
RoomStep stepOf(RoomStep::Kind kind) {
    RoomStep step;
    step.kind = kind;
    return step;
}

}  // namespace

RoomStep RoomStep::expect(std::uint16_t mainCmd, std::uint16_t subCmd, Check check,
                          std::chrono::milliseconds limit) {
    RoomStep step = stepOf(Kind::Expect);
    step.mainCmd = mainCmd;
    step.subCmd = subCmd;
    step.check = std::move(check);
    // For an Expect step the duration is its time-out, counted from when the script first waits
    // with no packet queued.
    step.duration = limit;
    return step;
}

RoomStep RoomStep::send(std::uint16_t mainCmd, std::uint16_t subCmd,
                        std::vector<std::uint8_t> body) {
    RoomStep step = stepOf(Kind::Send);
    step.mainCmd = mainCmd;
    step.subCmd = subCmd;
    step.bytes = std::move(body);
    return step;
}

RoomStep RoomStep::pause(std::chrono::milliseconds duration) {
    RoomStep step = stepOf(Kind::Pause);
    step.duration = duration;
    return step;
}

RoomStep RoomStep::awaitClose(std::chrono::milliseconds limit) {
    RoomStep step = stepOf(Kind::AwaitClose);
    step.duration = limit;
    return step;
}

RoomStep RoomStep::close() { return stepOf(Kind::Close); }

RoomStep RoomStep::reset() { return stepOf(Kind::Reset); }

RoomStep::Check bodySize(std::size_t size) {
    return [size](const std::vector<std::uint8_t>& body) {
        return body.size() == size ? std::string() : sizeProblem("the body", size, body.size());
    };
}

RoomStep::Check bodyEquals(std::vector<std::uint8_t> bytes) {
    return [bytes = std::move(bytes)](const std::vector<std::uint8_t>& body) {
        if (body == bytes) return std::string();
        // A size difference is reported before any byte is compared, so the loop below never
        // indexes past either vector.
        if (body.size() != bytes.size()) return sizeProblem("the body", bytes.size(), body.size());
        for (std::size_t i = 0; i < body.size(); ++i)
            if (body[i] != bytes[i])
                return "byte " + std::to_string(i) + " is " + std::to_string(body[i]) + ", not " +
                       std::to_string(bytes[i]);
        return std::string();
    };
}

}  // namespace servers
