// `ddz --table` run as a user runs it, against a login server and rooms of both rule sets
// started in the test: a signal mid-game ends the run in order, a self-played run gives up when
// the room sends it back to the hall or deals no hand, and a table run holds one login session,
// closed after its logon.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Settings/SystemSettings.h"
#include "servers/AccountBook.h"
#include "servers/LoginServer.h"
#include "servers/RoomScript.h"
#include "servers/RoomServer.h"
#include "tests/app/ProgramChild.h"
#include "tests/support/ScratchDirectory.h"

namespace {

using program_test::Child;
using program_test::Finished;

constexpr const char* kPassword = "table-secret";
// Coins well above the tables' limit of 600, and below it.
constexpr std::int64_t kEnoughCoins = 50000;
constexpr std::int64_t kTooFewCoins = 100;
// The computer players think briefly, so that a game is under way soon.
constexpr std::chrono::milliseconds kComputerDelay{50};
// Well under the count at which the table passes a room over.
constexpr std::uint32_t kListedUsers = 8;
// Watchdogs, not measures: a sanitized child on a loaded machine is slow.
constexpr std::chrono::minutes kSessionWait{2};
// Longer than any run of the program here.
constexpr std::chrono::minutes kSilentRoom{10};
// Bounds the runs that should end by themselves long before it.
constexpr const char* kFrameBound = "12000";

class TableRunTest : public ::testing::Test {
  protected:
    // The login server lists one classic and one regional room; every account in `names` has
    // that many coins.
    void startServers(const std::vector<std::string>& names, std::int64_t coins) {
        const std::optional<PacketCipherSettings> cipher = makeRandomCipherSettings();
        ASSERT_TRUE(cipher);
        for (const std::string& name : names) {
            servers::Account account;
            account.account = name;
            account.nickname = name;
            account.coins = coins;
            ASSERT_EQ(accounts.add(account, kPassword), servers::AccountBook::AddResult::Added);
        }
        login = std::make_unique<servers::LoginServer>(*cipher, accounts);
        ASSERT_TRUE(login->listen());
        std::vector<servers::RoomEntry> listed;
        for (const servers::RuleSet rules :
             {servers::RuleSet::Classic, servers::RuleSet::Regional}) {
            const bool classic = rules == servers::RuleSet::Classic;
            servers::RoomServer::Options options;
            options.rules = rules;
            options.serverId = classic ? 1 : 2;
            options.computerDelay = kComputerDelay;
            auto room = std::make_unique<servers::RoomServer>(*cipher, accounts, options);
            ASSERT_TRUE(room->start());
            servers::RoomEntry entry;
            entry.kind = classic ? servers::kClassicKind : servers::kRegionalKind;
            entry.serverId = options.serverId;
            entry.port = room->port();
            entry.users = kListedUsers;
            entry.name = classic ? "xsf classic" : "xsf regional";
            listed.push_back(entry);
            rooms.push_back(std::move(room));
        }
        login->setRooms(listed);
        ASSERT_TRUE(login->start());
        SystemSettings settings;
        settings.loginHosts = {"127.0.0.1", "127.0.0.1", "127.0.0.1"};
        settings.loginPort = login->port();
        settings.cipher = *cipher;
        settings.reporterId = "reporter";
        ASSERT_TRUE(writeSystemSettings(scratch.path("settings.json"), settings));
    }

    void TearDown() override {
        for (const auto& room : rooms) room->stop();
        if (login) login->stop();
    }

    Child startTable(const std::string& account, const std::vector<std::string>& args) {
        return program_test::start(
            scratch, args, scratch.path("settings.json"),
            {"DDZ_TABLE_ACCOUNT=" + account, std::string("DDZ_TABLE_PASSWORD=") + kPassword});
    }

    test_support::ScratchDirectory scratch;
    servers::AccountBook accounts;
    std::unique_ptr<servers::LoginServer> login;
    std::vector<std::unique_ptr<servers::RoomServer>> rooms;
};

TEST_F(TableRunTest, ASignalMidGameEndsTheRunInOrder) {
    const struct {
        int signal;
        const char* table;
        const char* account;
    } rows[] = {
        {SIGTERM, "classic", "player1"},
        {SIGINT, "classic", "player2"},
        {SIGTERM, "regional", "player3"},
    };
    startServers({"player1", "player2", "player3"}, kEnoughCoins);
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.table) + " " + row.account);
        Child child = startTable(row.account, {"--headless", "--table", row.table, "--self-play",
                                               "--frames", kFrameBound});
        ASSERT_GT(child.pid, 0);
        std::string out;
        const bool dealt = program_test::readUntil(child, "game: deal to", out);
        if (dealt) kill(child.pid, row.signal);
        const Finished finished = program_test::finish(child);
        ASSERT_TRUE(dealt) << out << finished.out << finished.err;
        // Then it ends as killed by the signal, so that the script that ran it knows.
        EXPECT_EQ(finished.signal, row.signal) << out << finished.out << finished.err;
        EXPECT_EQ(finished.status, 128 + row.signal);
        EXPECT_NE((out + finished.out).find("ddz: ending on a signal"), std::string::npos);
    }
}

TEST_F(TableRunTest, SelfPlayGivesUpWhenTheRoomSendsThePlayerBackToTheHall) {
    // Too few coins for the table: the room lets the player in, the scene goes back to the hall.
    startServers({"poor"}, kTooFewCoins);
    ASSERT_FALSE(HasFatalFailure());
    for (const char* table : {"classic", "regional"}) {
        SCOPED_TRACE(table);
        const Finished finished = program_test::finish(startTable(
            "poor", {"--headless", "--table", table, "--self-play", "--frames", kFrameBound}));
        EXPECT_EQ(finished.status, 1) << finished.out << finished.err;
        EXPECT_NE(finished.err.find(std::string("ddz: --self-play reached no ") + table +
                                    " game: the room sent the player back to the hall"),
                  std::string::npos)
            << finished.err;
    }
}

TEST_F(TableRunTest, SelfPlayGivesUpWhenNoHandIsDealt) {
    startServers({"player1"}, kEnoughCoins);
    ASSERT_FALSE(HasFatalFailure());
    // The room takes the connection and never answers the logon.
    rooms.front()->setScript({servers::RoomStep::awaitClose(kSilentRoom)});
    const Finished finished = program_test::finish(startTable(
        "player1", {"--headless", "--table", "classic", "--self-play", "--frames", kFrameBound}));
    EXPECT_EQ(finished.status, 1) << finished.out << finished.err;
    EXPECT_NE(finished.err.find(
                  "ddz: --self-play reached no classic game: no hand was dealt within 3600 frames"),
              std::string::npos)
        << finished.err;
}

TEST_F(TableRunTest, ATableRunHoldsOneLoginSessionClosedAfterItsLogon) {
    startServers({"player1"}, kEnoughCoins);
    ASSERT_FALSE(HasFatalFailure());
    const Finished finished = program_test::finish(
        startTable("player1", {"--headless", "--table", "classic", "--frames", "120"}));
    EXPECT_EQ(finished.status, 0) << finished.out << finished.err;
    ASSERT_TRUE(login->waitForEndedSessions(1, kSessionWait));
    EXPECT_EQ(login->logons().size(), 1u);
    const std::vector<servers::LoginServer::SessionRecord> sessions = login->endedSessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].logon);
    EXPECT_TRUE(sessions[0].clientClosed);
}

}  // namespace
