#pragma once
// AccountScriptedReply: how the account interface answers one action while a test scripts
// it (AccountServer::script), in place of its own answer: a reply of the test's choosing, a
// delay, a connection closed without a reply, silence, a body that is not JSON, members of
// the wrong types, or any body at all. Only Serve lets the server act (after the delay);
// every other behaviour changes nothing on the server.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace servers {

struct AccountScriptedReply {
    enum class Behaviour {
        // The server's own answer, sent after the delay.
        Serve,
        // {"action", "result", "info"} from the fields below.
        Reply,
        // Reads the request and closes the connection without a byte of reply.
        CloseWithoutReply,
        // Reads the request and never answers (until the server stops).
        Silent,
        // A body that starts like a reply and is not JSON.
        BadJson,
        // "result" as a text and "info" as a number.
        WrongMemberTypes,
        // `body` as it is, with `contentType`.
        RawBody,
    };

    Behaviour behaviour = Behaviour::Reply;
    bool result = false;
    std::string info;
    // When not empty, "info" is this JSON value as written (an object, say) instead of the
    // text.
    std::string infoJson;
    std::optional<std::int64_t> coin;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    std::chrono::milliseconds delay{0};
    // How many requests of the action it answers; 0: every one until the scripts are cleared.
    int times = 0;
};

}  // namespace servers
