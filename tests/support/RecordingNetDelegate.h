#pragma once
// RecordingNetDelegate: a NetSocket owner for tests that records every call it gets, and a
// pump that runs NetSocket::processMessages until a condition holds or a time-out passes.
// Used on the test's main thread only, like a real owner.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/Net/NetSocket.h"

namespace test_support {

struct NetEvent {
    enum class Kind { ConnectSuccess, ConnectFailed, Error, Close, Recv };
    explicit NetEvent(Kind eventKind) : kind(eventKind) {}

    Kind kind;
    std::uint16_t mainCmd = 0;
    std::uint16_t subCmd = 0;
    std::vector<std::uint8_t> body;
    std::string text;       // OnError's text
    int connectResult = 0;  // OnConnectFailed's result
};

class RecordingNetDelegate : public NetSocket::Delegate {
  public:
    virtual ~RecordingNetDelegate() = default;

    void OnConnectSuccess() override;
    void OnConnectFailed(int result) override;
    void OnError(const char* text) override;
    void OnClose(const tagPacketHead* head) override;
    void OnRecv(const tagPacketHead* head, void* body, int bodySize) override;

    const std::vector<NetEvent>& events() const { return _events; }
    int count(NetEvent::Kind kind) const;
    // The received packets (OnRecv) in order.
    std::vector<NetEvent> received() const;

    // Pumps the socket every millisecond until done() holds; false on time-out.
    bool pumpUntil(NetSocket& socket, const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

  private:
    std::vector<NetEvent> _events;
};

}  // namespace test_support
