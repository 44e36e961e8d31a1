// KRAVO_GameLayer, the regional table layer, inside its scene against a scripted room: what the
// player's buttons and the layer's time-outs send in each step of a hand (calls, open hand,
// report, fight, plays, hints, hosting), the play-count box, the cheating report, leaving,
// changing tables and getting ready. The room's packets arrive on a real loopback connection.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/ui/Button.h"
#include "game/Login/ConfirmLayer.h"
#include "game/Login/Tips.h"
#include "game/Net/GlobalUserData.h"
#include "game/Net/PacketRecords.h"
#include "game/Rules/KRAVO_GameLogic.h"
#include "game/Table/CardLayer.h"
#include "game/Table/ClockSprite.h"
#include "game/Table/KRAVO_CAlertJuBaoZuoBi.h"
#include "game/Table/KRAVO_FaceLayer.h"
#include "game/Table/KRAVO_GameLayer.h"
#include "game/Table/KRAVO_OutCardArea.h"
#include "game/Table/LobbyLayer.h"
#include "tests/game/Table/RegionalSceneFixture.h"

namespace {

using test_support::commandsOf;
using test_support::regionalBaseCards;
using test_support::regionalCall;
using test_support::regionalChair;
using test_support::regionalDeal;
using test_support::RegionalEnd;
using test_support::regionalGameEnd;
using test_support::regionalOpenHand;
using test_support::regionalPlay;
using test_support::regionalReport;
using test_support::RegionalSceneTest;
using test_support::RoomBody;
using TouchEventType = engine::ui::Widget::TouchEventType;
using Commands = std::vector<std::pair<int, int>>;

// Chairs run on from the own one modulo 4: with the own chair at 1 the right seat holds chair 2,
// the top 3 and the left 0. The fixture's asserts on the three user ids check that placement.
constexpr std::uint16_t kOwnChair = 1;
constexpr std::uint16_t kRightChair = 2;
constexpr std::uint16_t kTopChair = 3;
constexpr std::uint16_t kLeftChair = 0;
// The 16-bit all-ones chair stands for no chair. It marks no caller before the first call, no next
// caller once the calls end, and no last player when play opens.
constexpr std::uint16_t kNone = 65535;
// The play type sent with a one-card play; passes in these tests carry type 0 and no cards.
constexpr std::uint32_t kSingle = 1;

// The own 25 cards: seven 3s (each id of the value's four, three of them twice), four 4s,
// three 5s, two 7s, 9s, jacks and kings, an ace, a two and a small joker.
const std::vector<int> kDealt = {0,  13, 26, 39, 0,  13, 26, 1,  14, 27, 40, 2, 15,
                                 28, 4,  17, 6,  19, 8,  21, 10, 23, 11, 12, 52};
// The base cards: three 6s, two 8s, a queen, an ace and the big joker.
const std::vector<int> kBase = {3, 16, 29, 5, 18, 9, 24, 53};
// The seven 3s in hand order (higher id first).
const std::vector<int> kReported = {39, 26, 26, 13, 13, 0, 0};

// Reads the first four body bytes as a little-endian 32-bit value. A body under four bytes gives
// all ones, which no expected value here matches. Byte 3 is widened before its 24-bit shift so its
// top bit cannot overflow a signed int; bytes 03 00 00 00 read as 3.
std::uint32_t u32Of(const servers::PeerPacket& packet) {
    if (packet.body.size() < 4) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(packet.body[0]) | packet.body[1] << 8 | packet.body[2] << 16 |
           static_cast<std::uint32_t>(packet.body[3]) << 24;
}

// The cards of a client play (100,9): the count at 8, the ids from 20.
std::vector<int> cardsOf(const servers::PeerPacket& packet) {
    // 53 bytes is the smallest body with room for 33 one-byte card slots after offset 20. A
    // shorter body returns the lone id 0xFFFF, which equals no card list. A count of 1 at byte 8
    // with 0 at byte 20 reads as {0}.
    if (packet.body.size() < 53) return {0xFFFF};
    return std::vector<int>(packet.body.begin() + 20, packet.body.begin() + 20 + packet.body[8]);
}

// The first two body bytes, low byte first, are the chair; a body under two bytes reads as kNone.
std::uint16_t chairOf(const servers::PeerPacket& packet) {
    return packet.body.size() < 2
               ? kNone
               : static_cast<std::uint16_t>(packet.body[0] | packet.body[1] << 8);
}

// Builds the scene around its own table layer with the player in chair 1, then checks the right,
// top and left panels hold the scripted users. The logic object is a process-wide singleton the
// layer shares, so each test resets it and switches the report and box features off. Tests that
// need them serve (100, 19): its byte 0 turns reports on and its byte 1 the box.
class KRAVO_GameLayerInSceneTest : public RegionalSceneTest {
  protected:
    void SetUp() override {
        RegionalSceneTest::SetUp();
        // A fatal failure in the base set-up leaves no usable scene, so the rest would act on
        // nothing.
        if (HasFatalFailure()) return;
        KRAVO_GameScene::setTableMaker(nullptr);  // the scene's own table layer
        logic.Reset();
        logic.m_JuBaoEnable = 0;
        logic.m_BaoXiangEnable = 0;
        seat(7, kOwnChair);
        // The cast gives null if the scene built another layer type, and the assert then stops the
        // test before any press.
        layer = dynamic_cast<KRAVO_GameLayer*>(game->getGameLayer());
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->getRightUserId(), kRightId);
        ASSERT_EQ(layer->getTopUserId(), kTopId);
        ASSERT_EQ(layer->getLeftUserId(), kLeftId);
    }

    // Only an ended touch acts on a button, so a press sends ENDED straight to the layer's
    // handler.
    void press(engine::ui::Widget* button) { layer->onButtonTouch(button, TouchEventType::ENDED); }

    // The deal with the own chair calling first; the acknowledgement 4 s later.
    void deal() {
        // The deal names the own chair twice. The client acknowledges it with (100, 2) carrying
        // its chair, checked after 4.1 s. The call record with no caller and the own chair next
        // then opens the own call turn.
        serve(100, 3, regionalDeal(kDealt, kOwnChair, kOwnChair));
        wait(4.1);
        EXPECT_EQ(kOwnChair, chairOf(expectPacket(100, 2)));
        serve(100, 4, regionalCall(0, kNone, kOwnChair));
    }

    // The player calls 3 (the others pass) and takes the base cards.
    void becomeBanker() {
        deal();
        // Calling 3 sends (100, 3) whose first four bytes hold 3. The room then echoes each call
        // with the chair after it; the last echo names kNone and closes the round.
        press(layer->getCallButton(3));
        EXPECT_EQ(3u, u32Of(expectPacket(100, 3)));
        serve(100, 4, regionalCall(3, kOwnChair, kRightChair));
        serve(100, 4, regionalCall(0, kRightChair, kTopChair));
        serve(100, 4, regionalCall(0, kTopChair, kLeftChair));
        serve(100, 4, regionalCall(0, kLeftChair, kNone));
        // The eight base cards go to the own chair, making 25 + 8 = 33 cards, and the client
        // answers with (100, 4).
        serve(100, 5, regionalBaseCards(kBase, kOwnChair));
        expectPacket(100, 4);
    }

    // The banker's report question, after an open hand.
    void toReport() {
        becomeBanker();
        // (100, 6) asks the own chair whether to open its hand; pressing yes sends 1 in (100, 5).
        serve(100, 6, regionalChair(kOwnChair));
        press(layer->getTandaButton(true));
        EXPECT_EQ(1u, u32Of(expectPacket(100, 5)));
        std::vector<int> hand = kDealt;
        hand.insert(hand.end(), kBase.begin(), kBase.end());
        // The room lays out all 33 cards of the open hand. The client answers (100, 6), and (100,
        // 8) then asks the banker for its report.
        serve(100, 7, regionalOpenHand(hand, kOwnChair));
        expectPacket(100, 6);
        serve(100, 8, regionalChair(kOwnChair));
    }

    // Play opens with the player leading.
    void toOwnLead() {
        becomeBanker();
        // A play record with no last player, the own chair next, type 0 and no cards opens the own
        // lead.
        serve(100, 10, regionalPlay(kNone, kOwnChair, 0, {}));
    }

    // The layer reads this same singleton, so hands or bomb limits changed here reach it directly.
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
    KRAVO_GameLayer* layer = nullptr;
};

// The call clock shows 19 s and the layer answers 2 s after it runs out. So nothing is sent at
// 20.8 s, and by 21.1 s a single (100, 3) carrying 0 has gone.
TEST_F(KRAVO_GameLayerInSceneTest, TheCallButtonsSendTheirValueAndTheCallTimeOutSendsZero) {
    deal();
    ASSERT_TRUE(layer->getCallPanel()->isVisible());
    press(layer->getCallButton(2));
    EXPECT_EQ(2u, u32Of(expectPacket(100, 3)));
    // The panel closes on the press, so a second press cannot send another call.
    EXPECT_FALSE(layer->getCallPanel()->isVisible());

    // A new round of calls: this time the clock answers, 21 s after the turn.
    serve(100, 4, regionalCall(0, kNone, kOwnChair));
    ASSERT_TRUE(layer->getCallPanel()->isVisible());
    wait(20.8);
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "not before 21 s";
    wait(0.3);
    const std::vector<servers::PeerPacket> sent = sentSoFar();
    ASSERT_EQ((Commands{{100, 3}}), commandsOf(sent));
    EXPECT_EQ(0u, u32Of(sent[0]));
    EXPECT_FALSE(layer->getCallPanel()->isVisible());
}

TEST_F(KRAVO_GameLayerInSceneTest, TheOpenHandAndFightAnswersAndTheirTimeOuts) {
    // Before the banker is known every panel shows its avatar; then the banker's picture at
    // the own seat and the farmers' elsewhere (face 1: the first set of pictures).
    EXPECT_FALSE(showsFrame(layer->getFace(KRAVO_GameLayer::kRightSeat)->getAvatar(),
                            "GameIconright00.png"));
    EXPECT_TRUE(layer->getFace(KRAVO_GameLayer::kRightSeat)->getAvatar()->isVisible());
    becomeBanker();
    // 25 dealt cards plus the 8 base cards.
    EXPECT_EQ(33u, layer->getCardLayer()->getCards().size());
    EXPECT_TRUE(
        showsFrame(layer->getFace(KRAVO_GameLayer::kOwnSeat)->getAvatar(), "GameIconright01.png"));
    for (auto seat :
         {KRAVO_GameLayer::kRightSeat, KRAVO_GameLayer::kTopSeat, KRAVO_GameLayer::kLeftSeat})
        EXPECT_TRUE(showsFrame(layer->getFace(seat)->getAvatar(), "GameIconright00.png")) << seat;
    serve(100, 6, regionalChair(kOwnChair));
    ASSERT_TRUE(layer->getTandaPanel()->isVisible());
    // The open-hand question answers 2 s after its 19 s clock, and 21.1 s is past that.
    wait(21.1);
    EXPECT_EQ(0u, u32Of(expectPacket(100, 5))) << "the open-hand time-out keeps the hand closed";

    // The report declined by its button, then the fight question.
    serve(100, 8, regionalChair(kOwnChair));
    ASSERT_TRUE(layer->getBaoDaoPanel()->isVisible());
    press(layer->getBaoDaoDeclineButton());
    const servers::PeerPacket declined = expectPacket(100, 7);
    // The empty report is 37 zero bytes except the chair at bytes 35–36, here low byte 1. Byte 0
    // is the count, then one more byte, then 33 card slots from byte 2, then the chair.
    std::vector<std::uint8_t> empty(37, 0);
    empty[35] = kOwnChair;
    EXPECT_EQ(empty, declined.body);
    // Declining also lowers any raised cards.
    EXPECT_TRUE(layer->getCardLayer()->getSelectedCards().empty());

    // A report with no cards asks the own chair to fight, with a 14 s clock.
    serve(100, 9, regionalReport({}, 0, kOwnChair));
    ASSERT_TRUE(layer->getDaPanel()->isVisible());
    EXPECT_EQ(14, layer->getTurnClock(KRAVO_GameLayer::kOwnSeat)->getSecondsLeft());
    // Yes sends 1 and closes the panel at once, so the no button pressed next sends nothing.
    press(layer->getDaButton(true));
    EXPECT_EQ(1u, u32Of(expectPacket(100, 8)));
    press(layer->getDaButton(false));
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "a press on the hidden panel";

    // The fight clock answers 0 after 16 s.
    layer->onDaTurn(kOwnChair);
    // The fight turn was reopened directly on the layer. Its time-out answers 2 s after the 14 s
    // clock, at 16 s.
    wait(15.9);
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "not before 16 s";
    wait(0.2);
    const std::vector<servers::PeerPacket> sent = sentSoFar();
    ASSERT_EQ((Commands{{100, 8}}), commandsOf(sent));
    EXPECT_EQ(0u, u32Of(sent[0]));
}

TEST_F(KRAVO_GameLayerInSceneTest, AReportSendsTheSelectedGroupsAndItsTimeOutTheEmptyRecord) {
    toReport();
    ASSERT_TRUE(layer->getBaoDaoPanel()->isVisible());
    // The scene raised the reportable cards; the report button takes them.
    EXPECT_EQ(kReported, layer->getCardLayer()->getSelectedCards());
    // On reaching the report question, the scene raised the seven 3s it can report. kReported
    // lists them higher id first, as the hand is ordered.
    EXPECT_TRUE(layer->getBaoDaoReportButton()->isEnabled());
    press(layer->getBaoDaoReportButton());
    // The record holds count 7 at byte 0 and 1 at byte 1. The seven ids follow from byte 2, then
    // zeros to byte 34, then the chair at 35–36.
    const servers::PeerPacket report = expectPacket(100, 7);
    ASSERT_EQ(37u, report.body.size());
    EXPECT_EQ(7, report.body[0]);
    EXPECT_EQ(1, report.body[1]);
    // The byte range is copied into ints so it compares with kReported.
    EXPECT_EQ(kReported, std::vector<int>(report.body.begin() + 2, report.body.begin() + 9));
    EXPECT_TRUE(std::all_of(report.body.begin() + 9, report.body.begin() + 35,
                            [](std::uint8_t byte) { return byte == 0; }));
    EXPECT_EQ(kOwnChair, report.body[35] | report.body[36] << 8);
    EXPECT_FALSE(layer->getBaoDaoPanel()->isVisible());
    EXPECT_TRUE(layer->getCardLayer()->getSelectedCards().empty());

    // Asked again, the player lets the clock run out: the empty record with the own chair.
    layer->onBaoDaoTurn(kOwnChair);
    // The question was reopened on the layer. 21.1 s passes the 19 s clock and its 2 s, so the
    // time-out sends the empty record.
    wait(21.1);
    std::vector<std::uint8_t> empty(37, 0);
    empty[35] = kOwnChair;
    EXPECT_EQ(empty, expectPacket(100, 7).body);
}

TEST_F(KRAVO_GameLayerInSceneTest, TheLeadTimeOutPlaysTheLowestCardAndTheFollowTimeOutPasses) {
    toOwnLead();
    ASSERT_TRUE(layer->isOwnTurnOpen());
    // A lead gets a 45 s clock and no pass button, since a leader must play.
    EXPECT_EQ(45, layer->getTurnClock(KRAVO_GameLayer::kOwnSeat)->getSecondsLeft());
    EXPECT_FALSE(layer->getPassButton()->isVisible());
    // A room probes a silent link before the socket's 31 s of silence close it; the client
    // answers the probe and the clock runs on.
    wait(30.0);
    // The probe and its answer travel over the real loopback link while the turn clock keeps
    // running.
    serve(MAIN_NET_CONTROL, SUB_NET_HEARTBEAT, {});
    expectPacket(MAIN_NET_CONTROL, SUB_NET_HEARTBEAT);
    // With the 30 s above this waits just under 48 s, the 45 s clock plus 3 s, so nothing is sent
    // yet. The 0.2 s that follows crosses that point.
    wait(17.9 - 1.0 / 60);
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "not before the clock runs out";
    wait(0.2);
    const std::vector<servers::PeerPacket> sent = sentSoFar();
    ASSERT_EQ((Commands{{100, 9}}), commandsOf(sent));
    EXPECT_EQ(std::vector<int>({0}), cardsOf(sent[0])) << "a three, the lowest card";
    EXPECT_EQ(kOwnChair, chairOf(sent[0]));

    // The room echoes the lead; the right chair follows with the big joker, the others pass.
    serve(100, 10, regionalPlay(kOwnChair, kRightChair, kSingle, {0}, 0));
    // The echoed lead, the big joker over it and two passes bring the turn back to the own chair
    // as a follower.
    serve(100, 10, regionalPlay(kRightChair, kTopChair, kSingle, {53}, 14));
    serve(100, 10, regionalPlay(kTopChair, kLeftChair, 0, {}));
    serve(100, 10, regionalPlay(kLeftChair, kOwnChair, 0, {}));
    ASSERT_TRUE(layer->isOwnTurnOpen());
    // A follower gets 25 s and the pass button. Its time-out falls 3 s after the clock, passed by
    // 28.1 s, and sends an empty play that closes the turn.
    EXPECT_EQ(25, layer->getTurnClock(KRAVO_GameLayer::kOwnSeat)->getSecondsLeft());
    EXPECT_TRUE(layer->getPassButton()->isVisible());
    wait(28.1);
    const servers::PeerPacket pass = expectPacket(100, 9);
    EXPECT_TRUE(cardsOf(pass).empty());
    EXPECT_FALSE(layer->isOwnTurnOpen());
}

TEST_F(KRAVO_GameLayerInSceneTest, TheHintPassesAtOnceWhenNothingBeatsAndARefusedPlaySendsNothing) {
    toOwnLead();
    // A play the hand does not hold is refused whole.
    logic.m_PlayerCard[kOwnChair].erase(
        std::find(logic.m_PlayerCard[kOwnChair].begin(), logic.m_PlayerCard[kOwnChair].end(), 53));
    // The big joker (53), one of the base cards, was taken out of the engine's hand while the view
    // still holds it. The play check refuses it: nothing is sent, the rule error shows and all 33
    // cards stay.
    layer->getCardLayer()->selectCards({53});
    press(layer->getPlayButton());
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "a refused play";
    EXPECT_TRUE(layer->getRuleError()->isVisible());
    EXPECT_EQ(33u, layer->getCardLayer()->getCards().size());
    // Put back so the engine's hand matches the view again.
    logic.m_PlayerCard[kOwnChair].push_back(53);

    // Card 12, a two, is played and echoed. The right chair beats it with the big joker, and the
    // two passes return the turn.
    layer->getCardLayer()->selectCards({12});
    press(layer->getPlayButton());
    EXPECT_EQ(std::vector<int>({12}), cardsOf(expectPacket(100, 9)));
    serve(100, 10, regionalPlay(kOwnChair, kRightChair, kSingle, {12}, 12));
    serve(100, 10, regionalPlay(kRightChair, kTopChair, kSingle, {53}, 14));
    serve(100, 10, regionalPlay(kTopChair, kLeftChair, 0, {}));
    serve(100, 10, regionalPlay(kLeftChair, kOwnChair, 0, {}));
    // Over the big joker nothing of the hand beats once its bombs are spent.
    logic.m_BombLimit[kOwnChair] = 0;
    ASSERT_TRUE(layer->isOwnTurnOpen());
    // With a bomb limit of 0 no bomb may be played, so nothing in hand beats the big joker. The
    // hint then sends an empty play at once and closes the turn.
    press(layer->getHintButton());
    EXPECT_TRUE(cardsOf(expectPacket(100, 9)).empty());
    EXPECT_FALSE(layer->isOwnTurnOpen());
}

TEST_F(KRAVO_GameLayerInSceneTest, HostingPlaysTheCurrentCandidateAtOnceAndTheNextTurnsByItself) {
    toOwnLead();
    // Hosting plays the current candidate at once; when leading that is one card. The hand's
    // touches are switched off while hosting.
    press(layer->getHostingButton());
    const servers::PeerPacket first = expectPacket(100, 9);
    EXPECT_EQ(1u, cardsOf(first).size());
    EXPECT_FALSE(layer->getCardLayer()->getTouchListener()->isEnabled());
    const int played = cardsOf(first).front();
    // The echo carries the played card back. Three passes make the next own turn, which hosting
    // answers without the panel or the clock.
    serve(100, 10, regionalPlay(kOwnChair, kRightChair, kSingle, {played}, 0));
    serve(100, 10, regionalPlay(kRightChair, kTopChair, 0, {}));
    serve(100, 10, regionalPlay(kTopChair, kLeftChair, 0, {}));
    serve(100, 10, regionalPlay(kLeftChair, kOwnChair, 0, {}));
    // The own turn comes round: played at once, no panel, no clock.
    EXPECT_EQ(1u, cardsOf(expectPacket(100, 9)).size());
    EXPECT_FALSE(layer->getActionPanel()->isVisible());
    EXPECT_FALSE(layer->getTurnClock(KRAVO_GameLayer::kOwnSeat)->isVisible());
    EXPECT_FALSE(layer->getCardLayer()->getTouchListener()->isEnabled());
    // Cancelling hosting gives the hand's touches back.
    press(layer->getCancelHostingButton());
    EXPECT_TRUE(layer->getCardLayer()->getTouchListener()->isEnabled());
}

TEST_F(KRAVO_GameLayerInSceneTest, ThePlayCountBoxTipsBeforeItsTargetAndClaimsThere) {
    // Byte 0 of (100, 19) at 0 keeps reports off and byte 1 at 1 turns the box on. The own user
    // has 12 plays with one box taken, so the target is 25.
    serve(100, 19, RoomBody(2).u8(0, 0).u8(1, 1));
    ASSERT_TRUE(layer->getBoxButton()->isVisible());
    EXPECT_EQ("12/25", layer->getBoxCounter()->getString()) << "12 plays, one box taken";
    // Short of the target a press only shows a tip, found under kTipTag and gone after 2 s.
    press(layer->getBoxButton());
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "no claim before the target";
    EXPECT_NE(nullptr, layer->getChildByTag(kTipTag));
    wait(2.1);
    EXPECT_EQ(nullptr, layer->getChildByTag(kTipTag));

    tagRoomUserInfo* own = game->findUser(kOwnId);
    ASSERT_NE(own, nullptr);
    // The count is raised on the user record and the box redrawn from it. 30 passes the 25 target,
    // so the glow shows.
    own->dwPlayCount = 30;
    layer->showPlayCountBox(own->dwPlayCount, own->dwBoxCount);
    EXPECT_TRUE(layer->getBoxGlow()->isVisible());
    press(layer->getBoxButton());
    // The claim is (101, 401) with a 12-byte body. The layer counts the box as taken at once, so
    // the counter moves to the next target, 50, and the glow goes.
    const servers::PeerPacket claim = expectPacket(101, 401);
    EXPECT_EQ(12u, claim.body.size());
    EXPECT_EQ(2u, own->dwBoxCount);
    EXPECT_EQ("30/50", layer->getBoxCounter()->getString());
    EXPECT_FALSE(layer->getBoxGlow()->isVisible());
}

TEST_F(KRAVO_GameLayerInSceneTest, AHandsReportIsSentOncePerConfirmationAndReadyHidesTheButton) {
    // Reports on, box off.
    serve(100, 19, RoomBody(2).u8(0, 1).u8(1, 0));
    toOwnLead();
    RegionalEnd end;
    // The right chair keeps two cards, which the end lays out in its area.
    end.score[kOwnChair] = 300;
    end.score[kRightChair] = -100;
    end.cards[kRightChair] = {7, 8};
    serve(100, 11, regionalGameEnd(end));
    ASSERT_TRUE(layer->getReportButton()->isVisible());
    EXPECT_TRUE(layer->getReadyButton()->isVisible());
    EXPECT_EQ(2u, layer->getOutCardArea(KRAVO_GameLayer::kRightSeat)->getChildrenCount());
    // The own play count rises from 12 to 13.
    EXPECT_EQ(13u, game->findUser(kOwnId)->dwPlayCount) << "a hand with a change counts";

    press(layer->getReportButton());
    KRAVO_CAlertJuBaoZuoBi* dialog = layer->getReportDialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog carries the layer's text for a report without a phone.
    EXPECT_EQ(KRAVO_GameLayer::kNoPhoneReportText, dialog->getMessageLabel()->getString());
    // Confirming sends exactly one (100, 16) whose first four bytes are the own user id.
    dialog->onReportTouch(nullptr, TouchEventType::ENDED);
    const std::vector<servers::PeerPacket> sent = sentSoFar();
    ASSERT_EQ((Commands{{100, 16}}), commandsOf(sent)) << "one report per confirmation";
    EXPECT_EQ(kOwnId, u32Of(sent[0]));

    // After a second end the report button returns. Getting ready sends (101, 2) and hides both it
    // and the ready button.
    serve(100, 11, regionalGameEnd(end));
    ASSERT_TRUE(layer->getReportButton()->isVisible());
    press(layer->getReadyButton());
    expectPacket(101, 2);
    EXPECT_FALSE(layer->getReportButton()->isVisible());
    EXPECT_FALSE(layer->getReadyButton()->isVisible());
}

TEST_F(KRAVO_GameLayerInSceneTest,
       ReadyHidesTheChangeTableButtonOnlyWhenEveryOtherSeatedUserIsReady) {
    // Each case sets the other three statuses, 3 ready and 2 seated but not ready. Users with
    // status 0 are taken out of their seats through updateUser.
    struct Case {
        const char* name;
        std::uint8_t right, top, left;  // statuses; 0: the user left
        bool hidden;
    };
    const Case cases[] = {
        {"all ready", 3, 3, 3, true},
        {"the top seat not ready", 3, 2, 3, false},
        {"the left seat not ready", 2, 3, 3, false},
        {"the others gone but one ready", 0, 3, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::pair<std::uint32_t, std::uint8_t> users[] = {
            {kRightId, c.right}, {kTopId, c.top}, {kLeftId, c.left}};
        for (const auto& user : users) game->findUser(user.first)->cbUserStatus = user.second;
        for (const auto& user : users)
            if (user.second == 0) layer->updateUser(*game->findUser(user.first));
        // Shown before each press so every case starts alike.
        layer->setChangeTableButtonVisible(true);
        // Ready always sends (101, 2). The change-table button hides only when each other user
        // still seated is ready; in the last case the only one left is ready.
        press(layer->getReadyButton());
        expectPacket(101, 2);
        EXPECT_EQ(!c.hidden, layer->getChangeTableButton()->isVisible());
    }
}

TEST_F(KRAVO_GameLayerInSceneTest, ChangingTablesKeepsTheReadyTimerAndLeavingCancelsIt) {
    RegionalEnd end;
    // An empty end offers the change-table button and starts the 10 s ready timer.
    serve(100, 11, regionalGameEnd(end));
    ASSERT_TRUE(layer->getChangeTableButton()->isVisible());
    press(layer->getChangeTableButton());
    // Changing tables sends (2, 5) with chair 65535, hides the button and empties the top seat.
    // The ready timer still fires at 10 s with (101, 2).
    EXPECT_EQ(65535, chairOf(expectPacket(2, 5))) << "a sit-down at any table";
    EXPECT_FALSE(layer->getChangeTableButton()->isVisible());
    EXPECT_EQ(0u, layer->getTopUserId());
    wait(10.1);
    expectPacket(101, 2);

    serve(100, 11, regionalGameEnd(end));
    // With status 2 leave acts at once: (2, 3) is sent, the table hides and the lobby shows. The
    // 10 s ready timer then sends nothing.
    GlobalUserData::Instance()->m_dwStatus = 2;
    press(layer->getLeaveButton());
    expectPacket(2, 3);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_TRUE(game->getLobbyLayer()->isVisible());
    wait(10.1);
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "leaving cancelled the readiness";
}

TEST_F(KRAVO_GameLayerInSceneTest, LeavingDuringAHandAsksFirstAndOutsideATableGoesToTheHall) {
    // Status 5 makes leave ask first. Pressing leave again replaces the dialog rather than
    // stacking a second one.
    GlobalUserData::Instance()->m_dwStatus = 5;
    press(layer->getLeaveButton());
    ConfirmLayer* first = layer->getLeaveDialog();
    ASSERT_NE(first, nullptr);
    press(layer->getLeaveButton());
    EXPECT_NE(first, layer->getLeaveDialog()) << "a new dialog in place of the old";
    // Declining drops the dialog and sends nothing.
    layer->onConfirmNo();
    EXPECT_EQ(nullptr, layer->getLeaveDialog());
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "a leave declined";

    // Status 1 goes to the hall without asking; the hall count rises within two frames.
    GlobalUserData::Instance()->m_dwStatus = 1;
    press(layer->getLeaveButton());
    advanceFrames(2);
    EXPECT_EQ(1, hallCount);
}

TEST_F(KRAVO_GameLayerInSceneTest, AGoneSceneIsNoLongerTheReportsScene) {
    // The report dialog remembers the scene it was opened in. Once that scene has gone back to the
    // hall and its frames have run, the remembered scene is null.
    serve(100, 19, RoomBody(2).u8(0, 1).u8(1, 0));
    serve(100, 11, regionalGameEnd(RegionalEnd()));
    press(layer->getReportButton());
    ASSERT_EQ(game, KRAVO_CAlertJuBaoZuoBi::rememberedScene());
    game->backToHall();
    advanceFrames(3);
    EXPECT_EQ(1, hallCount);
    EXPECT_EQ(nullptr, KRAVO_CAlertJuBaoZuoBi::rememberedScene());
}

}  // namespace
