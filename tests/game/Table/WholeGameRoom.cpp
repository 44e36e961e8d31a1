/*
 * Sets up the whole-game tests' account and room. addWholeGamePlayer puts a fixed player account
 * holding 100000 coins in the book and reports whether the book added it. startWholeGameRoom fills
 * RoomServer options from its arguments, plus a fixed computer delay and refusal grace, then
 * starts the room.
 */
#include "tests/game/Table/WholeGameRoom.h"

namespace test_support {

bool addWholeGamePlayer(servers::AccountBook& accounts, std::uint32_t userId,
                        const char* password) {
    servers::Account player;
    player.account = "player";
    player.userId = userId;
    player.nickname = "玩家";
    player.coins = 100000;
    // Only AddResult::Added counts; any other result gives false.
    return accounts.add(player, password) == servers::AccountBook::AddResult::Added;
}

std::unique_ptr<servers::RoomServer> startWholeGameRoom(const PacketCipherSettings& settings,
                                                        servers::AccountBook& accounts,
                                                        servers::ServerClock& clock,
                                                        servers::RuleSet rules, std::uint32_t seed,
                                                        int playerChair,
                                                        std::chrono::milliseconds awayDelay) {
    servers::RoomServer::Options options;
    options.rules = rules;
    options.seed = seed;
    options.playerChair = playerChair;
    options.computerDelay = std::chrono::milliseconds(5);
    options.awayDelay = awayDelay;
    options.refusalGrace = std::chrono::milliseconds(300);
    options.clock = &clock;
    auto room = std::make_unique<servers::RoomServer>(settings, accounts, options);
    // If start fails, the unique_ptr destroys the room on return and the caller gets null.
    if (!room->start()) return nullptr;
    return room;
}

}  // namespace test_support
