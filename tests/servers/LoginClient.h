#pragma once
// The client's side of the login protocol for the servers' tests, built from the client's own
// code (game/Net: NetSocket, the item helpers, the encodings, the digest, the machine
// identifier), so that the servers' writers and readers meet a reader and writer that were
// written apart from them. Used on the test's thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Net/NetSocket.h"
#include "tests/servers/ClientWait.h"
#include "tests/servers/SlowLinkRelay.h"
#include "tests/support/RecordingNetDelegate.h"

namespace servers_test {

// A machine serial of 32 hexadecimal digits, as the device identifier gives it.
constexpr const char* kSerial = "0123456789ABCDEF0123456789ABCDEF";

// The account logon (1, 1) as the hall builds it: 116 bytes.
std::vector<std::uint8_t> clientLogonBody(const std::string& account, const std::string& password,
                                          const std::string& serial = kSerial);

// The client's reading of a logon reply (1, 100): the fixed fields and the items in order as
// the client's item reader walks them.
struct ClientLogonReply {
    std::uint16_t face = 0;
    std::uint8_t gender = 0;
    std::uint32_t userId = 0;
    std::vector<std::uint16_t> itemTypes;
    std::string nickname;  // UTF-8
    std::optional<std::int64_t> coins;
    std::optional<std::int32_t> gift;
    std::string mobile;  // UTF-8
};
ClientLogonReply readClientLogonReply(const std::vector<std::uint8_t>& body);

// One room record of (2, 103), read field by field.
struct ClientRoom {
    std::uint16_t kind = 0;
    std::uint16_t serverId = 0;
    std::uint16_t port = 0;
    std::string address;  // dotted
    std::uint32_t users = 0;
    std::string name;
};
std::vector<ClientRoom> readClientRooms(const std::vector<std::uint8_t>& body);

// A NetSocket with the hall's registered commands and a recording owner.
class LoginClient {
  public:
    explicit LoginClient(const PacketCipherSettings& cipher);
    ~LoginClient();

    bool connect(std::uint16_t port, const char* host = "127.0.0.1");
    bool sendLogon(const std::string& account, const std::string& password);
    bool send(std::uint16_t mainCmd, std::uint16_t subCmd, const std::vector<std::uint8_t>& body);
    // Pumps until a packet (main, sub) has arrived; false when the watchdog ran out.
    bool pumpUntilReceived(std::uint16_t mainCmd, std::uint16_t subCmd,
                           std::chrono::milliseconds timeout = kClientWait);
    // Pumps until the server has closed the connection; false when the watchdog ran out.
    bool pumpUntilClosed(std::chrono::milliseconds timeout = kClientWait);
    // Pumps for a while, taking whatever comes.
    void pumpFor(std::chrono::milliseconds duration);
    // The client's own close, as after the end of the logon.
    void close();

    std::vector<test_support::NetEvent> received() const { return _owner.received(); }
    bool closedByServer() const { return _owner.count(test_support::NetEvent::Kind::Close) > 0; }
    // The first received packet (main, sub), or nothing.
    std::optional<test_support::NetEvent> find(std::uint16_t mainCmd, std::uint16_t subCmd) const;

  private:
    NetSocket _socket;
    test_support::RecordingNetDelegate _owner;
    // With the slow-link switch on, the connection runs through it.
    std::unique_ptr<SlowLinkRelay> _relay;
};

}  // namespace servers_test
