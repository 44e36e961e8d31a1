// Whole regional hands: the player's scene with its own table layer against the local
// regional room (servers::RoomServer, its own behaviour) and three computer players, played
// by touches on the table's buttons as a person plays: a call of 3, an open hand, the groups
// the table raises reported, no fight, hint then play, ready after the hand. The room's
// transcript goes through the TableChecker, which knows the rules apart from both the client
// and the server. Seeds are chosen so that the player is the banker and holds seven of a
// kind where a test needs a report.
//
// Room and client run on one virtual time (LockstepServers): each step moves the room's
// clock on by a frame, lets the room handle what it was sent and run what is due, then runs
// the client's frame. Waits are for the table's or the transcript's state, bounded by
// virtual time.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/Rules/KRAVO_GameLogic.h"
#include "game/Table/CardLayer.h"
#include "game/Table/CardSprite.h"
#include "game/Table/ClockSprite.h"
#include "game/Table/KRAVO_GameLayer.h"
#include "game/Table/KRAVO_MingCardArea.h"
#include "game/Table/KRAVO_OutCardArea.h"
#include "game/Table/KRAVO_SmallCardSprite.h"
#include "servers/AccountBook.h"
#include "servers/RoomServer.h"
#include "tests/game/Table/RegionalSceneFixture.h"
#include "tests/game/Table/WholeGameRoom.h"
#include "tests/support/LockstepServers.h"
#include "tests/support/TableChecker.h"

namespace {

using test_support::RegionalSceneTest;
using test_support::TableChecker;

constexpr int kOwnChair = 1;
// The player is the banker in both hands; the second holds seven of a kind.
constexpr std::uint32_t kOpenThenReportSeed = 73;
// The player is the banker holding seven of a kind in the first hand.
constexpr std::uint32_t kReportFirstSeed = 253;
// Virtual time for a hand or two (the automatic readiness between two hands takes ten
// seconds), and for the way to the hall or back to the table.
constexpr double kHandsSeconds = 240.0;
constexpr double kSceneSeconds = 60.0;

int markedCards(const engine::Node* area) {
    int marked = 0;
    for (engine::Node* child : area->getChildren()) {
        auto* card = dynamic_cast<KRAVO_SmallCardSprite*>(child);
        if (card && card->isMarked()) ++marked;
    }
    return marked;
}

std::vector<int> sorted(std::vector<int> cards) {
    std::sort(cards.begin(), cards.end());
    return cards;
}

class RegionalWholeHandTest : public RegionalSceneTest {
  protected:
    void SetUp() override {
        RegionalSceneTest::SetUp();
        if (HasFatalFailure()) return;
        KRAVO_GameScene::setTableMaker(nullptr);
        ASSERT_TRUE(test_support::addWholeGamePlayer(accounts, kOwnId, kPassword));
    }

    void startRoom(std::uint32_t seed,
                   std::chrono::milliseconds awayDelay = std::chrono::milliseconds(20)) {
        room = test_support::startWholeGameRoom(settings, accounts, lockstep.clock(),
                                                servers::RuleSet::Regional, seed, kOwnChair,
                                                awayDelay);
        ASSERT_TRUE(room);
        lockstep.addRoom(*room);
    }

    void TearDown() override {
        if (room) room->stop();
        RegionalSceneTest::TearDown();
    }

    KRAVO_GameLayer* layer() const {
        return game ? dynamic_cast<KRAVO_GameLayer*>(game->getGameLayer()) : nullptr;
    }

    // Touches the button's centre (the table's buttons act on touch-ended).
    void tapButton(engine::ui::Button* button) {
        const engine::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
        const engine::Size size = button->getContentSize();
        const engine::Vec2 anchor = button->getAnchorPoint();
        tap(at.x + size.width * (0.5f - anchor.x), at.y + size.height * (0.5f - anchor.y));
        ++buttonsPressed;
    }

    // One step of a person at the table: whatever the table offers is answered by its
    // buttons.
    void playStep() {
        KRAVO_GameLayer* onTable = layer();
        if (!onTable) return;
        if (isShown(onTable->getCallButton(3))) return tapButton(onTable->getCallButton(3));
        if (isShown(onTable->getTandaButton(true))) {
            ++openHands;
            return tapButton(onTable->getTandaButton(true));
        }
        if (isShown(onTable->getBaoDaoPanel())) {
            if (onTable->getBaoDaoReportButton()->isEnabled()) {
                ++reports;
                return tapButton(onTable->getBaoDaoReportButton());
            }
            return tapButton(onTable->getBaoDaoDeclineButton());
        }
        if (isShown(onTable->getDaButton(false))) return tapButton(onTable->getDaButton(false));
        if (isShown(onTable->getReadyButton())) return tapButton(onTable->getReadyButton());
        if (onTable->isOwnTurnOpen()) {
            tapButton(onTable->getHintButton());
            if (onTable->isOwnTurnOpen()) tapButton(onTable->getPlayButton());
        }
    }

    // Plays on, a step at a time, until `done` or `seconds` of virtual time (a failure naming
    // `what`). `act` false only watches (the room plays for a dropped player).
    bool playUntil(const std::function<bool()>& done, const std::string& what,
                   double seconds = kHandsSeconds, bool act = true) {
        return lockstep.stepUntil(done, seconds, what, [&] {
            watch();
            // What the frame showed is seen before the player answers it.
            if (act && !done()) playStep();
        });
    }

    // What the table has shown so far: the ends of hands, and the largest open hand and
    // report the shown-cards area held.
    void watch() {
        KRAVO_GameLayer* onTable = layer();
        const bool inGame = onTable && onTable->isInGame();
        if (wasInGame && !inGame) ++ends;
        wasInGame = inGame;
        if (!onTable) return;
        const KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
        const engine::Node* shown = onTable->getMingCardArea();
        if (logic.m_TanDa != 0)
            openShown = std::max(openShown, static_cast<int>(shown->getChildrenCount()));
        if (logic.m_BaoDao != 0) reportMarked = std::max(reportMarked, markedCards(shown));
    }

    // Client packets (100, sub) in the transcript.
    std::vector<servers::TranscriptEntry> clientPackets(std::uint16_t sub) const {
        std::vector<servers::TranscriptEntry> found;
        for (const servers::TranscriptEntry& entry : room->transcript())
            if (entry.fromClient() && entry.mainCmd == 100 && entry.subCmd == sub)
                found.push_back(entry);
        return found;
    }

    void expectCleanTranscript(int finished) {
        const int tableNumber = game ? static_cast<int>(game->getOwnTable()) : 0;
        room->stop();
        const TableChecker::Report report = TableChecker::regional(room->transcript(), tableNumber);
        EXPECT_TRUE(report.clean()) << report.text();
        EXPECT_EQ(report.finished, finished);
        EXPECT_GT(report.plays, 10);
    }

    // The room's last packets, for a failure's message.
    std::string lastPackets(std::size_t count = 12) const {
        const std::vector<servers::TranscriptEntry> transcript = room->transcript();
        std::string text;
        const std::size_t from = transcript.size() > count ? transcript.size() - count : 0;
        for (std::size_t i = from; i < transcript.size(); ++i)
            text += "\n  " + transcript[i].summary;
        return text;
    }

    test_support::LockstepServers lockstep{[this] { return now(); }, [this] { advanceFrames(1); },
                                           kFrameSeconds};
    servers::AccountBook accounts;
    std::unique_ptr<servers::RoomServer> room;  // on lockstep's clock
    int buttonsPressed = 0;
    int ends = 0;
    bool wasInGame = false;
    int openHands = 0;
    int reports = 0;
    int openShown = 0;
    int reportMarked = 0;
};

TEST_F(RegionalWholeHandTest, TwoHandsInARowByTouchesWithAnOpenHandAndAReportKeepTheRules) {
    ASSERT_FALSE(HasFatalFailure());
    startRoom(kOpenThenReportSeed);
    ASSERT_FALSE(HasFatalFailure());
    start({RegionalSceneTest::room(room->port())});
    ASSERT_TRUE(playUntil([&] { return ends == 2; }, "two hands' ends")) << lastPackets();
    EXPECT_EQ(hallCount, 0);
    EXPECT_EQ(2, openHands);
    EXPECT_EQ(33, openShown) << "the banker's whole hand in the shown-cards area";
    EXPECT_EQ(1, reports);
    EXPECT_EQ(7, reportMarked) << "the seven reported cards marked in the open hand";
    const std::vector<servers::TranscriptEntry> sent = clientPackets(7);
    ASSERT_FALSE(sent.empty());
    const std::vector<std::uint8_t>& body = sent.back().body;
    ASSERT_EQ(37u, body.size());
    EXPECT_EQ(7, body[0]);
    EXPECT_EQ(1, body[1]);
    expectCleanTranscript(2);
}

TEST_F(RegionalWholeHandTest, ARestoreInPlayShowsTheReportTheRoundAndTheClockThenFinishes) {
    ASSERT_FALSE(HasFatalFailure());
    startRoom(kReportFirstSeed, std::chrono::seconds(60));
    ASSERT_FALSE(HasFatalFailure());
    start({RegionalSceneTest::room(room->port())});
    // Some plays into the hand, just after another chair's play, the room drops the player.
    auto plays = [&] {
        int count = 0;
        for (const servers::TranscriptEntry& entry : room->transcript())
            if (!entry.fromClient() && entry.mainCmd == 100 && entry.subCmd == 10 &&
                entry.chair == kOwnChair)
                ++count;
        return count;
    };
    ASSERT_TRUE(playUntil(
        [&] {
            const KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
            return plays() >= 8 && logic.m_LastOutPlayer >= 0 && logic.m_LastOutPlayer != kOwnChair;
        },
        "eight plays, the last another chair's"));
    ASSERT_EQ(1, reports);
    ASSERT_TRUE(room->dropUser(kOwnId));
    ASSERT_TRUE(playUntil([&] { return hallCount == 1; },
                          "the way to the hall after the closed connection", kSceneSeconds, false));

    ends = 0;
    wasInGame = false;
    start({RegionalSceneTest::room(room->port())});
    ASSERT_TRUE(playUntil([&] { return layer() && layer()->isInGame(); },
                          "the restored hand on the table", kSceneSeconds, false));
    EXPECT_EQ(regional::GAME_STATE_PLAY, game->getPlayStatus());
    const std::optional<servers::TableSnapshot> held = room->tableOf(kOwnId);
    ASSERT_TRUE(held);
    KRAVO_GameLayer* onTable = layer();
    std::vector<int> shown;
    for (CardSprite* card : onTable->getCardLayer()->getCards()) shown.push_back(card->getCardId());
    EXPECT_EQ(sorted(shown), sorted(held->hands[kOwnChair])) << "the hand equals the room's";

    const KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    EXPECT_NE(0, logic.m_BaoDao);
    EXPECT_FALSE(logic.m_OutCardList.empty()) << "the round's plays";
    EXPECT_NE(0u, onTable->getMingCardArea()->getChildrenCount()) << "the shown cards";
    EXPECT_TRUE(onTable->getRuleMark(KRAVO_GameLayer::kBdMark)->isVisible());
    if (logic.m_LastOutPlayer >= 0) {
        const KRAVO_GameLayer::Seat last =
            onTable->seatOf(static_cast<std::uint32_t>(logic.m_OutCardList.back().chair));
        ASSERT_NE(last, KRAVO_GameLayer::kNoSeat);
        EXPECT_NE(0u, onTable->getOutCardArea(last)->getChildrenCount()) << "the last play";
    }
    const KRAVO_GameLayer::Seat current =
        onTable->seatOf(static_cast<std::uint32_t>(logic.m_CurrentPlayer));
    ASSERT_NE(current, KRAVO_GameLayer::kNoSeat);
    EXPECT_TRUE(onTable->getTurnClock(current)->isVisible());
    EXPECT_EQ(25, onTable->getTurnClock(current)->getSecondsLeft());

    ASSERT_TRUE(playUntil([&] { return ends == 1; }, "the restored hand's end")) << lastPackets();
    expectCleanTranscript(1);
}

TEST_F(RegionalWholeHandTest, ARestoreAtTheReportAsBankerRaisesTheGroupsThenFinishes) {
    ASSERT_FALSE(HasFatalFailure());
    startRoom(kReportFirstSeed, std::chrono::seconds(60));
    ASSERT_FALSE(HasFatalFailure());
    start({RegionalSceneTest::room(room->port())});
    ASSERT_TRUE(playUntil([&] { return layer() && isShown(layer()->getBaoDaoPanel()); },
                          "the report question"))
        << lastPackets(40);
    ASSERT_TRUE(room->dropUser(kOwnId));
    ASSERT_TRUE(playUntil([&] { return hallCount == 1; },
                          "the way to the hall after the closed connection", kSceneSeconds, false));

    ends = 0;
    wasInGame = false;
    start({RegionalSceneTest::room(room->port())});
    ASSERT_TRUE(playUntil([&] { return layer() && isShown(layer()->getBaoDaoPanel()); },
                          "the restored report question", kSceneSeconds, false));
    EXPECT_EQ(regional::GAME_STATE_BAODAO, game->getPlayStatus());
    KRAVO_GameLayer* onTable = layer();
    const std::vector<int> raised = onTable->getCardLayer()->getSelectedCards();
    ASSERT_EQ(7u, raised.size()) << "the seven of a kind raised";
    EXPECT_TRUE(std::all_of(raised.begin(), raised.end(),
                            [&](int card) { return card % 13 == raised.front() % 13; }));
    EXPECT_TRUE(onTable->getBaoDaoReportButton()->isEnabled());
    EXPECT_TRUE(onTable->getTurnClock(KRAVO_GameLayer::kOwnSeat)->isVisible());

    ASSERT_TRUE(playUntil([&] { return ends == 1; }, "the restored hand's end")) << lastPackets();
    EXPECT_EQ(1, reports);
    expectCleanTranscript(1);
}

}  // namespace
