// The regional hand table (the scene's table until the full table layer): the seats of the
// chairs, the players' panels with their roles, badges, face-up card and counts, the own hand
// with the base cards, the banker's open hand or reported cards, the plays by seat and the
// own turn the room may play for the player, all drawn from the rule engine's state.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/Rules/KRAVO_GameLogic.h"
#include "game/Table/CallFlagLayer.h"
#include "game/Table/CardLayer.h"
#include "game/Table/KRAVO_FaceLayer.h"
#include "game/Table/KRAVO_SmallCardSprite.h"
#include "game/Table/RegionalHandTable.h"
#include "tests/support/TableHarness.h"

namespace {

using Seat = RegionalHandTable;

// Every user sits at table 4, the table SetUp gives the scene, unless a test moves them. Status 2
// and score 500 are the defaults, and the nickname is "p" followed by the id.
tagRoomUserInfo user(std::uint32_t id, std::uint16_t chair, std::uint8_t status = 2,
                     std::int64_t score = 500) {
    tagRoomUserInfo record;
    record.dwUserID = id;
    record.wTableID = 4;
    record.wChairID = chair;
    record.cbUserStatus = status;
    record.lScore = score;
    record.szNickName = "p" + std::to_string(id);
    return record;
}

// Counts only the area's direct children that are small card sprites and marked. Other node types
// give a null dynamic_cast and are skipped.
int markedCards(const engine::Node* area) {
    int marked = 0;
    for (engine::Node* child : area->getChildren()) {
        auto* card = dynamic_cast<KRAVO_SmallCardSprite*>(child);
        if (card && card->isMarked()) ++marked;
    }
    return marked;
}

class RegionalHandTableTest : public test_support::RegionalTableHarness {
  protected:
    void SetUp() override {
        RegionalTableHarness::SetUp();
        if (HasFatalFailure()) return;
        // The engine is a shared singleton that every test writes into, so it is reset before each
        // table is built.
        logic.Reset();
        table = RegionalHandTable::create();
        ASSERT_NE(table, nullptr);
        scene->addChild(table);
        // The player sits at chair 3 of table 4: right 0, top 1, left 2.
        table->setOwnChair(3);
        table->setSeats();
        table->setSeatTable(4);
        table->setOwnUserId(10);
    }

    // A reference to the singleton the table reads, so each write here changes what the table
    // draws.
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    RegionalHandTable* table = nullptr;
};

TEST_F(RegionalHandTableTest, TheChairsSitAroundTheOwnSeatAndUsersFillTheirPanels) {
    const struct {
        std::uint32_t chair;
        int seat;
    } seats[] = {{3, Seat::kOwnSeat},
                 {0, Seat::kRightSeat},
                 {1, Seat::kTopSeat},
                 {2, Seat::kLeftSeat},
                 {65535, Seat::kNoSeat}};
    // Chair 65535 is no chair at this table and maps to kNoSeat.
    for (const auto& s : seats) EXPECT_EQ(s.seat, table->seatOfChair(s.chair)) << s.chair;

    // User 10 is the own id. Status 3 shows the ready mark, and the score 8800 appears as the coin
    // text.
    table->updateUserPanel(user(10, 3, 3, 8800));
    table->updateUserPanel(user(11, 0));
    table->updateUserPanel(user(12, 1));
    // A user at table 5 fills no panel: the left id stays 0 and the left panel stays hidden.
    tagRoomUserInfo elsewhere = user(13, 2);
    elsewhere.wTableID = 5;
    table->updateUserPanel(elsewhere);
    EXPECT_EQ(11u, table->getRightUserId());
    EXPECT_EQ(12u, table->getTopUserId());
    EXPECT_EQ(0u, table->getLeftUserId()) << "a user of another table";
    EXPECT_EQ("8800", table->getPanel(Seat::kOwnSeat)->getCoins()->getString());
    EXPECT_TRUE(table->getPanel(Seat::kOwnSeat)->getReadyMark()->isVisible());
    EXPECT_EQ("p11", table->getPanel(Seat::kRightSeat)->getNickname()->getString());
    EXPECT_FALSE(table->getPanel(Seat::kLeftSeat)->isVisible());

    // Once the banker is known the pictures show the roles.
    logic.m_Banker = 1;
    // With chair 1 as banker, the top seat shows the "01" avatar frame and a non-banker seat shows
    // "00".
    table->showRoles();
    EXPECT_TRUE(showsFrame(table->getPanel(Seat::kTopSeat)->getAvatar(), "GameIconright01.png"));
    EXPECT_TRUE(showsFrame(table->getPanel(Seat::kRightSeat)->getAvatar(), "GameIconright00.png"));

    // A user who leaves empties the seat.
    table->updateUserPanel(user(12, 65535, 1));
    EXPECT_EQ(0u, table->getTopUserId());
    EXPECT_FALSE(table->getPanel(Seat::kTopSeat)->isVisible());
}

TEST_F(RegionalHandTableTest, TheDealTheBadgesTheFaceUpCardAndTheCountsFollowTheEngine) {
    // Every chair gets 25 cards, and the own chair 3 then holds ids 0 to 24. The first card after
    // sorting must be 12.
    for (int chair = 0; chair < 4; ++chair) logic.m_PlayerCard[chair].assign(25, 54);
    std::vector<int> own;
    for (int i = 0; i < 25; ++i) own.push_back(i);
    logic.m_PlayerCard[3] = own;
    table->onSendCard(3);
    const auto& cards = table->getCardLayer()->getCards();
    ASSERT_EQ(25u, cards.size());
    EXPECT_EQ(12, cards.at(0)->getCardId()) << "sorted, a two first";

    // Chair 1 maps to the top seat, so only that panel's face-up card is shown.
    table->showMingCard(1, 52);
    for (int seat = 0; seat < Seat::kSeatCount; ++seat) {
        KRAVO_SmallCardSprite* ming = table->getPanel(seat)->getMingCard();
        EXPECT_EQ(seat == Seat::kTopSeat, ming->isVisible()) << seat;
    }
    EXPECT_EQ(52, table->getPanel(Seat::kTopSeat)->getMingCard()->getCardId());

    logic.m_PlayerCard[2].resize(20);
    // The counters come from the engine's hand sizes: chair 2 on the left holds 20 and chair 0 on
    // the right holds 25. The own panel shows no counter.
    table->updateCardCounts(true);
    EXPECT_EQ("20", table->getPanel(Seat::kLeftSeat)->getCardCounter()->getString());
    EXPECT_EQ("25", table->getPanel(Seat::kRightSeat)->getCardCounter()->getString());
    EXPECT_FALSE(table->getPanel(Seat::kOwnSeat)->getCardCounter()->isVisible());

    table->showCallFlag(0, 2);
    EXPECT_EQ(2, table->getCallFlag(Seat::kRightSeat)->shownFlag());
    // kHideMark clears the flag, which then reads -1.
    table->showCallFlag(0, RegionalTableView::kHideMark);
    EXPECT_EQ(-1, table->getCallFlag(Seat::kRightSeat)->shownFlag());
    table->showCallValue(1, 3);
    EXPECT_TRUE(showsFrame(table->getPanel(Seat::kTopSeat)->getCallBadge(), "3_d.png"));

    // The base cards join the own banker's hand; another banker's panel counts 33.
    logic.m_Banker = 3;
    for (int i = 0; i < 8; ++i) logic.m_BaseCard[i] = static_cast<std::uint8_t>(40 + i);
    table->showBaseCards();
    // Own banker: 25 dealt cards plus 8 base cards make 33 cards in the hand layer.
    EXPECT_EQ(33u, table->getCardLayer()->getCards().size());
    logic.m_Banker = 0;
    table->showBaseCards();
    // With chair 0 as banker, the right panel's count also rises from 25 to 33.
    EXPECT_EQ("33", table->getPanel(Seat::kRightSeat)->getCardCounter()->getString());
}

TEST_F(RegionalHandTableTest, TheShownCardsAreTheOpenHandWithItsReportOrTheReportAlone) {
    logic.m_Banker = 0;
    std::vector<int> hand;
    // Values i % 13 for i from 0 to 32 give the value 4 at i = 4, 17 and 30.
    for (int i = 0; i < 33; ++i) hand.push_back(i % 13);
    logic.m_PlayerCard[0] = hand;
    // A report of seven fours, which the report-only case shows and marks in full.
    logic.m_BaoDaoCard = {4, 4, 4, 4, 4, 4, 4};
    struct Case {
        const char* name;
        std::uint8_t tanda, baodao;
        bool show;
        int cards, marked;
    };
    const Case cases[] = {
        {"the open hand", 1, 1, true, 33, 3},  // the hand holds three fours: three marked
        {"the report alone", 0, 1, true, 7, 7},
        {"neither", 0, 0, true, 0, 0},
        {"hidden", 1, 1, false, 0, 0},
    };
    // One table serves every case. Each showBankerCards call replaces the previous case's cards,
    // so "neither" reads 0 after the open hand.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logic.m_TanDa = c.tanda;
        logic.m_BaoDao = c.baodao;
        table->showBankerCards(c.show);
        EXPECT_EQ(static_cast<std::size_t>(c.cards), table->getShownCardArea()->getChildrenCount());
        EXPECT_EQ(c.marked, markedCards(table->getShownCardArea()));
    }
}

TEST_F(RegionalHandTableTest, PlaysLieInTheirSeatsAreaUntilThatSeatsNextTurn) {
    tagOutCardInfo play;
    play.chair = 1;
    play.cards = {5, 18};
    logic.m_OutCardList.push_back(play);
    // Chair 1's play of two cards lies in the top area. Another chair's turn leaves it there, and
    // the turn returns to chair 1 before it is cleared.
    table->showOutCards(1);
    EXPECT_EQ(2u, table->getOutCardArea(Seat::kTopSeat)->getChildrenCount());
    table->onPlayerTurn(2, 25);
    EXPECT_EQ(2u, table->getOutCardArea(Seat::kTopSeat)->getChildrenCount());
    EXPECT_FALSE(table->isOwnTurnOpen());
    table->onPlayerTurn(1, 25);
    EXPECT_EQ(0u, table->getOutCardArea(Seat::kTopSeat)->getChildrenCount());

    // The own turn stays open for the room to play until the scene takes the turn on.
    table->onPlayerTurn(3, 45);
    EXPECT_TRUE(table->isOwnTurnOpen());
    table->hidePlayPanel();
    EXPECT_FALSE(table->isOwnTurnOpen());

    // The end of a hand lays out the others' remaining cards, sorted high to low.
    regional::tagGameEndInfo end;
    // Only chair 2 has remaining cards, three of them, laid in the left area. Chair 3's score
    // change of -300 shows on the own panel.
    end.cbCardCount[2] = 3;
    end.cbCardData[2][0] = 0;
    end.cbCardData[2][1] = 53;
    end.cbCardData[2][2] = 12;
    end.lScore[3] = -300;
    table->onGameEnd(end, false);
    const auto& left = table->getOutCardArea(Seat::kLeftSeat)->getChildren();
    ASSERT_EQ(3u, left.size());
    EXPECT_EQ("-300", table->getPanel(Seat::kOwnSeat)->getScoreChange()->getString());

    // This overload clears the laid-out cards and the own hand.
    table->onGameEnd(true);
    EXPECT_EQ(0u, table->getOutCardArea(Seat::kLeftSeat)->getChildrenCount());
    EXPECT_TRUE(table->getCardLayer()->getCards().empty());
}

}  // namespace
