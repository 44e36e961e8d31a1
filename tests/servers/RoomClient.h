#pragma once
// The client's side of the room protocol for the room servers' tests: the client's own
// NetSocket (framing, scrambler, heartbeat answers) with the bodies built and read here by
// hand, from the byte layouts, apart from both the client's records and the servers' writers.
// Used on the test's thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Net/NetSocket.h"
#include "tests/servers/ClientWait.h"
#include "tests/servers/SlowLinkRelay.h"
#include "tests/support/RecordingNetDelegate.h"

namespace servers_test {

using Bytes = std::vector<std::uint8_t>;
// An index of received() where no packet is.
constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

// ---- Client bodies ----

// (1, 3): 52 bytes; the digest of the password's UTF-8 bytes.
Bytes roomLogonBody(std::uint32_t userId, const std::string& password);
// (2, 5): 36 bytes.
Bytes sitDownBody(std::uint16_t table, const std::string& password = {});
// (101, 1), (101, 5), (101, 401).
Bytes gameInfoBody();
Bytes clientCodeBody(std::uint32_t code);
Bytes openBoxBody(std::uint32_t userId, std::uint32_t plays, std::uint32_t box);
// Main 100 of the classic game.
Bytes chairAckBody(std::uint16_t chair);
Bytes bidBody(std::uint8_t bid, std::uint16_t chair);
Bytes daoBody(std::uint8_t choice, std::uint16_t chair);
Bytes playBody(const std::vector<int>& cards, std::uint16_t chair);
Bytes passBody(std::uint16_t chair);
// The report (classic 18, regional 16): 68 bytes.
Bytes reportBody(std::uint32_t userId, const std::string& phone);
// Main 100 of the regional game.
Bytes u32Body(std::uint32_t value);
Bytes regionalPlayBody(std::uint16_t chair, std::uint32_t type, std::uint32_t length,
                       std::uint32_t value, const std::vector<int>& cards);
Bytes regionalPassBody(std::uint16_t chair);
Bytes baoDaoBody(std::uint8_t groups, const std::vector<int>& cards, std::uint16_t chair);

// ---- Server records as the test reads them ----

// `count` card ids from `at` (fewer when the body ends first).
std::vector<int> cardsOf(const Bytes& body, std::size_t at, std::size_t count);

struct UserCome {
    std::int64_t score = 0;
    std::uint32_t userId = 0;
    std::uint16_t face = 0;
    std::uint16_t table = 0;
    std::uint16_t chair = 0;
    std::uint8_t status = 0;
    std::uint8_t voice = 0;
    std::string nicknameGbk;
    bool hasPlayCount = false;
    std::uint32_t plays = 0;
    std::uint32_t boxes = 0;
};
UserCome readUserCome(const Bytes& body);

struct UserStatus {
    std::uint32_t userId = 0;
    std::uint16_t table = 0;
    std::uint16_t chair = 0;
    std::uint8_t status = 0;
};
UserStatus readUserStatus(const Bytes& body);

// (1, 101): the code and the text converted to UTF-8.
struct LogonError {
    std::uint32_t code = 0;
    std::string text;
};
LogonError readLogonError(const Bytes& body);

// (10, 100) and (101, 300): type and the text in UTF-8.
struct Message {
    std::uint16_t type = 0;
    std::string text;
};
Message readMessage(const Bytes& body);

// The classic scene record (101, 101), read field by field.
struct ClassicSceneChair {
    std::uint8_t acted = 0;
    std::uint8_t bid = 0;
    std::uint8_t dao = 0;
    std::vector<int> hand;
    std::vector<int> lastPlay;
};
struct ClassicScene {
    std::int64_t baseScore = 0;
    std::vector<int> baseCards;
    std::uint16_t banker = 0;
    std::uint16_t lastOut = 0;
    std::uint16_t current = 0;
    ClassicSceneChair chairs[3];
    std::int32_t plays = 0;
    std::vector<std::vector<int>> playCards;
    bool whole = false;  // every field lay inside the body, and nothing after them
};
ClassicScene readClassicScene(const Bytes& body);

// The regional scene record (101, 101); the reported cards come only in the play phase.
struct RegionalScene {
    int banker = 0;
    int current = 0;
    int lastOut = 0;
    std::vector<int> reported;
    std::vector<int> calls, bombCounts, limits;
    std::vector<std::vector<int>> hands;
    std::uint32_t plays = 0;
    bool whole = false;  // every field lay inside the body
};
RegionalScene readRegionalScene(const Bytes& body, bool playPhase);

// ---- The client ----

class RoomClient {
  public:
    explicit RoomClient(const PacketCipherSettings& cipher);
    ~RoomClient();

    bool connect(std::uint16_t port);
    bool send(std::uint16_t mainCmd, std::uint16_t subCmd, const Bytes& body = {});
    bool logon(std::uint32_t userId, const std::string& password);

    // Pumps until `done` holds; false on time-out.
    bool pumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = kClientWait);
    // Pumps until `count` packets (main, sub) have arrived in all.
    bool waitFor(std::uint16_t mainCmd, std::uint16_t subCmd, std::size_t count = 1,
                 std::chrono::milliseconds timeout = kClientWait);
    // Pumps until a packet (main, sub) has arrived past index `after` of received() (anywhere
    // for kNoIndex); its body, or nothing on time-out. For the records a room sends after the
    // one a wait stopped on.
    std::optional<Bytes> waitForAfter(std::size_t after, std::uint16_t mainCmd,
                                      std::uint16_t subCmd,
                                      std::chrono::milliseconds timeout = kClientWait);
    bool waitForClose(std::chrono::milliseconds timeout = kClientWait);
    void pumpFor(std::chrono::milliseconds duration);
    void close();

    std::vector<test_support::NetEvent> received() const { return _owner.received(); }
    std::size_t count(std::uint16_t mainCmd, std::uint16_t subCmd) const;
    // The bodies of the packets (main, sub), in order.
    std::vector<Bytes> bodies(std::uint16_t mainCmd, std::uint16_t subCmd) const;
    std::optional<Bytes> last(std::uint16_t mainCmd, std::uint16_t subCmd) const;
    // The index in received() of the last packet (main, sub); kNoIndex when none has arrived.
    std::size_t lastIndexOf(std::uint16_t mainCmd, std::uint16_t subCmd) const;
    // (main, sub) of every packet, in order, as "main,sub".
    std::vector<std::string> commands() const;
    bool closedByServer() const;

  private:
    NetSocket _socket;
    test_support::RecordingNetDelegate _owner;
    // With the slow-link switch on, the connection runs through it.
    std::unique_ptr<SlowLinkRelay> _relay;
};

}  // namespace servers_test
