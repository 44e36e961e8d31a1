// KRAVO_GameScene: the regional game commands between a seated player's scene and a scripted room:
// the phases that admit each command, the deal, the calls with the banker and the bomb limits, the
// base cards, the open hand, the report, the plays and passes with their voices, the reported
// cards that follow the banker's plays, the end of a hand and the restore of a running hand, as
// the rule engine keeps them and the table is asked to show.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "game/Rules/KRAVO_GameLogic.h"
#include "game/Table/CardLayer.h"
#include "tests/game/Table/RegionalSceneFixture.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using test_support::commandsOf;
using test_support::contains;
using test_support::regionalBaseCards;
using test_support::regionalCall;
using test_support::regionalChair;
using test_support::regionalDeal;
using test_support::RegionalEnd;
using test_support::regionalGameEnd;
using test_support::regionalOpenHand;
using test_support::regionalPlay;
using test_support::regionalReport;
using test_support::RegionalRestore;
using test_support::regionalRestore;
using test_support::RegionalSceneTest;
using test_support::RoomBody;
using test_support::StandardOutputCapture;
using test_support::userStatus;

// The player's seat is chair 1 and the other three are named by their place around it; kNone, the
// largest uint16, marks a missing chair, such as the next chair after the last call or the
// previous chair of the start of play.
constexpr std::uint16_t kOwnChair = 1;
constexpr std::uint16_t kRightChair = 2;
constexpr std::uint16_t kTopChair = 3;
constexpr std::uint16_t kLeftChair = 0;
constexpr std::uint16_t kNone = 65535;

// Play types of the regional rules.
constexpr std::uint32_t kSingle = 1;
constexpr std::uint32_t kDouble = 2;
constexpr std::uint32_t kSingleLine = 4;
// kBomb plays are counted per chair in m_BombCount, and two of them in a row each keep the fixed
// voice 15 instead of a drawn one.
constexpr std::uint32_t kBomb = 9;

// 25 cards, not sorted: two of each of a few values and the four jokers' ids.
const std::vector<int> kDealt = {40, 3,  16, 29, 42, 5, 18, 31, 44, 52, 53, 0, 13,
                                 26, 39, 1,  14, 27, 9, 22, 35, 48, 10, 23, 36};

// Each test starts from a scene with user 7 seated in the own chair and a freshly reset rule
// engine, because KRAVO_GameLogic::Instance() is one object that keeps its fields from test to
// test.
class KRAVO_GameSceneTest : public RegionalSceneTest {
  protected:
    void SetUp() override {
        RegionalSceneTest::SetUp();
        // Stops before seating when the base fixture already failed fatally; each test then
        // re-checks HasFatalFailure before doing anything.
        if (HasFatalFailure()) return;
        seat(7, kOwnChair);
        // Reset after seating, so whatever seating left in the shared engine does not leak into a
        // test's expectations.
        logic.Reset();
    }

    // The deal of kDealt to the own chair, chair `first` calling first.
    void dealHand(std::uint16_t first = kRightChair) {
        // Main command 100, sub 3 is the deal; it is served in phase 0, the only phase that takes
        // it.
        serve(100, 3, regionalDeal(kDealt, first, kOwnChair));
    }

    // Calls of the four chairs from `first` on: values[i] by chair (first + i) % 4.
    void callAround(std::uint16_t first, const std::vector<int>& values) {
        // Worked example: first = 2 with values {0, 3, 2, 3} has chairs 2, 3, 0, 1 call in turn,
        // each naming the following chair as next, and the last call names kNone so the round
        // closes.
        for (std::size_t i = 0; i < values.size(); ++i) {
            const auto chair = static_cast<std::uint16_t>((first + i) % 4);
            const std::uint16_t next =
                i + 1 < values.size() ? static_cast<std::uint16_t>((first + i + 1) % 4) : kNone;
            serve(100, 4, regionalCall(static_cast<std::uint8_t>(values[i]), chair, next));
        }
    }

    // A hand played up to the start of play, the banker `banker` with `hand` as his 33 cards
    // (the own hand when the player is the banker).
    void toStartOfPlay(std::uint16_t banker) {
        // Phase 8 is one of the phases that take sub 10, so the start-of-play record below is
        // taken and not dropped.
        setPhase(8);
        logic.Reset();
        logic.m_Banker = static_cast<std::int16_t>(banker);
        logic.m_CurrentPlayer = static_cast<std::int16_t>(banker);
        // Every chair gets 25 placeholders (54), then the banker is overwritten with 33, the 25
        // dealt plus 8 base cards.
        for (int chair = 0; chair < 4; ++chair) logic.m_PlayerCard[chair].assign(25, 54);
        logic.m_PlayerCard[banker].assign(33, 54);
        // A play record with previous chair kNone, type 0 and no cards is the start of play: it
        // hands the first turn to the banker with the 45-second clock.
        serve(100, 10, regionalPlay(kNone, banker, 0, {}));
    }

    // A reference to the singleton, so fields set here are the very ones the scene reads and
    // writes.
    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
};

// ---- Phases ----

TEST_F(KRAVO_GameSceneTest, EachCommandIsTakenOnlyInItsPhases) {
    ASSERT_FALSE(HasFatalFailure());
    // Rejected means the scene flags a rejection, logs the tip and goes back to the hall; Dropped
    // means it logs a line and keeps its phase; DroppedSilently means it keeps its phase and logs
    // nothing.
    enum class Outside { Dropped, DroppedSilently, Rejected };
    struct Command {
        std::uint16_t sub;
        std::set<int> phases;  // the phases that take it
        int after;             // the phase once taken
        Outside outside;
        const char* text;  // the log line of a drop, the tip of a rejection
        std::function<std::vector<std::uint8_t>()> record;
        std::function<void(KRAVO_GameLogic&)> prepare;  // the state the taken record fits
    };
    // For example sub 4 is taken in phases 1 and 2 and leaves phase 2, while sub 7 is taken only
    // in phase 4 and stays there.
    const std::vector<Command> commands = {
        {3,
         {0},
         1,
         Outside::Rejected,
         "发牌状态错误!",
         [] { return regionalDeal(kDealt, kRightChair, kOwnChair); },
         [](KRAVO_GameLogic&) {}},
        {4,
         {1, 2},
         2,
         Outside::Dropped,
         "playStatus != GAME_STATE_SENDCARD && playStatus != GAME_STATE_JIAOFEN",
         [] { return regionalCall(1, kRightChair, kTopChair); },
         [](KRAVO_GameLogic& l) { l.m_CurrentPlayer = kRightChair; }},
        {5,
         {2},
         3,
         Outside::Rejected,
         "发送底牌错误1!",
         [] {
             // Eight base cards sent to chair 3; the ids only need to fill the record.
             return regionalBaseCards({1, 2, 3, 4, 5, 6, 7, 8}, kTopChair);
         },
         [](KRAVO_GameLogic&) {}},
        {6,
         {3},
         4,
         Outside::Dropped,
         "CMD_SC_TANDA : playStatus != GAME_STATE_SENDBASECARD",
         [] { return regionalChair(kTopChair); },
         [](KRAVO_GameLogic& l) { l.m_Banker = kTopChair; }},
        {7,
         {4},
         4,
         Outside::Dropped,
         "CMD_SC_TANDA_RET: playStatus != GAME_STATE_TANDA",
         [] { return regionalOpenHand(std::vector<int>(33, 5), kTopChair); },
         [](KRAVO_GameLogic& l) { l.m_Banker = kTopChair; }},
        {8,
         {2, 3, 4},
         6,
         Outside::Dropped,
         "CMD_SC_BAODAO : playStatus = ",
         [] { return regionalChair(kTopChair); },
         [](KRAVO_GameLogic& l) { l.m_Banker = l.m_CurrentPlayer = kTopChair; }},
        {9,
         {6},
         6,
         Outside::DroppedSilently,
         "",
         [] { return regionalReport({}, 0, kTopChair); },
         [](KRAVO_GameLogic& l) { l.m_Banker = l.m_CurrentPlayer = kTopChair; }},
        {10,
         {3, 4, 6, 7, 8},
         8,
         Outside::Dropped,
         "CMD_SC_OUT_CARD : playStatus=",
         [] { return regionalPlay(kNone, kTopChair, 0, {}); },
         [](KRAVO_GameLogic& l) { l.m_CurrentPlayer = kTopChair; }},
    };
    // Eight subs served in each of the nine phases 0..8, 72 cases in all, each with its own trace
    // line.
    for (const Command& command : commands) {
        for (int phase = 0; phase <= 8; ++phase) {
            SCOPED_TRACE("sub " + std::to_string(command.sub) + " in phase " +
                         std::to_string(phase));
            // A rejection takes the scene down once the hall is shown, so the next case seats the
            // player again before serving.
            if (game == nullptr) {
                seat(7, kOwnChair);
                ASSERT_FALSE(HasFatalFailure());
            }
            // The order matters: Reset after setPhase clears the engine, and prepare runs last so
            // Reset cannot undo the fields the taken record needs.
            setPhase(phase);
            logic.Reset();
            command.prepare(logic);
            const bool taken = command.phases.count(phase) != 0;
            // Kept so a rejection is checked to open the hall exactly once.
            const int hallsBefore = hallCount;
            // Captures only what the scene prints while this one record is served.
            StandardOutputCapture output;
            serve(100, command.sub, command.record());
            const std::string log = output.text();
            if (taken) {
                EXPECT_FALSE(game->hasRejected()) << log;
                EXPECT_EQ(command.after, game->getPlayStatus());
                continue;
            }
            switch (command.outside) {
                case Outside::Rejected:
                    EXPECT_TRUE(game->hasRejected());
                    EXPECT_TRUE(contains(log, command.text)) << log;
                    // The hall must have opened within 1.1 seconds of the rejection; the two extra
                    // frames let the scene finish its teardown before the next case reseats.
                    wait(1.1);
                    EXPECT_EQ(hallsBefore + 1, hallCount);
                    advanceFrames(2);
                    break;
                case Outside::Dropped:
                case Outside::DroppedSilently:
                    EXPECT_FALSE(game->hasRejected());
                    EXPECT_EQ(phase, game->getPlayStatus());
                    // A silent drop must print nothing at all, so its log is compared with the
                    // empty string.
                    if (command.outside == Outside::Dropped)
                        EXPECT_TRUE(contains(log, command.text)) << log;
                    else
                        EXPECT_EQ("", log);
                    break;
            }
        }
    }
}

// ---- The deal and the calls ----

TEST_F(KRAVO_GameSceneTest,
       TheDealGivesEveryChairTwentyFiveCardsAndIsAcknowledgedFourSecondsLater) {
    ASSERT_FALSE(HasFatalFailure());
    // What an earlier hand left in the hands does not add to the deal.
    logic.m_PlayerCard[kOwnChair] = {1, 2, 3};
    logic.m_PlayerCard[kTopChair].assign(7, 54);
    // The trailing 52 and 1 come back as m_MingCard and m_HhFlag.
    serve(100, 3, regionalDeal(kDealt, kTopChair, kOwnChair, 52, 1));
    const double dealt = now();

    std::vector<int> sorted = kDealt;
    std::sort(sorted.begin(), sorted.end());
    // The own hand is kept sorted ascending by id, whatever order the record carried.
    EXPECT_EQ(sorted, logic.m_PlayerCard[kOwnChair]);
    for (std::uint16_t chair : {kLeftChair, kRightChair, kTopChair})
        EXPECT_EQ(std::vector<int>(25, 54), logic.m_PlayerCard[chair]) << chair;
    EXPECT_EQ(kTopChair, logic.m_CurrentPlayer);
    EXPECT_EQ(kTopChair, logic.m_FirstPlayer);
    // A new deal leaves no last player, so m_LastOutPlayer is -1.
    EXPECT_EQ(-1, logic.m_LastOutPlayer);
    EXPECT_EQ(52, logic.m_MingCard);
    EXPECT_EQ(1, logic.m_HhFlag);
    EXPECT_EQ(1, game->getPlayStatus());
    // std::search only requires these six calls to appear contiguously and in this order; other
    // table calls may come before or after them.
    const std::vector<std::string> expected = {"hideReadyMarks",    "onSendCard 1",
                                               "setBaseScore 0",    "updateCardCounts 1",
                                               "showMingCard 3 52", "updateRuleMarks"};
    const auto& calls = table->calls;
    EXPECT_NE(std::search(calls.begin(), calls.end(), expected.begin(), expected.end()),
              calls.end());

    using Commands = std::vector<std::pair<int, int>>;
    // Nothing is sent at the moment of the deal.
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar()));
    // Two frames short of four seconds nothing has gone out; three more frames cross the mark and
    // the acknowledgement, sub 2 with the own chair as u16, is sent.
    wait(4.0 - 2 * kFrameSeconds);
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "not before four seconds";
    advance(3 * kFrameSeconds);
    const std::vector<servers::PeerPacket> sent = sentSoFar();
    ASSERT_EQ((Commands{{100, 2}}), commandsOf(sent));
    EXPECT_EQ(RoomBody(2).u16(0, kOwnChair).data(), sent[0].body);
    // The acknowledgement fires within two frames of exactly four seconds after the deal.
    EXPECT_NEAR(4.0, now() - dealt, 2 * kFrameSeconds);
    // Five more seconds bring no second acknowledgement.
    wait(5.0);
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "once per deal";
}

TEST_F(KRAVO_GameSceneTest, TheCallsDecideTheBankerTheBombLimitsAndThePhase) {
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        const char* name;
        std::uint16_t first;
        std::vector<int> values;  // by chair first, first + 1, ...
        int banker;
        std::vector<int> limits;  // by chair 0..3
        int phase;
    };
    // The table bears out this mapping: a call of 3 gives the limit 255, a call of 2 gives 2, and
    // a call of 0 or 1 gives 1; four zeros instead give banker 0 with limits {255, 1, 1, 1} and
    // send the phase back to 0. The fourth case traces as chairs 1, 2, 3, 0 calling 1, 3, 0, 2, so
    // chair 2 is banker with limits {2, 1, 255, 1}.
    const Case cases[] = {
        // Chairs 2, 3, 0, 1 call 0, 3, 2, 3: chair 1 is the first of the two threes.
        {"the first of two threes wins", kRightChair, {0, 3, 2, 3}, 1, {2, 255, 1, 255}, 2},
        {"0, 1, 2, 3 from chair 0", kLeftChair, {0, 1, 2, 3}, 3, {1, 1, 2, 255}, 2},
        {"four zeros", kTopChair, {0, 0, 0, 0}, 0, {255, 1, 1, 1}, 0},
        {"a three before a two", kOwnChair, {1, 3, 0, 2}, 2, {2, 1, 255, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPhase(0);
        logic.Reset();
        dealHand(c.first);
        // Table calls and voices are cleared after the deal, so only the calls' own output is
        // counted.
        table->calls.clear();
        table->sounds.clear();
        callAround(c.first, c.values);
        EXPECT_EQ(c.banker, logic.m_Banker);
        EXPECT_EQ(c.limits, std::vector<int>(logic.m_BombLimit, logic.m_BombLimit + 4));
        EXPECT_EQ(c.phase, game->getPlayStatus());
        // One voice per call, equal to the called value and in the order of the calls.
        EXPECT_EQ(c.values, table->sounds) << "each call's voice is its value";
        EXPECT_EQ(std::vector<int>(4, 1),
                  std::vector<int>(logic.m_ChairDone, logic.m_ChairDone + 4));
        // Exactly one turn prompt goes to kNone, from the last call, which names no next chair.
        EXPECT_EQ(1u, table->callsOf("onCallTurn 65535").size());
    }
}

TEST_F(KRAVO_GameSceneTest, ACallCancelsTheCallClockAndANewRoundClearsTheDoneFlagsSilently) {
    ASSERT_FALSE(HasFatalFailure());
    dealHand(kOwnChair);
    // The own call of 2 marks chair 1 with flag 2, stores the score, sets the done flag and passes
    // the turn to chair 2.
    serve(100, 4, regionalCall(2, kOwnChair, kRightChair));
    EXPECT_EQ(1u, table->callsOf("showCallFlag 1 2").size());
    EXPECT_EQ(2, logic.m_CallScore[kOwnChair]);
    EXPECT_EQ(1, logic.m_ChairDone[kOwnChair]);
    EXPECT_EQ(kRightChair, logic.m_CurrentPlayer);
    EXPECT_EQ(1u, table->callsOf("onCallTurn 2").size());
    // Chair 2 calls ten seconds into its turn, and chair 3's turn starts then. After 21.5 more
    // seconds exactly one timeout has fired: chair 3's clock ran out, while chair 2's turn, begun
    // 31.5 seconds earlier, produced none.
    wait(10.0);
    serve(100, 4, regionalCall(0, kRightChair, kTopChair));
    wait(21.5);
    // The chair 2 turn's clock was cancelled by chair 2's call; chair 3's runs out.
    EXPECT_EQ(1u, table->callsOf("onCallTimeout").size());

    table->sounds.clear();
    // A call record from chair kNone opens a new round. It clears every done flag, plays no voice,
    // leaves the stored call scores alone and gives the turn to chair 3.
    serve(100, 4, regionalCall(3, kNone, kTopChair));
    EXPECT_EQ(std::vector<int>(4, 0), std::vector<int>(logic.m_ChairDone, logic.m_ChairDone + 4));
    EXPECT_TRUE(table->sounds.empty());
    EXPECT_EQ(2, logic.m_CallScore[kOwnChair]) << "the calls themselves stay";
    EXPECT_EQ(kTopChair, logic.m_CurrentPlayer);
}

TEST_F(KRAVO_GameSceneTest, ADealAfterFourPassesStartsItsCallsAfresh) {
    ASSERT_FALSE(HasFatalFailure());
    dealHand(kOwnChair);
    // Four zeros send the phase back to 0, which lets the room deal again.
    callAround(kOwnChair, {0, 0, 0, 0});
    ASSERT_EQ(0, game->getPlayStatus());
    // The room deals again without a new start: the last round's passes are not this one's.
    dealHand(kRightChair);
    // The new deal resets every call score to 255, so the earlier passes do not count in this
    // round.
    EXPECT_EQ(std::vector<int>(4, 255), std::vector<int>(logic.m_CallScore, logic.m_CallScore + 4));
}

// ---- Base cards, open hand, report ----

TEST_F(KRAVO_GameSceneTest, TheBaseCardsGoToTheBankerAndAreAcknowledgedAtOnce) {
    ASSERT_FALSE(HasFatalFailure());
    dealHand(kOwnChair);
    // The own chair calls 3 and the rest call 0, which makes the own chair banker.
    callAround(kOwnChair, {3, 0, 0, 0});
    table->calls.clear();
    const std::vector<int> base = {2, 15, 28, 41, 4, 17, 30, 43};
    // The trailing 1 comes back as m_TlFlag.
    serve(100, 5, regionalBaseCards(base, kOwnChair, 1));
    // Unlike the deal's four-second wait, the base cards are acknowledged at once with sub 4 and
    // the own chair as u16.
    EXPECT_EQ(RoomBody(2).u16(0, kOwnChair).data(), expectPacket(100, 4).body);
    EXPECT_EQ(3, game->getPlayStatus());
    EXPECT_EQ(kOwnChair, logic.m_Banker);
    EXPECT_EQ(kOwnChair, logic.m_CurrentPlayer);
    EXPECT_EQ(1, logic.m_TlFlag);
    EXPECT_EQ(base, std::vector<int>(logic.m_BaseCard, logic.m_BaseCard + 8));
    const std::vector<int>& hand = logic.m_PlayerCard[kOwnChair];
    ASSERT_EQ(33u, hand.size());
    // The eight base cards are appended after the 25 dealt cards in the order they arrived, not
    // sorted in, giving 33.
    EXPECT_EQ(base, std::vector<int>(hand.end() - 8, hand.end()));
    // Each chair's call flag is shown again, and each chair's call value appears: 3 for the own
    // chair, 0 for the others.
    EXPECT_EQ(4u, table->callsOf("showCallFlag").size());
    EXPECT_EQ(1u, table->callsOf("showCallValue 1 3").size());
    EXPECT_EQ(1u, table->callsOf("showCallValue 2 0").size());
    const std::vector<std::string> tail = {"showBaseCards", "showRoles", "updateRuleMarks"};
    EXPECT_EQ(tail, std::vector<std::string>(table->calls.end() - 3, table->calls.end()));
}

TEST_F(KRAVO_GameSceneTest, TheOpenHandReplacesTheBankersHandAndTheOwnBankerAcknowledgesIt) {
    ASSERT_FALSE(HasFatalFailure());
    for (std::uint16_t banker : {kOwnChair, kTopChair}) {
        SCOPED_TRACE(banker);
        setPhase(3);
        logic.Reset();
        logic.m_Banker = static_cast<std::int16_t>(banker);
        logic.m_CurrentPlayer = static_cast<std::int16_t>(banker);
        logic.m_PlayerCard[banker].assign(33, 54);
        table->calls.clear();
        // Sub 6 moves phase 3 to 4 and opens the open-hand turn for the named banker.
        serve(100, 6, regionalChair(banker));
        EXPECT_EQ(4, game->getPlayStatus());
        EXPECT_EQ(1u, table->callsOf("onTandaTurn " + std::to_string(banker)).size());

        // Ids 0..32 replace the banker's 33 placeholders in this order.
        std::vector<int> open(33);
        for (int i = 0; i < 33; ++i) open[static_cast<std::size_t>(i)] = i;
        table->sounds.clear();
        serve(100, 7, regionalOpenHand(open, banker));
        EXPECT_EQ(1, logic.m_TanDa);
        EXPECT_EQ(open, logic.m_PlayerCard[banker]);
        // The open hand plays voice 14 and shows the banker's cards face up.
        EXPECT_EQ(std::vector<int>{14}, table->sounds);
        EXPECT_EQ(1u, table->callsOf("showBankerCards 1").size());
        EXPECT_EQ(1u, table->callsOf("hideTandaPanel").size());
        EXPECT_EQ("showClock -1 0", table->callsOf("showClock").front());
        const std::vector<servers::PeerPacket> sent = sentSoFar();
        using Commands = std::vector<std::pair<int, int>>;
        // Only an own banker answers, with sub 6 and an empty body; another chair's open hand
        // sends nothing.
        EXPECT_EQ((banker == kOwnChair ? Commands{{100, 6}} : Commands{}), commandsOf(sent));
        if (banker == kOwnChair && sent.size() == 1) {
            EXPECT_TRUE(sent[0].body.empty());
        }
        // 22 seconds bring no open-hand timeout, because the result cancelled that clock.
        wait(22.0);
        EXPECT_TRUE(table->callsOf("onTandaTimeout").empty()) << "the result cancelled it";
    }
}

TEST_F(KRAVO_GameSceneTest, TheReportQuestionPreselectsTheOwnReportableCardsAndTheResultIsKept) {
    ASSERT_FALSE(HasFatalFailure());
    setPhase(3);
    // The own banker holds eight sevens (value 4: ids 4, 17, 30, 43 twice) and the four jokers.
    std::vector<int> hand = {4, 17, 30, 43, 4, 17, 30, 43, 52, 53, 52, 53};
    // 21 filler cards with ids 0..3 bring the hand to 33; none of them is preselected below.
    for (int i = 0; i < 21; ++i) hand.push_back(i % 4);
    logic.m_Banker = kOwnChair;
    logic.m_CurrentPlayer = kOwnChair;
    logic.m_PlayerCard[kOwnChair] = hand;
    CardLayer* handView = table->getCardLayer();
    handView->setCards(hand);
    // Touch is switched off first, so the check after the question shows that the question itself
    // turns it on again.
    handView->getTouchListener()->setEnabled(false);
    serve(100, 8, regionalChair(kOwnChair));
    EXPECT_EQ(6, game->getPlayStatus());
    EXPECT_TRUE(handView->getTouchListener()->isEnabled());
    std::vector<int> selected = handView->getSelectedCards();
    std::sort(selected.begin(), selected.end());
    // Exactly the eight sevens and four jokers come up selected, and the filler ids 0..3 stay
    // down.
    EXPECT_EQ(std::vector<int>({4, 4, 17, 17, 30, 30, 43, 43, 52, 52, 53, 53}), selected);
    EXPECT_EQ(1u, table->callsOf("onBaoDaoTurn 1").size());

    table->sounds.clear();
    const std::vector<int> reported = {52, 53, 52, 53, 4, 17, 30, 43, 4, 17, 30, 43};
    // A report of the twelve cards in three groups; the group count is stored as m_BaoDao and the
    // cards keep the order they were sent in.
    serve(100, 9, regionalReport(reported, 3, kOwnChair));
    EXPECT_EQ(3, logic.m_BaoDao);
    EXPECT_EQ(reported, logic.m_BaoDaoCard);
    // The report plays voice 11 and then passes to the next step, the onDaTurn prompt for chair 1.
    EXPECT_EQ(std::vector<int>{11}, table->sounds);
    const std::vector<std::string> tail = {"showBankerCards 1", "playSound 11", "hideBaoDaoPanel",
                                           "onDaTurn 1", "updateRuleMarks"};
    EXPECT_EQ(tail, std::vector<std::string>(table->calls.end() - 5, table->calls.end()));
    // No report timeout follows, since the result cancelled that clock.
    wait(22.0);
    EXPECT_TRUE(table->callsOf("onBaoDaoTimeout").empty());
}

// ---- Plays ----

TEST_F(KRAVO_GameSceneTest, TheStartOfPlayGivesFortyFiveSecondsAndEveryLaterTurnTwentyFive) {
    ASSERT_FALSE(HasFatalFailure());
    // With banker 2 the start of play gives chair 2 a 45-second turn and shows all four call
    // values.
    toStartOfPlay(kRightChair);
    EXPECT_EQ(1u, table->callsOf("onPlayerTurn 2 45").size());
    EXPECT_EQ(4u, table->callsOf("showCallValue").size());
    wait(30.0);
    // Thirty seconds later chair 2 leads a single. The banker's hand drops from 33 to 32, the card
    // count is redrawn once, and chair 3 gets 25 seconds.
    serve(100, 10, regionalPlay(kRightChair, kTopChair, kSingle, {5}, 2));
    EXPECT_EQ(1u, table->callsOf("onPlayerTurn 3 25").size());
    EXPECT_EQ(1u, table->callsOf("showOutCards 2").size());
    EXPECT_EQ(32u, logic.m_PlayerCard[kRightChair].size());
    EXPECT_EQ(1u, table->callsOf("updateCardCounts 1").size());
    // A pass shows pass mark 4 on chair 3's flag and hands a 25-second turn to the own chair.
    serve(100, 10, regionalPlay(kTopChair, kOwnChair, 0, {}));
    EXPECT_EQ(1u, table->callsOf("onPlayerTurn 1 25").size());
    EXPECT_EQ(1u, table->callsOf("showCallFlag 3 4").size()) << "the pass mark";
    // The own turn began 30 seconds in, and no timeout has fired by 50 seconds. By 58.5 seconds
    // exactly one has, so the own 25-second clock ran out and the earlier turns' clocks were
    // cancelled.
    wait(20.0);
    EXPECT_TRUE(table->callsOf("onPlayTimeout").empty()) << "each turn cancelled the last clock";
    wait(8.5);
    EXPECT_EQ(1u, table->callsOf("onPlayTimeout").size());
}

TEST_F(KRAVO_GameSceneTest, PassesUpToTheLastPlayerEndTheRound) {
    ASSERT_FALSE(HasFatalFailure());
    toStartOfPlay(kTopChair);
    // Chair 3 leads a double and chairs 0 and 1 pass; chair 3 stays the last player and the table
    // is not cleared.
    serve(100, 10, regionalPlay(kTopChair, kLeftChair, kDouble, {6, 19}, 3));
    serve(100, 10, regionalPlay(kLeftChair, kOwnChair, 0, {}));
    serve(100, 10, regionalPlay(kOwnChair, kRightChair, 0, {}));
    EXPECT_EQ(kTopChair, logic.m_LastOutPlayer);
    EXPECT_TRUE(table->callsOf("clearOutCards").empty());
    table->calls.clear();
    // Reseeds the scene's voice generator, so the drawn voice is the first draw of minstd_rand(7):
    // an odd draw gives 23 and an even one 12.
    game->seedVoices(7);
    const int voice = (std::minstd_rand(7)() & 1u) ? 23 : 12;
    // The pass whose next chair is the last player ends the round: the last player is cleared and
    // chair 3 leads again.
    serve(100, 10, regionalPlay(kRightChair, kTopChair, 0, {}));
    EXPECT_EQ(-1, logic.m_LastOutPlayer);
    EXPECT_EQ(kTopChair, logic.m_CurrentPlayer);
    // The order is exact: the pass mark, clearing the played cards, resetting all four flags to
    // -1, the drawn voice, hiding the play panel, then a 25-second turn for the leader.
    const std::vector<std::string> expected = {"showCallFlag 2 4",
                                               "clearOutCards",
                                               "showCallFlag 0 -1",
                                               "showCallFlag 1 -1",
                                               "showCallFlag 2 -1",
                                               "showCallFlag 3 -1",
                                               "playSound " + std::to_string(voice),
                                               "hidePlayPanel",
                                               "onPlayerTurn 3 25"};
    EXPECT_EQ(expected, table->calls);
}

TEST_F(KRAVO_GameSceneTest, TheVoicesFollowThePlayAndTheScenesOwnGenerator) {
    ASSERT_FALSE(HasFatalFailure());
    toStartOfPlay(kOwnChair);
    constexpr std::uint32_t kSeed = 20240611;
    // `expected` replays the scene's generator with the same seed, so each drawn voice must take
    // one draw in the same order the plays are served.
    game->seedVoices(kSeed);
    std::minstd_rand expected(kSeed);
    // Each call of parity takes one draw: an odd draw picks the first voice and an even draw the
    // second.
    auto parity = [&expected](int odd, int even) { return (expected() & 1u) ? odd : even; };

    struct Step {
        std::uint16_t chair, next;
        std::uint32_t type;
        std::vector<int> cards;
        std::uint32_t value;
        int sound;  // -1: drawn from the generator (pass 23/12, follow 24/13)
        bool pass;
    };
    // Only the steps with sound -1 or -2 draw from the generator here; the fixed voices take no
    // draw in the expectation, so a draw by the scene for them would shift every later drawn
    // voice.
    const std::vector<Step> steps = {
        {kOwnChair, kRightChair, kSingle, {52}, 13, 16, false},         // leading a small joker
        {kRightChair, kTopChair, kSingle, {53}, 14, 17, false},         // following: the big joker
        {kTopChair, kLeftChair, 0, {}, 255, -1, true},                  // a pass
        {kLeftChair, kOwnChair, kBomb, {7, 20, 33, 46}, 5, 15, false},  // a bomb: only 15
        {kOwnChair, kRightChair, kBomb, {8, 21, 34, 47}, 6, 15, false},
        {kRightChair, kTopChair, 0, {}, 255, -1, true},
        {kTopChair, kLeftChair, 0, {}, 255, -1, true},
        {kLeftChair, kOwnChair, 0, {}, 255, -1, true},  // the round ends: chair 1 leads
        {kOwnChair, kRightChair, kSingleLine, {0, 1, 2, 3, 4}, 4, 7, false},
        {kRightChair, kTopChair, kSingleLine, {1, 2, 3, 4, 5}, 5, -2, false},  // follow voice
    };
    std::vector<int> wanted;
    for (const Step& step : steps) {
        serve(100, 10, regionalPlay(step.chair, step.next, step.type, step.cards, step.value));
        // The expected voice is built right after each serve, keeping the draws in step with the
        // scene's draws.
        if (step.sound == -1)
            wanted.push_back(parity(23, 12));
        else if (step.sound == -2)
            wanted.push_back(parity(24, 13));
        else
            wanted.push_back(step.sound);
    }
    EXPECT_EQ(wanted, table->sounds);
    // Each of the two bombs counts once for the chair that played it.
    EXPECT_EQ(1, logic.m_BombCount[kLeftChair]);
    EXPECT_EQ(1, logic.m_BombCount[kOwnChair]);
    EXPECT_FALSE(game->hasRejected());
}

TEST_F(KRAVO_GameSceneTest, TheReportedCardsLeaveOnlyWhenTheirGroupIsPlayedWhole) {
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<int> sevens = {4, 17, 30, 43, 4, 17, 30, 43};
    const std::vector<int> jokers = {52, 53, 52, 53};
    struct Case {
        const char* name;
        std::uint32_t type;
        std::vector<int> play;
        std::vector<int> left;  // the reported cards afterwards
    };
    // A group leaves the report only when played whole: all eight sevens take out the sevens, and
    // all four jokers take out the jokers. Seven sevens, a pair of jokers or an unreported card
    // leave all twelve.
    const Case cases[] = {
        {"seven of the eight sevens",
         kBomb,
         {4, 17, 30, 43, 4, 17, 30},
         {52, 53, 52, 53, 4, 17, 30, 43, 4, 17, 30, 43}},
        {"all eight sevens", kBomb, sevens, jokers},
        {"the four jokers together", kBomb, jokers, sevens},
        {"two jokers", kDouble, {52, 52}, {52, 53, 52, 53, 4, 17, 30, 43, 4, 17, 30, 43}},
        {"an unreported card", kSingle, {9}, {52, 53, 52, 53, 4, 17, 30, 43, 4, 17, 30, 43}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toStartOfPlay(kTopChair);
        logic.m_BaoDao = 3;
        logic.m_BaoDaoCard = {52, 53, 52, 53, 4, 17, 30, 43, 4, 17, 30, 43};
        // The banker's open hand is the twelve reported cards padded with id 9 up to 33, so every
        // played card is really present.
        std::vector<int> open = logic.m_BaoDaoCard;
        while (open.size() < 33) open.push_back(9);
        logic.m_PlayerCard[kTopChair] = open;
        // With the open hand marked, the banker's plays take the real cards out of the hand.
        logic.m_TanDa = 1;
        serve(100, 10, regionalPlay(kTopChair, kLeftChair, c.type, c.play, 4));
        EXPECT_EQ(c.left, logic.m_BaoDaoCard);
        EXPECT_FALSE(game->hasRejected());
    }
}

TEST_F(KRAVO_GameSceneTest, TheBankersPlaysTakeRealCardsFromAnOpenHandAndPlaceholdersOtherwise) {
    ASSERT_FALSE(HasFatalFailure());
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "closed");
        toStartOfPlay(kTopChair);
        // Closed, the banker's hand is 25 placeholders and the base cards appended to them.
        std::vector<int> hand(25, 54);
        // The closed hand is 25 placeholders followed by base ids 1..8, 33 cards in all.
        for (int card = 1; card <= 8; ++card) hand.push_back(card);
        if (open) {
            // Open, the ids run 0..12 three times, so id 5 sits at indices 5, 18 and 31; playing
            // {5, 5} leaves one of them and 31 cards.
            for (int i = 0; i < 33; ++i) hand[static_cast<std::size_t>(i)] = i % 13;
            logic.m_TanDa = 1;
        }
        logic.m_PlayerCard[kTopChair] = hand;
        table->calls.clear();
        serve(100, 10, regionalPlay(kTopChair, kLeftChair, kDouble, {5, 5}, 2));
        const std::vector<int>& after = logic.m_PlayerCard[kTopChair];
        ASSERT_EQ(31u, after.size());
        if (open) {
            EXPECT_EQ(1, std::count(after.begin(), after.end(), 5)) << "two of the three fives";
            EXPECT_EQ(0, after[0]) << "the rest keep their order";
        } else {
            // Closed, the play takes the first two entries, both placeholders, and leaves the rest
            // unchanged.
            EXPECT_EQ(std::vector<int>(hand.begin() + 2, hand.end()), after);
        }
        EXPECT_EQ(1u, table->callsOf("showBankerCards 1").size());
    }
}

TEST_F(KRAVO_GameSceneTest, AnOwnPlayLeavesTheHandViewOnlyWhenTheServerMadeIt) {
    ASSERT_FALSE(HasFatalFailure());
    toStartOfPlay(kOwnChair);
    const std::vector<int> hand = {0, 13, 26, 39, 1, 14, 27, 40};
    logic.m_PlayerCard[kOwnChair] = hand;
    CardLayer* handView = table->getCardLayer();
    handView->setCards(hand);

    // The player played: the table took the cards out already.
    table->ownTurnOpen = false;
    serve(100, 10, regionalPlay(kOwnChair, kRightChair, kDouble, {0, 13}, 0));
    EXPECT_EQ(hand, logic.m_PlayerCard[kOwnChair]);
    EXPECT_EQ(8u, handView->getCards().size());

    // The room played for the player while the controls were up.
    serve(100, 10, regionalPlay(kRightChair, kTopChair, 0, {}));
    serve(100, 10, regionalPlay(kTopChair, kLeftChair, 0, {}));
    serve(100, 10, regionalPlay(kLeftChair, kOwnChair, 0, {}));
    // With the controls up, the room played for the player, so {1, 14} leave both the engine's
    // hand and the view, 8 to 6.
    table->ownTurnOpen = true;
    serve(100, 10, regionalPlay(kOwnChair, kRightChair, kDouble, {1, 14}, 1));
    EXPECT_EQ(std::vector<int>({0, 13, 26, 39, 27, 40}), logic.m_PlayerCard[kOwnChair]);
    EXPECT_EQ(6u, handView->getCards().size());
}

TEST_F(KRAVO_GameSceneTest, TheLastPlayEndsTheTurnsAndTheEndGivesEachChairItsRemainingCards) {
    ASSERT_FALSE(HasFatalFailure());
    toStartOfPlay(kTopChair);
    logic.m_HhFlag = 1;
    // One card left, and a play with next chair kNone ends the turns with no further prompt.
    logic.m_PlayerCard[kTopChair].assign(1, 54);
    table->calls.clear();
    serve(100, 10, regionalPlay(kTopChair, kNone, kSingle, {44}, 7));
    EXPECT_TRUE(table->callsOf("onPlayerTurn").empty());
    // m_CurrentPlayer is signed, so kNone stored there only compares equal after the cast back to
    // uint16.
    EXPECT_EQ(kNone, static_cast<std::uint16_t>(logic.m_CurrentPlayer));

    // Chair 3 has no entry, so its remaining hand must come back empty.
    RegionalEnd end;
    end.cards[kLeftChair] = {1, 2, 3};
    end.cards[kOwnChair] = {51, 52};
    end.cards[kRightChair] = std::vector<int>(33, 9);
    end.score[kOwnChair] = -1200;
    end.score[kTopChair] = 3600;
    // Sub 11 returns the phase to 0, clears m_HhFlag, replaces each chair's hand with its
    // remaining cards and passes the scores to the table.
    serve(100, 11, regionalGameEnd(end));
    EXPECT_EQ(0, game->getPlayStatus());
    EXPECT_EQ(0, logic.m_HhFlag);
    for (int chair = 0; chair < 4; ++chair)
        EXPECT_EQ(end.cards[chair], logic.m_PlayerCard[chair]) << chair;
    EXPECT_EQ(-1200, table->lastEnd.lScore[kOwnChair]);
    EXPECT_EQ(3600, table->lastEnd.lScore[kTopChair]);
    const std::vector<std::string> tail = {"showClock -1 0", "onGameEnd 0"};
    EXPECT_EQ(tail, std::vector<std::string>(table->calls.end() - 2, table->calls.end()));
}

TEST_F(KRAVO_GameSceneTest, TheTablesAnswersGoOutAsTheRoomReadsThem) {
    ASSERT_FALSE(HasFatalFailure());
    // The call answer is sub 3 with a 4-byte u32 body; sendTanDa uses sub 5 the same way, and
    // sendDa sends sub 8 with four zero bytes.
    game->sendJiaoZhuang(2);
    EXPECT_EQ(RoomBody(4).u32(0, 2).data(), expectPacket(100, 3).body);
    game->sendTanDa(1);
    EXPECT_EQ(RoomBody(4).u32(0, 1).data(), expectPacket(100, 5).body);
    game->sendDa(0);
    EXPECT_EQ(RoomBody(4).data(), expectPacket(100, 8).body);

    regional::tagBaoDaoInfo report;
    report.cbCardCount = 4;
    report.cbGroupCount = 1;
    report.cbCardData[0] = 52;
    report.cbCardData[1] = 53;
    report.cbCardData[2] = 52;
    report.cbCardData[3] = 53;
    report.wChairID = kOwnChair;
    // The report goes out as sub 7 in the same layout as the room's report record.
    game->sendBaoDao(report);
    EXPECT_EQ(regionalReport({52, 53, 52, 53}, 1, kOwnChair), expectPacket(100, 7).body);

    // A pass goes out as sub 9, a play record from the own chair with next kNone, type 0 and no
    // cards.
    game->sendPassCard();
    EXPECT_EQ(regionalPlay(kOwnChair, kNone, 0, {}), expectPacket(100, 9).body);

    tagOutCardInfo play;
    play.nextchair = kRightChair;
    // CardTypeDouble goes out as wire type 2, the same value as kDouble.
    play.cardtype = KRAVO_CardType::CardTypeDouble;
    play.cardcount = 2;
    play.length = 1;
    play.value = 3;
    play.cards = {6, 19};
    game->sendOutCard(play, kOwnChair);
    EXPECT_EQ(regionalPlay(kOwnChair, kRightChair, kDouble, {6, 19}, 3), expectPacket(100, 9).body);

    // A count beyond the cards the play holds sends only those cards.
    play.cardcount = 40;
    StandardOutputCapture output;
    game->sendOutCard(play, kOwnChair);
    EXPECT_EQ(regionalPlay(kOwnChair, kRightChair, kDouble, {6, 19}, 3), expectPacket(100, 9).body);
    EXPECT_TRUE(contains(output.text(), "sendOutCard: a play of 40 cards holding 2 sends 2"));
}

// ---- The scene restore ----

TEST_F(KRAVO_GameSceneTest, ARestoredHandResumesItsPhase) {
    ASSERT_FALSE(HasFatalFailure());
    // Status records for the own and top chairs; the top chair's record is what later shows the
    // offline clock for the top seat.
    serve(2, 101, userStatus(kOwnId, 7, kOwnChair, 5));
    serve(2, 101, userStatus(kTopId, 7, kTopChair, 6));

    RegionalRestore running;
    running.baseScore = 80;
    running.banker = kRightChair;
    running.current = kTopChair;
    running.lastOut = kRightChair;
    running.first = kLeftChair;
    running.ming = 53;
    running.tanda = 1;
    // The right chair's entry carries the bomb count 1 and limit 255 checked after the loop; the
    // own hand {3, 52, 16, 29} must come back reordered.
    running.chairs[kLeftChair] = {1, 0, 1, 1, {54, 54}, {}};
    running.chairs[kOwnChair] = {2, 0, 2, 0, {3, 52, 16, 29}, {}};
    running.chairs[kRightChair] = {3, 1, 255, 1, {8, 9}, {}};
    running.chairs[kTopChair] = {0, 0, 1, 1, {54}, {}};

    struct Case {
        int phase;
        std::vector<std::string> expected;  // the calls after updateRuleMarks, in order
        std::uint16_t sends;                // the sub sent besides (101,5) and (100,19); 0 none
        bool plays;                         // the restore carries plays (phase 8)
    };
    // Phases 1 and 3 send the own chair's owed acknowledgement, sub 2 or sub 4. Phase 2 shows the
    // call flags and the current chair's turn. Phase 8 gives 45 seconds without plays, and with
    // plays it shows the last player's cards and gives 25.
    const std::vector<Case> cases = {
        {1, {"setBaseScore 80"}, 2, false},
        {2, {"showCallFlag 0 1", "showCallFlag 2 3", "showCallFlag 3 0", "onCallTurn 3"}, 0, false},
        {3, {"setBaseScore 80"}, 4, false},
        {4, {"onTandaTurn 3", "setBaseScore 80"}, 0, false},
        {5, {"setBaseScore 80"}, 0, false},
        {6, {"onBaoDaoTurn 3", "setBaseScore 80"}, 0, false},
        {7, {"onDaTurn 3", "setBaseScore 80"}, 0, false},
        {8, {"onPlayerTurn 3 45", "setBaseScore 80"}, 0, false},
        {8, {"showOutCards 2", "onPlayerTurn 3 25", "setBaseScore 80"}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("phase " + std::to_string(c.phase) + (c.plays ? " with plays" : ""));
        setPhase(c.phase);
        // Each case copies the running hand, adding the reported cards only in phase 8 and the
        // plays only in the last case.
        RegionalRestore restore = running;
        if (c.phase == 8) restore.reported = std::vector<int>{52, 53, 52, 53};
        if (c.plays)
            restore.plays = {{kSingle, kTopChair, 1, 2, kLeftChair, {5}},
                             {kSingle, kRightChair, 1, 6, kTopChair, {9}}};
        table->calls.clear();
        serve(101, 101, regionalRestore(restore));
        // Every restore answers first with (101, 5), carrying u32 11, and (100, 19), empty, before
        // any owed acknowledgement.
        std::vector<std::pair<int, int>> expectedSent = {{101, 5}, {100, 19}};
        if (c.sends != 0) expectedSent.emplace_back(100, c.sends);
        const std::vector<servers::PeerPacket> sent = sentSoFar();
        ASSERT_EQ(expectedSent, commandsOf(sent));
        EXPECT_EQ(RoomBody(4).u32(0, 11).data(), sent[0].body);
        EXPECT_TRUE(sent[1].body.empty());
        if (c.sends != 0) {
            EXPECT_EQ(RoomBody(2).u16(0, kOwnChair).data(), sent[2].body);
        }

        const auto& calls = table->calls;
        // Only the calls after updateRuleMarks are compared in full; the earlier ones are checked
        // one by one below.
        const auto marks = std::find(calls.begin(), calls.end(), "updateRuleMarks");
        ASSERT_NE(marks, calls.end());
        EXPECT_EQ(c.expected, std::vector<std::string>(marks + 1, calls.end()));
        EXPECT_EQ(1u, table->callsOf("onSendCard 1").size());
        EXPECT_EQ(1u, table->callsOf("showMingCard 0 53").size());
        EXPECT_EQ(1u, table->callsOf("showBankerCards 1").size());
        EXPECT_EQ(1u, table->callsOf("showOfflineClock 1 3 90").size()) << "the top seat";
        // The call values are shown only from phase 3 on.
        EXPECT_EQ(c.phase >= 3 ? 4u : 0u, table->callsOf("showCallValue").size());
        EXPECT_EQ(1u, table->callsOf("setChangeTableButtonVisible 0").size());
    }
    // These fields are read after the last case, phase 8 with two plays, so they show what that
    // restore left.
    EXPECT_EQ(80, game->getBaseScore());
    EXPECT_EQ(80, game->getRestoreHead()[0]);
    EXPECT_EQ(31, game->getRestoreHead()[31]);
    EXPECT_EQ(std::vector<int>({52, 29, 16, 3}), logic.m_PlayerCard[kOwnChair])
        << "sorted, higher value first";
    EXPECT_EQ(std::vector<int>({52, 53, 52, 53}), logic.m_BaoDaoCard);
    // Both plays are stored in order; the second one's fields come back as sent.
    ASSERT_EQ(2u, logic.m_OutCardList.size());
    EXPECT_EQ(kRightChair, logic.m_OutCardList[1].chair);
    EXPECT_EQ(kTopChair, logic.m_OutCardList[1].nextchair);
    EXPECT_EQ(6u, logic.m_OutCardList[1].value);
    EXPECT_EQ(std::vector<int>{9}, logic.m_OutCardList[1].cards);
    EXPECT_EQ(1, logic.m_BombCount[kRightChair]);
    EXPECT_EQ(255, logic.m_BombLimit[kRightChair]);
    EXPECT_EQ(kLeftChair, logic.m_FirstPlayer);
}

TEST_F(KRAVO_GameSceneTest, ARestoreAnswersTheOwnStepOnlyWhenTheOwnChairOwesIt) {
    ASSERT_FALSE(HasFatalFailure());
    serve(2, 101, userStatus(kOwnId, 7, kOwnChair, 5));
    struct Case {
        const char* name;
        int phase;
        std::uint8_t ownDone;
        std::uint16_t banker;
        std::uint16_t sends;  // 0: nothing besides (101,5) and (100,19)
        std::vector<std::uint8_t> body;
    };
    // An acknowledgement is owed only while the own done flag is 0 in phases 1 and 3. In phase 5
    // an own banker sends sub 6 with an empty body, and another banker sends nothing.
    const std::vector<Case> cases = {
        {"dealt, not acknowledged", 1, 0, kRightChair, 2, RoomBody(2).u16(0, kOwnChair)},
        {"dealt, acknowledged", 1, 1, kRightChair, 0, {}},
        {"base cards, not acknowledged", 3, 0, kRightChair, 4, RoomBody(2).u16(0, kOwnChair)},
        {"base cards, acknowledged", 3, 1, kRightChair, 0, {}},
        {"open hand over, own banker", 5, 0, kOwnChair, 6, {}},
        {"open hand over, another banker", 5, 0, kRightChair, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPhase(c.phase);
        RegionalRestore restore;
        restore.banker = c.banker;
        restore.current = kTopChair;
        // Two cards per chair keep every record well formed, so only the done flag and the banker
        // vary.
        for (auto& chair : restore.chairs) chair.hand = {5, 6};
        restore.chairs[kOwnChair].done = c.ownDone;
        serve(101, 101, regionalRestore(restore));
        std::vector<std::pair<int, int>> expected = {{101, 5}, {100, 19}};
        if (c.sends != 0) expected.emplace_back(100, c.sends);
        const std::vector<servers::PeerPacket> sent = sentSoFar();
        EXPECT_EQ(expected, commandsOf(sent));
        // The body is compared only when the commands matched, so sent.back() is never read from a
        // short or empty list.
        if (c.sends != 0 && commandsOf(sent) == expected) {
            EXPECT_EQ(c.body, sent.back().body);
        }
    }
}

TEST_F(KRAVO_GameSceneTest, RestoresWithCountsPastTheirBoundsOrBodiesCutShortAreDropped) {
    ASSERT_FALSE(HasFatalFailure());
    serve(2, 101, userStatus(kOwnId, 7, kOwnChair, 5));
    RegionalRestore base;
    base.banker = kTopChair;
    base.current = kOwnChair;
    for (auto& chair : base.chairs) chair.hand = {5, 6};

    RegionalRestore reported40 = base;
    reported40.reported = std::vector<int>(40, 4);
    RegionalRestore hand200 = base;
    hand200.chairs[kRightChair].hand.assign(200, 4);
    RegionalRestore playsPastBody = base;
    playsPastBody.plays = {{kSingle, kOwnChair, 1, 2, kRightChair, {5}}};
    // Three plays are announced but one is written, so the body ends inside the second play
    // record.
    playsPastBody.playCount = 3;
    std::vector<std::uint8_t> cutInChair2 = regionalRestore(base);
    // Traced: a 46-byte head plus two chairs of 17 bytes and 2 cards each is 84 bytes; 9 more
    // bytes end partway through chair 2.
    cutInChair2.resize(46 + 2 * (17 + 2) + 9);
    RegionalRestore chairNine = base;
    // Chair 9 lies outside chairs 0..3.
    chairNine.current = 9;

    struct Case {
        const char* name;
        int phase;
        std::vector<std::uint8_t> body;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"40 reported cards", 8, regionalRestore(reported40), "reported count 40"},
        {"a hand of 200", 3, regionalRestore(hand200), "hand count 200"},
        {"3 plays, 1 sent", 3, regionalRestore(playsPastBody), "ends inside play record 1"},
        {"cut in chair 2", 3, cutInChair2, "ends inside chair 2"},
        {"current chair 9", 3, regionalRestore(chairNine), "current chair"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPhase(c.phase);
        logic.Reset();
        // A marker hand of {1, 2, 3} and the reset banker -1 show afterwards that nothing of the
        // dropped restore was applied.
        logic.m_PlayerCard[kOwnChair] = {1, 2, 3};
        table->calls.clear();
        StandardOutputCapture output;
        serve(101, 101, c.body);
        // Even a dropped restore still answers with (101, 5) and (100, 19).
        expectPacket(101, 5);
        expectPacket(100, 19);
        EXPECT_TRUE(contains(output.text(), c.line)) << output.text();
        EXPECT_TRUE(table->calls.empty());
        EXPECT_EQ(std::vector<int>({1, 2, 3}), logic.m_PlayerCard[kOwnChair]);
        EXPECT_EQ(-1, logic.m_Banker);
        EXPECT_FALSE(game->hasRejected());
    }
}

}  // namespace
