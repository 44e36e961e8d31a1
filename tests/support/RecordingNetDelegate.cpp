/*
 * Records every delegate call as one NetEvent appended to _events in call order. Each event copies
 * the command IDs, body bytes or error text it needs, so it stays valid after the call returns.
 * count() and received() scan that list from the start. pumpUntil() calls processMessages on the
 * caller's thread between checks of the condition.
 */
#include "tests/support/RecordingNetDelegate.h"

#include <thread>

namespace test_support {

void RecordingNetDelegate::OnConnectSuccess() {
    _events.emplace_back(NetEvent::Kind::ConnectSuccess);
}

void RecordingNetDelegate::OnConnectFailed(int result) {
    NetEvent event(NetEvent::Kind::ConnectFailed);
    event.connectResult = result;
    _events.push_back(event);
}

void RecordingNetDelegate::OnError(const char* text) {
    NetEvent event(NetEvent::Kind::Error);
    // The text is copied into a std::string, so the caller's buffer need not outlive the call.
    event.text = text;
    _events.push_back(event);
}

void RecordingNetDelegate::OnClose(const tagPacketHead* head) {
    NetEvent event(NetEvent::Kind::Close);
    event.mainCmd = head->wMainCmdID;
    event.subCmd = head->wSubCmdID;
    _events.push_back(event);
}

void RecordingNetDelegate::OnRecv(const tagPacketHead* head, void* body, int bodySize) {
    NetEvent event(NetEvent::Kind::Recv);
    event.mainCmd = head->wMainCmdID;
    event.subCmd = head->wSubCmdID;
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(body);
    // A bodySize of 0 records an empty body.
    event.body.assign(bytes, bytes + bodySize);
    _events.push_back(event);
}

int RecordingNetDelegate::count(NetEvent::Kind kind) const {
    int n = 0;
    // The comparison adds 1 for each match and 0 otherwise.
    for (const NetEvent& event : _events) n += event.kind == kind;
    return n;
}

std::vector<NetEvent> RecordingNetDelegate::received() const {
    std::vector<NetEvent> packets;
    for (const NetEvent& event : _events)
        if (event.kind == NetEvent::Kind::Recv) packets.push_back(event);
    return packets;
}

bool RecordingNetDelegate::pumpUntil(NetSocket& socket, const std::function<bool()>& done,
                                     std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The socket is pumped before the first check, so even a zero time-out pumps once and
        // returns done()'s result.
        socket.processMessages();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The 1 ms sleep keeps the loop from spinning between pumps.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace test_support
