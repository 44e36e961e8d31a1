#pragma once
// A room server of either rule set over real loopback connections for the tests: an account
// book with two players, short delays, and helpers that log a RoomClient on and seat it, and
// bring a dropped player back to its hand.
// Used on the test's thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "servers/AccountBook.h"
#include "servers/RoomServer.h"
#include "tests/servers/RoomClient.h"
#include "tests/support/TestCipherSettings.h"

namespace servers_test {

// The players of the book: the first has a password outside ASCII, so that the digest of its
// UTF-8 bytes differs from that of any other encoding.
constexpr std::uint32_t kPlayerId = 10001;
constexpr const char* kPlayerPassword = "密码1";
constexpr std::int64_t kPlayerCoins = 5000;
constexpr std::uint32_t kSecondId = 10002;
constexpr const char* kSecondPassword = "second";

inline servers::RoomServer::Options quickOptions(servers::RuleSet rules) {
    servers::RoomServer::Options options;
    options.rules = rules;
    options.computerDelay = std::chrono::milliseconds(5);
    // The room's own clock runs in real time here: a test client slowed down by a loaded machine
    // must never find its turns played for it, or the hands it counts are not the room's.
    options.silentDelay = std::chrono::minutes(10);
    options.awayDelay = std::chrono::milliseconds(20);
    options.refusalGrace = std::chrono::milliseconds(300);
    return options;
}

// The quick options with the deal's seed and the chair the player is given.
inline servers::RoomServer::Options quickOptions(servers::RuleSet rules, std::uint32_t seed,
                                                 int playerChair) {
    servers::RoomServer::Options options = quickOptions(rules);
    options.seed = seed;
    options.playerChair = playerChair;
    return options;
}

// After a logon back into a running hand, what the client does at the end of the logon: asks
// for the game option, then sits down (which the room ignores while the hand runs); waits for
// the scene record.
inline bool askForTheScene(RoomClient& client) {
    return client.send(101, 1, gameInfoBody()) && client.send(2, 5, sitDownBody(0xFFFF)) &&
           client.waitFor(101, 101);
}

class RoomFixture {
  public:
    explicit RoomFixture(servers::RoomServer::Options options)
        : cipher(test_support::makeTestCipherSettings()) {
        servers::Account player;
        player.account = "player";
        player.userId = kPlayerId;
        player.nickname = "玩家一";
        player.face = 7;
        player.gender = 1;
        player.coins = kPlayerCoins;
        EXPECT_EQ(servers::AccountBook::AddResult::Added, accounts.add(player, kPlayerPassword));
        servers::Account second;
        second.account = "second";
        second.userId = kSecondId;
        second.nickname = "玩家二";
        second.coins = kPlayerCoins;
        EXPECT_EQ(servers::AccountBook::AddResult::Added, accounts.add(second, kSecondPassword));
        server = std::make_unique<servers::RoomServer>(cipher, accounts, options);
        EXPECT_TRUE(server->start());
    }

    std::unique_ptr<RoomClient> connect() {
        auto client = std::make_unique<RoomClient>(cipher);
        EXPECT_TRUE(client->connect(server->port()));
        return client;
    }

    // Logs on and waits for the end of the logon (1, 102).
    std::unique_ptr<RoomClient> logOn(std::uint32_t userId = kPlayerId,
                                      const std::string& password = kPlayerPassword) {
        std::unique_ptr<RoomClient> client = connect();
        EXPECT_TRUE(client->logon(userId, password));
        EXPECT_TRUE(client->waitFor(1, 102));
        return client;
    }

    // Logs on, sits down and asks for the game option, as the client does; waits for the
    // scene record.
    std::unique_ptr<RoomClient> seat(std::uint32_t userId = kPlayerId,
                                     const std::string& password = kPlayerPassword) {
        std::unique_ptr<RoomClient> client = logOn(userId, password);
        EXPECT_TRUE(client->send(2, 5, sitDownBody(0xFFFF)));
        EXPECT_TRUE(client->waitFor(2, 101));
        EXPECT_TRUE(client->send(101, 1, gameInfoBody()));
        EXPECT_TRUE(client->waitFor(101, 101));
        return client;
    }

    // The server drops the player in the middle of a hand (closing `client`); the player logs
    // on again on a new connection. Its first records are the logon's: the logon success, one
    // user record for each of the table's `chairs`, the end of the logon (the game's records
    // may follow at once). Null when the drop or the logon failed.
    std::unique_ptr<RoomClient> dropAndLogOnAgain(std::unique_ptr<RoomClient> client, int chairs) {
        if (!server->dropUser(kPlayerId)) {
            ADD_FAILURE() << "the player was not dropped";
            return nullptr;
        }
        EXPECT_TRUE(client->waitForClose());
        client.reset();
        std::unique_ptr<RoomClient> back = connect();
        if (!back->logon(kPlayerId, kPlayerPassword) || !back->waitFor(1, 102)) {
            ADD_FAILURE() << "no logon after the drop";
            return nullptr;
        }
        std::vector<std::string> expected{"1,100"};
        expected.insert(expected.end(), static_cast<std::size_t>(chairs), "2,100");
        expected.push_back("1,102");
        std::vector<std::string> received = back->commands();
        received.resize(std::min(received.size(), expected.size()));
        EXPECT_EQ(expected, received);
        return back;
    }

    PacketCipherSettings cipher;
    servers::AccountBook accounts;
    std::unique_ptr<servers::RoomServer> server;
};

}  // namespace servers_test
