// Whole classic games against the local room, played by touches (ClassicWholeGameFixture.h):
// two hands in a row, and a player dropped and restored in the middle of a hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "game/Table/CardLayer.h"
#include "game/Table/CardSprite.h"
#include "game/Table/ClockSprite.h"
#include "game/Table/DDZ_FaceLayer.h"
#include "game/Table/DDZ_GameLayer.h"
#include "tests/game/Table/ClassicWholeGameFixture.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using test_support::ClassicSceneTest;
using test_support::TableChecker;

class ClassicWholeGameTest : public test_support::ClassicWholeGameFixture {};

TEST_F(ClassicWholeGameTest, TwoHandsInARowByTouchesKeepTheRules) {
    ASSERT_FALSE(HasFatalFailure());
    startRoom();
    ASSERT_FALSE(HasFatalFailure());
    start({ClassicSceneTest::room(room->port())});
    test_support::StandardOutputCapture log;
    ASSERT_TRUE(playUntil([&] { return endsSeen() == 2; }, "two hands' ends"));
    // Every play names the next chair's turn, the last play of a hand too.
    EXPECT_EQ(std::string::npos, log.text().find("出牌椅子号错误")) << "a turn named no seat";
    EXPECT_GT(buttonsPressed, 3);
    EXPECT_EQ(hallCount, 0);
    const TableChecker::Report report = stopAndCheck();
    EXPECT_TRUE(report.clean()) << report.text();
    EXPECT_EQ(report.finished, 2);
    EXPECT_GT(report.plays, 10);
}

TEST_F(ClassicWholeGameTest, AReconnectedPlayerFindsTheHandAsTheRoomHoldsItAndFinishesIt) {
    ASSERT_FALSE(HasFatalFailure());
    startRoom(std::chrono::seconds(60));  // the hand waits for the player's return
    ASSERT_FALSE(HasFatalFailure());
    start({ClassicSceneTest::room(room->port())});
    // Five plays into the hand the room drops the player.
    auto played = [&] {
        const std::vector<servers::TranscriptEntry> transcript = room->transcript();
        return std::count_if(transcript.begin(), transcript.end(),
                             [](const servers::TranscriptEntry& entry) {
                                 return !entry.fromClient() && entry.mainCmd == 100 &&
                                        entry.subCmd == 10 && entry.chair == kOwnChair;
                             });
    };
    ASSERT_TRUE(playUntil([&] { return played() >= 5; }, "five plays"));
    ASSERT_TRUE(room->dropUser(kOwnId));
    ASSERT_TRUE(playUntil([&] { return hallCount == 1; },
                          "the way to the hall after the closed connection", kSceneSeconds));

    // A new scene logs on and is given the running hand back.
    ends = 0;
    wasInGame = false;
    start({ClassicSceneTest::room(room->port())});
    ASSERT_TRUE(playUntil([&] { return layer() && layer()->isInGame(); },
                          "the restored hand on the table", kSceneSeconds));
    const std::optional<servers::TableSnapshot> held = room->tableOf(kOwnId);
    ASSERT_TRUE(held);
    DDZ_GameLayer* onTable = layer();
    std::vector<int> shown;
    for (CardSprite* card : onTable->getCardLayer()->getCards()) shown.push_back(card->getCardId());
    std::vector<int> expected = held->hands[kOwnChair];
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected) << "the hand equals the room's";
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(onTable->getBaseCard(i), nullptr);
        EXPECT_EQ(onTable->getBaseCard(i)->getCardId(),
                  held->baseCards[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(showsFrame(onTable->getBaseCard(i)->getFront(), "cardfront.png")) << "face up";
    }
    for (auto seat : {DDZ_GameLayer::kOwnSeat, DDZ_GameLayer::kRightSeat, DDZ_GameLayer::kLeftSeat})
        EXPECT_NE(onTable->getFace(seat)->getRoleIcon(), nullptr) << "role icons";
    EXPECT_EQ(onTable->getBankerChair(), static_cast<std::uint32_t>(held->banker));
    // The computer players may have played on since the snapshot; once the table has caught up,
    // it shows the clock of the chair the room waits for.
    EXPECT_TRUE(watchUntil(
        [&] {
            const std::optional<servers::TableSnapshot> now = room->tableOf(kOwnId);
            if (!now) return false;
            const DDZ_GameLayer::Seat current =
                onTable->seatOf(static_cast<std::uint32_t>(now->current));
            return current != DDZ_GameLayer::kNoSeat && isShown(onTable->getTurnClock(current));
        },
        "the clock of the chair to play"));

    ASSERT_TRUE(playUntil([&] { return endsSeen() == 1; }, "the restored hand's end"));
    const TableChecker::Report report = stopAndCheck();
    EXPECT_TRUE(report.clean()) << report.text();
    EXPECT_GE(report.restores, 1);
}

}  // namespace
