// The classic table layer on its own (no scene, so nothing is sent), in virtual time with the
// game's art: what it builds, the panels and played-card rows, the game steps as the rule
// engine describes them, the game end and the restore. The requests it sends are checked
// against a scripted room in DDZ_GameLayerInSceneTest.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "game/Login/ConfirmLayer.h"
#include "game/Login/Tips.h"
#include "game/Net/GlobalUserData.h"
#include "game/Rules/DDZ_GameLogic.h"
#include "game/Table/CallFlagLayer.h"
#include "game/Table/CardLayer.h"
#include "game/Table/CardSprite.h"
#include "game/Table/ClockSprite.h"
#include "game/Table/DDZ_CAlertJuBaoZuoBi.h"
#include "game/Table/DDZ_FaceLayer.h"
#include "game/Table/DDZ_GameLayer.h"
#include "game/Table/DDZ_OutCardArea.h"
#include "game/Table/LeftCardNumber.h"
#include "game/Table/Records/ClassicRecords.h"
#include "game/Table/Records/RoomRecords.h"
#include "game/Table/TableSound.h"
#include "game/Table/tagRoomUserInfo.h"
#include "tests/support/TableHarness.h"

namespace {

using test_support::TableHarness;
using Placed = TableHarness::Placed;
using Seat = DDZ_GameLayer::Seat;
using TouchEventType = engine::ui::Widget::TouchEventType;

// Chair numbers as the fixture seats them: the own chair is 1, and the tests expect chair 2 on the
// right seat and chair 0 on the left, as the role icons and counters in the banker test show.
constexpr std::uint32_t kOwn = 1;
constexpr std::uint32_t kRight = 2;
constexpr std::uint32_t kLeft = 0;

// Card ids: value = id % 13 (0 is a 3, 12 a 2), 52 and 53 the jokers.
std::vector<int> idsOf(const engine::Node* area) {
    // Collects ids in the area's child order and skips any child that is not a CardSprite, so the
    // order compared in the tests is the order the area added its cards, e.g. {53, 15, 2, 40} for
    // a game-end row.
    std::vector<int> ids;
    for (engine::Node* child : area->getChildren())
        if (auto* card = dynamic_cast<CardSprite*>(child)) ids.push_back(card->getCardId());
    return ids;
}

// Fixture that builds one layer for own chair 1 on the harness scene; the rule engine is a
// singleton shared by the layer and the helpers, which write its fields and then call the matching
// layer handler, so each helper's field writes must come before its call.
class DDZ_GameLayerTest : public TableHarness {
  protected:
    void SetUp() override {
        TableHarness::SetUp();
        // A fatal failure in the harness set-up leaves no usable scene, so nothing below may run.
        if (HasFatalFailure()) return;
        // The rule engine outlives each test, so its state is reset here and the box switches and
        // game-end copy are zeroed too; otherwise one test's bids or report switch would reach the
        // next.
        rules.Reset();
        std::fill(std::begin(rules.m_TreasureBox), std::end(rules.m_TreasureBox), 0);
        std::memset(rules.m_GameEndInfo, 0, sizeof rules.m_GameEndInfo);
        layer = DDZ_GameLayer::create();
        ASSERT_NE(layer, nullptr);
        layer->setOwnChair(kOwn);
        // The own chair is set first, then the seats are laid out, before the layer joins the
        // scene.
        layer->setSeats();
        scene->addChild(layer);
        // One frame lets the newly added layer settle before any test looks at it.
        advanceFrames(1);
    }

    // A deal of 17 cards to the own chair (the others hidden), shown by the layer.
    void deal(const std::vector<int>& own) {
        // Opponents get the same number of cards as the own hand, all id 54, which lies past the
        // jokers 52 and 53; their lists only carry a count, e.g. 17 cards for each counter.
        for (std::uint32_t chair = 0; chair < 3; ++chair)
            rules.m_HandCardList[chair] = chair == kOwn ? own : std::vector<int>(own.size(), 54);
        // The deal is shown only after all three hand lists are in place.
        layer->onSendCard(kOwn, 65535);
    }

    // The banker decided with its bid, its hand grown by the base cards.
    void decideBanker(std::uint32_t banker, std::uint8_t bid, const std::vector<int>& base) {
        // The banker's chair and bid are written before the layer is told, since onBankerDecided
        // reads them from the rule engine.
        rules.m_Banker = static_cast<std::uint16_t>(banker);
        rules.m_CallScore[banker] = bid;
        // Exactly three base cards are read from base; each is stored as a base card and appended
        // to the banker's hand, with its real id for the own chair and 54 otherwise, so a right
        // banker's counter goes from 17 to 20.
        for (int i = 0; i < 3; ++i) {
            rules.m_BaseCard[i] = static_cast<std::uint8_t>(base[static_cast<std::size_t>(i)]);
            rules.m_HandCardList[banker].push_back(banker == kOwn ? base[i] : 54);
        }
        layer->onBankerDecided();
    }

    // Records one play as the server would leave it: the chair's last cards, the chair as last
    // player and the next chair to act; e.g. play(kRight, {3, 4, 5, 6, 7}, kLeft) takes the right
    // counter from 20 to 15 and starts the left clock.
    void play(std::uint32_t chair, const std::vector<int>& cards, std::uint32_t next) {
        rules.m_LastOutCard[chair] = cards;
        rules.m_LastOutPlayer = static_cast<std::int16_t>(chair);
        rules.m_CurrentPlayer = static_cast<std::int16_t>(next);
        layer->onOutCard(chair);
    }

    // A pass clears the chair's last cards; lastOut names the chair whose play still stands, and
    // -1 means none stands, as after the second pass when the leader's turn begins.
    void pass(std::uint32_t chair, std::uint32_t next, int lastOut) {
        rules.m_LastOutCard[chair].clear();
        rules.m_LastOutPlayer = static_cast<std::int16_t>(lastOut);
        rules.m_CurrentPlayer = static_cast<std::int16_t>(next);
        layer->onPassCard(chair);
    }

    // A chair's part of the game-end record handed to the layer: its score change and
    // remaining cards (the count as given). The rule engine's raw copy stays empty: the layer
    // shows the record it is handed.
    void endRecord(std::uint32_t chair, std::int64_t change, const std::vector<int>& cards,
                   int count = -1) {
        gameEnd.lScore[chair] = change;
        // The chair's 20 card slots are zeroed first so a shorter record leaves nothing from an
        // earlier call.
        std::fill(std::begin(gameEnd.cbCardData[chair]), std::end(gameEnd.cbCardData[chair]), 0);
        // At most 20 cards are copied, while the count may be set apart from them: a count of 25
        // with 20 cards tests a count larger than the slots.
        for (std::size_t i = 0; i < cards.size() && i < 20; ++i)
            gameEnd.cbCardData[chair][i] = static_cast<std::uint8_t>(cards[i]);
        gameEnd.cbCardCount[chair] =
            static_cast<std::uint8_t>(count < 0 ? static_cast<int>(cards.size()) : count);
    }

    // Shorthand for the harness's visibility check used throughout.
    static bool shown(const engine::Node* node) { return TableHarness::isShown(node); }

    // The rule engine's own hand as the server's echo of the plays leaves it: the cards the
    // hand view still holds.
    void syncHand() {
        // Rebuilds the rule engine's own hand from the cards still in the hand view, so a
        // following automatic play picks from cards the player still holds rather than the dealt
        // 20.
        rules.m_HandCardList[kOwn].clear();
        for (CardSprite* card : layer->getCardLayer()->getCards())
            rules.m_HandCardList[kOwn].push_back(card->getCardId());
    }

    // The own hand, each card by its id.
    std::vector<Placed> handCards() const {
        std::vector<Placed> cards;
        // Each card is labelled by its id so an overlap failure names the card.
        for (CardSprite* card : layer->getCardLayer()->getCards())
            cards.push_back({"card " + std::to_string(card->getCardId()), card});
        return cards;
    }

    // Raises every card of the own hand.
    void raiseHand() {
        // Selecting every id raises the whole hand, the highest place a card can reach, used by
        // the overlap tests.
        std::vector<int> all;
        for (CardSprite* card : layer->getCardLayer()->getCards()) all.push_back(card->getCardId());
        layer->getCardLayer()->selectCards(all);
    }

    // Every button of the rows that answer the table (call, doubling, play) and the own bid
    // mark that stands in for them.
    std::vector<Placed> answerButtons() const {
        std::vector<Placed> buttons;
        // The four call buttons for scores 0 to 3, then the greyed images for 1 and 2.
        for (int score = 0; score < 4; ++score)
            buttons.push_back({"call " + std::to_string(score), layer->getCallButton(score)});
        for (int score : {1, 2})
            buttons.push_back({"grey " + std::to_string(score), layer->getGreyCallButton(score)});
        const std::pair<const char*, engine::Node*> named[] = {
            {"不出", layer->getPassButton()},   {"重选", layer->getReselectButton()},
            {"提示", layer->getHintButton()},   {"出牌", layer->getOutButton()},
            {"倒", layer->getDaoButton()},      {"不倒", layer->getNoDaoButton()},
            {"反倒", layer->getFanDaoButton()}, {"不反倒", layer->getNoFanDaoButton()}};
        // The eight named buttons of the play, reselect, hint and doubling rows.
        for (const auto& entry : named) buttons.push_back({entry.first, entry.second});
        // Every child of the own bid flag counts too, since a mark shows where the buttons were.
        for (engine::Node* mark : layer->getCallFlag(Seat::kOwnSeat)->getChildren())
            buttons.push_back({"own bid mark", mark});
        return buttons;
    }

    // The row shown between hands.
    std::vector<Placed> readyRow() const {
        // The two buttons offered between hands, at 340,260 and 620,260 by the end of the
        // ready-row test.
        return {{"ready", layer->getReadyButton()},
                {"change table", layer->getChangeTableButton()}};
    }

    // The buttons of the top bar and the others that stand outside the rows.
    std::vector<Placed> otherButtons() const {
        // Buttons outside the answer rows, used only to keep a tip clear of them.
        return {{"leave", layer->getLeaveButton()},
                {"help", layer->getHelpButton()},
                {"hosting", layer->getHostingButton()},
                {"sound on", layer->getSoundOnButton()},
                {"sound off", layer->getSoundOffButton()},
                {"cancel hosting", layer->getCancelHostingButton()},
                {"report", layer->getReportButton()},
                {"box", layer->getBoxButton()}};
    }

    // The shared singleton, also read by the layer.
    DDZ_GameLogic& rules = DDZ_GameLogic::Instance();
    // Owned by the scene once added; the fixture only keeps the pointer.
    DDZ_GameLayer* layer = nullptr;
    // Filled chair by chair through endRecord and handed to onGameEnd.
    classic::tagGameEndInfo gameEnd;
};

// With value = id % 13, this hand is four 3s, four 4s, four 5s, three 6s (3, 16, 29) and two 7s
// (4, 17): 17 cards, no 2s or jokers, so a single 2 can only be beaten by one of its bombs.
const std::vector<int> kHand = {0, 13, 26, 39, 1, 14, 27, 40, 2, 15, 28, 41, 3, 16, 29, 4, 17};

// Checks the state of a layer nobody has dealt to: seats, hidden panels and clocks, default labels
// and the button tags.
TEST_F(DDZ_GameLayerTest, AFreshTableShowsOnlyItsPicturesPanelsMarksHandAreasAndLabels) {
    for (Seat seat : {Seat::kOwnSeat, Seat::kRightSeat, Seat::kLeftSeat}) {
        SCOPED_TRACE(seat);
        EXPECT_TRUE(shown(layer->getFace(seat)));
        EXPECT_TRUE(shown(layer->getCallFlag(seat)));
        EXPECT_TRUE(shown(layer->getOutCardArea(seat)));
        EXPECT_FALSE(shown(layer->getTurnClock(seat)));
    }
    for (Seat seat : {Seat::kRightSeat, Seat::kLeftSeat}) {
        EXPECT_FALSE(shown(layer->getStateClock(seat)));
        EXPECT_FALSE(shown(layer->getCounter(seat)));
    }
    // The left state clock sits exactly where the left turn clock does.
    EXPECT_EQ(layer->getStateClock(Seat::kLeftSeat)->getPosition(),
              layer->getTurnClock(Seat::kLeftSeat)->getPosition());
    const engine::Node* hidden[] = {
        layer->getCallPanel(),    layer->getPlayPanel(),   layer->getDaoPanel(),
        layer->getFanDaoPanel(),  layer->getReadyButton(), layer->getChangeTableButton(),
        layer->getReportButton(), layer->getBoxButton(),   layer->getBoxLabel(),
        layer->getBoxGlow(),      layer->getRuleError(),   layer->getWaitBanker(),
        layer->getWaitFarmer(),   layer->getHelpPage(),    layer->getCancelHostingButton()};
    for (const engine::Node* node : hidden) EXPECT_FALSE(shown(node));
    EXPECT_TRUE(shown(layer->getCardLayer()));
    // Defaults before any game: base score "1", an empty multiple and gold "0", where the game-end
    // test later expects the multiple to read "0".
    EXPECT_EQ(layer->getBaseScoreLabel()->getString(), "1");
    EXPECT_EQ(layer->getMultipleLabel()->getString(), "");
    EXPECT_EQ(layer->getGoldLabel()->getString(), "0");
    EXPECT_EQ(layer->getBankerChair(), DDZ_GameLayer::kNoBanker);
    EXPECT_FALSE(layer->getFace(Seat::kOwnSeat)->getGoldLabel()->isVisible())
        << "the own gold shows at the bottom, not on the panel";

    // The score is the call buttons' tag; every play button carries 3; the greyed images sit
    // exactly under the live 1 and 2.
    for (int score = 0; score <= 3; ++score)
        EXPECT_EQ(layer->getCallButton(score)->getTag(), score);
    for (engine::ui::Button* button : {layer->getPassButton(), layer->getReselectButton(),
                                       layer->getHintButton(), layer->getOutButton()})
        EXPECT_EQ(button->getTag(), DDZ_GameLayer::kPlayButtonTag);
    for (int score : {1, 2})
        EXPECT_EQ(layer->getGreyCallButton(score)->getPosition(),
                  layer->getCallButton(score)->getPosition());
}

// Taps are screen points through the harness: 180,585 hits the help button and 480,320 falls on
// the open page; the last pair opens then closes the page with the button alone.
TEST_F(DDZ_GameLayerTest, TheHelpButtonAndThePageBothToggleThePageAboveEverything) {
    engine::ui::Button* page = layer->getHelpPage();
    // The page's z-order is checked against the layer's named constant for it.
    EXPECT_EQ(page->getLocalZOrder(), DDZ_GameLayer::kHelpPageZOrder);
    tap(180, 585);
    EXPECT_TRUE(shown(page));
    tap(480, 320);  // on the page
    EXPECT_FALSE(shown(page));
    tap(180, 585);
    tap(180, 585);
    EXPECT_FALSE(shown(page)) << "the help button closes it too";
}

TEST_F(DDZ_GameLayerTest, TheSoundButtonsFollowTheSettingAndClickBeforeTheVolumesChange) {
    sound::SimpleAudioEngine* audio = sound::SimpleAudioEngine::getInstance();
    // The setting and both volumes are set to off before the layer is made, so it builds in its
    // quiet state with only the sound-off button showing.
    engine::UserDefault::getInstance()->setBoolForKey("soundon", false);
    audio->setEffectsVolume(0.0f);
    audio->setBackgroundMusicVolume(0.0f);
    DDZ_GameLayer* quiet = DDZ_GameLayer::create();
    scene->addChild(quiet);
    advanceFrames(1);
    EXPECT_FALSE(quiet->getSoundOnButton()->isVisible());
    EXPECT_TRUE(quiet->getSoundOffButton()->isVisible());

    std::vector<float> volumeAtClick;
    const TableEffectSink recorder = tableEffectSink();
    // Wraps the current sink to note the effects volume at the moment the out-card sound is asked
    // for, then passes the effect on to the original sink.
    setTableEffectSink([&](const TableEffect& effect) {
        if (effect.file == DDZ_GameLayer::kOutCardSound)
            volumeAtClick.push_back(audio->getEffectsVolume());
        return recorder(effect);
    });
    // Turning sound on stores true and raises both volumes to 1; the click is played first, so it
    // is noted at volume 0.
    quiet->onButtonTouch(quiet->getSoundOffButton(), engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("soundon", false));
    EXPECT_TRUE(quiet->getSoundOnButton()->isVisible());
    EXPECT_FALSE(quiet->getSoundOffButton()->isVisible());
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);

    // Turning sound off again: the click is noted at volume 1, then both volumes drop to 0.
    quiet->onButtonTouch(quiet->getSoundOnButton(), engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey("soundon", true));
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    // The original sink is put back while volumeAtClick and recorder, captured by reference, are
    // still alive.
    setTableEffectSink(recorder);
    EXPECT_EQ(volumeAtClick, (std::vector<float>{0.0f, 1.0f}))
        << "each click is played before the volumes change";

    // A BEGAN touch must leave the stored setting false, as only ENDED acts.
    quiet->onButtonTouch(quiet->getSoundOffButton(), engine::ui::Widget::TouchEventType::BEGAN);
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey("soundon", true))
        << "only an ended touch acts";
}

// Checks where cards land in a played row per mode: each card is scaled 0.8 and steps 28 points.
// Own mode centres short rows and keeps 12 cards on one line; the side modes wrap after 10.
TEST_F(DDZ_GameLayerTest, PlayedRowsStartWhereTheirSeatPutsThem) {
    struct Case {
        int mode;
        int count;
        float firstX;
        float lastX;
        float lastY;
    };
    // Worked numbers: own, 10 cards start at 179 and end at 179 + 28 * 9 = 431; right, 5 cards
    // start at 140 and end at 140 + 28 * 4 = 252; 12 cards in a side mode put 10 on the first line
    // and 2 on a second, the last at x 28 and y 4 - 30 = -26.
    const Case cases[] = {
        {DDZ_OutCardArea::kOwnMode, 1, 305, 305, 4},
        {DDZ_OutCardArea::kOwnMode, 10, 179, 179 + 28 * 9, 4},
        {DDZ_OutCardArea::kOwnMode, 12, 179, 179 + 28 * 11, 4},  // one line, 399.2 wide
        {DDZ_OutCardArea::kRightMode, 5, 140, 252, 4},           // ends at the right edge
        {DDZ_OutCardArea::kRightMode, 12, 0, 28, -26},
        {DDZ_OutCardArea::kLeftMode, 12, 0, 28, -26},
        {DDZ_OutCardArea::kLeftMode, 3, 0, 56, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", " + std::to_string(c.count));
        DDZ_OutCardArea* area = DDZ_OutCardArea::create();
        scene->addChild(area);
        std::vector<int> ids;
        for (int i = 0; i < c.count; ++i) ids.push_back(i);
        area->showCards(ids, c.mode);
        ASSERT_EQ(area->getChildrenCount(), static_cast<std::ptrdiff_t>(c.count));
        // Cards are tagged by their index in the row, so tag 0 is the first and tag count - 1 the
        // last.
        const engine::Node* first = area->getChildByTag(0);
        const engine::Node* last = area->getChildByTag(c.count - 1);
        EXPECT_EQ(first->getPosition(), engine::Vec2(c.firstX, 4));
        EXPECT_EQ(last->getPosition(), engine::Vec2(c.lastX, c.lastY));
        EXPECT_FLOAT_EQ(first->getScale(), 0.8f);
        // A right row of up to 10 cards is right-aligned: the last card's scaled right edge meets
        // the area's width.
        if (c.mode == DDZ_OutCardArea::kRightMode && c.count <= 10) {
            EXPECT_FLOAT_EQ(c.lastX + CardSprite::kCardWidth * 0.8f, DDZ_OutCardArea::kWidth);
        }
        // Showing an empty list must leave the earlier row in place rather than clearing it.
        area->showCards({}, c.mode);
        EXPECT_EQ(area->getChildrenCount(), static_cast<std::ptrdiff_t>(c.count))
            << "an empty list adds nothing";
    }
}

// Each seat has its own icon picture and offset per role; setting an icon hides the avatar frame,
// replacing it keeps a single icon, and resetRole removes it and shows the frame again.
TEST_F(DDZ_GameLayerTest, RoleIconsSitByPanelAndRole) {
    struct Case {
        Seat seat;
        bool farmer;
        const char* frame;
        engine::Vec2 at;
    };
    const Case cases[] = {
        {Seat::kOwnSeat, true, "GameIconleft00.png", {-5, 0}},
        {Seat::kOwnSeat, false, "GameIconleft01.png", {0, 0}},
        {Seat::kLeftSeat, true, "GameIconleft00.png", {0, -5}},
        {Seat::kLeftSeat, false, "GameIconleft01.png", {5, -5}},
        {Seat::kRightSeat, true, "GameIconright00.png", {0, -5}},
        {Seat::kRightSeat, false, "GameIconright01.png", {-5, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        DDZ_FaceLayer* face = layer->getFace(c.seat);
        face->setRoleIcon(c.farmer);
        ASSERT_NE(face->getRoleIcon(), nullptr);
        EXPECT_TRUE(TableHarness::showsFrame(face->getRoleIcon(), c.frame));
        EXPECT_EQ(face->getRoleIcon()->getPosition(), c.at);
        EXPECT_FALSE(face->getAvatarFrame()->isVisible());
        face->setRoleIcon(!c.farmer);
        std::size_t icons = 0;
        // Counts icons of all four pictures, so a leftover icon of either role or side would raise
        // the count above 1.
        for (const char* frame : {"GameIconleft00.png", "GameIconleft01.png", "GameIconright00.png",
                                  "GameIconright01.png"})
            icons += TableHarness::findByFrame(face, frame).size();
        EXPECT_EQ(icons, 1u) << "a new icon replaces the old one";
        face->resetRole();
        EXPECT_EQ(face->getRoleIcon(), nullptr);
        EXPECT_TRUE(face->getAvatarFrame()->isVisible());
    }
}

TEST_F(DDZ_GameLayerTest, PanelsShowZeroScoreChangesButNotZeroGold) {
    DDZ_FaceLayer* face = layer->getFace(Seat::kLeftSeat);
    // A change of 0 is still shown as "0"; after 3.6 s it has risen, paused, faded and hidden.
    face->showScoreChange(0);
    EXPECT_EQ(face->getScoreChange()->getString(), "0");
    EXPECT_TRUE(face->getScoreChange()->isVisible());
    advance(3.6);
    EXPECT_FALSE(face->getScoreChange()->isVisible()) << "risen, paused, faded and hidden";

    // -300 starts at 0 s, 600 at 3 s and the check is at 4 s: the first change's fade would end at
    // about 3.6 s, inside the second's time, so the second must survive it.
    face->showScoreChange(-300);
    advance(3.0);
    face->showScoreChange(600);
    advance(1.0);
    EXPECT_TRUE(face->getScoreChange()->isVisible())
        << "the earlier change's fade does not cut the new one short";
    EXPECT_EQ(face->getScoreChange()->getString(), "600");

    // With no user the gold label stays visible but empty and the avatar hides; setGold then fills
    // the label.
    layer->setLeftUser(nullptr);
    EXPECT_TRUE(face->getGoldLabel()->isVisible());
    EXPECT_EQ(face->getGoldLabel()->getString(), "");
    EXPECT_FALSE(face->getAvatar()->isVisible());
    face->setGold(12345);
    EXPECT_EQ(face->getGoldLabel()->getString(), "12345");
}

// Cases use 255 for a chair that has not bid. Scores at or below the highest bid show greyed, and
// 3 always stays live; the no-call button disappears when the hand holds both jokers or four 2s.
TEST_F(DDZ_GameLayerTest, TheCallPanelOffersWhatTheHighestBidLeaves) {
    struct Case {
        const char* name;
        std::uint8_t leftBid;
        std::uint8_t rightBid;
        std::vector<int> hand;
        bool noCall, live1, grey1, live2, grey2;
    };
    const std::vector<int> jokers = {52, 53, 0, 1, 2};
    // Ids 12, 25, 38 and 51 all have value 12, so this hand holds every 2.
    const std::vector<int> twos = {12, 25, 38, 51, 0};
    const Case cases[] = {
        {"nobody bid", 255, 255, kHand, true, true, false, true, false},
        {"a pass", 0, 255, kHand, true, true, false, true, false},
        {"a bid of 1", 1, 255, kHand, true, false, true, true, false},
        {"a bid of 2", 1, 2, kHand, true, false, true, false, true},
        {"both jokers", 255, 255, jokers, false, false, true, false, true},
        {"four 2s", 1, 255, twos, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rules.Reset();
        rules.m_HandCardList[kOwn] = c.hand;
        rules.m_CallScore[kLeft] = c.leftBid;
        rules.m_CallScore[kRight] = c.rightBid;
        layer->showCallScore(kOwn);
        EXPECT_TRUE(shown(layer->getCallPanel()));
        EXPECT_EQ(shown(layer->getCallButton(0)), c.noCall);
        EXPECT_EQ(shown(layer->getCallButton(1)), c.live1);
        EXPECT_EQ(shown(layer->getGreyCallButton(1)), c.grey1);
        EXPECT_EQ(shown(layer->getCallButton(2)), c.live2);
        EXPECT_EQ(shown(layer->getGreyCallButton(2)), c.grey2);
        EXPECT_TRUE(shown(layer->getCallButton(3)));
        EXPECT_TRUE(shown(layer->getTurnClock(Seat::kOwnSeat)));
        // The bidding clock runs for 10 s, against 20 s for a play turn.
        EXPECT_EQ(layer->getTurnClock(Seat::kOwnSeat)->getSecondsLeft(), 10);
        // Hidden after each case so the next starts from a closed panel.
        layer->hideCallPanel();
    }
    // An opponent's turn to bid only shows its clock.
    layer->showCallScore(kRight);
    // An opponent's bidding turn shows only its own clock and no panel.
    EXPECT_FALSE(shown(layer->getTurnClock(Seat::kOwnSeat)));
    EXPECT_TRUE(shown(layer->getTurnClock(Seat::kRightSeat)));
    EXPECT_FALSE(shown(layer->getCallPanel()));
}

// Follows one trick from the deal: one deal sound and face-down base cards, then the banker's
// counters, icons and base-card faces, then plays, passes and the marks they leave.
TEST_F(DDZ_GameLayerTest, TheDealTheBankerAndThePlaysKeepTheCountersAndMarks) {
    deal(kHand);
    EXPECT_TRUE(layer->isInGame());
    EXPECT_EQ(effects.files(), (std::vector<std::string>{DDZ_GameLayer::kDealSound}));
    EXPECT_EQ(layer->getCardLayer()->getCards().size(), 17);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(layer->getBaseCard(i), nullptr);
        EXPECT_TRUE(TableHarness::showsFrame(layer->getBaseCard(i)->getFront(), "card_bg.png"))
            << "face down";
    }

    effects.clear();
    decideBanker(kRight, 3, {50, 51, 52});
    EXPECT_EQ(layer->getBankerChair(), kRight);
    EXPECT_TRUE(layer->getCardLayer()->getTouchListener()->isEnabled());
    // The right banker took the three hidden base cards, so its counter reads 17 + 3 = 20 while
    // the left keeps 17.
    EXPECT_EQ(layer->getCounter(Seat::kRightSeat)->getNumber(), 20);
    EXPECT_EQ(layer->getCounter(Seat::kLeftSeat)->getNumber(), 17);
    EXPECT_TRUE(shown(layer->getCounter(Seat::kRightSeat)));
    // Only the banker's bid voice sounds for bid 3.
    EXPECT_EQ(effects.files(), (std::vector<std::string>{"ddz_sound/03f.mp3"}))
        << "no room record: the voice digit is 0";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(TableHarness::showsFrame(layer->getBaseCard(i)->getFront(), "cardfront.png"));
    EXPECT_TRUE(TableHarness::showsFrame(layer->getFace(Seat::kRightSeat)->getRoleIcon(),
                                         "GameIconright01.png"));
    EXPECT_TRUE(TableHarness::showsFrame(layer->getFace(Seat::kOwnSeat)->getRoleIcon(),
                                         "GameIconleft00.png"));

    // The right banker plays five, the left a pair; every play sounds the same.
    effects.clear();
    // Five cards take the right counter from 20 to 15, show those ids in its area and start the
    // left clock at 20 s.
    play(kRight, {3, 4, 5, 6, 7}, kLeft);
    EXPECT_EQ(layer->getCounter(Seat::kRightSeat)->getNumber(), 15);
    EXPECT_EQ(idsOf(layer->getOutCardArea(Seat::kRightSeat)), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_TRUE(shown(layer->getTurnClock(Seat::kLeftSeat)));
    EXPECT_EQ(layer->getTurnClock(Seat::kLeftSeat)->getSecondsLeft(), 20);
    // The left plays five cards, 17 to 12; both plays give one out-card sound each.
    play(kLeft, {8, 9, 10, 11, 24}, kOwn);
    EXPECT_EQ(layer->getCounter(Seat::kLeftSeat)->getNumber(), 12);
    EXPECT_EQ(effects.files(), (std::vector<std::string>(2, DDZ_GameLayer::kOutCardSound)));

    // Two passes clear every mark before the leader's turn.
    pass(kOwn, kRight, kLeft);
    EXPECT_EQ(layer->getCallFlag(Seat::kOwnSeat)->shownFlag(), CallFlagLayer::kNotOut);
    EXPECT_EQ(effects.files().back(), "ddz_sound/0pass.wav");
    // With lastOut -1 after the second pass, every seat's mark is cleared (-1 is no mark) and the
    // left leader's area is emptied before its turn.
    pass(kRight, kLeft, -1);
    for (Seat seat : {Seat::kOwnSeat, Seat::kRightSeat, Seat::kLeftSeat})
        EXPECT_EQ(layer->getCallFlag(seat)->shownFlag(), -1);
    EXPECT_TRUE(layer->getOutCardArea(Seat::kLeftSeat)->getChildren().empty())
        << "the leader's turn empties its area";
}

// The own banker's hand grows from 17 to 20 with the base cards and is sorted high to low, so
// joker 52 leads; the opponent counters stay at 17.
TEST_F(DDZ_GameLayerTest, AnOwnBankerTakesTheBaseCardsIntoTheHand) {
    deal(kHand);
    decideBanker(kOwn, 1, {50, 51, 52});
    EXPECT_EQ(layer->getCardLayer()->getCards().size(), 20);
    EXPECT_EQ(layer->getCounter(Seat::kRightSeat)->getNumber(), 17);
    EXPECT_EQ(layer->getCounter(Seat::kLeftSeat)->getNumber(), 17);
    EXPECT_EQ(layer->getCardLayer()->getCards().at(0)->getCardId(), 52) << "sorted: joker first";
}

TEST_F(DDZ_GameLayerTest, ARefusedPlayShowsTheRuleErrorAndKeepsTheSelection) {
    deal(kHand);
    decideBanker(kLeft, 1, {50, 51, 53});
    // Card 42 has value 42 % 13 = 3, a 6, so only a 7 in kHand beats it as a single.
    play(kLeft, {42}, kOwn);  // a single 6 to beat
    ASSERT_TRUE(layer->isOwnTurnOpen());
    CardLayer* hand = layer->getCardLayer();
    struct Case {
        const char* name;
        std::vector<int> selected;
    };
    // Three refused selections: none, card 1 (a 4, lower than the 6) and cards 0 and 1 (a 3 and a
    // 4, no allowed combination).
    const Case cases[] = {
        {"nothing selected", {}},
        {"a lower single", {1}},
        {"no play at all", {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each refused play shows the rule error for 2 s, leaves the selection and the 17 cards,
        // and keeps the turn open.
        hand->selectCards(c.selected);
        layer->onActionButtonTouch(layer->getOutButton(),
                                   engine::ui::Widget::TouchEventType::ENDED);
        EXPECT_TRUE(shown(layer->getRuleError()));
        std::vector<int> selected = hand->getSelectedCards();
        std::vector<int> expected = c.selected;
        std::sort(selected.begin(), selected.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(selected, expected) << "the selection stays";
        EXPECT_TRUE(layer->isOwnTurnOpen());
        EXPECT_EQ(hand->getCards().size(), 17);
        advance(2.05);
        EXPECT_FALSE(shown(layer->getRuleError())) << "gone after 2 s";
    }
    // 25 s exceeds the 20 s play clock, yet the turn stays open after the refused plays.
    advance(25.0);
    EXPECT_TRUE(layer->isOwnTurnOpen()) << "a refused play leaves the turn without a time-out";

    // Card 17 is a 7, which beats the 6; the accepted play leaves 16 cards at once.
    hand->selectCards({17});  // a single 7
    layer->onActionButtonTouch(layer->getOutButton(), engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_FALSE(layer->isOwnTurn());
    EXPECT_EQ(hand->getCards().size(), 16) << "an accepted play leaves the hand at once";
}

// Each time-out while following passes; after two, the next turn's clock drops from 20 to 5 s, and
// touching a play button brings 20 s back for the turn after.
TEST_F(DDZ_GameLayerTest, TwoTimeOutsShortenTheClockUntilAButtonIsTouched) {
    deal(kHand);
    decideBanker(kLeft, 1, {50, 51, 53});
    struct Step {
        const char* name;
        int clock;         // the own clock when the turn starts
        bool touchButton;  // a play button before the clock runs out
    };
    const Step steps[] = {
        {"first turn", 20, false},
        {"second turn", 20, false},
        {"third turn", 5, true},
    };
    // Trace: turns one and two run 20 s and time out; turn three starts at 5, the reselect touch
    // comes first, the 5 s still run out, and turn four starts at 20.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A single 2 with value 12 is above anything in kHand but its bombs.
        play(kLeft, {12}, kOwn);  // a single 2 nothing in the hand beats but a bomb
        EXPECT_EQ(layer->getTurnClock(Seat::kOwnSeat)->getSecondsLeft(), step.clock);
        if (step.touchButton)
            layer->onActionButtonTouch(layer->getReselectButton(),
                                       engine::ui::Widget::TouchEventType::ENDED);
        advance(step.clock + 0.05);
        EXPECT_FALSE(layer->isOwnTurn()) << "following, the time-out passes";
    }
    play(kLeft, {12}, kOwn);
    EXPECT_EQ(layer->getTurnClock(Seat::kOwnSeat)->getSecondsLeft(), 20)
        << "the button brought the long clock back";
}

// When the own chair leads and its clock runs out, the lowest card is played for it.
TEST_F(DDZ_GameLayerTest, ALeadingTimeOutPlaysTheLowestCard) {
    deal(kHand);
    decideBanker(kOwn, 1, {50, 51, 52});
    // lastOut -1 makes the own turn a lead, so no pass button is offered.
    rules.m_LastOutPlayer = -1;
    rules.m_CurrentPlayer = static_cast<std::int16_t>(kOwn);
    layer->onPlayerTurn(kOwn);
    EXPECT_FALSE(layer->getPassButton()->isVisible()) << "no pass when leading";
    CardLayer* hand = layer->getCardLayer();
    // The hand is sorted high to low, so the last card is the lowest.
    const int lowest = hand->getCards().at(hand->getCards().size() - 1)->getCardId();
    // After 20.05 s one card has gone (20 to 19), it is the lowest, and one time-out is counted.
    advance(20.05);
    EXPECT_FALSE(layer->isOwnTurn());
    EXPECT_EQ(hand->getCards().size(), 19);
    for (CardSprite* card : hand->getCards()) EXPECT_NE(card->getCardId(), lowest);
    EXPECT_EQ(layer->getTimeoutCount(), 1);
}

// Hosting plays the running own turn at once and every later own turn without a clock, and
// disables the hand's touch until cancelled.
TEST_F(DDZ_GameLayerTest, HostingPlaysEachOwnTurnAtOnceUntilCancelled) {
    deal(kHand);
    decideBanker(kOwn, 1, {50, 51, 52});
    rules.m_LastOutPlayer = -1;
    rules.m_CurrentPlayer = static_cast<std::int16_t>(kOwn);
    layer->onPlayerTurn(kOwn);
    CardLayer* hand = layer->getCardLayer();
    layer->onButtonTouch(layer->getHostingButton(), engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_TRUE(layer->isHosting());
    EXPECT_TRUE(layer->getCancelHostingButton()->isVisible());
    EXPECT_FALSE(hand->getTouchListener()->isEnabled());
    EXPECT_FALSE(layer->isOwnTurn()) << "the running turn is played at once";
    EXPECT_LT(hand->getCards().size(), 20);

    const auto before = hand->getCards().size();
    // The rule engine's hand is matched to the cards left after the automatic play before the next
    // own lead.
    syncHand();
    // Another lead, so the automatic play needs nothing to beat.
    rules.m_LastOutPlayer = -1;
    layer->onPlayerTurn(kOwn);
    EXPECT_FALSE(layer->isOwnTurn());
    EXPECT_FALSE(shown(layer->getTurnClock(Seat::kOwnSeat))) << "no clock while hosting";
    EXPECT_LT(hand->getCards().size(), before);

    // Cancelling gives touch back to the hand and hides the cancel button.
    layer->onButtonTouch(layer->getCancelHostingButton(),
                         engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_FALSE(layer->isHosting());
    EXPECT_TRUE(hand->getTouchListener()->isEnabled());
    EXPECT_FALSE(layer->getCancelHostingButton()->isVisible());
}

// At the end the opponents' left cards replace their last plays, score changes show, and after 8 s
// the report button goes; at 10 s the layer gets ready itself and clears the table.
TEST_F(DDZ_GameLayerTest, TheGameEndShowsTheOpponentsCardsAndGetsReadyAfterTenSeconds) {
    deal(kHand);
    decideBanker(kLeft, 2, {50, 51, 53});
    play(kLeft, {7, 8, 9, 10, 11}, kRight);
    play(kRight, {44}, kOwn);  // the right opponent's last play, then out of cards
    // Box switch 0 set to 1 makes the end offer the report button, as the ready test shows by
    // turning it off.
    rules.m_TreasureBox[0] = 1;
    // Left's four cards are 2 and 15 (both 5s), 40 (a 4) and joker 53; they are shown high to low
    // as {53, 15, 2, 40}.
    endRecord(kLeft, 400, {2, 40, 53, 15});
    endRecord(kOwn, -200, {});
    std::vector<int> twentyFive;
    for (int i = 0; i < 20; ++i) twentyFive.push_back(i);
    // 20 cards in the record with a count of 25 must show only the 20 held.
    endRecord(kRight, -200, twentyFive, 25);
    layer->onGameEnd(gameEnd, false);

    EXPECT_FALSE(layer->isInGame());
    EXPECT_EQ(idsOf(layer->getOutCardArea(Seat::kLeftSeat)), (std::vector<int>{53, 15, 2, 40}))
        << "high to low, in place of the last play";
    EXPECT_EQ(idsOf(layer->getOutCardArea(Seat::kRightSeat)).size(), 20u)
        << "a count of 25 shows the 20 cards the record holds";
    // The right's record is emptied and its area given a single card by hand, to check that a
    // second end leaves the last play of a seat with no cards.
    endRecord(kRight, -200, {});
    layer->getOutCardArea(Seat::kRightSeat)->removeAllChildrenWithCleanup(true);
    layer->getOutCardArea(Seat::kRightSeat)->showCards({44}, DDZ_OutCardArea::kRightMode);
    layer->onGameEnd(gameEnd, false);
    EXPECT_EQ(idsOf(layer->getOutCardArea(Seat::kRightSeat)), (std::vector<int>{44}))
        << "a seat with no cards left keeps its last play in view";
    EXPECT_EQ(layer->getFace(Seat::kLeftSeat)->getScoreChange()->getString(), "400");
    EXPECT_EQ(layer->getFace(Seat::kOwnSeat)->getScoreChange()->getString(), "-200");
    EXPECT_EQ(layer->getFace(Seat::kLeftSeat)->getRoleIcon(), nullptr);
    EXPECT_TRUE(shown(layer->getReadyButton()));
    EXPECT_TRUE(shown(layer->getChangeTableButton()));
    EXPECT_TRUE(shown(layer->getReportButton()));
    EXPECT_FALSE(layer->getCardLayer()->getTouchListener()->isEnabled());

    // At 8.05 s the report button is gone while the left's four cards still show.
    advance(8.05);
    EXPECT_FALSE(shown(layer->getReportButton())) << "the report button goes after 8 s";
    EXPECT_EQ(idsOf(layer->getOutCardArea(Seat::kLeftSeat)).size(), 4u);
    // At 10.05 s in all, getting ready by itself hides the ready button, empties the areas, marks,
    // score changes, base cards and hand, hides the counters and sets the multiple to "0".
    advance(2.0);
    EXPECT_FALSE(shown(layer->getReadyButton())) << "ready by itself after 10 s";
    for (Seat seat : {Seat::kOwnSeat, Seat::kRightSeat, Seat::kLeftSeat}) {
        EXPECT_TRUE(layer->getOutCardArea(seat)->getChildren().empty());
        EXPECT_EQ(layer->getCallFlag(seat)->shownFlag(), -1);
        EXPECT_FALSE(layer->getFace(seat)->getScoreChange()->isVisible());
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(layer->getBaseCard(i), nullptr);
    EXPECT_TRUE(layer->getCardLayer()->getCards().empty());
    EXPECT_FALSE(shown(layer->getCounter(Seat::kLeftSeat)));
    EXPECT_EQ(layer->getMultipleLabel()->getString(), "0");
}

// The ready button at 340,260 clears the end at once, including the report button, and puts the
// time-out count back to 0.
TEST_F(DDZ_GameLayerTest, GettingReadyByButtonClearsAllAndHidesTheReportButtonAtOnce) {
    deal(kHand);
    decideBanker(kLeft, 2, {50, 51, 53});
    rules.m_TreasureBox[0] = 1;
    endRecord(kLeft, 400, {2});
    layer->onGameEnd(gameEnd, false);
    ASSERT_TRUE(shown(layer->getReportButton()));
    tap(480 - 140, 260);  // the ready button
    EXPECT_FALSE(shown(layer->getReportButton()));
    EXPECT_FALSE(shown(layer->getReadyButton()));
    EXPECT_TRUE(layer->getOutCardArea(Seat::kLeftSeat)->getChildren().empty());
    EXPECT_EQ(layer->getTimeoutCount(), 0);

    // With the report switch off, a game end offers no report.
    rules.m_TreasureBox[0] = 0;
    layer->onGameEnd(gameEnd, false);
    EXPECT_FALSE(shown(layer->getReportButton()));
}

// Play runs right, left, own, so a restore shows the plays of the chairs that acted since the
// chair to play last did, and none when a chair leads (lastOut -1).
TEST_F(DDZ_GameLayerTest, ARestoreShowsTheTricksPlaysBeforeTheChairToPlay) {
    struct Case {
        const char* name;
        std::uint32_t current;
        int lastOut;
        std::vector<int> own, right, left;  // the areas after the restore
    };
    // Trace: right to play, after left and own, shows own {3} and left {30}; left to play shows
    // right {16} and own {3}; own to follow shows left and right; own leading shows nothing.
    const Case cases[] = {
        {"right to play", kRight, kLeft, {3}, {}, {30}},
        {"left to play", kLeft, kRight, {3}, {16}, {}},
        {"own to follow", kOwn, kLeft, {}, {16}, {30}},
        {"own leading", kOwn, -1, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fully reset table and rule engine.
        layer->resetTable(DDZ_GameLayer::PanelReset::All);
        rules.Reset();
        rules.m_HandCardList[kOwn] = kHand;
        // Hidden hands of 15 and 16 give the counters 15 and 16 that the restore must show.
        rules.m_HandCardList[kLeft] = std::vector<int>(15, 54);
        rules.m_HandCardList[kRight] = std::vector<int>(16, 54);
        rules.m_Banker = kRight;
        rules.m_BaseCard[0] = 50;
        rules.m_BaseCard[1] = 51;
        rules.m_BaseCard[2] = 52;
        rules.m_LastOutCard[kOwn] = {3};
        rules.m_LastOutCard[kRight] = {16};
        rules.m_LastOutCard[kLeft] = {30};
        for (std::uint32_t chair = 0; chair < 3; ++chair) rules.m_CallFlag[chair] = 1;
        rules.m_CurrentPlayer = static_cast<std::int16_t>(c.current);
        rules.m_LastOutPlayer = static_cast<std::int16_t>(c.lastOut);
        // The hand is shown first and the restore then rebuilds areas, counters, base-card faces
        // and role icons from the rule engine.
        layer->onSendCard(kOwn, 65535);
        layer->restoreTable();
        EXPECT_EQ(idsOf(layer->getOutCardArea(Seat::kOwnSeat)), c.own);
        EXPECT_EQ(idsOf(layer->getOutCardArea(Seat::kRightSeat)), c.right);
        EXPECT_EQ(idsOf(layer->getOutCardArea(Seat::kLeftSeat)), c.left);
        EXPECT_EQ(layer->getCounter(Seat::kRightSeat)->getNumber(), 16);
        EXPECT_EQ(layer->getCounter(Seat::kLeftSeat)->getNumber(), 15);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(
                TableHarness::showsFrame(layer->getBaseCard(i)->getFront(), "cardfront.png"));
        EXPECT_TRUE(TableHarness::showsFrame(layer->getFace(Seat::kRightSeat)->getRoleIcon(),
                                             "GameIconright01.png"));
    }

    // Restored while bidding, nobody is the banker yet: no role icons.
    layer->onGameEnd(true);
    rules.Reset();
    rules.m_HandCardList[kOwn] = kHand;
    layer->onSendCard(kOwn, 65535);
    layer->restoreTable();
    for (Seat seat : {Seat::kOwnSeat, Seat::kRightSeat, Seat::kLeftSeat})
        EXPECT_EQ(layer->getFace(seat)->getRoleIcon(), nullptr);
}

// The state clock shows only when asked; with an offline flag it still counts and carries the
// offline mark, otherwise the phone mark; a hidden, online state stops counting, while the turn
// clock stays shown in every case.
TEST_F(DDZ_GameLayerTest, AnOpponentsStateClockCarriesItsMarkBesideTheTurnClock) {
    struct Case {
        bool show;
        bool offline;
        bool visible, counting, offlineMark, phoneMark;
    };
    const Case cases[] = {
        {true, true, true, true, true, false},
        {true, false, true, true, false, true},
        {false, true, false, true, true, false},
        {false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.show ? "shown" : "hidden") + (c.offline ? ", off-line" : ""));
        // Each case starts on the right opponent's turn so its turn clock is shown.
        rules.m_CurrentPlayer = static_cast<std::int16_t>(kRight);
        layer->onPlayerTurn(kRight);
        layer->showPlayerState(c.show, kRight, 90, c.offline);
        ClockSprite* state = layer->getStateClock(Seat::kRightSeat);
        EXPECT_EQ(state->isVisible(), c.visible);
        EXPECT_EQ(state->isCounting(), c.counting);
        if (c.counting) {
            EXPECT_EQ(state->getOfflineMark()->isVisible(), c.offlineMark);
            EXPECT_EQ(state->getPhoneMark()->isVisible(), c.phoneMark);
        }
        EXPECT_TRUE(shown(layer->getTurnClock(Seat::kRightSeat))) << "the turn clock stays";
    }
    // The own chair and chair 7, which has no seat, are both ignored: the left state clock stays
    // hidden.
    layer->showPlayerState(true, kOwn, 90, true);
    layer->showPlayerState(true, 7, 90, true);
    EXPECT_FALSE(layer->getStateClock(Seat::kLeftSeat)->isVisible())
        << "the own chair and other chairs are ignored";
}

// A turn for chair 5 hides every turn clock, including the left's bidding clock, and gives no own
// turn.
TEST_F(DDZ_GameLayerTest, ATurnForAChairOffTheTableOnlyHidesTheClocks) {
    layer->showCallScore(kLeft);
    layer->onPlayerTurn(5);
    for (Seat seat : {Seat::kOwnSeat, Seat::kRightSeat, Seat::kLeftSeat})
        EXPECT_FALSE(shown(layer->getTurnClock(seat)));
    EXPECT_FALSE(layer->isOwnTurn());
    // The calls for chair 9 carry no expectations; the test only needs them to return.
    layer->showCallFlag(2, 9, true);
    layer->onOutCard(9);
    layer->onPassCard(9);
}

}  // namespace

namespace {

// A game's pictures for a person to look at (table-frames/classic-*.png): the deal, the
// banker, play in the middle and the end.
TEST_F(DDZ_GameLayerTest, AGameDrawsEveryStepOnTheTable) {
    // Writes pictures of four steps; writeFrame's result must be non-empty for each frame.
    deal(kHand);
    advance(2.0);
    EXPECT_FALSE(writeFrame("classic-deal").empty());
    decideBanker(kRight, 3, {50, 51, 52});
    // Doubling choices for both opponents and bid marks for left and right appear in the banker
    // picture.
    rules.m_DaoChoice[kLeft] = 1;
    rules.m_DaoChoice[kRight] = 1;
    layer->showDaoFlags();
    rules.m_CallScore[kLeft] = 1;
    layer->showCallFlag(1, kLeft, true);
    layer->showCallFlag(3, kRight, true);
    layer->setBaseScore(10);
    advance(0.5);
    EXPECT_FALSE(writeFrame("classic-banker").empty());
    // 12 and 10 card plays show the side rows wrapping over two lines.
    play(kRight, {3, 4, 5, 6, 7, 8, 9, 10, 11, 24, 25, 49}, kLeft);
    play(kLeft, {34, 35, 36, 37, 38, 22, 23, 33, 21, 20}, kOwn);
    // Cards 1 and 14 are two 4s, raised as a selection in the mid-play picture.
    layer->getCardLayer()->selectCards({1, 14});
    advance(0.5);
    EXPECT_FALSE(writeFrame("classic-midplay").empty());
    endRecord(kLeft, 1200, {2, 40, 53, 15});
    endRecord(kOwn, 1200, {});
    endRecord(kRight, -2400, {0, 1, 2, 12, 13, 14, 26, 27});
    rules.m_TreasureBox[0] = 1;
    layer->onGameEnd(gameEnd, false);
    advance(1.0);
    EXPECT_FALSE(writeFrame("classic-end").empty());
    // The report dialog stands over the opponents' remaining cards.
    layer->onButtonTouch(layer->getReportButton(), engine::ui::Widget::TouchEventType::ENDED);
    ASSERT_NE(layer->getReportDialog(), nullptr);
    for (Seat seat : {Seat::kOwnSeat, Seat::kRightSeat, Seat::kLeftSeat})
        EXPECT_GT(layer->getReportDialog()->getLocalZOrder(),
                  layer->getOutCardArea(seat)->getLocalZOrder());
    advance(0.2);
    EXPECT_FALSE(writeFrame("classic-report").empty());
}

}  // namespace

// Checks the report dialog's layout: background at 480,420 and the question and message labels 28
// above and 32 below its middle.
TEST_F(DDZ_GameLayerTest, TheReportDialogStandsHighWithItsLinesAndButtonsInPlace) {
    DDZ_CAlertJuBaoZuoBi* dialog = DDZ_CAlertJuBaoZuoBi::create();
    ASSERT_NE(dialog, nullptr);
    scene->addChild(dialog);
    EXPECT_FALSE(dialog->isVisible());
    engine::Sprite* background = dialog->getBackground();
    EXPECT_EQ(engine::Vec2(480, 420), background->getPosition());
    EXPECT_EQ(DDZ_CAlertJuBaoZuoBi::kBackgroundTag, background->getTag());
    EXPECT_EQ(DDZ_CAlertJuBaoZuoBi::kQuestionText, dialog->getQuestionLabel()->getString());
    const float middle = background->getContentSize().height / 2.0f;
    EXPECT_EQ(engine::Vec2(50, middle + 28), dialog->getQuestionLabel()->getPosition());
    EXPECT_EQ(engine::Vec2(50, middle - 32), dialog->getMessageLabel()->getPosition());
    EXPECT_EQ(engine::Vec2(160, 50), dialog->getReportButton()->getPosition());
    EXPECT_EQ(engine::Vec2(340, 50), dialog->getCancelButton()->getPosition());

    // Without a remembered scene the report button only hides the dialog.
    DDZ_CAlertJuBaoZuoBi::forgetScene(DDZ_CAlertJuBaoZuoBi::rememberedScene());
    // Null texts still show the dialog, with an empty message.
    dialog->setText(nullptr, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ("", dialog->getMessageLabel()->getString());
    // A MOVED touch on cancel leaves the dialog shown, while an ENDED report touch hides it.
    dialog->onCancelTouch(nullptr, engine::ui::Widget::TouchEventType::MOVED);
    EXPECT_TRUE(dialog->isVisible());
    dialog->onReportTouch(nullptr, engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_FALSE(dialog->isVisible());
}

// ---- What the player sees: nothing covers a button, a card or a score change ----

TEST_F(DDZ_GameLayerTest, RaisedCardsAndTheCancelHostingButtonLeaveTheButtonsClear) {
    // With 20 cards, the banker holds the widest hand, so if it clears the buttons a smaller hand
    // does too.
    deal(kHand);
    decideBanker(kOwn, 1, {50, 51, 52});  // the banker's 20 cards: the widest hand
    ASSERT_EQ(layer->getCardLayer()->getCards().size(), 20u);
    // Both sizes are checked first so the overlap checks cannot pass on empty rectangles.
    ASSERT_GT(TableHarness::screenRect(layer->getCancelHostingButton()).size.width, 0.0f);
    ASSERT_GT(TableHarness::screenRect(layer->getCardLayer()->getCards().at(0)).size.height,
              100.0f);
    // Checked with the hand as dealt and with every card raised.
    for (bool raised : {false, true}) {
        SCOPED_TRACE(raised ? "every card raised" : "the hand as dealt");
        if (raised) {
            raiseHand();
            ASSERT_EQ(layer->getCardLayer()->getSelectedCards().size(), 20u);
        }
        for (const std::string& overlap :
             TableHarness::overlapsBetween(handCards(), answerButtons()))
            ADD_FAILURE() << overlap;
        for (const std::string& overlap : TableHarness::overlapsBetween(
                 handCards(), {{"cancel hosting", layer->getCancelHostingButton()}}))
            ADD_FAILURE() << overlap;
    }
}

// At a hand's end, the ready row and the opponents' ready marks must stand clear of the hand and
// of every card shown in the areas, whether the own seat went out or lost.
TEST_F(DDZ_GameLayerTest, AtAHandsEndTheReadyRowAndTheReadyMarksStandClearOfEveryCard) {
    const std::vector<int> straight = {5, 6, 7, 8, 9, 10, 11};
    // The opponents sit at the own table and get ready while their remaining cards are shown.
    constexpr std::uint32_t kTable = 7;
    // The layer's table is set to 7 so users built for table 7 update its panels.
    layer->setSeatTable(kTable);
    const auto readyUser = [](std::uint32_t id, std::uint32_t chair) {
        tagRoomUserInfo user;
        user.dwUserID = id;
        user.wTableID = kTable;
        user.wChairID = static_cast<std::uint16_t>(chair);
        // Each built user is ready and sits at the given chair, so updateUserPanel shows its ready
        // mark.
        user.cbUserStatus = room::US_READY;
        user.szNickName = "p" + std::to_string(id);
        return user;
    };
    std::vector<int> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back(i + 20);
    struct Case {
        const char* name;
        bool ownWentOut;  // with a wide last play, else holding its hand
    };
    for (const Case& c : {Case{"the own seat went out", true}, Case{"the own seat lost", false}}) {
        SCOPED_TRACE(c.name);
        // Getting ready clears the previous case's end before the new deal.
        layer->onUserReady(0.0f);
        deal(kHand);
        decideBanker(kOwn, 1, {50, 51, 52});
        // Going out with a seven-card straight leaves a wide own row; losing leaves a raised hand
        // instead.
        if (c.ownWentOut)
            play(kOwn, straight, kRight);
        else
            raiseHand();  // a selection the hand's end cut short
        endRecord(kOwn, c.ownWentOut ? 400 : -400, {});
        endRecord(kLeft, -200, twenty);
        endRecord(kRight, -200, std::vector<int>(twenty.begin(), twenty.begin() + 17));
        layer->onGameEnd(gameEnd, false);
        ASSERT_TRUE(shown(layer->getReadyButton()));
        ASSERT_TRUE(shown(layer->getChangeTableButton()));

        std::vector<Placed> cards = handCards();
        for (Seat seat : {Seat::kOwnSeat, Seat::kLeftSeat, Seat::kRightSeat})
            for (engine::Node* card : layer->getOutCardArea(seat)->getChildren())
                cards.push_back({"played " + std::to_string(static_cast<int>(seat)), card});
        // At least 37 cards: the left's 20 and the right's 17 remaining cards.
        ASSERT_GE(cards.size(), 37u) << "both opponents' remaining cards are on the table";
        for (const std::string& overlap : TableHarness::overlapsBetween(cards, readyRow()))
            ADD_FAILURE() << overlap;

        layer->updateUserPanel(readyUser(20, kLeft));
        layer->updateUserPanel(readyUser(21, kRight));
        std::vector<Placed> marks;
        for (Seat seat : {Seat::kLeftSeat, Seat::kRightSeat}) {
            engine::Node* mark = layer->getFace(seat)->getReadyMark();
            ASSERT_TRUE(shown(mark));
            marks.push_back(
                {seat == Seat::kLeftSeat ? "left ready mark" : "right ready mark", mark});
        }
        for (const std::string& overlap : TableHarness::overlapsBetween(cards, marks))
            ADD_FAILURE() << overlap;
        EXPECT_FALSE(
            writeFrame(std::string("classic-end-ready-") + (c.ownWentOut ? "went-out" : "lost"))
                .empty());
    }
    // Clear of them on the table's own line, 140 points either side of the middle.
    EXPECT_EQ(engine::Vec2(340, 260), layer->getReadyButton()->getPosition());
    EXPECT_EQ(engine::Vec2(620, 260), layer->getChangeTableButton()->getPosition());
}

// A server-message tip must stand clear of the buttons, cards, panels and marks and may lie over
// the base-card panel.
TEST_F(DDZ_GameLayerTest, ATipStandsClearOfTheButtonsTheCardsAndTheSeats) {
    deal(kHand);
    decideBanker(kOwn, 1, {50, 51, 52});
    raiseHand();
    showTip(layer, "您成功领取500金豆", kTipKindServerMessage);
    engine::Node* tip = layer->getChildByTag(kTipTag);
    ASSERT_NE(tip, nullptr);
    // The layer places the tip before its rectangle is measured.
    layer->placeTip(tip);
    // A width over 400 proves the tip was drawn at its reading size before the overlap checks.
    ASSERT_GT(TableHarness::screenRect(tip).size.width, 400.0f) << "a tip one can read";

    std::vector<Placed> others = answerButtons();
    for (const Placed& placed : readyRow()) others.push_back(placed);
    for (const Placed& placed : otherButtons()) others.push_back(placed);
    for (const Placed& placed : handCards()) others.push_back(placed);
    for (Seat seat : {Seat::kLeftSeat, Seat::kRightSeat}) {
        others.push_back({"played cards", layer->getOutCardArea(seat)});
        others.push_back({"counter", layer->getCounter(seat)->getCardBack()});
        others.push_back({"panel", layer->getFace(seat)->getBackground()});
        for (engine::Node* mark : layer->getCallFlag(seat)->getChildren())
            others.push_back({"bid mark", mark});
    }
    others.push_back({"own played cards", layer->getOutCardArea(Seat::kOwnSeat)});
    others.push_back({"own panel", layer->getFace(Seat::kOwnSeat)->getBackground()});
    for (const std::string& overlap : TableHarness::overlapsBetween({{"tip", tip}}, others))
        ADD_FAILURE() << overlap;
    EXPECT_TRUE(TableHarness::overlap(TableHarness::screenRect(tip),
                                      TableHarness::screenRect(layer->getBaseCardPanel())))
        << "the tip stands over the base cards, which every player knows by then";
}

// For each count shown, the box label must end before the chest's left edge, 24 points left of the
// glow's centre, and start inside the box bar.
TEST_F(DDZ_GameLayerTest, TheBoxLabelEndsBeforeTheChestUnderTheGlow) {
    // The chest of the box bar is 48 points wide, centred under the glow.
    constexpr float kChestHalfWidth = 24.0f;
    // Box switch 1 is set so the box shows.
    rules.m_TreasureBox[1] = 1;
    const std::pair<std::uint32_t, std::uint32_t> counts[] = {{1, 0}, {10, 0}, {30, 1}, {49, 2}};
    for (const auto& count : counts) {
        layer->showTreasureBox(count.first, count.second);
        SCOPED_TRACE(layer->getBoxLabel()->getString());
        ASSERT_TRUE(shown(layer->getBoxLabel()));
        const engine::Rect label = TableHarness::screenRect(layer->getBoxLabel());
        const engine::Rect bar = TableHarness::screenRect(layer->getBoxButton());
        EXPECT_LE(label.getMaxX(), layer->getBoxGlow()->getPositionX() - kChestHalfWidth);
        EXPECT_GE(label.getMinX(), bar.getMinX());
    }
}

// Each score change must rise from its panel's centre, above every part of the seats and the hand,
// and below the report dialog, the leave dialog and the help page.
TEST_F(DDZ_GameLayerTest, ScoreChangesFloatOverTheSeatsYetUnderTheDialogs) {
    deal(kHand);
    decideBanker(kLeft, 2, {50, 51, 53});
    rules.m_TreasureBox[0] = 1;
    endRecord(kLeft, 3840, {2, 40, 53, 15});
    endRecord(kOwn, -1920, {});
    endRecord(kRight, -1920, {5, 6, 7});
    layer->onGameEnd(gameEnd, false);
    // The report dialog, the leave question and the help page all open over the end.
    layer->onButtonTouch(layer->getReportButton(), TouchEventType::ENDED);
    ASSERT_NE(layer->getReportDialog(), nullptr);
    const std::uint32_t status = GlobalUserData::Instance()->m_dwStatus;
    // With status 5 the leave touch opens the leave dialog; the old status is put back at once so
    // later tests see it unchanged.
    GlobalUserData::Instance()->m_dwStatus = 5;
    layer->onButtonTouch(layer->getLeaveButton(), TouchEventType::ENDED);
    GlobalUserData::Instance()->m_dwStatus = status;
    ASSERT_NE(layer->getLeaveDialog(), nullptr);
    layer->onButtonTouch(layer->getHelpButton(), TouchEventType::ENDED);
    ASSERT_TRUE(shown(layer->getHelpPage()));

    std::vector<const engine::Node*> below;
    // Every node a seat part draws, not only the part itself, joins the list that must come before
    // the score change.
    const auto addBelow = [&below](engine::Node* part) {
        for (const engine::Node* node : TableHarness::drawOrder(part)) below.push_back(node);
    };
    for (Seat seat : {Seat::kOwnSeat, Seat::kRightSeat, Seat::kLeftSeat}) {
        addBelow(layer->getFace(seat));
        addBelow(layer->getOutCardArea(seat));
        addBelow(layer->getCallFlag(seat));
        addBelow(layer->getTurnClock(seat));
    }
    for (Seat seat : {Seat::kRightSeat, Seat::kLeftSeat}) addBelow(layer->getCounter(seat));
    addBelow(layer->getCardLayer());
    const engine::Node* above[] = {layer->getReportDialog(), layer->getLeaveDialog(),
                                   layer->getHelpPage()};

    const std::vector<const engine::Node*> order = TableHarness::drawOrder(scene);
    // A node's place in the scene's draw order; a later place is drawn on top.
    const auto indexOf = [&order](const engine::Node* node) {
        return std::find(order.begin(), order.end(), node) - order.begin();
    };
    for (Seat seat : {Seat::kOwnSeat, Seat::kRightSeat, Seat::kLeftSeat}) {
        DDZ_FaceLayer* face = layer->getFace(seat);
        engine::Label* score = face->getScoreChange();
        SCOPED_TRACE(score->getString());
        ASSERT_TRUE(shown(score));
        // The score's world position must equal the panel's origin in world space.
        EXPECT_EQ(score->getParent()->convertToWorldSpace(score->getPosition()),
                  face->convertToWorldSpace(engine::Vec2::ZERO))
            << "it rises from the panel's centre";
        const auto at = indexOf(score);
        // Every seat node must come before the score change, and every dialog after it.
        EXPECT_TRUE(std::all_of(below.begin(), below.end(), [&](const engine::Node* node) {
            return indexOf(node) < at;
        })) << "a part of the seats is drawn over the score change";
        for (const engine::Node* node : above) EXPECT_GT(indexOf(node), at);
    }
}
