// `ddz --self-play`'s table against a scripted room: it plays a whole short game by the table's
// buttons (the lowest bid, no doubling, hint then play), logs every step and asks for the
// pictures of the deal, the banker, the middle of play and the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/SelfPlayTable.h"
#include "game/Rules/DDZ_GameLogic.h"
#include "tests/game/Table/ClassicSceneFixture.h"

namespace {

using test_support::classicDeal;
using test_support::classicPlay;
using test_support::ClassicSceneTest;
using test_support::RoomBody;

// Plays SelfPlayTable through a short classic game against room packets that the test serves
// itself. The fixture's table maker makes the scene's table a SelfPlayTable, keeping a pointer to
// it and the name of each picture it asks for. The test serves each message of a game in turn and
// advances time so that the table's delayed button presses go out. It then checks the packets the
// table sends back, its log and its pictures. Chair 1 is the player's, and chair 2 becomes the
// banker.
constexpr std::uint16_t kOwn = 1;
constexpr std::uint16_t kRight = 2;
constexpr std::uint16_t kLeft = 0;

// Reads the cards of a play packet: body[20] is taken as their count, and the cards are that many
// bytes from the body's start, so a count of 1 gives just body[0]; a body under 24 bytes gives no
// cards.
std::vector<int> cardsOf(const servers::PeerPacket& packet) {
    if (packet.body.size() < 24) return {};
    return std::vector<int>(packet.body.begin(), packet.body.begin() + packet.body[20]);
}

class SelfPlayTableTest : public ClassicSceneTest {
  protected:
    void SetUp() override {
        ClassicSceneTest::SetUp();
        if (HasFatalFailure()) return;
        DDZ_GameScene::setTableMaker([this]() -> ClassicTableView* {
            selfPlay = SelfPlayTable::create();
            selfPlay->setCaptureRequest(
                [this](const std::string& step) { pictures.push_back(step); });
            return selfPlay;
        });
        seat(5, kOwn);
    }

    // Matches the text anywhere in a log line, not only at the line's start.
    bool logged(const std::string& text) const {
        const std::vector<std::string>& log = selfPlay->getLog();
        return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    SelfPlayTable* selfPlay = nullptr;
    std::vector<std::string> pictures;
};

TEST_F(SelfPlayTableTest, PlaysAWholeGameByTheButtonsAndLogsIt) {
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(selfPlay, nullptr);
    // The own hand: 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 J.
    serve(100, 4, classicDeal({0, 13, 1, 14, 2, 15, 3, 16, 4, 17, 5, 18, 6, 19, 7, 20, 8}));
    expectPacket(100, 4);

    serve(100, 6, RoomBody(4).u8(0, 0).u16(2, kLeft));
    serve(100, 5, RoomBody(8).u16(6, kOwn));
    advance(0.5);
    EXPECT_EQ(expectPacket(100, 5).body, RoomBody(4).u8(0, 1).u16(2, kOwn).data())
        << "the lowest live bid";
    serve(100, 6, RoomBody(4).u8(0, 1).u16(2, kOwn));
    serve(100, 6, RoomBody(4).u8(0, 3).u16(2, kRight));
    serve(100, 7, RoomBody(8).u8(0, 50).u8(1, 51).u8(2, 52).u8(4, 1).u16(6, kRight));
    advance(0.5);
    EXPECT_EQ(expectPacket(100, 7).body, RoomBody(4).u8(1, 0).u16(2, kOwn).data())
        << "never doubles";
    serve(100, 8, RoomBody(4).u8(1, 0).u16(2, kOwn));
    serve(100, 8, RoomBody(4).u8(1, 1).u16(2, kLeft));

    // Three rounds: the banker leads a single, the left follows, the player answers by hint.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        serve(100, 10, classicPlay(kRight, {39 + round}, kLeft));
        serve(100, 11, RoomBody(6).u16(0, kLeft).u16(2, kOwn).u16(4, kRight));
        advance(0.5);
        // The card the table picked by its hint is served back as chair 1's play before the turn
        // moves on. In round 0 the banker leads 39 and the left answers 48; in round 2 they are 41
        // and 46.
        const std::vector<int> sent = cardsOf(expectPacket(100, 10));
        ASSERT_EQ(sent.size(), 1u);
        serve(100, 10, classicPlay(kOwn, sent, kRight));
        serve(100, 11, RoomBody(6).u16(0, kRight).u16(2, kLeft).u16(4, kOwn));
        serve(100, 10, classicPlay(kLeft, {48 - round}, kRight));
    }
    EXPECT_TRUE(logged("deal to chair 1: "));
    EXPECT_TRUE(logged("bid chair 1: 1"));
    EXPECT_TRUE(logged("banker chair 2 with a bid of 3, base cards A 2 joker"));
    EXPECT_TRUE(logged("doubling chair 0: yes"));
    EXPECT_TRUE(logged("pass chair 0"));
    EXPECT_TRUE(logged("play chair 2: 3"));

    RoomBody end(192);
    end.i64(0, 600).i64(8, 600).i64(16, -1200);
    serve(100, 12, end);
    // The end packet alone does not end the run: isGameOver turns true only after kEndDelay has
    // passed, so the test advances 0.1 beyond it.
    EXPECT_FALSE(selfPlay->isGameOver());
    advance(SelfPlayTable::kEndDelay + 0.1);
    EXPECT_TRUE(selfPlay->isGameOver());
    EXPECT_TRUE(logged("game end: chair 0 +600, chair 1 +600, chair 2 -1200"));
    EXPECT_EQ(pictures, (std::vector<std::string>{"deal", "banker", "midplay", "end"}));
}

}  // namespace
