// DDZ_GameLayer, the classic table layer, inside its scene against a scripted room: what the
// player's buttons and the layer's time-outs send, the sounds of the room's users' voices, the
// report, the treasure box and leaving. The room's packets arrive on a real loopback connection
// and the touches through the engine's dispatcher.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/core/Timer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "game/Login/ConfirmLayer.h"
#include "game/Login/Tips.h"
#include "game/Net/GlobalUserData.h"
#include "game/Rules/DDZ_GameLogic.h"
#include "game/Table/CardLayer.h"
#include "game/Table/CardSprite.h"
#include "game/Table/DDZ_CAlertJuBaoZuoBi.h"
#include "game/Table/DDZ_GameLayer.h"
#include "game/Table/LobbyLayer.h"
#include "tests/game/Table/ClassicSceneFixture.h"

namespace {

using test_support::classicBanker;
using test_support::classicDeal;
using test_support::classicPass;
using test_support::classicPlay;
using test_support::ClassicSceneTest;
using test_support::commandsOf;
using test_support::RoomBody;
using test_support::RoomUser;
using test_support::userCome;
using test_support::userStatus;
using TouchEventType = engine::ui::Widget::TouchEventType;
using Commands = std::vector<std::pair<int, int>>;

// Chair numbers as the room sends them; seatAtTable seats the right user at chair 2 and the left
// at chair 0, and the layer must map them to its right and left seats.
constexpr std::uint16_t kOwnChair = 1;
constexpr std::uint16_t kRightChair = 2;
constexpr std::uint16_t kLeftChair = 0;
constexpr std::uint16_t kTable = 5;

// Value = id % 13 (0 a 3, 12 a 2); 52 and 53 the jokers.
const std::vector<int> kHand = {0, 13, 26, 1, 14, 2, 15, 3, 16, 4, 17, 5, 18, 6, 19, 7, 20};
// Both jokers, then the first fifteen cards of kHand, so 17 cards in all; only the jokers change
// what the call time-out bids (3 instead of 0).
const std::vector<int> kJokersHand = {52, 53, 0, 13, 26, 1, 14, 2, 15, 3, 16, 4, 17, 5, 18, 6, 19};

// The cards of a client play (100,10).
std::vector<int> cardsOf(const servers::PeerPacket& packet) {
    // The count is read from byte 20 and the ids from byte 0 on, one byte each: a single play of
    // id 3 gives body[0] = 3 and body[20] = 1, hence {3}. A body under 24 bytes gives an empty
    // list.
    if (packet.body.size() < 24) return {};
    const int count = packet.body[20];
    return std::vector<int>(packet.body.begin(), packet.body.begin() + count);
}

// Every test starts with the player already seated by SetUp, then serves the room's packets and
// checks the client's answers; each test body first stops if seating failed.
class DDZ_GameLayerInSceneTest : public ClassicSceneTest {
  protected:
    void SetUp() override {
        ClassicSceneTest::SetUp();
        if (HasFatalFailure()) return;
        DDZ_GameScene::setTableMaker(nullptr);  // the scene's own table layer
        // The hall maker counts each way to the hall and clears both pointers, so a test that
        // leaves the table never reaches a layer whose scene is gone.
        GameRoomScene::setHallSceneMaker([this] {
            ++hallCount;
            game = nullptr;
            layer = nullptr;  // gone with its scene
            return engine::Scene::create();
        });
        // Seating runs in SetUp, so a fatal failure here is what each test's opening
        // ASSERT_FALSE(HasFatalFailure()) stops on.
        seatAtTable();
    }

    // The player logs on and sits at chair 1 of table 5 with both opponents seated.
    void seatAtTable() {
        startAndAccept();
        // Without an accepted log-on there is no scene to serve to.
        if (HasFatalFailure()) return;
        RoomUser own;
        own.id = kOwnId;
        // The own play count starts at 4; OnlyAGameWithAnOwnScoreChangeCountsTowardsTheBox expects
        // it to stay 4 after a game with no score change and reach 5 after one with a change.
        own.playCount = playCount;
        // The client answers this log-on sequence with (2,5), the same command the change-table
        // button sends later.
        serve({{1, 100, RoomBody(4)}, {2, 100, userCome(own)}, {1, 102, {}}});
        expectPacket(2, 5);
        RoomUser right;
        right.id = kRightId;
        right.table = kTable;
        right.chair = kRightChair;
        right.status = 2;
        // The left user copies the right one and changes only id and chair, so both share table 5
        // and status 2.
        RoomUser left = right;
        left.id = kLeftId;
        left.chair = kLeftChair;
        serve({{2, 101, userStatus(kOwnId, kTable, kOwnChair, 2)},
               {2, 100, userCome(right)},
               {2, 100, userCome(left)}});
        // The own user's seat at table 5, chair 1, with both opponents present, draws (101,1) from
        // the client.
        expectPacket(101, 1);
        // The layer is taken only after seating; a null cast means the scene made some other kind
        // of table layer.
        layer = dynamic_cast<DDZ_GameLayer*>(game->getGameLayer());
        ASSERT_NE(layer, nullptr);
        // These ids show that chair 2 landed on the right seat and chair 0 on the left.
        ASSERT_EQ(layer->getRightUserId(), kRightId);
        ASSERT_EQ(layer->getLeftUserId(), kLeftId);
    }

    void deal(const std::vector<int>& cards = kHand) {
        // The client acknowledges each deal with (100,4), checked here so the tests need not.
        serve(100, 4, classicDeal(cards));
        expectPacket(100, 4);
    }

    // The deal, the banker (with its bid) and the own chair's first turn.
    void dealAndDecide(std::uint16_t banker, std::uint8_t bid) {
        deal();
        // Bid at byte 0, banker chair at byte 2; (100,7) then names the banker and the base cards
        // 50, 51 and 49.
        serve(100, 6, RoomBody(4).u8(0, bid).u16(2, banker));
        serve(100, 7, classicBanker(banker, 1, {50, 51, 49}));
        // A farmer under a bid of 3 gets the doubling panel instead, and a banker is not asked
        // here, so only these hands send an answer without a touch.
        if (banker != kOwnChair && bid < 3) {
            EXPECT_EQ(expectPacket(100, 7).body, RoomBody(4).u16(2, kOwnChair).data())
                << "a farmer under a bid below 3 declines by itself";
        }
    }

    // Touches the button's centre in window space (the table's buttons act on touch-ended).
    void tapButton(engine::ui::Button* button) {
        // The button's position is in its parent's space, so it goes through the parent to world
        // space. Example: position (100,50), size 80x40, anchor (0,0) taps (140,70); with anchor
        // (0.5,0.5) the tap lands on the position itself.
        const engine::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
        const engine::Size size = button->getContentSize();
        const engine::Vec2 anchor = button->getAnchorPoint();
        tap(at.x + size.width * (0.5f - anchor.x), at.y + size.height * (0.5f - anchor.y));
    }

    // Virtual time as advance() runs it, the scene hidden meanwhile so that a wait for the
    // table's clocks draws nothing (the scheduler runs as in every frame).
    void waitUnseen(double seconds) {
        // Visibility comes back after advance returns, so later touches reach the table.
        game->setVisible(false);
        advance(seconds);
        game->setVisible(true);
    }

    std::uint32_t playCount = 4;
    DDZ_GameLayer* layer = nullptr;
    DDZ_GameLogic& rules = DDZ_GameLogic::Instance();
};

TEST_F(DDZ_GameLayerInSceneTest, CallButtonsSendTheirScoreAndTheCallTimeOutSendsTheForcedBid) {
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        const char* name;
        std::vector<int> hand;
        // Button 0 is the no-call button, which the "no call pressed" case expects to send score
        // 0.
        int button;  // -1: let the clock run out
        std::uint8_t sent;
    };
    const Case cases[] = {
        {"call 2 pressed", kHand, 2, 2},
        {"no call pressed", kHand, 0, 0},
        {"time-out", kHand, -1, 0},
        {"time-out with both jokers", kJokersHand, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run on one layer, each dealing a fresh hand after the previous case's bid.
        deal(c.hand);
        // The call turn names the own chair at byte 6 of an 8-byte body, which opens the call
        // panel.
        serve(100, 5, RoomBody(8).u16(6, kOwnChair));
        ASSERT_TRUE(isShown(layer->getCallPanel()));
        if (c.button >= 0) {
            tapButton(layer->getCallButton(c.button));
        } else {
            // The clock's length is timed in DDZ_GameLayerTest; waiting here would leave the
            // connection idle on the wall clock.
            layer->onCallScoreTimeout(0.0f);
        }
        // The bid goes back as score at byte 0 and chair at byte 2: the "call 2 pressed" case
        // sends 2, a time-out with both jokers sends 3, every other case 0.
        EXPECT_EQ(expectPacket(100, 5).body, RoomBody(4).u8(0, c.sent).u16(2, kOwnChair).data());
        EXPECT_FALSE(layer->getCallPanel()->isVisible());
        EXPECT_FALSE(layer->getScheduler()->isScheduled(
            engine::scheduleSelector(&ClassicTableView::onCallScoreTimeout), layer))
            << "the bid ends the clock";
        // Past the call clock, which would bid a second time had the bid not ended it.
        waitUnseen(DDZ_GameLayer::kCallSeconds + 1.0);
        EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "one bid per turn";
    }
}

TEST_F(DDZ_GameLayerInSceneTest, TheDoublingPanelsSendTheAnswerAndTheirTimeOutDeclines) {
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        const char* name;
        std::uint16_t banker;
        bool redouble;
        int press;  // 1 the doubling button, 0 the no button, -1 the clock
        std::uint8_t sent;
    };
    const Case cases[] = {
        {"a farmer doubles", kLeftChair, false, 1, 1},
        {"a farmer declines", kLeftChair, false, 0, 0},
        {"a farmer's clock runs out", kLeftChair, false, -1, 0},
        {"the banker redoubles", kOwnChair, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bid of 3 keeps dealAndDecide from declining by itself, so the farmer's panel appears.
        dealAndDecide(c.banker, 3);
        if (c.redouble) {
            EXPECT_FALSE(layer->getDaoPanel()->isVisible()) << "the banker waits for the farmers";
            EXPECT_TRUE(layer->getWaitFarmer()->isVisible());
            // The left farmer doubles (byte 1 = 1); only the following (100,7) opens the banker's
            // redoubling panel.
            serve(100, 8, RoomBody(4).u8(1, 1).u16(2, kLeftChair));
            serve(100, 7, classicBanker(kOwnChair, 0, {50, 51, 49}));
            ASSERT_TRUE(layer->getFanDaoPanel()->isVisible());
            EXPECT_TRUE(layer->getWaitBanker()->isVisible());
        } else {
            ASSERT_TRUE(layer->getDaoPanel()->isVisible());
            EXPECT_TRUE(layer->getWaitFarmer()->isVisible());
        }
        engine::ui::Button* yes = c.redouble ? layer->getFanDaoButton() : layer->getDaoButton();
        engine::ui::Button* no = c.redouble ? layer->getNoFanDaoButton() : layer->getNoDaoButton();
        if (c.press == 1)
            tapButton(yes);
        else if (c.press == 0)
            tapButton(no);
        else
            layer->onDaoTimeout(0.0f);
        // The doubling answer sits at byte 1, unlike the bid at byte 0.
        EXPECT_EQ(expectPacket(100, 7).body, RoomBody(4).u8(1, c.sent).u16(2, kOwnChair).data());
        EXPECT_FALSE(layer->getDaoPanel()->isVisible());
        EXPECT_FALSE(layer->getFanDaoPanel()->isVisible());
        // The clock is checked only after a farmer pressed yes; the other cases leave that
        // unchecked.
        if (c.press == 1 && !c.redouble) {
            EXPECT_FALSE(layer->getScheduler()->isScheduled(
                engine::scheduleSelector(&ClassicTableView::onDaoTimeout), layer))
                << "the answer ends the clock";
        }
        // Ending the game lets the next case deal a fresh hand.
        serve(100, 12, RoomBody(192));  // the end of the game
    }
}

TEST_F(DDZ_GameLayerInSceneTest, TheHintCyclesThroughAnswersAndPassesWhenNothingBeats) {
    ASSERT_FALSE(HasFatalFailure());
    // Left banker with bid 1: the own chair is a farmer and has already declined inside
    // dealAndDecide.
    dealAndDecide(kLeftChair, 1);
    CardLayer* hand = layer->getCardLayer();
    // The left banker plays a single 4 (value 1): the hand answers with 5, 6, 7, 8, 9, 10.
    serve(100, 10, classicPlay(kLeftChair, {27}, kOwnChair));
    ASSERT_TRUE(layer->isOwnTurnOpen());
    std::vector<int> values;
    for (int press = 0; press < 8; ++press) {
        tapButton(layer->getHintButton());
        const std::vector<int> selected = hand->getSelectedCards();
        ASSERT_EQ(selected.size(), 1u);
        values.push_back(selected[0] % 13);
    }
    // Eight presses over six answers: the seventh and eighth wrap to 2 and 3, so the play sends
    // value 3.
    EXPECT_EQ(values, (std::vector<int>{2, 3, 4, 5, 6, 7, 2, 3}))
        << "each press moves on; past the last answer it starts over";
    tapButton(layer->getOutButton());
    const servers::PeerPacket sent = expectPacket(100, 10);
    EXPECT_EQ(cardsOf(sent).size(), 1u);
    EXPECT_EQ(cardsOf(sent)[0] % 13, 3);
    EXPECT_EQ(hand->getCards().size(), 16) << "the play left the hand at once";
    serve(100, 10, classicPlay(kOwnChair, cardsOf(sent), kRightChair));
    EXPECT_EQ(hand->getCards().size(), 16) << "the room's echo does not touch the hand again";

    // The right opponent plays the big joker: the hint passes.
    serve(100, 10, classicPlay(kRightChair, {53}, kLeftChair));
    serve(100, 11, classicPass(kLeftChair, kOwnChair, kRightChair));
    ASSERT_TRUE(layer->isOwnTurnOpen());
    tapButton(layer->getHintButton());
    // The hint sends this pass body itself, with no press of the pass button.
    EXPECT_EQ(expectPacket(100, 11).body,
              RoomBody(6).u16(0, kOwnChair).u16(2, 65535).u16(4, kOwnChair).data());
}

TEST_F(DDZ_GameLayerInSceneTest, ARefusedPlaySendsNothingAndAnAcceptedOneSendsTheSelection) {
    ASSERT_FALSE(HasFatalFailure());
    dealAndDecide(kLeftChair, 1);
    // Id 10 has value 10, and the selected id 0 (value 0) cannot beat it.
    serve(100, 10, classicPlay(kLeftChair, {10}, kOwnChair));  // a single queen
    CardLayer* hand = layer->getCardLayer();
    hand->selectCards({0});
    tapButton(layer->getOutButton());
    EXPECT_TRUE(layer->getRuleError()->isVisible());
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "a refused play";
    hand->unselectAll();
    // The pass that follows is still accepted after the refused play, a 6-byte (100,11).
    tapButton(layer->getPassButton());
    EXPECT_EQ(expectPacket(100, 11).body.size(), 6u);
}

TEST_F(DDZ_GameLayerInSceneTest, PlayTimeOutsPlayTheLowestCardWhenLeadingAndPassWhenFollowing) {
    ASSERT_FALSE(HasFatalFailure());
    dealAndDecide(kOwnChair, 3);
    // The farmer's answer and then (100,9) on the own chair open a leading turn, where passing is
    // not offered.
    serve(100, 8, RoomBody(4).u8(1, 0).u16(2, kOwnChair));
    serve(100, 9, RoomBody(2).u16(0, kOwnChair));
    ASSERT_TRUE(layer->isOwnTurnOpen());
    EXPECT_FALSE(layer->getPassButton()->isVisible());
    layer->onPlayTimeout(0.0f);  // the clock's length is timed in DDZ_GameLayerTest
    // Id 0 is the lowest card of kHand (value 0).
    EXPECT_EQ(cardsOf(expectPacket(100, 10)), (std::vector<int>{0})) << "the lowest card";

    serve(100, 10, classicPlay(kOwnChair, {0}, kRightChair));
    // The right chair's id 12 (value 12) leaves the own chair following, so the time-out passes.
    serve(100, 10, classicPlay(kRightChair, {12}, kLeftChair));
    serve(100, 11, classicPass(kLeftChair, kOwnChair, kRightChair));
    ASSERT_TRUE(layer->isOwnTurnOpen());
    EXPECT_TRUE(layer->getPassButton()->isVisible());
    layer->onPlayTimeout(0.0f);
    expectPacket(100, 11);
    // Both time-outs count: one lead, one pass.
    EXPECT_EQ(layer->getTimeoutCount(), 2);
}

TEST_F(DDZ_GameLayerInSceneTest, TheTableSpeaksWithEachChairsVoice) {
    ASSERT_FALSE(HasFatalFailure());
    game->findUser(kLeftId)->cbVoice = 1;
    game->findUser(kRightId)->cbVoice = 0;
    // Cleared so that only the sounds from this deal on are compared.
    effects.clear();
    dealAndDecide(kLeftChair, 3);
    serve(100, 8, RoomBody(4).u8(1, 0).u16(2, kOwnChair));
    serve(100, 10, classicPlay(kLeftChair, {12}, kOwnChair));
    serve(100, 11, classicPass(kOwnChair, kRightChair, kLeftChair));
    // The right user's pass ends the round; 65535 stands where a chair number would be.
    serve(100, 11, classicPass(kRightChair, kLeftChair, 65535));
    EXPECT_EQ(effects.files(),
              (std::vector<std::string>{"ddz_sound/allready.wav", "ddz_sound/13f.mp3",
                                        "ddz_sound/Audio_Out_Card.wav", "ddz_sound/1pass.wav",
                                        "ddz_sound/0pass.wav"}))
        << "the own user's voice (2) speaks as 1, the right's (0) as 0";
    for (const TableEffect& effect : effects.effects()) {
        EXPECT_FALSE(effect.loop);
        EXPECT_FLOAT_EQ(effect.pitch, 1.0f);
        EXPECT_FLOAT_EQ(effect.pan, 0.0f);
        EXPECT_FLOAT_EQ(effect.gain, 1.0f);
    }
}

TEST_F(DDZ_GameLayerInSceneTest, TheReportIsOfferedAfterAGameAndSentOncePerConfirmation) {
    ASSERT_FALSE(HasFatalFailure());
    // With no phone number the dialog shows kNoPhoneReportText.
    GlobalUserData::Instance()->m_strPhone.clear();
    // Byte 0 set, byte 1 clear: the report is offered, the treasure box is not.
    serve(100, 19, RoomBody(2).u8(0, 1).u8(1, 0));
    for (int game_ = 0; game_ < 2; ++game_) {
        SCOPED_TRACE(game_ == 0 ? "first game, confirmed" : "second game, cancelled");
        dealAndDecide(kLeftChair, 1);
        serve(100, 12, RoomBody(192));
        ASSERT_TRUE(layer->getReportButton()->isVisible());
        DDZ_CAlertJuBaoZuoBi* before = layer->getReportDialog();
        // The first dialog is held so that, after the second game's press replaces it, its
        // detached parent can still be checked before it is released.
        if (before) before->retain();
        tapButton(layer->getReportButton());
        EXPECT_FALSE(layer->getReportButton()->isVisible()) << "one report per game";
        DDZ_CAlertJuBaoZuoBi* dialog = layer->getReportDialog();
        ASSERT_NE(dialog, nullptr);
        if (before) {
            EXPECT_EQ(before->getParent(), nullptr) << "a later report replaces the dialog";
            before->release();
        }
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->getMessageLabel()->getString(), DDZ_GameLayer::kNoPhoneReportText);
        EXPECT_EQ(DDZ_CAlertJuBaoZuoBi::rememberedScene(), game);
        if (game_ == 0)
            tap(380, 340);  // the dialog's report button
        else
            tap(560, 340);  // cancel
        EXPECT_FALSE(dialog->isVisible());
        const std::vector<servers::PeerPacket> sent = sentSoFar();
        if (game_ == 0) {
            ASSERT_EQ((Commands{{100, 18}}), commandsOf(sent)) << "one report per confirmation";
            // 68 bytes, the own user's id in the first four.
            ASSERT_EQ(sent[0].body.size(), 68u);
            EXPECT_EQ(std::vector<std::uint8_t>(sent[0].body.begin(), sent[0].body.begin() + 4),
                      RoomBody(4).u32(0, kOwnId).data());
        } else {
            EXPECT_EQ(Commands{}, commandsOf(sent)) << "none when cancelled";
        }
        // Ready (101,2) starts the next round of the loop.
        tapButton(layer->getReadyButton());
        expectPacket(101, 2);
    }
}

TEST_F(DDZ_GameLayerInSceneTest, TheTreasureBoxClaimsAtTenGamesAndTipsBefore) {
    ASSERT_FALSE(HasFatalFailure());
    tagRoomUserInfo* own = game->findUser(kOwnId);
    own->dwPlayCount = 9;
    own->dwBoxCount = 0;
    // Byte 1 set: the box is shown; at 9 games it stays disabled and reads "9/10".
    serve(100, 19, RoomBody(2).u8(0, 0).u8(1, 1));
    EXPECT_TRUE(layer->getBoxButton()->isVisible());
    EXPECT_FALSE(layer->getBoxButton()->isEnabled());
    EXPECT_EQ(layer->getBoxLabel()->getString(), "9/10");
    // The handler is called directly on the disabled button to show the tip path.
    layer->onButtonTouch(layer->getBoxButton(), TouchEventType::ENDED);
    ASSERT_NE(layer->getChildByTag(kTipTag), nullptr);
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "no claim before ten games";
    // Just past the tip's 2 seconds.
    advance(2.05);
    EXPECT_EQ(layer->getChildByTag(kTipTag), nullptr) << "the tip goes after 2 s";

    own->dwPlayCount = 10;
    serve(100, 19, RoomBody(2).u8(0, 0).u8(1, 1));
    ASSERT_TRUE(layer->getBoxButton()->isEnabled());
    EXPECT_TRUE(layer->getBoxGlow()->isVisible());
    tapButton(layer->getBoxButton());
    // The claim carries own id, the play count 10 and 1; afterwards the label moves to the next
    // goal, "10/25".
    EXPECT_EQ(expectPacket(101, 401).body, RoomBody(12).u32(0, kOwnId).u32(4, 10).u32(8, 1).data());
    EXPECT_EQ(layer->getBoxLabel()->getString(), "10/25");
    EXPECT_FALSE(layer->getBoxButton()->isEnabled());
    EXPECT_FALSE(layer->getBoxGlow()->isVisible());

    // The room's answer puts its tip on the scene, not on the layer.
    serve(101, 401, RoomBody(12).u32(4, 500));
    ASSERT_NE(game->getChildByTag(kTipTag), nullptr);
}

TEST_F(DDZ_GameLayerInSceneTest, OnlyAGameWithAnOwnScoreChangeCountsTowardsTheBox) {
    ASSERT_FALSE(HasFatalFailure());
    serve(100, 19, RoomBody(2).u8(0, 0).u8(1, 1));
    const struct {
        std::int64_t change;
        std::uint32_t plays;
    } games[] = {{0, 4}, {-30, 5}};
    for (const auto& g : games) {
        SCOPED_TRACE(g.change);
        dealAndDecide(kLeftChair, 1);
        // Score changes are 8-byte values at 8 * chair; the left chair's 30 alone never counts for
        // the own box.
        serve(100, 12, RoomBody(192).i64(8 * kOwnChair, g.change).i64(8 * kLeftChair, 30));
        EXPECT_EQ(g.plays, game->findUser(kOwnId)->dwPlayCount);
        EXPECT_EQ(layer->getBoxLabel()->getString(), std::to_string(g.plays) + "/10");
        tapButton(layer->getReadyButton());
        expectPacket(101, 2);
    }
}

TEST_F(DDZ_GameLayerInSceneTest, ChangingTablesTakesTheLastGamesReportAndOptionAlong) {
    ASSERT_FALSE(HasFatalFailure());
    serve(100, 19, RoomBody(2).u8(0, 1).u8(1, 0));
    dealAndDecide(kLeftChair, 1);
    serve(100, 12, RoomBody(192));
    ASSERT_TRUE(layer->getReportButton()->isVisible());
    tapButton(layer->getReportButton());
    ASSERT_NE(layer->getReportDialog(), nullptr);
    EXPECT_TRUE(layer->getReportDialog()->isVisible());
    // The report press goes with the game option having been sent; the change of table must undo
    // both.
    EXPECT_TRUE(game->isGameOptionSent());

    tapButton(layer->getChangeTableButton());
    // Changing tables sends (2,5), as at log-on.
    expectPacket(2, 5);
    EXPECT_FALSE(layer->getReportButton()->isVisible()) << "no report of the last table";
    EXPECT_FALSE(layer->getReportDialog()->isVisible());
    EXPECT_FALSE(game->isGameOptionSent()) << "the new table is asked for its option";
}

TEST_F(DDZ_GameLayerInSceneTest, LeavingAsksDuringAGameAndStandsUpOutsideOne) {
    ASSERT_FALSE(HasFatalFailure());
    // Status 5 asks before leaving; status 2 below leaves at once.
    GlobalUserData::Instance()->m_dwStatus = 5;
    tapButton(layer->getLeaveButton());
    ConfirmLayer* first = layer->getLeaveDialog();
    ASSERT_NE(first, nullptr);
    // Held so its removal can be checked once the second press replaces it.
    first->retain();
    // The open dialog masks the table: a second press reaches the handler directly.
    layer->onButtonTouch(layer->getLeaveButton(), TouchEventType::ENDED);
    ConfirmLayer* second = layer->getLeaveDialog();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getParent(), nullptr) << "the first dialog is gone";
    first->release();
    EXPECT_EQ(second->getParent(), layer);
    // Declining removes the dialog from the layer and sends nothing.
    tapButton(second->noButton());
    EXPECT_EQ(layer->getLeaveDialog(), nullptr);
    for (engine::Node* child : layer->getChildren())
        EXPECT_EQ(dynamic_cast<ConfirmLayer*>(child), nullptr) << "the dialog took itself away";
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "a leave declined";

    GlobalUserData::Instance()->m_dwStatus = 2;
    tapButton(layer->getLeaveButton());
    // Standing up sends (2,3) and shows the lobby layer.
    expectPacket(2, 3);
    EXPECT_TRUE(game->getLobbyLayer()->isVisible());
}

TEST_F(DDZ_GameLayerInSceneTest, AGoneSceneIsNoLongerTheReportsScene) {
    ASSERT_FALSE(HasFatalFailure());
    serve(100, 19, RoomBody(2).u8(0, 1).u8(1, 0));
    dealAndDecide(kLeftChair, 1);
    serve(100, 12, RoomBody(192));
    tapButton(layer->getReportButton());
    ASSERT_EQ(DDZ_CAlertJuBaoZuoBi::rememberedScene(), game);
    // Three frames let the scene change happen, which runs the hall maker once and must clear the
    // report dialog's remembered scene.
    game->backToHall();
    advanceFrames(3);
    EXPECT_EQ(hallCount, 1);
    EXPECT_EQ(DDZ_CAlertJuBaoZuoBi::rememberedScene(), nullptr);
}

}  // namespace
