// Whole classic games: the player's scene with its own table layer against the local classic
// room (servers::RoomServer, its own behaviour) and two computer players, played by touches
// on the table's buttons as a person plays. The room's transcript goes through the
// TableChecker, which knows the rules apart from both the client and the server.
//
// The client runs in virtual time and the room in real time: each step runs one frame and
// gives the room a moment.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/ui/Button.h"
#include "game/Rules/DDZ_GameLogic.h"
#include "game/Table/CardLayer.h"
#include "game/Table/CardSprite.h"
#include "game/Table/ClockSprite.h"
#include "game/Table/DDZ_FaceLayer.h"
#include "game/Table/DDZ_GameLayer.h"
#include "game/Table/DDZ_OutCardArea.h"
#include "servers/AccountBook.h"
#include "servers/RoomServer.h"
#include "tests/game/Table/ClassicSceneFixture.h"
#include "tests/game/Table/WholeGameRoom.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/TableChecker.h"

namespace {

using test_support::ClassicSceneTest;
using test_support::TableChecker;

constexpr int kOwnChair = 1;

class ClassicWholeGameTest : public ClassicSceneTest {
  protected:
    void SetUp() override {
        ClassicSceneTest::SetUp();
        if (HasFatalFailure()) return;
        DDZ_GameScene::setTableMaker(nullptr);
        ASSERT_TRUE(test_support::addWholeGamePlayer(accounts, kOwnId, kPassword));
    }

    // The room, with how long a dropped player's turn waits before it is played for.
    void startRoom(std::chrono::milliseconds awayDelay = std::chrono::milliseconds(20)) {
        room = test_support::startWholeGameRoom(settings, accounts, servers::RuleSet::Classic, 7,
                                                kOwnChair, awayDelay);
        ASSERT_TRUE(room);
    }

    void TearDown() override {
        if (room) room->stop();
        ClassicSceneTest::TearDown();
    }

    DDZ_GameLayer* layer() const {
        return game ? dynamic_cast<DDZ_GameLayer*>(game->getGameLayer()) : nullptr;
    }

    // Touches the button's centre (the table's buttons act on touch-ended).
    void tapButton(engine::ui::Button* button) {
        const engine::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
        const engine::Size size = button->getContentSize();
        const engine::Vec2 anchor = button->getAnchorPoint();
        tap(at.x + size.width * (0.5f - anchor.x), at.y + size.height * (0.5f - anchor.y));
    }

    // One step of a person at the table: whatever the table offers is answered by its
    // buttons (the lowest bid, no doubling, hint then play, or the pass the hint makes).
    void playStep() {
        DDZ_GameLayer* onTable = layer();
        if (!onTable) return;
        if (isShown(onTable->getCallPanel())) {
            for (int score = 1; score <= 3; ++score) {
                if (isShown(onTable->getCallButton(score))) {
                    tapButton(onTable->getCallButton(score));
                    ++buttonsPressed;
                    return;
                }
            }
        }
        for (engine::ui::Button* no : {onTable->getNoDaoButton(), onTable->getNoFanDaoButton()}) {
            if (isShown(no)) {
                tapButton(no);
                ++buttonsPressed;
                return;
            }
        }
        if (onTable->isOwnTurnOpen()) {
            tapButton(onTable->getHintButton());
            if (onTable->isOwnTurnOpen()) tapButton(onTable->getOutButton());
            ++buttonsPressed;
        }
    }

    // Plays on, one frame and a moment of the room's time a step, until `done` or the wall
    // clock's limit.
    bool playUntil(const std::function<bool()>& done,
                   std::chrono::seconds limit = std::chrono::seconds(90)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            advanceFrames(1);
            playStep();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Runs frames without playing, until `done` or the wall clock's limit: the computer players
    // go on meanwhile, up to the player's own turn.
    bool watchUntil(const std::function<bool()>& done,
                    std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            advanceFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The ends of hands the table has shown so far, counted as they come.
    int endsSeen() {
        DDZ_GameLayer* onTable = layer();
        const bool inGame = onTable && onTable->isInGame();
        if (wasInGame && !inGame) ++ends;
        wasInGame = inGame;
        return ends;
    }

    servers::AccountBook accounts;
    std::unique_ptr<servers::RoomServer> room;
    int buttonsPressed = 0;
    int ends = 0;
    bool wasInGame = false;
};

TEST_F(ClassicWholeGameTest, TwoHandsInARowByTouchesKeepTheRules) {
    ASSERT_FALSE(HasFatalFailure());
    startRoom();
    ASSERT_FALSE(HasFatalFailure());
    start({ClassicSceneTest::room(room->port())});
    test_support::StandardOutputCapture log;
    ASSERT_TRUE(playUntil([&] { return endsSeen() == 2; })) << "two hands did not end";
    // Every play names the next chair's turn, the last play of a hand too.
    EXPECT_EQ(std::string::npos, log.text().find("出牌椅子号错误")) << "a turn named no seat";
    EXPECT_GT(buttonsPressed, 3);
    EXPECT_EQ(hallCount, 0);
    const int tableNumber = static_cast<int>(game->getOwnTable());
    room->stop();
    const TableChecker::Report report = TableChecker::classic(room->transcript(), tableNumber);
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
    ASSERT_TRUE(playUntil([&] { return played() >= 5; }));
    ASSERT_TRUE(room->dropUser(kOwnId));
    ASSERT_TRUE(playUntil([&] { return hallCount == 1; }, std::chrono::seconds(60)))
        << "the closed connection takes the player back to the hall";

    // A new scene logs on and is given the running hand back.
    ends = 0;
    wasInGame = false;
    start({ClassicSceneTest::room(room->port())});
    ASSERT_TRUE(
        playUntil([&] { return layer() && layer()->isInGame(); }, std::chrono::seconds(60)));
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
    EXPECT_TRUE(watchUntil([&] {
        const std::optional<servers::TableSnapshot> now = room->tableOf(kOwnId);
        if (!now) return false;
        const DDZ_GameLayer::Seat current =
            onTable->seatOf(static_cast<std::uint32_t>(now->current));
        return current != DDZ_GameLayer::kNoSeat && isShown(onTable->getTurnClock(current));
    })) << "the clock of the chair to play";

    ASSERT_TRUE(playUntil([&] { return endsSeen() == 1; })) << "the hand did not end";
    const int tableNumber = static_cast<int>(game->getOwnTable());
    room->stop();
    const TableChecker::Report report = TableChecker::classic(room->transcript(), tableNumber);
    EXPECT_TRUE(report.clean()) << report.text();
    EXPECT_GE(report.restores, 1);
}

}  // namespace
