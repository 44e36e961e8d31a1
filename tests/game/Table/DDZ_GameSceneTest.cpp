// DDZ_GameScene: the classic game commands between a seated player's scene and a scripted room:
// the deal, the bidding, the banker and the doubling, the plays and passes, the end of a game and
// the restore of a running game, as the rule engine keeps them and the table is asked to show.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/Rules/DDZ_GameLogic.h"
#include "game/Table/CardLayer.h"
#include "game/Table/CardSprite.h"
#include "tests/game/Table/ClassicSceneFixture.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using test_support::classicDeal;
using test_support::classicPlay;
using test_support::ClassicSceneTest;
using test_support::commandsOf;
using test_support::Restore;
using test_support::RoomBody;
using test_support::sceneRecord;
using test_support::StandardOutputCapture;
using test_support::userStatus;

// Tests for a seated player's scene. Each test feeds it room commands through serve() as (main,
// sub) pairs with RoomBody payloads. It then checks three things: the fields of the shared
// DDZ_GameLogic singleton, the table calls the scene recorded, and the packets it sent back, read
// with expectPacket or sentSoFar. SetUp seats the own player in chair 1 through seat(5,
// kOwnChair). Most tests then deal with dealHand. advance() moves the clock, so a timeout that
// stays silent proves an answer cancelled its clock.
constexpr std::uint16_t kOwnChair = 1;
constexpr std::uint16_t kRightChair = 2;
constexpr std::uint16_t kLeftChair = 0;

// Seventeen card ids for the own hand, the size the deal test checks against the seventeen 54s
// stored for each hidden opponent hand.
const std::vector<int> kDealt = {0, 13, 26, 39, 1, 14, 27, 40, 2, 15, 28, 41, 3, 16, 29, 52, 53};

class DDZ_GameSceneTest : public ClassicSceneTest {
  protected:
    void SetUp() override {
        ClassicSceneTest::SetUp();
        // Returning early only skips seating. A fatal failure does not stop the test body, so
        // every test opens with its own ASSERT_FALSE(HasFatalFailure()).
        if (HasFatalFailure()) return;
        seat(5, kOwnChair);
    }

    // The deal of kDealt, acknowledged.
    void dealHand() {
        serve(100, 4, classicDeal(kDealt));
        // The deal is answered with (100,4), a two-byte body holding the own chair. Taking it here
        // keeps later checks of sent packets to what follows the deal.
        EXPECT_EQ(RoomBody(2).u16(0, kOwnChair).data(), expectPacket(100, 4).body);
    }

    // A reference to the singleton, so state set in one loop case carries into the next unless a
    // later command overwrites it.
    DDZ_GameLogic& logic = DDZ_GameLogic::Instance();
};

TEST_F(DDZ_GameSceneTest, TheDealFillsTheOwnHandAndHidesTheOthers) {
    ASSERT_FALSE(HasFatalFailure());
    dealHand();
    EXPECT_EQ(kDealt, logic.m_HandCardList[kOwnChair]);
    // Unseen hands are filled with 54, and so is the first base card before the banker is known.
    EXPECT_EQ(std::vector<int>(17, 54), logic.m_HandCardList[kLeftChair]);
    EXPECT_EQ(std::vector<int>(17, 54), logic.m_HandCardList[kRightChair]);
    EXPECT_EQ(54, logic.m_BaseCard[0]);
    EXPECT_EQ(1u, table->callsOf("onSendCard 1 65535").size());
    EXPECT_EQ(1u, table->callsOf("setChangeTableButtonVisible 0").size());

    StandardOutputCapture output;
    // A 20-byte deal body with sixteen bytes of 5 from offset 4. It is short of the record, so the
    // size error is logged and the record is still read.
    serve(100, 4, RoomBody(20).bytes(4, std::string(16, '\x05')));
    EXPECT_NE(std::string::npos, output.text().find("____tagSendCard size err"));
    EXPECT_EQ(0, logic.m_HandCardList[kOwnChair].back()) << "read as zero past the body";
    // Even the short deal is acknowledged.
    expectPacket(100, 4);
}

TEST_F(DDZ_GameSceneTest, ABidCancelsTheCallClockAndShowsTheMark) {
    ASSERT_FALSE(HasFatalFailure());
    dealHand();
    // Turn-to-bid command: the chair at offset 6 becomes current and, being the own chair, gets
    // the bid panel.
    serve(100, 5, RoomBody(8).u16(6, kOwnChair));
    EXPECT_EQ(kOwnChair, logic.m_CurrentPlayer);
    EXPECT_EQ(1u, table->callsOf("showCallScore 1").size());
    advance(4.0);
    // Bid result: score byte at offset 0 and bidding chair at offset 2. The 4 seconds already
    // passed plus 8 more reach 12 with no call timeout.
    serve(100, 6, RoomBody(4).u8(0, 2).u16(2, kOwnChair));
    EXPECT_EQ(2, logic.m_CallScore[kOwnChair]);
    EXPECT_EQ(1, logic.m_CallFlag[kOwnChair]);
    EXPECT_EQ(1u, table->callsOf("showCallFlag 2 1 1").size());
    advance(8.0);
    EXPECT_TRUE(table->callsOf("onCallScoreTimeout").empty());
}

TEST_F(DDZ_GameSceneTest, TheBankersBidDecidesWhetherAFarmerIsOfferedTheDouble) {
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        const char* name;
        std::uint8_t bid;
        std::uint16_t banker;
        bool offered;  // else the scene declines at once
    };
    const Case cases[] = {
        {"farmer under a bid of 2", 2, kLeftChair, false},
        {"farmer under a bid of 3", 3, kRightChair, true},
        {"own banker with a bid of 1", 1, kOwnChair, true},
    };
    // Each case deals again, so the banker's hand is back to 17 before its three base cards make
    // it 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dealHand();
        serve(100, 6, RoomBody(4).u8(0, c.bid).u16(2, c.banker));
        // Sets a current chair before the banker is decided.
        serve(100, 9, RoomBody(2).u16(0, kLeftChair));  // the current chair the panel is for
        // Cleared so the counts below see only what the banker command caused.
        table->calls.clear();
        // Banker record: base cards in bytes 0 to 2, a flag in byte 4, banker chair at offset 6.
        serve(100, 7, RoomBody(8).u8(0, 7).u8(1, 8).u8(2, 9).u8(4, 1).u16(6, c.banker));
        EXPECT_EQ(c.banker, logic.m_Banker);
        EXPECT_EQ(std::vector<int>({7, 8, 9}),
                  std::vector<int>(logic.m_BaseCard, logic.m_BaseCard + 3));
        const std::vector<int>& hand = logic.m_HandCardList[c.banker];
        ASSERT_EQ(20u, hand.size());
        // The base cards are appended at the end of the banker's hand. Only the own chair sees
        // their ids; other chairs get 54s.
        const std::vector<int> added(hand.end() - 3, hand.end());
        EXPECT_EQ(c.banker == kOwnChair ? std::vector<int>({7, 8, 9}) : std::vector<int>(3, 54),
                  added);
        EXPECT_EQ(3u, table->callsOf("showCallFlag 0").size());
        EXPECT_EQ(1u, table->callsOf("onBankerDecided").size());
        const std::vector<servers::PeerPacket> sent = sentSoFar();
        using Commands = std::vector<std::pair<int, int>>;
        // When the double is not offered, the scene answers (100,7) itself. The body matches
        // sendNoDao: choice byte 1 left zero, own chair at offset 2.
        EXPECT_EQ((c.offered ? Commands{} : Commands{{100, 7}}), commandsOf(sent));
        if (c.offered) {
            EXPECT_EQ(1u, table->callsOf("showDaoButtons 0 1 0").size());
        } else {
            EXPECT_TRUE(table->callsOf("showDaoButtons").empty());
            // Guarded so a missing packet fails on the command list above rather than indexing
            // past the end.
            if (sent.size() == 1) {
                EXPECT_EQ(RoomBody(4).u16(2, kOwnChair).data(), sent[0].body);
            }
        }
    }
}

TEST_F(DDZ_GameSceneTest, AnUndecidedBankerOffersTheRedoubleAndTheOwnAnswerCancelsItsClock) {
    ASSERT_FALSE(HasFatalFailure());
    dealHand();
    // A zero in byte 4 of the banker record makes the scene offer the redouble buttons to the
    // current own chair.
    serve(100, 7, RoomBody(8).u8(4, 0).u16(6, kOwnChair));
    EXPECT_EQ(kOwnChair, logic.m_CurrentPlayer);
    EXPECT_EQ(1u, table->callsOf("showDaoButtons 1 1 1").size());
    // Double answer: choice at byte 1, answering chair at offset 2. Since it is the own chair, the
    // panel hides and the 11 seconds below raise no timeout.
    serve(100, 8, RoomBody(4).u8(1, 1).u16(2, kOwnChair));
    EXPECT_EQ(1, logic.m_DaoChoice[kOwnChair]);
    EXPECT_EQ(1u, table->callsOf("showDaoFlags").size());
    EXPECT_EQ(1u, table->callsOf("hideDaoPanel").size());
    advance(11.0);
    EXPECT_TRUE(table->callsOf("onDaoTimeout").empty());

    // Outgoing bodies are 4 bytes: call score at byte 0, double choice at byte 1, own chair at
    // offset 2.
    game->sendDao();
    EXPECT_EQ(RoomBody(4).u8(1, 1).u16(2, kOwnChair).data(), expectPacket(100, 7).body);
    game->sendNoDao();
    EXPECT_EQ(RoomBody(4).u16(2, kOwnChair).data(), expectPacket(100, 7).body);
    game->sendCallScore(3);
    EXPECT_EQ(RoomBody(4).u8(0, 3).u16(2, kOwnChair).data(), expectPacket(100, 5).body);
}

TEST_F(DDZ_GameSceneTest, PlaysAndPassesKeepTheHandsAndTheTrick) {
    ASSERT_FALSE(HasFatalFailure());
    dealHand();
    CardLayer* hand = table->getCardLayer();
    // The hand view is loaded with the dealt ids so removals from it can be counted.
    hand->setCards(kDealt);
    serve(100, 9, RoomBody(2).u16(0, kRightChair));
    EXPECT_EQ(1u, table->callsOf("onPlayerTurn 2").size());

    // The right opponent plays five: its hand loses five from the end.
    serve(100, 10, classicPlay(kRightChair, {4, 5, 6, 7, 8}, kLeftChair));
    // Hidden hands hold only 54s, so a play shortens them from the end: 17 - 5 = 12.
    EXPECT_EQ(12u, logic.m_HandCardList[kRightChair].size());
    EXPECT_EQ(std::vector<int>({4, 5, 6, 7, 8}), logic.m_LastOutCard[kRightChair]);
    EXPECT_EQ(kRightChair, logic.m_LastOutPlayer);
    EXPECT_EQ(kLeftChair, logic.m_CurrentPlayer);
    EXPECT_EQ(1u, table->callsOf("onOutCard 2").size());
    advance(21.0);
    EXPECT_TRUE(table->callsOf("onPlayTimeout").empty()) << "the play cancelled the clock";

    // The left opponent passes; the own chair beats the right opponent's play.
    serve(100, 11, RoomBody(6).u16(0, kLeftChair).u16(2, kOwnChair).u16(4, kRightChair));
    EXPECT_TRUE(logic.m_LastOutCard[kLeftChair].empty());
    EXPECT_EQ(kRightChair, logic.m_LastOutPlayer);
    EXPECT_EQ(1u, table->callsOf("onPassCard 0").size());

    // The player pressed play: the cards left the hand view already.
    table->ownTurnOpen = false;
    const std::size_t shown = hand->getCards().size();
    serve(100, 10, classicPlay(kOwnChair, {0, 13}, kRightChair));
    EXPECT_EQ(15u, logic.m_HandCardList[kOwnChair].size());
    EXPECT_EQ(shown, hand->getCards().size());

    // The server played for the player: every card of the play leaves the hand view too.
    table->ownTurnOpen = true;
    serve(100, 10, classicPlay(kOwnChair, {26, 39}, kRightChair));
    EXPECT_EQ(13u, logic.m_HandCardList[kOwnChair].size());
    EXPECT_EQ(shown - 2, hand->getCards().size());
    for (const int played : {26, 39}) {
        for (CardSprite* card : hand->getCards()) EXPECT_NE(played, card->getCardId());
    }
    // Only 27 is held, so the rule hand drops from 13 to 12 and the view loses one more card.
    serve(100, 10, classicPlay(kOwnChair, {27, 99}, kRightChair));
    EXPECT_EQ(12u, logic.m_HandCardList[kOwnChair].size()) << "a card not held removes nothing";
    EXPECT_EQ(shown - 3, hand->getCards().size());

    // A pass that leaves the lead to the next chair.
    serve(100, 11, RoomBody(6).u16(0, kRightChair).u16(2, kLeftChair).u16(4, 65535));
    EXPECT_EQ(-1, logic.m_LastOutPlayer);

    game->sendOutCard({3, 16});
    // Out-card body: card ids from byte 0, count at byte 20, own chair at offset 22.
    EXPECT_EQ(RoomBody(24).u8(0, 3).u8(1, 16).u8(20, 2).u16(22, kOwnChair).data(),
              expectPacket(100, 10).body);
    game->sendPassCard();
    EXPECT_EQ(RoomBody(6).u16(0, kOwnChair).u16(2, 65535).u16(4, kOwnChair).data(),
              expectPacket(100, 11).body);
}

TEST_F(DDZ_GameSceneTest, AShortGameEndIsLoggedAndTakenWithZerosAfterIt) {
    ASSERT_FALSE(HasFatalFailure());
    dealHand();
    // 190 bytes against the 192 the end record expects, every byte 1 except bytes 183 to 185.
    RoomBody end(190);
    for (std::size_t i = 0; i < 190; ++i) end.u8(i, 1);
    end.u8(183, 2).u8(184, 3).u8(185, 4);
    StandardOutputCapture output;
    serve(100, 12, end);
    EXPECT_NE(std::string::npos,
              output.text().find("____tagGameEndInfo size err size=192 len=190"));
    // Bytes past the received length are zero in the stored record.
    EXPECT_EQ(1, logic.m_GameEndInfo[189]);
    EXPECT_EQ(0, logic.m_GameEndInfo[190]);
    EXPECT_EQ(0, logic.m_GameEndInfo[191]);
    EXPECT_EQ(1u, table->callsOf("onGameEnd 0").size());
}

TEST_F(DDZ_GameSceneTest, AGameEndCountingMoreThanTwentyCardsStillEndsTheGame) {
    ASSERT_FALSE(HasFatalFailure());
    dealHand();
    StandardOutputCapture output;
    // The scores are 64-bit values at offsets 0 and 8, and the card counts are bytes from 183. A
    // count of 200 in byte 185 is clamped to 20.
    serve(100, 12, RoomBody(192).i64(0, -20).i64(8, 40).u8(183, 2).u8(185, 200));
    EXPECT_NE(std::string::npos, output.text().find("tagGameEndInfo: count 200 above 20, clamped"));
    EXPECT_EQ(1u, table->callsOf("onGameEnd 0").size());
    EXPECT_EQ(20, logic.m_GameEndInfo[185]);
    EXPECT_EQ(2, logic.m_GameEndInfo[183]);
    EXPECT_EQ(40, logic.m_GameEndInfo[8]);
    // The table is handed the record as read, clamped like the rule engine's copy.
    EXPECT_EQ(-20, table->lastEnd.lScore[0]);
    EXPECT_EQ(40, table->lastEnd.lScore[1]);
    EXPECT_EQ(2, table->lastEnd.cbCardCount[0]);
    EXPECT_EQ(20, table->lastEnd.cbCardCount[2]);
}

TEST_F(DDZ_GameSceneTest, ARestoredGameResumesItsPhase) {
    ASSERT_FALSE(HasFatalFailure());
    // Status packets for the own and left players, so seat state can be shown on restore.
    serve(2, 101, userStatus(kOwnId, 5, kOwnChair, 5));
    serve(2, 101, userStatus(kLeftId, 5, kLeftChair, 6));
    struct Case {
        std::uint8_t status;
        std::vector<std::string> expected;  // calls after restoreTable, in order
        bool acknowledges;                  // sends (100,4)
    };
    const Case cases[] = {
        {1, {"setChangeTableButtonVisible 0", "setBaseScore 50"}, true},
        {2,
         {"showCallFlag 1 0 1", "showCallScore 2", "setChangeTableButtonVisible 0",
          "setBaseScore 50"},
         false},
        {3, {"showDaoButtons 2 1 1", "setChangeTableButtonVisible 0", "setBaseScore 50"}, false},
        {4, {"onPlayerTurn 2", "setChangeTableButtonVisible 0", "setBaseScore 50"}, false},
        {7, {"setChangeTableButtonVisible 0", "setBaseScore 50"}, false},
    };
    // One restore record is reused by every status case. Only the scene status sent before it
    // changes.
    Restore running;
    running.baseScore = 50;
    running.banker = kRightChair;
    running.current = kRightChair;
    running.lastOut = kLeftChair;
    running.chairs[kLeftChair] = {1, 1, 0, {54, 54}, {9}};
    // The own hand arrives unsorted and is stored sorted with the higher value first: 52, 29, 16,
    // 3.
    running.chairs[kOwnChair] = {0, 255, 0, {3, 52, 16, 29}, {}};
    running.chairs[kRightChair] = {255, 0, 0, {54}, {}};
    // Two recorded plays. The second, 10 and 23, is typed as a double in the history.
    running.plays = {{kLeftChair, 0, {9}}, {kRightChair, 0, {10, 23}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        // Command (101,100) sets the scene status that decides which phase the record restores.
        serve(101, 100, RoomBody(2).u8(0, c.status));
        table->calls.clear();
        StandardOutputCapture output;
        serve(101, 101, sceneRecord(running));
        // Every restore sends (101,5) and (100,19). Status 1 also acknowledges the deal with the
        // own chair.
        std::vector<std::pair<int, int>> expectedSent = {{101, 5}, {100, 19}};
        if (c.acknowledges) expectedSent.emplace_back(100, 4);
        const std::vector<servers::PeerPacket> sent = sentSoFar();
        ASSERT_EQ(expectedSent, commandsOf(sent));
        if (c.acknowledges) {
            EXPECT_EQ(RoomBody(2).u16(0, kOwnChair).data(), sent[2].body);
        }
        if (c.status == 7) {
            // An unknown status logs this error and restores only the common table state.
            EXPECT_NE(std::string::npos, output.text().find("场景状态错误!"));
        }

        const auto& calls = table->calls;
        // Calls before restoreTable are common to all cases; only those after it vary by phase.
        const auto restored = std::find(calls.begin(), calls.end(), "restoreTable");
        ASSERT_NE(restored, calls.end());
        EXPECT_EQ(c.expected, std::vector<std::string>(restored + 1, calls.end()));
        EXPECT_EQ(1u, table->callsOf("onSendCard 1 65535").size());
        EXPECT_EQ(1u, table->callsOf("showPlayerState 1 0 90 1").size());
        EXPECT_EQ(1u, table->callsOf("setSeatTable 5").size());
    }
    // After all cases, the base score and hands hold the record's values, whatever the status was.
    EXPECT_EQ(50, game->getBaseScore());
    EXPECT_EQ(std::vector<int>({52, 29, 16, 3}), logic.m_HandCardList[kOwnChair])
        << "sorted, higher value first";
    EXPECT_EQ(std::vector<int>({9}), logic.m_LastOutCard[kLeftChair]);
    ASSERT_EQ(2u, logic.m_OutCardHistory.size());
    EXPECT_EQ(DDZ_CardType::CardTypeDouble, logic.m_OutCardHistory[1].typeInfo.type);
    EXPECT_EQ(kLeftChair, logic.m_LastOutPlayer);
}

}  // namespace
