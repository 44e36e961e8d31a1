#pragma once
// RoomFloor: a room server's own behaviour, its users and tables. It checks a room logon
// against the account book (the user id and the MD5 of the password's UTF-8 bytes) and refuses
// an unknown user or a wrong password (code 1), a user already connected (code 3) and a user
// playing in another room (code 4, "kind_serverid"); it announces the user, seats it at a
// table of its own with computer players in the other chairs, answers the game option and
// the scene, readiness, boxes, reports and the report-and-box request, and hands the rule
// set's game commands to the table (ClassicTable or RegionalTable). A player who drops while
// playing becomes away (status 6) and is played for; its next logon comes back to the same
// chair, and the scene it asks for restores the hand (once that hand has ended, or been given
// up, the player has left the table and logs on afresh). A client code other than its rule set's
// is told to upgrade (the version message) and closed. Bad input gets one log line and is
// dropped; a client that breaks the game's rules is closed by its table.
//
// Used from the room server's thread only.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "servers/AccountBook.h"
#include "servers/GameTable.h"
#include "servers/RoomLink.h"
#include "servers/RoomRecords.h"
#include "servers/RoomRegistry.h"
#include "servers/RoomTranscript.h"
#include "servers/SeededRandom.h"

namespace servers {

class RoomFloor : public TableHost {
  public:
    struct Settings {
        RuleSet rules = RuleSet::Classic;
        std::uint16_t serverId = 1;
        TableSettings table;
        int playerChair = -1;  // the chair a player sits on; -1: chosen by the seed (or at random)
        bool reportSwitch = true;
        bool boxSwitch = true;
        // How long a refused client may take to close before the room closes it.
        std::chrono::milliseconds refusalGrace{1000};
        RoomRegistry* registry = nullptr;  // optional
    };

    // Boxes of the day: the plays each needs and the coins it gives.
    static constexpr std::uint32_t kBoxPlays[3] = {10, 25, 50};
    static constexpr std::uint32_t kBoxGifts[3] = {500, 1000, 2000};
    // The first user id of the computer players (far above the account book's).
    static constexpr std::uint32_t kFirstComputerId = 800000;

    RoomFloor(RoomLink& link, AccountBook& accounts, const Settings& settings);
    ~RoomFloor() override;

    std::uint16_t kind() const;

    // A packet of a client (never a heartbeat).
    void packet(std::uint32_t connection, std::uint16_t mainCmd, std::uint16_t subCmd,
                const std::vector<std::uint8_t>& body);
    // The connection is gone (the client closed it, it broke, or the server closed it).
    void connectionLost(std::uint32_t connection);

    // Where packets of the connection go, for the transcript.
    SeatAddress addressOf(std::uint32_t connection) const;
    // The connection of the user; 0 when it has none.
    std::uint32_t connectionOf(std::uint32_t userId) const;
    // The table of the user, as it stands.
    std::optional<TableSnapshot> snapshotOf(std::uint32_t userId) const;

    // TableHost.
    SeatKind seatKind(int table, int chair) const override;
    void sendToSeat(int table, int chair, std::uint16_t subCmd,
                    const std::vector<std::uint8_t>& body) override;
    void noteSeatAnswer(int table, int chair, std::uint16_t subCmd,
                        const std::vector<std::uint8_t>& body) override;
    void handStarted(int table) override;
    int nextDeal(int table) override;
    void handEnded(int table, const std::vector<std::int64_t>& changes) override;
    void rejectSeat(int table, int chair, const std::string& why) override;
    TimerQueue& timers() override { return _link.timers(); }

  private:
    struct User {
        std::uint32_t userId = 0;
        bool computer = false;
        std::uint32_t connection = 0;  // 0: none (a computer player, or away)
        std::string nickname;
        std::uint16_t face = 0;
        std::uint8_t voice = 0;
        std::int64_t score = 0;
        std::uint8_t status = room::kStatusInRoom;
        int table = -1;
        int chair = -1;
    };
    struct DayCounts {
        std::uint32_t plays = 0;
        std::uint32_t boxes = 0;
    };
    struct Table {
        std::vector<std::uint32_t> seats;  // user ids; 0 for an empty chair
        std::unique_ptr<GameTable> game;
        std::vector<TimerQueue::Id> readyTimers;  // computer players getting ready
        int deals = 0;  // dealt here since the room started; never reset with the game
    };

    // Requests.
    void logon(std::uint32_t connection, const std::vector<std::uint8_t>& body);
    void refuse(std::uint32_t connection, std::uint32_t code, const std::string& text);
    void resume(User& user, std::uint32_t connection);
    void sitDown(User& user, const std::vector<std::uint8_t>& body);
    void standUp(User& user);
    void userInfo(User& user, const std::vector<std::uint8_t>& body);
    void gameInfo(User& user, const std::vector<std::uint8_t>& body);
    void ready(User& user);
    void clientCode(User& user, const std::vector<std::uint8_t>& body);
    void openBox(User& user, const std::vector<std::uint8_t>& body);
    void report(User& user, const std::vector<std::uint8_t>& body);
    void gameCommand(User& user, std::uint16_t subCmd, const std::vector<std::uint8_t>& body);

    // Seats.
    int findTable(std::uint16_t requested, int avoid) const;
    void seat(User& user, int table);
    void leaveTable(User& user, bool tellUser);
    void closeTable(int table);
    void computerReady(int table, int chair);
    std::unique_ptr<GameTable> makeGame(int table);

    // Sending.
    room::RoomUserRecord recordOf(const User& user) const;
    SeatAddress addressOf(const User& user) const;
    void sendTo(const User& user, std::uint16_t mainCmd, std::uint16_t subCmd,
                const std::vector<std::uint8_t>& body);
    // To every player of the table who is connected.
    void tellTable(int table, std::uint16_t mainCmd, std::uint16_t subCmd,
                   const std::vector<std::uint8_t>& body);
    void tellStatus(int table, const User& user);

    User* userAt(int table, int chair);
    const User* userAt(int table, int chair) const;
    int chairCount() const;
    std::uint16_t reportSub() const;
    std::uint16_t reportBoxSub() const;
    std::uint32_t clientCodeExpected() const;
    RoomRegistry::Room registryRoom() const;

    RoomLink& _link;
    AccountBook& _accounts;
    const Settings _settings;
    SeededRandom _seating;
    std::uint32_t _nextComputerId = kFirstComputerId;
    std::map<std::uint32_t, std::uint32_t> _visitors;  // connection -> user id (0 before logon)
    std::map<std::uint32_t, User> _users;
    std::map<std::uint32_t, DayCounts> _days;  // kept while the server runs
    std::vector<Table> _tables;
};

}  // namespace servers
