// The regional table layer on its own (no scene, so nothing is sent): what a fresh table
// shows, the seats of the chairs and the users' panels, the call panel, the play button and
// the hints, the own checks of a play, hosting, the played and shown cards, the marks of the
// hand, the sound choice and clips, the play-count box, the report dialog and the time-outs
// that need no room. The sends of the buttons and time-outs are tested in the scene
// (KRAVO_GameLayerInSceneTest).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Timer.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "game/Login/ConfirmLayer.h"
#include "game/Login/Tips.h"
#include "game/Net/GlobalUserData.h"
#include "game/Rules/KRAVO_GameLogic.h"
#include "game/Table/CallFlagLayer.h"
#include "game/Table/CardLayer.h"
#include "game/Table/CardSprite.h"
#include "game/Table/ClockSprite.h"
#include "game/Table/KRAVO_CAlertJuBaoZuoBi.h"
#include "game/Table/KRAVO_FaceLayer.h"
#include "game/Table/KRAVO_GameLayer.h"
#include "game/Table/KRAVO_MingCardArea.h"
#include "game/Table/KRAVO_OutCardArea.h"
#include "game/Table/KRAVO_SmallCardSprite.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/TableHarness.h"

namespace {

using Layer = KRAVO_GameLayer;
using TouchEventType = engine::ui::Widget::TouchEventType;
using test_support::StandardOutputCapture;

// The player sits at chair 3 of table 4: right 0, top 1, left 2.
constexpr std::uint32_t kOwn = 3;
// With the own chair 3 the others run on modulo 4: right (3+1)%4 = 0, top 1, left 2.
constexpr std::uint32_t kRight = 0;
constexpr std::uint32_t kTop = 1;
constexpr std::uint32_t kLeft = 2;

// A room record at table 4, the table the fixture's layer sits at, so updateUserPanel places it.
// The status defaults to 2 (seated, not ready), the score fills the coins label and the nickname
// is "p" plus the id.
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

// Counts only small card sprites whose mark is on; any other children of the area are skipped.
int markedCards(const engine::Node* area) {
    int marked = 0;
    for (engine::Node* child : area->getChildren()) {
        auto* card = dynamic_cast<KRAVO_SmallCardSprite*>(child);
        if (card && card->isMarked()) ++marked;
    }
    return marked;
}

// Card ids in child order, the order the area shows them; children that are not cards are left
// out.
std::vector<int> idsIn(const engine::Node* area) {
    std::vector<int> ids;
    for (engine::Node* child : area->getChildren())
        if (auto* card = dynamic_cast<CardSprite*>(child)) ids.push_back(card->getCardId());
    return ids;
}

// A play record the engine can compare. GetCardType fills its type from the cards, so a record
// pushed onto m_OutCardList is judged like a real play.
tagOutCardInfo typed(std::int16_t chair, std::vector<int> cards) {
    tagOutCardInfo play;
    play.chair = chair;
    play.cards = std::move(cards);
    play.cardcount = static_cast<std::int32_t>(play.cards.size());
    KRAVO_GameLogic::GetCardType(play);
    return play;
}

class KRAVO_GameLayerTest : public test_support::RegionalTableHarness {
  protected:
    // Each test starts from a reset engine, an empty hint cycle and the report and box features
    // off. It stores man's voice with sound on, then builds a fresh table in the harness scene.
    void SetUp() override {
        RegionalTableHarness::SetUp();
        if (HasFatalFailure()) return;
        logic.Reset();
        logic.m_HintList.clear();
        logic.m_HintIndex = 0;
        logic.m_BaoXiangEnable = 0;
        logic.m_JuBaoEnable = 0;
        // Stored settings outlive a test, so they are written each time; a table built now reads
        // flag 1.
        engine::UserDefault::getInstance()->setIntegerForKey("soundSetFlag", 1);
        engine::UserDefault::getInstance()->setBoolForKey("soundon", true);
        table = makeTable();
        ASSERT_NE(table, nullptr);
    }

    // setSeats derives the right, top and left chairs from the own chair, so it must follow
    // setOwnChair. Table 4 matches the records user() builds, and user id 10 marks the own user.
    Layer* makeTable() {
        Layer* made = Layer::create();
        if (!made) return nullptr;
        scene->addChild(made);
        made->setOwnChair(kOwn);
        made->setSeats();
        made->setSeatTable(4);
        made->setOwnUserId(10);
        return made;
    }

    void touch(engine::ui::Widget* button, TouchEventType type = TouchEventType::ENDED) {
        table->onButtonTouch(button, type);
    }

    // Deals `hand` to the own chair and opens its play turn (leading unless `last` is set).
    void ownTurn(const std::vector<int>& hand, const std::vector<int>& last = {}) {
        // The engine's hand is set before onSendCard so the view draws the same cards.
        logic.m_PlayerCard[kOwn] = hand;
        table->onSendCard(kOwn);
        logic.m_CurrentPlayer = static_cast<std::int16_t>(kOwn);
        // m_LastOutPlayer -1 means a lead. Given `last`, the left chair, the one before the own
        // chair, becomes the last player and its typed play the one to beat.
        logic.m_LastOutPlayer = -1;
        logic.m_OutCardList.clear();
        if (!last.empty()) {
            logic.m_OutCardList.push_back(typed(static_cast<std::int16_t>(kLeft), last));
            logic.m_LastOutPlayer = static_cast<std::int16_t>(kLeft);
        }
        // The own turn opens with a 25 s clock.
        table->onPlayerTurn(kOwn, 25);
    }

    std::vector<int> selected() const { return table->getCardLayer()->getSelectedCards(); }
    // The right seat is the banker and has opened a whole hand of 33: the widest open-hand row.
    void openTheWidestBankersHand() {
        // (i*3)%54 spreads MAX_COUNT ids over the pack. With m_TanDa 1 the banker's whole hand is
        // laid out, one child per card, which the assert checks.
        std::vector<int> hand;
        for (int i = 0; i < regional::MAX_COUNT; ++i) hand.push_back((i * 3) % 54);
        logic.m_Banker = static_cast<std::int16_t>(kRight);
        logic.m_PlayerCard[kRight] = hand;
        logic.m_TanDa = 1;
        table->showBankerCards(true);
        ASSERT_EQ(hand.size(), table->getMingCardArea()->getChildrenCount());
    }
    // The row shown between hands.
    std::vector<test_support::TableHarness::Placed> readyRow() const {
        return {{"ready", table->getReadyButton()},
                {"change table", table->getChangeTableButton()}};
    }
    // The own hand in the engine, in id order.
    std::vector<int> ownHand() const {
        // Sorted so checks do not depend on how the engine orders the hand.
        std::vector<int> hand = logic.m_PlayerCard[kOwn];
        std::sort(hand.begin(), hand.end());
        return hand;
    }

    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    Layer* table = nullptr;
};

// ---- Construction ----

TEST_F(KRAVO_GameLayerTest, AFreshTableStandsItsSeatsAndShowsOnlyTheStoredSoundChoice) {
    // Screen positions of the other seats' panels, and of the right seat's side clock and call
    // flag.
    EXPECT_EQ(engine::Vec2(859, 309), table->getFace(Layer::kRightSeat)->getPosition());
    EXPECT_EQ(engine::Vec2(158, 419), table->getFace(Layer::kTopSeat)->getPosition());
    EXPECT_EQ(engine::Vec2(12, 309), table->getFace(Layer::kLeftSeat)->getPosition());
    EXPECT_EQ(engine::Vec2(904, 355), table->getSideClock(Layer::kRightSeat)->getPosition());
    EXPECT_EQ(engine::Vec2(742, 330), table->getCallFlag(Layer::kRightSeat)->getPosition());
    // The own seat has no side clock. Every turn clock starts hidden and every call flag shows
    // nothing (-1).
    EXPECT_EQ(nullptr, table->getSideClock(Layer::kOwnSeat));
    for (int seat = 0; seat < Layer::kSeatCount; ++seat) {
        const auto s = static_cast<Layer::Seat>(seat);
        EXPECT_FALSE(table->getTurnClock(s)->isVisible()) << seat;
        EXPECT_EQ(-1, table->getCallFlag(s)->shownFlag()) << seat;
    }
    for (engine::ui::Widget* hidden : std::vector<engine::ui::Widget*>{
             table->getCallPanel(), table->getTandaPanel(), table->getBaoDaoPanel(),
             table->getDaPanel(), table->getActionPanel(), table->getReadyButton(),
             table->getChangeTableButton(), table->getReportButton(), table->getBoxButton(),
             table->getCancelHostingButton(), table->getHelpPage()})
        EXPECT_FALSE(hidden->isVisible());
    for (engine::ui::Widget* shown : std::vector<engine::ui::Widget*>{
             table->getLeaveButton(), table->getHostingButton(), table->getHelpButton()})
        EXPECT_TRUE(isShown(shown));
    EXPECT_TRUE(table->getBaseScoreLabel()->isVisible());
    EXPECT_FALSE(table->getRuleError()->isVisible());

    // The stored choice is man's voice (1): the button shown offers the woman's (2).
    EXPECT_EQ(1, table->getSoundSetFlag());
    EXPECT_TRUE(table->getSoundButton(2)->isVisible());
    EXPECT_FALSE(table->getSoundButton(0)->isVisible());
    EXPECT_FALSE(table->getSoundButton(1)->isVisible());
    // The man's-voice frame "soundbtn_21.png" is drawn inside the button shown.
    EXPECT_TRUE(showsFrame(findSpriteByFrame(table->getSoundButton(2), "soundbtn_21.png"),
                           "soundbtn_21.png"));

    // With sound switched off the choice is silence whatever the stored one, and the button
    // shown is "soundbtn_01.png".
    engine::UserDefault::getInstance()->setIntegerForKey("soundSetFlag", 2);
    engine::UserDefault::getInstance()->setBoolForKey("soundon", false);
    Layer* silent = makeTable();
    ASSERT_NE(silent, nullptr);
    // Sound off wins over the stored 2, giving choice 0 and the silence button.
    EXPECT_EQ(0, silent->getSoundSetFlag());
    EXPECT_TRUE(silent->getSoundButton(1)->isVisible());
    EXPECT_NE(nullptr, findSpriteByFrame(silent->getSoundButton(1), "soundbtn_01.png"));
    EXPECT_FALSE(silent->getSoundButton(0)->isVisible());
    EXPECT_FALSE(silent->getSoundButton(2)->isVisible());
}

TEST_F(KRAVO_GameLayerTest, AVisitWithoutAChosenVoiceLeavesTheSharedSoundOn) {
    // "soundon" is the classic table's switch too: a player who never touched a sound button
    // (nothing stored), or who chose silence here and switched the sound on since, keeps it.
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    struct Case {
        const char* name;
        bool flagStored;
        int storedFlag;
        bool soundStored;
    };
    const Case cases[] = {
        {"nothing stored", false, 0, false},
        {"silence chosen, sound switched on since", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->deleteValueForKey("soundSetFlag");
        settings->deleteValueForKey("soundon");
        if (c.flagStored) settings->setIntegerForKey("soundSetFlag", c.storedFlag);
        if (c.soundStored) settings->setBoolForKey("soundon", true);
        // The volume is zeroed first, so reading 1.0 afterwards shows the new table set it.
        sound::SimpleAudioEngine::getInstance()->setEffectsVolume(0.0f);
        Layer* visited = makeTable();
        ASSERT_NE(visited, nullptr);
        // Both cases end on man's voice with "soundon" stored as true.
        EXPECT_EQ(1, visited->getSoundSetFlag());
        EXPECT_TRUE(visited->getSoundButton(2)->isVisible());
        EXPECT_TRUE(settings->getBoolForKey("soundon", false));
        EXPECT_FLOAT_EQ(1.0f, sound::SimpleAudioEngine::getInstance()->getEffectsVolume());
    }
}

TEST_F(KRAVO_GameLayerTest, ATableBuildsWithAMissingFrameAndLeavesNoNodeNull) {
    // Two frames are dropped from the shared cache before the table is built. The table still
    // builds, every rule mark and the tanda button exist, and the missing name shows up in the
    // standard output.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("button_bd.png");
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("tandabtn0.png");
    StandardOutputCapture output;
    Layer* bare = makeTable();
    ASSERT_NE(bare, nullptr);
    for (int mark = 0; mark < Layer::kRuleMarkCount; ++mark)
        EXPECT_NE(nullptr, bare->getRuleMark(static_cast<Layer::RuleMark>(mark))) << mark;
    EXPECT_NE(nullptr, bare->getTandaButton(true));
    EXPECT_NE(std::string::npos, output.text().find("button_bd.png"));
    // The empty mark still answers the hand's state.
    logic.m_BaoDao = 1;
    // m_BaoDao 1 shows the bd mark even though its picture is missing.
    bare->updateRuleMarks();
    EXPECT_TRUE(bare->getRuleMark(Layer::kBdMark)->isVisible());
    // The next tests find the sheet whole again.
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("ui/KRAVO.plist");
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/KRAVO.plist");
}

TEST_F(KRAVO_GameLayerTest, OnlyAnEndedTouchActsAndTheHelpPageClosesWhenTouched) {
    // Began, moved and cancelled touches do nothing. Only ended opens the help page, and touching
    // the page itself closes it.
    for (TouchEventType type :
         {TouchEventType::BEGAN, TouchEventType::MOVED, TouchEventType::CANCELED})
        touch(table->getHelpButton(), type);
    EXPECT_FALSE(table->getHelpPage()->isVisible());
    touch(table->getHelpButton());
    EXPECT_TRUE(table->getHelpPage()->isVisible());
    touch(table->getHelpPage());
    EXPECT_FALSE(table->getHelpPage()->isVisible());

    // Through the engine's touches too: the help button at (260, 584).
    advance(0.1);
    // The same through the engine's touch dispatch: a tap on the help button opens the page, and a
    // tap at (480, 300), on the open page, closes it.
    tap(260, 584);
    EXPECT_TRUE(table->getHelpPage()->isVisible());
    tap(480, 300);
    EXPECT_FALSE(table->getHelpPage()->isVisible());
}

// ---- Seats and panels ----

TEST_F(KRAVO_GameLayerTest, TheChairsSitAroundTheOwnSeatAndUsersFillTheirPanels) {
    const struct {
        std::uint32_t chair;
        Layer::Seat seat;
    } seats[] = {{3, Layer::kOwnSeat},  {0, Layer::kRightSeat},  {1, Layer::kTopSeat},
                 {2, Layer::kLeftSeat}, {65535, Layer::kNoSeat}, {4, Layer::kNoSeat}};
    // Chairs outside 0–3, such as 65535 or 4, have no seat.
    for (const auto& s : seats) EXPECT_EQ(s.seat, table->seatOf(s.chair)) << s.chair;
    // Another own chair turns the table: chair 0 has 1 on its right, 2 on top, 3 left.
    table->setOwnChair(0);
    // setOwnChair alone moves nothing; setSeats recomputes the ring. The chair is put back to 3
    // for the rest of the test.
    table->setSeats();
    EXPECT_EQ(1u, table->getRightChair());
    EXPECT_EQ(2u, table->getTopChair());
    EXPECT_EQ(3u, table->getLeftChair());
    table->setOwnChair(kOwn);
    table->setSeats();

    // Own user 10 is ready (status 3) with 8800 coins. User 13 sits at table 5, so the left seat
    // stays empty and its panel hidden.
    table->updateUserPanel(user(10, 3, 3, 8800));
    table->updateUserPanel(user(11, 0));
    table->updateUserPanel(user(12, 1));
    tagRoomUserInfo elsewhere = user(13, 2);
    elsewhere.wTableID = 5;
    table->updateUserPanel(elsewhere);
    EXPECT_EQ(11u, table->getRightUserId());
    EXPECT_EQ(12u, table->getTopUserId());
    EXPECT_EQ(0u, table->getLeftUserId()) << "a user of another table";
    EXPECT_EQ("8800", table->getFace(Layer::kOwnSeat)->getCoins()->getString());
    EXPECT_TRUE(table->getFace(Layer::kOwnSeat)->getReadyMark()->isVisible());
    EXPECT_EQ("p11", table->getFace(Layer::kRightSeat)->getNickname()->getString());
    EXPECT_FALSE(table->getFace(Layer::kLeftSeat)->isVisible());

    // A user who leaves before a hand empties the seat and offers another table; during a
    // hand the seat is only emptied.
    {
        StandardOutputCapture output;
        // A chair of 65535 means the user left. Before any hand the layer logs "showChangeTalbe",
        // empties the top seat and shows the change-table button.
        table->updateUserPanel(user(12, 65535, 1));
        EXPECT_NE(std::string::npos, output.text().find("showChangeTalbe"));
    }
    EXPECT_EQ(0u, table->getTopUserId());
    EXPECT_FALSE(table->getFace(Layer::kTopSeat)->isVisible());
    EXPECT_TRUE(table->getChangeTableButton()->isVisible());
    table->setChangeTableButtonVisible(false);
    // Once the cards are dealt the table is in a hand. The right user's leaving then only empties
    // the seat, and the button stays hidden.
    table->onSendCard(kOwn);
    table->updateUserPanel(user(11, 65535, 0));
    EXPECT_EQ(0u, table->getRightUserId());
    EXPECT_FALSE(table->getChangeTableButton()->isVisible());
}

TEST_F(KRAVO_GameLayerTest, TheDealTheBadgesTheFaceUpCardAndTheCountsFollowTheEngine) {
    // Each chair gets 25 cards; the own hand is ids 0–24.
    for (int chair = 0; chair < 4; ++chair) logic.m_PlayerCard[chair].assign(25, 54);
    std::vector<int> own;
    for (int i = 0; i < 25; ++i) own.push_back(i);
    logic.m_PlayerCard[kOwn] = own;
    // The idle table offered readiness; the deal takes the offer back, or a press (or the
    // timer) would clear the new hand.
    table->showReadyButtons();
    // The same 10 s ready call an idle table schedules; the deal must cancel it.
    table->scheduleOnce(engine::scheduleSelector(&RoomTableView::onUserReady), 10.0f);
    table->onSendCard(kOwn);
    EXPECT_TRUE(table->isInGame());
    EXPECT_FALSE(table->getReadyButton()->isVisible());
    advance(10.1);
    // Past the timer's time the hand is intact, so the cancelled call did not run.
    EXPECT_EQ(25u, logic.m_PlayerCard[kOwn].size());
    EXPECT_EQ(25u, table->getCardLayer()->getCards().size());
    // An idle table's offer that comes behind the deal changes nothing either.
    table->showReadyButtons();
    EXPECT_FALSE(table->getReadyButton()->isVisible());
    table->scheduleOnce(engine::scheduleSelector(&RoomTableView::onUserReady), 10.0f);
    advance(10.1);
    EXPECT_EQ(25u, logic.m_PlayerCard[kOwn].size());
    EXPECT_EQ(25u, table->getCardLayer()->getCards().size());
    const auto& cards = table->getCardLayer()->getCards();
    ASSERT_EQ(25u, cards.size());
    EXPECT_EQ(12, cards.at(0)->getCardId()) << "sorted, a two first";

    // The face-up card shows only on the seat of the chair named, here the top.
    table->showMingCard(kTop, 52);
    for (int seat = 0; seat < Layer::kSeatCount; ++seat) {
        KRAVO_SmallCardSprite* ming = table->getFace(static_cast<Layer::Seat>(seat))->getMingCard();
        EXPECT_EQ(seat == Layer::kTopSeat, ming->isVisible()) << seat;
    }
    EXPECT_EQ(52, table->getFace(Layer::kTopSeat)->getMingCard()->getCardId());

    // Counts come from the engine's hands: the left drops to 20 and the right keeps 25. The own
    // panel shows no count, and false hides every count.
    logic.m_PlayerCard[kLeft].resize(20);
    table->updateCardCounts(true);
    EXPECT_EQ("20", table->getFace(Layer::kLeftSeat)->getCardCounter()->getString());
    EXPECT_EQ("25", table->getFace(Layer::kRightSeat)->getCardCounter()->getString());
    EXPECT_FALSE(table->getFace(Layer::kOwnSeat)->getCardCounter()->isVisible());
    table->updateCardCounts(false);
    EXPECT_FALSE(table->getFace(Layer::kLeftSeat)->getCardCounter()->isVisible());

    // Flags 0, 2 and 4 show as themselves; kHideMark and 5 show nothing.
    const struct {
        int mark;
        int shown;
    } marks[] = {{0, 0}, {2, 2}, {4, 4}, {RegionalTableView::kHideMark, -1}, {5, -1}};
    for (const auto& m : marks) {
        table->showCallFlag(kRight, m.mark);
        EXPECT_EQ(m.shown, table->getCallFlag(Layer::kRightSeat)->shownFlag()) << m.mark;
    }
    table->showCallFlag(65535, 2);  // no seat: nothing changes
    for (int seat = 0; seat < Layer::kSeatCount; ++seat)
        EXPECT_EQ(-1, table->getCallFlag(static_cast<Layer::Seat>(seat))->shownFlag());
    // A call of 3 puts the badge frame "3_d.png" on the top panel.
    table->showCallValue(kTop, 3);
    EXPECT_TRUE(showsFrame(table->getFace(Layer::kTopSeat)->getCallBadge(), "3_d.png"));

    // The base cards join the own banker's hand; another banker's panel counts 33.
    logic.m_Banker = static_cast<std::int16_t>(kOwn);
    for (int i = 0; i < 8; ++i) logic.m_BaseCard[i] = static_cast<std::uint8_t>(40 + i);
    table->showBaseCards();
    // With the own chair as banker, the eight base cards 40–47 join the hand: 25 + 8 = 33.
    EXPECT_EQ(33u, table->getCardLayer()->getCards().size());
    logic.m_Banker = static_cast<std::int16_t>(kRight);
    table->showBaseCards();
    // For another banker only that seat's counter changes, to 33.
    EXPECT_EQ("33", table->getFace(Layer::kRightSeat)->getCardCounter()->getString());
}

// Only one turn clock runs at a time. Starting the own clock hides and stops the top one, and
// kNoChair hides and stops all four.
TEST_F(KRAVO_GameLayerTest, TheTurnClockFollowsTheChairAndNoChairHidesThemAll) {
    table->showClock(static_cast<int>(kTop), 19);
    ClockSprite* top = table->getTurnClock(Layer::kTopSeat);
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(19, top->getSecondsLeft());
    table->showClock(static_cast<int>(kOwn), 14);
    EXPECT_FALSE(top->isVisible());
    EXPECT_FALSE(top->isCounting());
    table->showClock(RegionalTableView::kNoChair, 0);
    for (int seat = 0; seat < Layer::kSeatCount; ++seat) {
        ClockSprite* clock = table->getTurnClock(static_cast<Layer::Seat>(seat));
        EXPECT_FALSE(clock->isVisible()) << seat;
        EXPECT_FALSE(clock->isCounting()) << seat;
    }
    // The off-line clock of another seat carries its mark; the own seat has none.
    table->showOfflineClock(true, kLeft, 90);
    // The left seat's side clock shows the off-line mark and 90 s; false hides and stops it.
    ClockSprite* side = table->getSideClock(Layer::kLeftSeat);
    EXPECT_TRUE(side->isVisible());
    EXPECT_TRUE(side->getOfflineMark()->isVisible());
    EXPECT_EQ(90, side->getSecondsLeft());
    table->showOfflineClock(false, kLeft, 90);
    EXPECT_FALSE(side->isVisible());
    EXPECT_FALSE(side->isCounting());
    // The own seat has no side clock, so the layer has to pass over this call; reaching the end of
    // the test shows it did.
    table->showOfflineClock(true, kOwn, 90);
}

TEST_F(KRAVO_GameLayerTest, TheMarksOfTheHandFollowItsFlags) {
    struct Case {
        const char* name;
        std::uint8_t hh, tl, ming, tanda, baodao;
        bool shown[Layer::kRuleMarkCount];  // tl, mw, hh, td, bd
    };
    // A face-up card of 7 or 12 shows no mw mark, while 52 and 53, the two jokers, do. Every other
    // mark follows its flag, and a baodao of 2 shows bd just as 1 does.
    const Case cases[] = {
        {"nothing", 0, 0, 7, 0, 0, {false, false, false, false, false}},
        {"a small joker face up", 0, 0, 52, 0, 0, {false, true, false, false, false}},
        {"the big joker face up", 0, 0, 53, 0, 0, {false, true, false, false, false}},
        {"every flag", 1, 1, 12, 1, 2, {true, false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logic.m_HhFlag = c.hh;
        logic.m_TlFlag = c.tl;
        logic.m_MingCard = c.ming;
        logic.m_TanDa = c.tanda;
        logic.m_BaoDao = c.baodao;
        table->updateRuleMarks();
        for (int mark = 0; mark < Layer::kRuleMarkCount; ++mark)
            EXPECT_EQ(c.shown[mark],
                      table->getRuleMark(static_cast<Layer::RuleMark>(mark))->isVisible())
                << mark;
    }
    // The mw mark's frame is present in the layer's tree.
    EXPECT_NE(nullptr, findSpriteByFrame(table, "button_mw.png"));
}

// ---- Calls ----

TEST_F(KRAVO_GameLayerTest, TheCallPanelOffersWhatTheHighestCallLeaves) {
    struct Case {
        const char* name;
        // One call per chair; 255 means no call yet and 0 a pass.
        std::uint8_t calls[4];
        bool grey1, grey2;
    };
    const Case cases[] = {
        {"nobody called", {255, 255, 255, 255}, false, false},
        {"only passes", {0, 0, 255, 255}, false, false},
        {"a call of 1", {255, 1, 255, 255}, true, false},
        {"a call of 2", {2, 1, 255, 255}, true, true},
        {"a call of 3", {0, 3, 255, 255}, true, true},
    };
    // Every call at or under the highest so far is greyed: a highest of 1 greys 1, a highest of 2
    // or 3 greys 1 and 2. Pass and 3 always show, and the own turn starts a 19 s clock.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::copy(std::begin(c.calls), std::end(c.calls), logic.m_CallScore);
        table->onCallTurn(kOwn);
        ASSERT_TRUE(table->getCallPanel()->isVisible());
        EXPECT_TRUE(table->getTurnClock(Layer::kOwnSeat)->isVisible());
        EXPECT_EQ(19, table->getTurnClock(Layer::kOwnSeat)->getSecondsLeft());
        EXPECT_TRUE(table->getCallButton(0)->isVisible());
        EXPECT_TRUE(table->getCallButton(3)->isVisible());
        EXPECT_FALSE(table->getGreyCallButton(0)->isVisible());
        EXPECT_EQ(!c.grey1, table->getCallButton(1)->isVisible());
        EXPECT_EQ(c.grey1, table->getGreyCallButton(1)->isVisible());
        EXPECT_EQ(!c.grey2, table->getCallButton(2)->isVisible());
        EXPECT_EQ(c.grey2, table->getGreyCallButton(2)->isVisible());
        // Hidden between cases so each onCallTurn starts from a closed panel.
        table->hideCallPanel();
    }
    // Another chair's turn shows only its clock.
    table->onCallTurn(kRight);
    EXPECT_FALSE(table->getCallPanel()->isVisible());
    EXPECT_TRUE(table->getTurnClock(Layer::kRightSeat)->isVisible());
    EXPECT_FALSE(table->getTurnClock(Layer::kOwnSeat)->isVisible());
}

TEST_F(KRAVO_GameLayerTest, ADealClearsTheLastRoundsMarksAndTheOwnCallTurnTheOwnMark) {
    // Four passes: the room deals again and the marks of that round must not stay.
    for (std::uint32_t chair : {kOwn, kRight, kTop, kLeft}) table->showCallFlag(chair, 0);
    logic.m_PlayerCard[kOwn].assign(25, 3);
    table->onSendCard(kOwn);
    for (int seat = 0; seat < Layer::kSeatCount; ++seat)
        EXPECT_EQ(-1, table->getCallFlag(static_cast<Layer::Seat>(seat))->shownFlag()) << seat;

    // The own mark stands where the call buttons do: asked again, the player sees the buttons.
    table->showCallFlag(kOwn, 0);
    table->showCallFlag(kRight, 1);
    table->onCallTurn(kOwn);
    // Only the own flag clears to make way for the buttons; the right seat's call of 1 stays.
    EXPECT_EQ(-1, table->getCallFlag(Layer::kOwnSeat)->shownFlag());
    EXPECT_EQ(1, table->getCallFlag(Layer::kRightSeat)->shownFlag());
}

// ---- The play ----

TEST_F(KRAVO_GameLayerTest, ThePlayButtonIsLiveExactlyForAPlayTheRulesAllow) {
    // Fours (1, 14, 27, 40), a five, a king, two twos.
    const std::vector<int> hand = {1, 14, 27, 40, 2, 10, 12, 25};
    struct Case {
        const char* name;
        std::vector<int> last;  // empty: leading
        std::vector<int> selection;
        std::uint8_t bombs, limit;
        bool live;
    };
    // The limit bounds the bombs a player may play. With 0 played and a limit of 1 a bomb is
    // allowed; with 1 of 1, or 2 of 2 over a pair, it is refused. 255 puts no bound these hands
    // can reach.
    const Case cases[] = {
        {"nothing selected", {}, {}, 0, 255, false},
        {"no play (a four and a five)", {}, {1, 2}, 0, 255, false},
        {"a lead", {}, {2}, 0, 255, true},
        {"a five under a queen", {9}, {2}, 0, 255, false},
        {"a two over a queen", {9}, {12}, 0, 255, true},
        {"a lead bomb within the limit", {}, {1, 14, 27, 40}, 0, 1, true},
        {"a lead bomb past the limit", {}, {1, 14, 27, 40}, 1, 1, false},
        {"a bomb over a pair past the limit", {9, 22}, {1, 14, 27, 40}, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logic.m_BombCount[kOwn] = c.bombs;
        logic.m_BombLimit[kOwn] = c.limit;
        ownTurn(hand, c.last);
        // The pass button shows only when following.
        ASSERT_TRUE(table->getActionPanel()->isVisible());
        EXPECT_EQ(!c.last.empty(), table->getPassButton()->isVisible());
        table->getCardLayer()->selectCards(c.selection);
        // The play button follows the selection and is enabled only for a play the rules allow.
        EXPECT_EQ(c.live, table->getPlayButton()->isEnabled());
    }
}

TEST_F(KRAVO_GameLayerTest, HintsCycleThroughTheCandidatesAndEveryTurnStartsAfresh) {
    // Over a king: the ace (11) and the two (12) beat it; the rest is low.
    ownTurn({11, 12, 0, 2}, {10});
    // Two candidates beat the king (10), and presses go 11, 12, then back to 11.
    touch(table->getHintButton());
    EXPECT_EQ(std::vector<int>({11}), selected());
    touch(table->getHintButton());
    EXPECT_EQ(std::vector<int>({12}), selected());
    touch(table->getHintButton());
    EXPECT_EQ(std::vector<int>({11}), selected());
    EXPECT_TRUE(table->getPlayButton()->isEnabled());
    EXPECT_EQ(2u, logic.m_HintList.size());

    // A new turn empties the hint list and resets its index.
    table->onPlayerTurn(kOwn, 25);
    EXPECT_TRUE(logic.m_HintList.empty());
    EXPECT_EQ(0, logic.m_HintIndex);

    // Nothing beats the big joker: the hint passes at once.
    ownTurn({11, 12, 0, 2}, {53});
    // Nothing beats 53, so the hint clears the selection, closes the panel and ends the turn.
    touch(table->getHintButton());
    EXPECT_FALSE(table->canPlay());
    EXPECT_FALSE(table->getActionPanel()->isVisible());
    EXPECT_TRUE(selected().empty());
}

TEST_F(KRAVO_GameLayerTest, APlayIsCheckedBeforeAnythingLeavesTheHand) {
    ownTurn({11, 12, 0, 2}, {10});
    // The view holds a card the engine's hand does not: nothing leaves either.
    logic.m_PlayerCard[kOwn] = {11, 0, 2};
    // The view's card 12 is missing from the engine's three-card hand.
    table->getCardLayer()->selectCards({12});
    {
        StandardOutputCapture output;
        // The refusal logs its message. All four cards stay in view and three in the engine, and
        // the turn stays open without its clock. The rule error goes after 2 s.
        touch(table->getPlayButton());
        EXPECT_NE(std::string::npos, output.text().find("outCard() : 删除手里的牌错误！"));
    }
    EXPECT_TRUE(table->getRuleError()->isVisible());
    EXPECT_EQ(4u, table->getCardLayer()->getCards().size());
    EXPECT_EQ(3u, logic.m_PlayerCard[kOwn].size());
    EXPECT_TRUE(table->canPlay());
    EXPECT_TRUE(table->getActionPanel()->isVisible());
    EXPECT_FALSE(table->getTurnClock(Layer::kOwnSeat)->isVisible()) << "no clock after a refusal";
    advance(2.1);
    EXPECT_FALSE(table->getRuleError()->isVisible());

    // A play that does not beat is refused the same way.
    logic.m_PlayerCard[kOwn] = {11, 12, 0, 2};
    // Card 2, a five, does not beat the king.
    table->getCardLayer()->selectCards({2});
    touch(table->getPlayButton());
    EXPECT_TRUE(table->getRuleError()->isVisible());
    EXPECT_TRUE(table->canPlay());

    // An accepted play leaves the view and the engine's hand and closes the turn.
    table->getCardLayer()->selectCards({12});
    // Card 12 goes: the engine's hand sorts to {0, 2, 11} and the view keeps three cards.
    touch(table->getPlayButton());
    EXPECT_FALSE(table->canPlay());
    EXPECT_FALSE(table->getActionPanel()->isVisible());
    EXPECT_EQ(std::vector<int>({0, 2, 11}), ownHand());
    EXPECT_EQ(3u, table->getCardLayer()->getCards().size());
}

TEST_F(KRAVO_GameLayerTest, ThePlayTimeOutLeadsTheLowestCardAfterTheClockAndThreeSeconds) {
    // Leading with a 25 s clock, the time-out falls 3 s after it, at 28 s.
    ownTurn({11, 12, 5, 2});
    EXPECT_EQ(25, table->getTurnClock(Layer::kOwnSeat)->getSecondsLeft());
    advance(27.9);
    EXPECT_TRUE(table->canPlay());
    advance(0.2);
    EXPECT_FALSE(table->canPlay());
    EXPECT_EQ(std::vector<int>({5, 11, 12}), ownHand()) << "the lowest card, the five, went";

    // Following, the time-out passes.
    ownTurn({11, 12, 5, 2}, {53});
    // Over the big joker the time-out passes, and all four cards stay.
    advance(28.1);
    EXPECT_FALSE(table->canPlay());
    EXPECT_EQ(4u, logic.m_PlayerCard[kOwn].size());
}

TEST_F(KRAVO_GameLayerTest, HostingPlaysEachOwnTurnAtOnceUntilCancelled) {
    ownTurn({11, 12, 0, 2}, {10});
    // Hosting over the king plays 11, the first candidate, at once, leaving {0, 2, 12}.
    touch(table->getHostingButton());
    EXPECT_TRUE(table->isHosting());
    EXPECT_TRUE(table->getCancelHostingButton()->isVisible());
    EXPECT_FALSE(table->getCardLayer()->getTouchListener()->isEnabled());
    EXPECT_FALSE(table->canPlay()) << "the current candidate went at once";
    EXPECT_EQ(std::vector<int>({0, 2, 12}), ownHand());

    // Later turns play without panel or clock.
    logic.m_CurrentPlayer = static_cast<std::int16_t>(kOwn);
    // A later own lead is played at once, with no panel and no clock, and two cards remain.
    logic.m_LastOutPlayer = -1;
    logic.m_OutCardList.clear();
    table->onPlayerTurn(kOwn, 25);
    EXPECT_FALSE(table->getActionPanel()->isVisible());
    EXPECT_FALSE(table->getTurnClock(Layer::kOwnSeat)->isVisible());
    EXPECT_FALSE(table->canPlay());
    EXPECT_EQ(2u, logic.m_PlayerCard[kOwn].size());
    EXPECT_FALSE(table->getCardLayer()->getTouchListener()->isEnabled());

    // Cancelling hides its button and gives the hand's touches back.
    touch(table->getCancelHostingButton());
    EXPECT_FALSE(table->isHosting());
    EXPECT_FALSE(table->getCancelHostingButton()->isVisible());
    EXPECT_TRUE(table->getCardLayer()->getTouchListener()->isEnabled());
}

// ---- Played and shown cards ----

TEST_F(KRAVO_GameLayerTest, TheShownCardsAreTheOpenHandWithItsReportOrTheReportAlone) {
    logic.m_Banker = 0;
    std::vector<int> hand;
    // The banker's 33 cards are ids 0–12 over and over, so id 4 appears three times (i = 4, 17,
    // 30). The report is seven 4s.
    for (int i = 0; i < 33; ++i) hand.push_back(i % 13);
    logic.m_PlayerCard[0] = hand;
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
    // The cases show the open hand with its report cards marked, the report alone with all seven
    // marked, and neither giving nothing. Passing false clears the area whatever the flags.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logic.m_TanDa = c.tanda;
        logic.m_BaoDao = c.baodao;
        table->showBankerCards(c.show);
        EXPECT_EQ(static_cast<std::size_t>(c.cards), table->getMingCardArea()->getChildrenCount());
        EXPECT_EQ(c.marked, markedCards(table->getMingCardArea()));
    }
    // The open hand shrinks with each play of the banker.
    logic.m_TanDa = 1;
    // Shrunk to 30 cards, the area redraws 30.
    logic.m_PlayerCard[0].resize(30);
    table->showBankerCards(true);
    EXPECT_EQ(30u, table->getMingCardArea()->getChildrenCount());
}

TEST_F(KRAVO_GameLayerTest, PlaysLieInTheirSeatsAreaUntilThatSeatsNextTurn) {
    // An empty play list shows nothing for the top seat.
    table->showOutCards(kTop);
    EXPECT_EQ(0u, table->getOutCardArea(Layer::kTopSeat)->getChildrenCount()) << "no play yet";
    logic.m_OutCardList.push_back(typed(static_cast<std::int16_t>(kTop), {5, 18}));
    table->showOutCards(kTop);
    EXPECT_EQ(2u, table->getOutCardArea(Layer::kTopSeat)->getChildrenCount());
    // Another seat's turn leaves the top's cards. The top's own turn clears them, and
    // clearOutCards clears every area.
    table->onPlayerTurn(kLeft, 25);
    EXPECT_EQ(2u, table->getOutCardArea(Layer::kTopSeat)->getChildrenCount());
    EXPECT_TRUE(table->getTurnClock(Layer::kLeftSeat)->isVisible());
    EXPECT_FALSE(table->isOwnTurnOpen());
    table->onPlayerTurn(kTop, 25);
    EXPECT_EQ(0u, table->getOutCardArea(Layer::kTopSeat)->getChildrenCount());
    table->showOutCards(kTop);
    table->clearOutCards();
    EXPECT_EQ(0u, table->getOutCardArea(Layer::kTopSeat)->getChildrenCount());

    // The own turn stays open for the room to play until the scene takes the turn on.
    logic.m_CurrentPlayer = static_cast<std::int16_t>(kOwn);
    // Even with the turn open, the own area is not touched by the turn.
    table->onPlayerTurn(kOwn, 45);
    EXPECT_TRUE(table->isOwnTurnOpen());
    table->hidePlayPanel();
    EXPECT_FALSE(table->isOwnTurnOpen());
}

TEST_F(KRAVO_GameLayerTest, TheEndOfAHandShowsTheOthersRemainingCardsHighToLow) {
    logic.m_OutCardList.push_back(typed(static_cast<std::int16_t>(kLeft), {8}));
    table->showOutCards(kLeft);
    logic.m_OutCardList.push_back(typed(static_cast<std::int16_t>(kRight), {9}));
    table->showOutCards(kRight);
    regional::tagGameEndInfo end;
    // Left keeps 53, 0, 12 and 13. Laid out high to low they come 53, 12, then 13 and 0, two
    // threes with the higher id first.
    const std::uint8_t left[] = {0, 53, 12, 13};
    std::copy(std::begin(left), std::end(left), end.cbCardData[kLeft]);
    end.cbCardCount[kLeft] = 4;
    end.cbCardData[kTop][0] = 7;
    // The top keeps one card, the own seat one, and the right none.
    end.cbCardCount[kTop] = 1;
    end.cbCardData[kOwn][0] = 3;
    end.cbCardCount[kOwn] = 1;
    end.lScore[kOwn] = -300;
    end.lScore[kRight] = 900;
    table->showCallFlag(kLeft, RegionalTableView::kPassMark);
    // The end clears the left seat's pass mark so it does not sit over the cards. The right seat,
    // out of cards, keeps its last play {9}, and the own seat's card is not laid out.
    table->onGameEnd(end, false);
    EXPECT_EQ(-1, table->getCallFlag(Layer::kLeftSeat)->shownFlag()) << "no pass mark on the cards";
    EXPECT_EQ(std::vector<int>({53, 12, 13, 0}), idsIn(table->getOutCardArea(Layer::kLeftSeat)));
    EXPECT_EQ(std::vector<int>({7}), idsIn(table->getOutCardArea(Layer::kTopSeat)));
    EXPECT_EQ(std::vector<int>({9}), idsIn(table->getOutCardArea(Layer::kRightSeat)))
        << "a seat that went out keeps its last play";
    EXPECT_TRUE(idsIn(table->getOutCardArea(Layer::kOwnSeat)).empty());
    EXPECT_EQ("-300", table->getFace(Layer::kOwnSeat)->getScoreChange()->getString());
    EXPECT_EQ("900", table->getFace(Layer::kRightSeat)->getScoreChange()->getString());
    EXPECT_TRUE(table->getReadyButton()->isVisible());
    EXPECT_TRUE(table->getChangeTableButton()->isVisible());
    // With m_JuBaoEnable at 0 from set-up, the report button stays hidden.
    EXPECT_FALSE(table->getReportButton()->isVisible()) << "reports are not allowed";
    EXPECT_FALSE(table->isInGame());

    // A user who gets ready meanwhile shows the ready mark only once the table is cleared, not
    // over the seat's cards; a seat that shows none shows it at once.
    table->updateUserPanel(user(12, kTop, 3));
    // The top seat's area holds a card, so its ready mark waits. The right area is emptied by
    // hand, so after a second end its mark shows at once. Clearing the areas then lets the top's
    // show.
    table->updateUserPanel(user(11, kRight, 3));
    EXPECT_FALSE(table->getFace(Layer::kTopSeat)->getReadyMark()->isVisible());
    EXPECT_FALSE(table->getFace(Layer::kRightSeat)->getReadyMark()->isVisible());
    table->getOutCardArea(Layer::kRightSeat)->removeAllChildren();
    table->onGameEnd(end, false);
    table->updateUserPanel(user(11, kRight, 3));
    EXPECT_TRUE(table->getFace(Layer::kRightSeat)->getReadyMark()->isVisible());
    table->clearOutCards();
    table->updateUserPanel(user(12, kTop, 3));
    EXPECT_TRUE(table->getFace(Layer::kTopSeat)->getReadyMark()->isVisible());

    // Leaving clears the whole table.
    table->onGameEnd(true);
    // The end called with true clears the areas and the own hand too.
    EXPECT_EQ(0u, table->getOutCardArea(Layer::kLeftSeat)->getChildrenCount());
    EXPECT_TRUE(table->getCardLayer()->getCards().empty());
}

// ---- Sound ----

TEST_F(KRAVO_GameLayerTest, TheSoundChoiceCyclesAndChoosesTheClips) {
    sound::SimpleAudioEngine* audio = sound::SimpleAudioEngine::getInstance();
    struct Step {
        int flag;
        const char* shown;
        float volume;
    };
    // From man's voice (1): woman's (2), silence (0), man's again.
    const Step steps[] = {
        {2, "soundbtn_11.png", 1.0f}, {0, "soundbtn_01.png", 0.0f}, {1, "soundbtn_21.png", 1.0f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.flag);
        engine::ui::Button* next = nullptr;
        // The shown button is looked up each step, since only one of the three is visible.
        for (int tag = 0; tag < 3; ++tag)
            if (table->getSoundButton(tag)->isVisible()) next = table->getSoundButton(tag);
        ASSERT_NE(next, nullptr);
        effects.clear();
        touch(next);
        EXPECT_EQ(step.flag, table->getSoundSetFlag());
        EXPECT_EQ(step.flag, engine::UserDefault::getInstance()->getIntegerForKey("soundSetFlag"));
        EXPECT_EQ(step.flag != 0, engine::UserDefault::getInstance()->getBoolForKey("soundon"));
        int visible = 0;
        for (int tag = 0; tag < 3; ++tag) visible += table->getSoundButton(tag)->isVisible();
        EXPECT_EQ(1, visible);
        EXPECT_NE(nullptr, findSpriteByFrame(table->getSoundPanel(), step.shown));
        EXPECT_TRUE(isShown(findSpriteByFrame(table->getSoundPanel(), step.shown)));
        // Each press plays the out-card clip. The effects and music volumes follow the choice, 0
        // for silence and 1 otherwise, and "soundon" is stored as the flag is non-zero.
        EXPECT_EQ(std::vector<std::string>({"ddz_sound/Audio_Out_Card.wav"}), effects.files());
        EXPECT_FLOAT_EQ(step.volume, audio->getEffectsVolume());
        EXPECT_FLOAT_EQ(step.volume, audio->getBackgroundMusicVolume());
    }

    // Clips 14 and 24 take a voice, man_ or wm_, by the choice; 19 and 20 are shared .wav files.
    // Silence plays nothing, and ids -1 and 25 play nothing and log errors 1 and 3.
    struct Clip {
        int flag, id;
        const char* file;  // null: nothing plays
        const char* logged;
    };
    const Clip clips[] = {
        {0, 20, nullptr, nullptr},
        {0, 14, nullptr, nullptr},
        {2, 20, "kravo_sound/20.wav", nullptr},
        {2, 14, "kravo_sound/wm_14.mp3", nullptr},
        {1, 14, "kravo_sound/man_14.mp3", nullptr},
        {1, 24, "kravo_sound/man_24.mp3", nullptr},
        {1, 19, "kravo_sound/19.wav", nullptr},
        {2, -1, nullptr, "播放声音错误1"},
        {2, 25, nullptr, "播放声音错误3"},
    };
    for (const Clip& clip : clips) {
        SCOPED_TRACE(std::to_string(clip.flag) + " " + std::to_string(clip.id));
        // The choice only moves round the cycle, so the shown button is pressed until the wanted
        // flag comes up.
        while (table->getSoundSetFlag() != clip.flag) {
            for (int tag = 0; tag < 3; ++tag) {
                if (!table->getSoundButton(tag)->isVisible()) continue;
                touch(table->getSoundButton(tag));
                break;
            }
        }
        effects.clear();
        StandardOutputCapture output;
        table->playSound(clip.id);
        if (clip.file)
            EXPECT_EQ(std::vector<std::string>({clip.file}), effects.files());
        else
            EXPECT_TRUE(effects.files().empty());
        if (clip.logged) {
            EXPECT_NE(std::string::npos, output.text().find(clip.logged));
        }
    }
}

// ---- The play-count box and the report dialog ----

TEST_F(KRAVO_GameLayerTest, ThePlayCountBoxCountsToItsTargetAndGlowsThere) {
    struct Case {
        const char* name;
        std::uint8_t enabled;
        std::uint32_t plays, boxes;
        bool shown;
        const char* counter;
        bool glow;
    };
    // The target follows the boxes taken: 10 with none, 25 with one, 50 with two. Three taken hide
    // the box, as does m_BaoXiangEnable 0. The glow shows from the target on, 30 of 25 included,
    // running one action.
    const Case cases[] = {
        {"9 of 10", 1, 9, 0, true, "9/10", false},
        {"10 of 10", 1, 10, 0, true, "10/10", true},
        {"30 of 25", 1, 30, 1, true, "30/25", true},
        {"49 of 50", 1, 49, 2, true, "49/50", false},
        {"every box taken", 1, 60, 3, false, nullptr, false},
        {"switched off", 0, 10, 0, false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logic.m_BaoXiangEnable = c.enabled;
        table->showPlayCountBox(c.plays, c.boxes);
        EXPECT_EQ(c.shown, table->getBoxButton()->isVisible());
        EXPECT_EQ(c.shown, table->getBoxCounter()->isVisible());
        if (c.counter) {
            EXPECT_EQ(c.counter, table->getBoxCounter()->getString());
        }
        EXPECT_EQ(c.glow, table->getBoxGlow()->isVisible());
        EXPECT_EQ(c.glow, table->getBoxGlowBatch()->isVisible());
        EXPECT_EQ(c.glow ? 1 : 0,
                  table->getBoxGlow()->getActionManager()->getNumberOfRunningActionsInTarget(
                      table->getBoxGlow()));
    }
    // The glow stands on the screen, over the chest of the bar.
    const engine::Vec2 glow = table->getBoxGlow()->getPosition();
    // The glow's right edge, 60 points past its x, stays within the 960-point width.
    EXPECT_LE(glow.x + 60.0f, 960.0f);
    EXPECT_GT(glow.x, table->getBoxButton()->getPosition().x);
}

TEST_F(KRAVO_GameLayerTest, TheReportDialogStandsInTheMiddleAndWithoutASceneOnlyHides) {
    KRAVO_CAlertJuBaoZuoBi* dialog = KRAVO_CAlertJuBaoZuoBi::create();
    ASSERT_NE(dialog, nullptr);
    scene->addChild(dialog);
    EXPECT_FALSE(dialog->isVisible());
    engine::Sprite* background = dialog->getBackground();
    // The dialog starts hidden, with its background centred at (480, 340) and tagged. The message
    // box is the background's width less 80, and 40 high.
    EXPECT_EQ(engine::Vec2(480, 340), background->getPosition());
    EXPECT_EQ(KRAVO_CAlertJuBaoZuoBi::kBackgroundTag, background->getTag());
    EXPECT_EQ(KRAVO_CAlertJuBaoZuoBi::kQuestionText, dialog->getQuestionLabel()->getString());
    const engine::Size size = background->getContentSize();
    EXPECT_FLOAT_EQ(size.width - 80.0f, dialog->getMessageLabel()->getDimensions().width);
    EXPECT_FLOAT_EQ(40.0f, dialog->getMessageLabel()->getDimensions().height);

    // With the remembered scene forgotten the dialog has none. An ended touch then only hides it,
    // and a began touch does nothing.
    KRAVO_CAlertJuBaoZuoBi::forgetScene(KRAVO_CAlertJuBaoZuoBi::rememberedScene());
    dialog->setText(Layer::kNoPhoneReportText, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Layer::kNoPhoneReportText, dialog->getMessageLabel()->getString());
    dialog->onReportTouch(nullptr, TouchEventType::BEGAN);
    EXPECT_TRUE(dialog->isVisible());
    dialog->onReportTouch(nullptr, TouchEventType::ENDED);
    EXPECT_FALSE(dialog->isVisible());

    // The table's report button replaces an earlier dialog instead of stacking another.
    logic.m_JuBaoEnable = 1;
    // With reports enabled the button shows at a hand's end. Pressing it hides the button and
    // opens the dialog at the report z-order.
    table->onGameEnd(regional::tagGameEndInfo{}, false);
    ASSERT_TRUE(table->getReportButton()->isVisible());
    touch(table->getReportButton());
    EXPECT_FALSE(table->getReportButton()->isVisible());
    KRAVO_CAlertJuBaoZuoBi* first = table->getReportDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ReportCheatDialog::kZOrder, first->getLocalZOrder()) << "over the seats and menu";
    EXPECT_TRUE(first->isVisible());
    table->onGameEnd(regional::tagGameEndInfo{}, false);
    touch(table->getReportButton());
    // A second press builds a new dialog in place of the first, so one dialog child remains.
    EXPECT_NE(first, table->getReportDialog());
    int dialogs = 0;
    for (engine::Node* child : table->getChildren())
        dialogs += dynamic_cast<KRAVO_CAlertJuBaoZuoBi*>(child) != nullptr;
    EXPECT_EQ(1, dialogs);
    // Eight seconds after the hand the button and the dialog hide.
    table->onGameEnd(regional::tagGameEndInfo{}, false);
    // The 8 s count runs from the last end, the one after the press.
    touch(table->getReportButton());
    table->onGameEnd(regional::tagGameEndInfo{}, false);
    advance(7.9);
    EXPECT_TRUE(table->getReportButton()->isVisible());
    advance(0.2);
    EXPECT_FALSE(table->getReportButton()->isVisible());
    EXPECT_FALSE(table->getReportDialog()->isVisible());
}

// ---- Answer panels ----

TEST_F(KRAVO_GameLayerTest, TheReportButtonFollowsTheReportableSelection) {
    // Seven fives and the four jokers among low cards.
    std::vector<int> hand = {2, 15, 28, 41, 2, 15, 28, 52, 53, 52, 53, 0, 13};
    logic.m_PlayerCard[kOwn] = hand;
    table->onSendCard(kOwn);
    logic.m_Banker = static_cast<std::int16_t>(kOwn);
    logic.m_CurrentPlayer = static_cast<std::int16_t>(kOwn);
    // The banker's report question gets a 19 s clock.
    table->onBaoDaoTurn(kOwn);
    ASSERT_TRUE(table->getBaoDaoPanel()->isVisible());
    EXPECT_EQ(19, table->getTurnClock(Layer::kOwnSeat)->getSecondsLeft());
    struct Case {
        const char* name;
        std::vector<int> selection;
        bool live;
    };
    // Only whole groups make a reportable selection: seven of a value or the four jokers, alone or
    // together. Six of seven, or a group with a stray card, turns the button off.
    const Case cases[] = {
        {"nothing", {}, false},
        {"the seven fives", {2, 15, 28, 41, 2, 15, 28}, true},
        {"six fives", {2, 15, 28, 41, 2, 15}, false},
        {"the four jokers", {52, 53, 52, 53}, true},
        {"both groups", {2, 15, 28, 41, 2, 15, 28, 52, 53, 52, 53}, true},
        {"a group and a three", {52, 53, 52, 53, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table->getCardLayer()->selectCards(c.selection);
        EXPECT_EQ(c.live, table->getBaoDaoReportButton()->isEnabled());
    }
    // A press on a refused selection only greys the button.
    table->getCardLayer()->selectCards({0});
    // Forced on over a refused selection, a press only greys it again, and the panel stays.
    table->getBaoDaoReportButton()->setEnabled(true);
    touch(table->getBaoDaoReportButton());
    EXPECT_TRUE(table->getBaoDaoPanel()->isVisible());
    EXPECT_FALSE(table->getBaoDaoReportButton()->isEnabled());
    // The time-out declines: the panel goes and the hand comes down.
    advance(21.1);
    EXPECT_FALSE(table->getBaoDaoPanel()->isVisible());
    EXPECT_TRUE(selected().empty());
}

TEST_F(KRAVO_GameLayerTest, ChangingTablesTakesTheLastHandsReportAlong) {
    logic.m_JuBaoEnable = 1;
    regional::tagGameEndInfo end;
    // Each other seat keeps 12 cards.
    for (std::uint32_t chair : {kLeft, kTop, kRight}) {
        for (std::uint8_t i = 0; i < 12; ++i) end.cbCardData[chair][i] = i;
        end.cbCardCount[chair] = 12;
    }
    table->onGameEnd(end, false);
    ASSERT_TRUE(table->getReportButton()->isVisible());
    touch(table->getReportButton());
    // One frame lets the dialog draw before the picture is saved.
    advance(0.2);
    EXPECT_FALSE(writeFrame("regional-report").empty());
    ASSERT_NE(table->getReportDialog(), nullptr);
    EXPECT_TRUE(table->getReportDialog()->isVisible());
    // Above every card, panel, clock and menu of the table.
    EXPECT_GT(table->getReportDialog()->getLocalZOrder(), table->getMenuPanel()->getLocalZOrder());
    EXPECT_GT(table->getReportDialog()->getLocalZOrder(),
              table->getFace(Layer::kRightSeat)->getLocalZOrder());

    // Changing tables hides the button and the dialog. 9 s on, past the 8 s hide time, the button
    // has not come back.
    touch(table->getChangeTableButton());
    EXPECT_FALSE(table->getReportButton()->isVisible());
    EXPECT_FALSE(table->getReportDialog()->isVisible());
    advance(9.0);
    EXPECT_FALSE(table->getReportButton()->isVisible());
}

TEST_F(KRAVO_GameLayerTest, TheAnswerPanelsCloseAtTheirTimeOuts) {
    struct Case {
        const char* name;
        // Pointers to the turn and panel members, so one loop runs all three answers.
        void (Layer::*turn)(std::uint32_t);
        engine::ui::Widget* (Layer::*panel)() const;
        int clock;
        double seconds;
    };
    // Call and tanda clocks run 19 s and close at 21 s; da runs 14 s and closes at 16 s. Each
    // closes 2 s after its clock.
    const Case cases[] = {
        {"call", &Layer::onCallTurn, &Layer::getCallPanel, 19, 21.0},
        {"tanda", &Layer::onTandaTurn, &Layer::getTandaPanel, 19, 21.0},
        {"da", &Layer::onDaTurn, &Layer::getDaPanel, 14, 16.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (table->*c.turn)(kOwn);
        engine::ui::Widget* panel = (table->*c.panel)();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(c.clock, table->getTurnClock(Layer::kOwnSeat)->getSecondsLeft());
        advance(c.seconds - 0.1);
        EXPECT_TRUE(panel->isVisible());
        advance(0.2);
        EXPECT_FALSE(panel->isVisible());
    }
    // A da button pressed while its panel is hidden does nothing more.
    touch(table->getDaButton(true));
    EXPECT_FALSE(table->getDaPanel()->isVisible());
}

}  // namespace

// ---- What the player sees: nothing covers a button, a card or a score change ----

namespace {

using test_support::TableHarness;
using Placed = TableHarness::Placed;

// Every child of each node, under its node's name.
std::vector<Placed> childrenOf(const std::vector<Placed>& parents) {
    // Pairs each child with its parent's name, so an overlap failure names the group the node came
    // from.
    std::vector<Placed> children;
    for (const Placed& parent : parents)
        for (engine::Node* child : parent.node->getChildren())
            children.push_back({parent.name, child});
    return children;
}

}  // namespace

TEST_F(KRAVO_GameLayerTest, TheBoxCounterRunsInTheBarClearOfTheChestUnderTheGlow) {
    // The chest of the box bar is 48 points wide, centred under the glow.
    constexpr float kChestHalfWidth = 24.0f;
    logic.m_BaoXiangEnable = 1;
    // Counts from 1/10 to 49/50 give counters of several widths. Each must end left of the chest,
    // start inside the bar and overlap it.
    const std::pair<std::uint32_t, std::uint32_t> counts[] = {{1, 0}, {10, 0}, {30, 1}, {49, 2}};
    for (const auto& count : counts) {
        table->showPlayCountBox(count.first, count.second);
        SCOPED_TRACE(table->getBoxCounter()->getString());
        ASSERT_TRUE(table->getBoxCounter()->isVisible());
        const engine::Rect counter = TableHarness::screenRect(table->getBoxCounter());
        const engine::Rect bar = TableHarness::screenRect(table->getBoxButton());
        EXPECT_LE(counter.getMaxX(), table->getBoxGlow()->getPositionX() - kChestHalfWidth);
        EXPECT_GE(counter.getMinX(), bar.getMinX());
        EXPECT_TRUE(TableHarness::overlap(counter, bar)) << "the counter reads on the bar";
    }
}

TEST_F(KRAVO_GameLayerTest, TheCancelHostingButtonAndATipStandClearOfTheHandTheButtonsAndSeats) {
    // The widest hand (27 cards) all raised, and an eight-card play in every seat's area.
    std::vector<int> hand;
    // Ids 0–26, with no duplicates.
    for (int id = 0; id < 27; ++id) hand.push_back(id % 52);
    logic.m_PlayerCard[kOwn] = hand;
    table->onSendCard(kOwn);
    advance(3.0);
    table->getCardLayer()->selectCards(hand);
    ASSERT_EQ(27u, selected().size());
    // An eight-card play in every area, the own one included.
    for (std::uint32_t chair : {kOwn, kRight, kTop, kLeft}) {
        logic.m_OutCardList.push_back(
            typed(static_cast<std::int16_t>(chair), {13, 1, 15, 3, 17, 5, 19, 7}));
        table->showOutCards(chair);
    }
    logic.m_BaoXiangEnable = 1;
    table->showPlayCountBox(10, 0);
    showTip(table, "您成功领取500金豆", kTipKindServerMessage);
    engine::Node* tip = table->getChildByTag(kTipTag);
    ASSERT_NE(tip, nullptr);
    table->placeTip(tip);
    engine::Node* cancel = table->getCancelHostingButton();
    ASSERT_GT(TableHarness::screenRect(cancel).size.width, 0.0f);
    ASSERT_GT(TableHarness::screenRect(tip).size.width, 250.0f) << "a tip one can read";

    std::vector<Placed> things = childrenOf({{"call panel", table->getCallPanel()},
                                             {"tanda panel", table->getTandaPanel()},
                                             {"bao-dao panel", table->getBaoDaoPanel()},
                                             {"da panel", table->getDaPanel()},
                                             {"action panel", table->getActionPanel()},
                                             {"own hand", table->getCardLayer()}});
    for (Layer::Seat seat :
         {Layer::kOwnSeat, Layer::kRightSeat, Layer::kTopSeat, Layer::kLeftSeat}) {
        for (const Placed& placed : childrenOf({{"played cards", table->getOutCardArea(seat)},
                                                {"bid mark", table->getCallFlag(seat)}}))
            things.push_back(placed);
        KRAVO_FaceLayer* face = table->getFace(seat);
        const std::vector<Placed> parts = {
            {"avatar", face->getAvatar()},       {"nickname", face->getNickname()},
            {"coins", face->getCoins()},         {"ready mark", face->getReadyMark()},
            {"card back", face->getCardBack()},  {"face-up card", face->getMingCard()},
            {"call badge", face->getCallBadge()}};
        things.insert(things.end(), parts.begin(), parts.end());
    }
    const std::vector<Placed> buttons = {{"report", table->getReportButton()},
                                         {"box", table->getBoxButton()},
                                         {"leave", table->getLeaveButton()},
                                         {"hosting", table->getHostingButton()},
                                         {"help", table->getHelpButton()}};
    things.insert(things.end(), buttons.begin(), buttons.end());
    for (const Placed& placed : readyRow()) things.push_back(placed);
    // Guards against empty lists, which would let the overlap checks pass on nothing.
    ASSERT_GT(things.size(), 100u);

    // The cancel button is checked against everything, then added to the list so the tip is
    // checked against it too.
    for (const std::string& overlap :
         TableHarness::overlapsBetween({{"cancel hosting", cancel}}, things))
        ADD_FAILURE() << overlap;
    things.push_back({"cancel hosting", cancel});
    for (const std::string& overlap : TableHarness::overlapsBetween({{"tip", tip}}, things))
        ADD_FAILURE() << overlap;
}

TEST_F(KRAVO_GameLayerTest, AtAHandsEndTheReadyRowStandsClearOfEveryCardOnTheTable) {
    std::vector<int> hand;
    for (int id = 0; id < 27; ++id) hand.push_back(id % 52);
    // The banker's open hand, as wide as it gets, stays in view through the hand's end; the
    // report button shows beside the ready row for its few seconds.
    ASSERT_NO_FATAL_FAILURE(openTheWidestBankersHand());
    logic.m_JuBaoEnable = 1;
    std::vector<Placed> endRow = readyRow();
    endRow.push_back({"report", table->getReportButton()});
    struct Case {
        const char* name;
        bool ownWentOut;  // with a wide last play, else holding its hand
    };
    for (const Case& c : {Case{"the own seat went out", true}, Case{"the own seat lost", false}}) {
        SCOPED_TRACE(c.name);
        table->clearOutCards();
        // Going out, the own hand is empty and its area holds the last eight-card play. Losing,
        // the hand keeps 27 cards, all raised.
        logic.m_PlayerCard[kOwn] = c.ownWentOut ? std::vector<int>{} : hand;
        table->onSendCard(kOwn);
        advance(3.0);
        if (c.ownWentOut) {
            logic.m_OutCardList.push_back(
                typed(static_cast<std::int16_t>(kOwn), {13, 1, 15, 3, 17, 5, 19, 7}));
            table->showOutCards(kOwn);
            ASSERT_EQ(8u, table->getOutCardArea(Layer::kOwnSeat)->getChildrenCount());
        } else {
            table->getCardLayer()->selectCards(hand);  // a selection the hand's end cut short
        }
        // Each other seat keeps 27 cards, ids from 20 on modulo 52.
        regional::tagGameEndInfo end;
        for (std::uint32_t chair : {kRight, kTop, kLeft}) {
            for (int i = 0; i < 27; ++i)
                end.cbCardData[chair][i] = static_cast<std::uint8_t>((i + 20) % 52);
            end.cbCardCount[chair] = 27;
        }
        end.lScore[kOwn] = c.ownWentOut ? 900 : -900;
        table->onGameEnd(end, false);
        ASSERT_TRUE(table->getReadyButton()->isVisible());
        ASSERT_TRUE(table->getChangeTableButton()->isVisible());
        ASSERT_TRUE(table->getReportButton()->isVisible());

        std::vector<Placed> cards = childrenOf(
            {{"own hand", table->getCardLayer()}, {"open hand", table->getMingCardArea()}});
        for (Layer::Seat seat :
             {Layer::kOwnSeat, Layer::kRightSeat, Layer::kTopSeat, Layer::kLeftSeat})
            for (const Placed& placed : childrenOf({{"cards", table->getOutCardArea(seat)}}))
                cards.push_back(placed);
        // 27 cards in each of the three other areas make at least 81.
        ASSERT_GE(cards.size(), 81u) << "the others' remaining cards are on the table";
        for (const std::string& overlap : TableHarness::overlapsBetween(cards, endRow))
            ADD_FAILURE() << overlap;
    }
}

TEST_F(KRAVO_GameLayerTest, ScoreChangesFloatOverEverySeatYetUnderTheMenuAndTheDialogs) {
    // One card in every area, then the end.
    for (std::uint32_t chair : {kOwn, kRight, kTop, kLeft}) {
        logic.m_OutCardList.push_back(typed(static_cast<std::int16_t>(chair), {8}));
        table->showOutCards(chair);
    }
    regional::tagGameEndInfo end;
    end.cbCardData[kTop][0] = 7;
    end.cbCardCount[kTop] = 1;
    end.lScore[kOwn] = -11520;
    end.lScore[kRight] = 3840;
    end.lScore[kTop] = 3840;
    end.lScore[kLeft] = 3840;
    logic.m_JuBaoEnable = 1;
    table->onGameEnd(end, false);
    // Card counts shown on every panel, the own one too.
    for (Layer::Seat seat : {Layer::kOwnSeat, Layer::kRightSeat, Layer::kTopSeat, Layer::kLeftSeat})
        table->getFace(seat)->showCardCount(true, 12);
    // The report dialog, the leave question and the help page all open over the end.
    touch(table->getReportButton());
    ASSERT_NE(table->getReportDialog(), nullptr);
    // The status is shared state: 5 makes leave open its question, and the old value is put back
    // at once.
    const std::uint32_t status = GlobalUserData::Instance()->m_dwStatus;
    GlobalUserData::Instance()->m_dwStatus = 5;
    touch(table->getLeaveButton());
    GlobalUserData::Instance()->m_dwStatus = status;
    ASSERT_NE(table->getLeaveDialog(), nullptr);
    touch(table->getHelpButton());
    ASSERT_TRUE(TableHarness::isShown(table->getHelpPage()));

    // Every node drawn for each seat's panel, area, call flag and clocks. The own seat's null side
    // clock is skipped.
    std::vector<const engine::Node*> below;
    for (Layer::Seat seat :
         {Layer::kOwnSeat, Layer::kRightSeat, Layer::kTopSeat, Layer::kLeftSeat}) {
        for (engine::Node* part : std::vector<engine::Node*>{
                 table->getFace(seat), table->getOutCardArea(seat), table->getCallFlag(seat),
                 table->getTurnClock(seat), table->getSideClock(seat)})
            if (part)
                for (const engine::Node* node : TableHarness::drawOrder(part))
                    below.push_back(node);
    }
    const engine::Node* above[] = {table->getHelpPage(), table->getReportDialog(),
                                   table->getLeaveDialog()};

    const std::vector<const engine::Node*> order = TableHarness::drawOrder(scene);
    // A node's position in the scene's draw order; a node not drawn gets the order's size and so
    // counts as last.
    const auto indexOf = [&order](const engine::Node* node) {
        return std::find(order.begin(), order.end(), node) - order.begin();
    };
    for (Layer::Seat seat :
         {Layer::kOwnSeat, Layer::kRightSeat, Layer::kTopSeat, Layer::kLeftSeat}) {
        engine::Label* score = table->getFace(seat)->getScoreChange();
        SCOPED_TRACE(score->getString());
        ASSERT_TRUE(TableHarness::isShown(score));
        const auto at = indexOf(score);
        // Each score change must be drawn after every seat node and before the help page and both
        // dialogs.
        EXPECT_TRUE(std::all_of(below.begin(), below.end(), [&](const engine::Node* node) {
            return indexOf(node) < at;
        })) << "a part of the seats is drawn over the score change";
        for (const engine::Node* node : above) EXPECT_GT(indexOf(node), at);
    }
}

namespace {

// What a seat's panel shows, for the checks that nothing lies over it.
std::vector<Placed> panelParts(const KRAVO_FaceLayer* face, const std::string& seat) {
    return {{seat + " avatar", face->getAvatar()},
            {seat + " nickname", face->getNickname()},
            {seat + " coins", face->getCoins()},
            {seat + " ready mark", face->getReadyMark()},
            {seat + " card back", face->getCardBack()},
            {seat + " card count", face->getCardCounter()},
            {seat + " face-up card", face->getMingCard()},
            {seat + " call badge", face->getCallBadge()}};
}

// Any seat other than the three named reads as left.
const char* seatName(Layer::Seat seat) {
    switch (seat) {
        case Layer::kOwnSeat:
            return "own";
        case Layer::kRightSeat:
            return "right";
        case Layer::kTopSeat:
            return "top";
        default:
            return "left";
    }
}

constexpr Layer::Seat kSeats[] = {Layer::kOwnSeat, Layer::kRightSeat, Layer::kTopSeat,
                                  Layer::kLeftSeat};

// Every rectangle a node covers while it moves in a straight line between two rectangles.
engine::Rect sweptRect(const engine::Rect& from, const engine::Rect& to) {
    // The bounding box of both rectangles holds every position a rectangle passes on a straight
    // move between them. From (0, 0, 10, 10) to (5, 20, 10, 10) it gives (0, 0, 15, 30).
    const float minX = std::min(from.getMinX(), to.getMinX());
    const float minY = std::min(from.getMinY(), to.getMinY());
    return {minX, minY, std::max(from.getMaxX(), to.getMaxX()) - minX,
            std::max(from.getMaxY(), to.getMaxY()) - minY};
}

}  // namespace

TEST_F(KRAVO_GameLayerTest, AtAHandsEndTheRemainingCardsLeaveEveryPanelAndTheBoxBarWhole) {
    // The others hold from a few cards to the most a seat can keep (33: the banker's hand, who
    // never played). The top seat is the banker, and his open hand stays in view over his row.
    // Each panel shows its count and its call, the box bar its count, and in turn each seat
    // shows the face-up card dealt at the start.
    table->updateUserPanel(user(10, kOwn));
    table->updateUserPanel(user(11, kRight));
    table->updateUserPanel(user(12, kTop));
    table->updateUserPanel(user(13, kLeft));
    logic.m_BaoXiangEnable = 1;
    table->showPlayCountBox(10, 0);
    // Each other seat holds from 3 up to MAX_COUNT cards, with ids (i*5)%52.
    for (std::size_t count : {std::size_t{3}, std::size_t{17}, std::size_t{28},
                              static_cast<std::size_t>(regional::MAX_COUNT)}) {
        std::vector<int> held;
        for (std::size_t i = 0; i < count; ++i) held.push_back(static_cast<int>((i * 5) % 52));
        for (std::uint32_t chair : {kRight, kTop, kLeft}) logic.m_PlayerCard[chair] = held;
        // The top is the banker with its hand open, and the end lays out the same cards in each
        // area.
        logic.m_Banker = static_cast<std::int16_t>(kTop);
        logic.m_TanDa = 1;
        table->showBankerCards(true);
        regional::tagGameEndInfo end;
        for (std::uint32_t chair : {kRight, kTop, kLeft}) {
            std::copy(held.begin(), held.end(), end.cbCardData[chair]);
            end.cbCardCount[chair] = static_cast<std::uint8_t>(held.size());
        }
        end.lScore[kOwn] = 2880;
        for (std::uint32_t faceUp : {kRight, kTop, kLeft}) {
            SCOPED_TRACE(std::to_string(count) + " cards held, the face-up card at chair " +
                         std::to_string(faceUp));
            table->clearOutCards();
            table->updateCardCounts(true);
            for (std::uint32_t chair : {kOwn, kRight, kTop, kLeft}) table->showCallValue(chair, 3);
            // The face-up card, id 30, shows at a different chair on each pass.
            table->showMingCard(faceUp, 30);
            table->onGameEnd(end, false);
            // One frame lets the end's nodes take their places before they are measured.
            advance(0.1);

            // Each row runs beside its seat's panel, whose count, call and face-up card stand
            // towards the middle of the table, and clear of the other panels, the box bar and
            // the banker's open hand above the top row.
            std::vector<Placed> others = {{"box bar", table->getBoxButton()},
                                          {"box counter", table->getBoxCounter()}};
            ASSERT_TRUE(TableHarness::isShown(table->getBoxButton()));
            for (const Placed& card : childrenOf({{"open hand", table->getMingCardArea()}}))
                others.push_back(card);
            // The box bar, its counter and one open-hand card for each card held.
            ASSERT_EQ(count + 2, others.size()) << "the banker's open hand is shown";
            // The nickname's and the coins' boxes run 164 points whatever their text, which
            // ends well before the rows: only the pictures, marks and counts count here.
            for (Layer::Seat seat : kSeats) {
                const KRAVO_FaceLayer* face = table->getFace(seat);
                for (const Placed& part : panelParts(face, seatName(seat)))
                    if (TableHarness::isShown(part.node) && part.node != face->getNickname() &&
                        part.node != face->getCoins())
                        others.push_back(part);
            }
            for (Layer::Seat seat : {Layer::kRightSeat, Layer::kTopSeat, Layer::kLeftSeat}) {
                const std::string name = seatName(seat);
                const std::vector<Placed> cards =
                    childrenOf({{name + " cards", table->getOutCardArea(seat)}});
                ASSERT_EQ(count, cards.size());
                const KRAVO_FaceLayer* face = table->getFace(seat);
                ASSERT_TRUE(TableHarness::isShown(face->getCardBack()));
                ASSERT_TRUE(TableHarness::isShown(face->getCallBadge()));
                // Only the chair chosen for this pass shows its face-up card.
                ASSERT_EQ(seat == Layer::kRightSeat ? faceUp == kRight
                          : seat == Layer::kTopSeat ? faceUp == kTop
                                                    : faceUp == kLeft,
                          TableHarness::isShown(face->getMingCard()));
                for (const std::string& overlap : TableHarness::overlapsBetween(cards, others))
                    ADD_FAILURE() << overlap;
            }
        }
        EXPECT_FALSE(writeFrame("regional-end-remaining-" + std::to_string(count)).empty());
    }
}

TEST_F(KRAVO_GameLayerTest, ARisingScoreChangeLeavesEveryNameAndCoinCountReadable) {
    table->updateUserPanel(user(10, kOwn, 2, 20000));
    for (std::uint32_t chair : {kRight, kTop, kLeft})
        table->updateUserPanel(user(20 + chair, static_cast<std::uint16_t>(chair), 2, 100480));
    regional::tagGameEndInfo end;
    end.lScore[kOwn] = -11520;
    end.lScore[kRight] = 3840;
    end.lScore[kTop] = -480;
    end.lScore[kLeft] = 8160;
    table->onGameEnd(end, false);
    // A zero-length step lays the score changes out at their starting place.
    advance(0.0);
    std::vector<engine::Rect> start;
    for (Layer::Seat seat : kSeats)
        start.push_back(TableHarness::screenRect(table->getFace(seat)->getScoreChange()));
    advance(3.5);  // the rise takes 3 s

    std::vector<Placed> texts;
    for (Layer::Seat seat : kSeats) {
        const KRAVO_FaceLayer* face = table->getFace(seat);
        ASSERT_TRUE(TableHarness::isShown(face->getNickname()));
        texts.push_back({std::string(seatName(seat)) + " nickname", face->getNickname()});
        texts.push_back({std::string(seatName(seat)) + " coins", face->getCoins()});
    }
    for (std::size_t i = 0; i < std::size(kSeats); ++i) {
        const engine::Label* score = table->getFace(kSeats[i])->getScoreChange();
        SCOPED_TRACE(std::string(seatName(kSeats[i])) + " " + score->getString());
        ASSERT_TRUE(TableHarness::isShown(score));
        const engine::Rect top = TableHarness::screenRect(score);
        // Each change rises, and the box it sweeps from start to end must miss every nickname and
        // coin count.
        EXPECT_GT(top.getMinY(), start[i].getMinY()) << "it rises";
        const engine::Rect path = sweptRect(start[i], top);
        for (const Placed& text : texts)
            EXPECT_FALSE(TableHarness::overlap(path, TableHarness::screenRect(text.node)))
                << "on its way it covers the " << text.name;
    }
    EXPECT_FALSE(writeFrame("regional-end-scores").empty());
}

TEST_F(KRAVO_GameLayerTest, TheBankersOpenHandStandsClearOfTheBoxBarTheButtonsAndTheTopSeat) {
    ASSERT_NO_FATAL_FAILURE(openTheWidestBankersHand());
    // A copy of the banker's hand, given to the top seat so its count shows as MAX_COUNT too.
    const std::vector<int> hand = logic.m_PlayerCard[kRight];
    logic.m_BaoXiangEnable = 1;
    table->showPlayCountBox(10, 0);
    table->updateUserPanel(user(12, kTop));
    table->showCallValue(kTop, 2);
    table->showMingCard(kTop, 30);
    logic.m_PlayerCard[kTop] = hand;
    table->updateCardCounts(true);

    std::vector<Placed> others = {
        {"box bar", table->getBoxButton()},         {"box counter", table->getBoxCounter()},
        {"base score", table->getBaseScoreLabel()}, {"leave", table->getLeaveButton()},
        {"hosting", table->getHostingButton()},     {"help", table->getHelpButton()}};
    // Each rule mark is checked whether it is shown or not.
    for (int mark = 0; mark < Layer::kRuleMarkCount; ++mark)
        others.push_back({"rule mark", table->getRuleMark(static_cast<Layer::RuleMark>(mark))});
    for (const Placed& part : panelParts(table->getFace(Layer::kTopSeat), "top"))
        if (TableHarness::isShown(part.node)) others.push_back(part);
    // Each card of the open hand must miss the box bar, the buttons, the rule marks and the shown
    // parts of the top panel.
    for (const std::string& overlap : TableHarness::overlapsBetween(
             childrenOf({{"open hand", table->getMingCardArea()}}), others))
        ADD_FAILURE() << overlap;
    EXPECT_FALSE(writeFrame("regional-open-hand").empty());
}
