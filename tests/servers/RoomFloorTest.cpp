// The room's own behaviour (RoomFloor) alone, through a fake link whose timers the test runs:
// steps of the room that real connections cannot hit at will.

#include "servers/RoomFloor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "servers/ManualServerClock.h"
#include "servers/RoomRecords.h"
#include "tests/servers/RoomClient.h"
#include "tests/servers/RoomFixture.h"

using namespace servers;
using namespace servers_test;

namespace {

// A RoomLink that writes down what the room sends and closes; its timers run on the test's
// thread.
class FakeRoomLink : public RoomLink {
  public:
    struct Sent {
        SeatAddress to;
        std::uint16_t mainCmd = 0;
        std::uint16_t subCmd = 0;
        Bytes body;
    };

    void send(const SeatAddress& to, std::uint16_t mainCmd, std::uint16_t subCmd,
              const std::vector<std::uint8_t>& body) override {
        sent.push_back({to, mainCmd, subCmd, body});
    }
    void noteAnswer(const SeatAddress&, std::uint16_t, std::uint16_t,
                    const std::vector<std::uint8_t>&) override {}
    void close(std::uint32_t connection, std::chrono::milliseconds) override {
        closed.push_back(connection);
    }
    TimerQueue& timers() override { return _timers; }

    // Runs the timers due by now.
    void runDue() { _timers.runDue(); }
    // Runs the timers one batch at a time, the clock moved on to each, until `done` holds;
    // false when none is left first.
    bool driveUntil(const std::function<bool()>& done) {
        while (!done()) {
            const auto due = _timers.nextDue();
            if (!due) return false;
            _clock.advanceTo(*due);
            _timers.runDue();
        }
        return true;
    }

    // The packets (main, sub) sent over the connection.
    std::vector<Bytes> to(std::uint32_t connection, std::uint16_t mainCmd,
                          std::uint16_t subCmd) const {
        std::vector<Bytes> bodies;
        for (const Sent& s : sent)
            if (s.to.connection == connection && s.mainCmd == mainCmd && s.subCmd == subCmd)
                bodies.push_back(s.body);
        return bodies;
    }
    // Whether a game end (classic 12, regional 11) went to any seat.
    bool handPlayed(RuleSet rules) const {
        const std::uint16_t end = rules == RuleSet::Classic ? 12 : 11;
        for (const Sent& s : sent)
            if (s.mainCmd == room::kGameMain && s.subCmd == end) return true;
        return false;
    }

    std::vector<Sent> sent;
    std::vector<std::uint32_t> closed;

  private:
    ManualServerClock _clock;
    TimerQueue _timers{_clock};
};

}  // namespace

// A player drops during the deal; the stand-ins and the computer players all bid 0, so with
// nobody here the hand is given up and the table closes just afterwards. The player's next
// logon, even before the table has closed, is a fresh one: it is told it has no table, and it
// can sit down again.
TEST(RoomFloor, APlayerBackAfterItsHandWasGivenUpLogsOnAfresh) {
    constexpr std::uint32_t kFirst = 1;
    constexpr std::uint32_t kBack = 2;
    for (const RuleSet rules : {RuleSet::Classic, RuleSet::Regional}) {
        SCOPED_TRACE(rules == RuleSet::Classic ? "classic" : "regional");
        AccountBook accounts;
        Account player;
        player.account = "player";
        player.userId = kPlayerId;
        player.nickname = "玩家一";
        player.coins = kPlayerCoins;
        ASSERT_EQ(AccountBook::AddResult::Added, accounts.add(player, kPlayerPassword));

        // A seed whose computer players bid nothing.
        bool givenUp = false;
        for (std::uint32_t seed = 1; seed < 100 && !givenUp; ++seed) {
            FakeRoomLink link;
            RoomFloor::Settings settings;
            settings.rules = rules;
            settings.playerChair = 1;
            settings.table.seed = seed;
            settings.table.computerDelay = std::chrono::milliseconds(0);
            settings.table.awayDelay = std::chrono::milliseconds(0);
            RoomFloor floor(link, accounts, settings);
            floor.packet(kFirst, room::kLogonMain, room::kLogonUserIdSub,
                         roomLogonBody(kPlayerId, kPlayerPassword));
            floor.packet(kFirst, room::kUserMain, room::kSitDownSub, sitDownBody(0xFFFF));
            floor.packet(kFirst, room::kFrameMain, room::kUserReadySub, {});
            ASSERT_TRUE(floor.snapshotOf(kPlayerId));
            ASSERT_NE(0, floor.snapshotOf(kPlayerId)->phase) << "the hand is dealt";
            floor.connectionLost(kFirst);
            // Stops right after the step that ends the hand, before the table closes.
            ASSERT_TRUE(link.driveUntil([&] {
                const std::optional<TableSnapshot> table = floor.snapshotOf(kPlayerId);
                return !table || table->phase == 0;
            }));
            if (link.handPlayed(rules)) continue;
            givenUp = true;

            floor.packet(kBack, room::kLogonMain, room::kLogonUserIdSub,
                         roomLogonBody(kPlayerId, kPlayerPassword));
            ASSERT_EQ(1u, link.to(kBack, room::kLogonMain, room::kLogonFinishSub).size());
            const std::vector<Bytes> come = link.to(kBack, room::kUserMain, room::kUserComeSub);
            ASSERT_EQ(1u, come.size()) << "the player alone, no table's computer players";
            const UserCome own = readUserCome(come[0]);
            EXPECT_EQ(kPlayerId, own.userId);
            EXPECT_EQ(room::kNoTable, own.table);
            EXPECT_EQ(room::kStatusInRoom, own.status);

            // The table closes; the player sits down at a table of its own and hears of it.
            link.runDue();
            EXPECT_FALSE(floor.snapshotOf(kPlayerId));
            floor.packet(kBack, room::kUserMain, room::kSitDownSub, sitDownBody(0xFFFF));
            const std::vector<Bytes> statuses =
                link.to(kBack, room::kUserMain, room::kUserStatusSub);
            ASSERT_FALSE(statuses.empty());
            const UserStatus seated = readUserStatus(statuses.back());
            const std::optional<TableSnapshot> table = floor.snapshotOf(kPlayerId);
            ASSERT_TRUE(table);
            EXPECT_EQ(room::kStatusSeated, seated.status);
            EXPECT_EQ(table->table, seated.table);
            EXPECT_TRUE(link.closed.empty());
        }
        EXPECT_TRUE(givenUp) << "no seed gave a hand up";
    }
}

// A player's table is set up afresh whenever it sits down. Its deals go on from the ones
// dealt there before: a player who stands up and sits down again at the same table is dealt
// new cards, a seeded room deals the same sequence on every run, and a room without a seed
// deals from the system's random source.
TEST(RoomFloor, APlayerWhoSitsDownAgainIsDealtNewCards) {
    constexpr std::uint32_t kConnection = 1;
    constexpr int kSittings = 3;
    for (const RuleSet rules : {RuleSet::Classic, RuleSet::Regional}) {
        SCOPED_TRACE(rules == RuleSet::Classic ? "classic" : "regional");
        // The player's hand at each sitting's first deal; each hand is played for it at once.
        auto handsDealt = [&](std::optional<std::uint32_t> seed) {
            AccountBook accounts;
            Account player;
            player.account = "player";
            player.userId = kPlayerId;
            player.nickname = "玩家一";
            player.coins = kPlayerCoins;
            EXPECT_EQ(AccountBook::AddResult::Added, accounts.add(player, kPlayerPassword));
            FakeRoomLink link;
            RoomFloor::Settings settings;
            settings.rules = rules;
            settings.playerChair = 0;
            settings.table.seed = seed;
            settings.table.computerDelay = std::chrono::milliseconds(0);
            settings.table.silentDelay = std::chrono::milliseconds(0);
            RoomFloor floor(link, accounts, settings);
            floor.packet(kConnection, room::kLogonMain, room::kLogonUserIdSub,
                         roomLogonBody(kPlayerId, kPlayerPassword));
            std::vector<std::vector<int>> hands;
            for (int sitting = 0; sitting < kSittings; ++sitting) {
                floor.packet(kConnection, room::kUserMain, room::kSitDownSub, sitDownBody(0xFFFF));
                floor.packet(kConnection, room::kFrameMain, room::kUserReadySub, {});
                const std::optional<TableSnapshot> dealt = floor.snapshotOf(kPlayerId);
                if (!dealt || dealt->phase == 0) {
                    ADD_FAILURE() << "no deal at sitting " << sitting;
                    return hands;
                }
                EXPECT_EQ(0, dealt->table) << "the same table every time";
                std::vector<int> hand = dealt->hands[0];
                std::sort(hand.begin(), hand.end());
                hands.push_back(hand);
                EXPECT_TRUE(
                    link.driveUntil([&] { return floor.snapshotOf(kPlayerId)->phase == 0; }));
                floor.packet(kConnection, room::kUserMain, room::kStandUpSub, {});
                EXPECT_FALSE(floor.snapshotOf(kPlayerId)) << "stood up";
            }
            return hands;
        };

        const std::vector<std::vector<int>> seeded = handsDealt(7);
        ASSERT_EQ(static_cast<std::size_t>(kSittings), seeded.size());
        for (int a = 0; a < kSittings; ++a)
            for (int b = a + 1; b < kSittings; ++b)
                EXPECT_NE(seeded[a], seeded[b]) << "sittings " << a << " and " << b;
        EXPECT_EQ(seeded, handsDealt(7)) << "a seed repeats its deals";

        const std::vector<std::vector<int>> unseeded = handsDealt(std::nullopt);
        const std::vector<std::vector<int>> again = handsDealt(std::nullopt);
        ASSERT_FALSE(unseeded.empty());
        ASSERT_FALSE(again.empty());
        EXPECT_NE(unseeded[0], again[0]) << "rooms without a seed deal differently";
        EXPECT_NE(unseeded[0], unseeded[1]);
    }
}
