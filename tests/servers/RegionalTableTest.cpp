// The regional table on its own, with a fake host: whole hands with computer players and a
// test player checked by the TableChecker, the calls and the bomb limits they set, the open
// hand, the report and the fight, the scene record, and every bad answer refused.

#include "servers/RegionalTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "servers/RegionalCommands.h"
#include "tests/servers/FakeTableHost.h"
#include "tests/servers/RegionalScriptedPlayer.h"
#include "tests/servers/RoomClient.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/TableChecker.h"

using namespace servers;
using namespace servers_test;
using test_support::readLe16;
using test_support::TableChecker;
using Kind = TableHost::SeatKind;

namespace {

// Every table here has four chairs, and the turn arithmetic `(first + i) % kChairs` below depends
// on that count.
constexpr int kChairs = 4;

// Narrows a chair index to the 16-bit form that the body builders and the player take.
std::uint16_t c(int chair) { return static_cast<std::uint16_t>(chair); }

// The chair whose deal shows the face-up card: it calls first.
int firstChair(const FakeTableHost& host) {
    // Reads the last deal packet sent to chair 0, so a deal must already have gone out; the chair
    // is the little-endian 16-bit field at byte 27.
    return readLe16(&host.lastSent(0, regional::kScSendCard)[27]);
}

// A test player at the chair answers through the host's timers.
void seatPlayer(FakeTableHost& host, RegionalTable& table, RegionalScriptedPlayer& player,
                int chair) {
    // Setting the hook replaces any earlier `onSent`, so only one test player can be seated per
    // host this way.
    host.kinds[chair] = Kind::Online;
    // The hook captures host, table and player by reference, so all three must outlive every send
    // the host makes.
    host.onSent = [&host, &table, &player, chair](int to, std::uint16_t subCmd, const Bytes& body) {
        if (to != chair) return;
        // Each packet to the chair is handed to the player as main command 100, the table's game
        // command.
        for (const RegionalScriptedPlayer::Answer& answer : player.onPacket(100, subCmd, body)) {
            // Each answer is captured by copy because the vector from `onPacket` dies after the
            // loop; the zero-delay timer delivers it from the host's timer loop rather than from
            // inside the table's own send.
            host.timers().schedule(std::chrono::milliseconds(0), [&host, &table, chair, answer] {
                // Answers with main command 101 are ready requests and go straight to
                // `table.ready`; all others arrive as client packets.
                if (answer.mainCmd == 101)
                    table.ready(chair);
                else
                    host.fromClient(table, chair, answer.subCmd, answer.body);
            });
        }
    };
}

// Every chair acknowledges the deal by hand.
void acknowledgeDeal(FakeTableHost& host, RegionalTable& table) {
    // Each chair sends its own chair number in the acknowledgement body.
    for (int chair = 0; chair < kChairs; ++chair)
        host.fromClient(table, chair, regional::kCsSendCardOver, chairAckBody(c(chair)));
}

// Calls in turn from the first chair: `calls` by chair.
void callAround(FakeTableHost& host, RegionalTable& table, const std::vector<int>& calls) {
    // `calls` is indexed by chair, not by turn: with first chair 2 the calls go out in the order
    // calls[2], calls[3], calls[0], calls[1].
    const int first = firstChair(host);
    for (int i = 0; i < kChairs; ++i) {
        const int chair = (first + i) % kChairs;
        host.fromClient(table, chair, regional::kCsJiaoZhuang,
                        u32Body(static_cast<std::uint32_t>(calls[chair])));
    }
}

// Takes a copy and sorts it, so two card lists compare equal regardless of their order.
std::vector<int> sorted(std::vector<int> cards) {
    std::sort(cards.begin(), cards.end());
    return cards;
}

}  // namespace

// The seed picks the player's chair and its choices: seed 3 seats it at chair 3 with `openHand` 1
// and `fight` 1, and seed 4 at chair 0 with `openHand` 0 and `fight` 0.
TEST(RegionalTable, HandsWithComputerPlayersAndATestPlayerEndCleanAndZeroSum) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The same 7 is handed to the table and to the checker below, so both describe one table.
        FakeTableHost host(kChairs, 7);
        RegionalTable table(host, 7, quickSettings(seed));
        const int chair = static_cast<int>(seed % kChairs);
        RegionalScriptedPlayer player(c(chair));
        player.openHand = seed % 2;
        player.fight = (seed / 2) % 2;
        seatPlayer(host, table, player, chair);
        // Only the other chairs are readied here; the player's chair is left to its own answers,
        // which `seatPlayer` routes to `ready` when their main command is 101.
        host.onHandEnded = [&] {
            host.timers().schedule(std::chrono::milliseconds(0), [&] {
                for (int other = 0; other < kChairs; ++other)
                    if (other != chair) table.ready(other);
            });
        };
        readyAll(table);
        // Two ended hands show that a second hand was dealt and played after the first.
        ASSERT_TRUE(host.driveUntil([&] { return host.ended.size() == 2; }));
        const TableChecker::Report report = TableChecker::regional(host.transcript, 7);
        EXPECT_TRUE(report.clean()) << report.text();
        EXPECT_EQ(2, report.finished);
        // The streamed message is evaluated only when the expectation fails, so `front()` is read
        // only when the list is non-empty.
        EXPECT_TRUE(host.rejections.empty()) << host.rejections.front();
    }
}

// The probe only needs the deal packet that chair 0 receives; the loop stops at the first seed
// whose deal names chair 0.
TEST(RegionalTable, TheFirstChairWithTheHighestCallBanksAndTheCallsSetTheBombLimits) {
    // A seed whose first caller is chair 0, so that the calls below go round in chair order.
    std::uint32_t seed = 1;
    for (;; ++seed) {
        FakeTableHost probe(kChairs);
        probe.kinds[0] = Kind::Online;
        RegionalTable table(probe, 0, quickSettings(seed));
        readyAll(table);
        if (firstChair(probe) == 0) break;
    }
    // Calls and limits are listed by chair; in the rows below, the banker's limit and any call of
    // 3 read 255, a losing call of 2 reads 2, and every other chair reads 1.
    struct Case {
        std::vector<int> calls;
        int banker;
        std::vector<int> limits;
    };
    // The second row shows ties: chairs 1 and 3 both call 3, and chair 1 banks because it called
    // first.
    const Case cases[] = {
        {{0, 1, 2, 3}, 3, {1, 1, 2, 255}},
        {{0, 3, 0, 3}, 1, {1, 255, 1, 255}},
        {{1, 2, 0, 0}, 1, {1, 255, 1, 1}},
        {{3, 0, 0, 0}, 0, {255, 1, 1, 1}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("banker " + std::to_string(test.banker));
        FakeTableHost host(kChairs);
        host.seatAll(Kind::Online);
        RegionalTable table(host, 0, quickSettings(seed));
        readyAll(table);
        acknowledgeDeal(host, table);
        // Chair 2 receives the opening of the calls once all four acknowledgements are in.
        const Bytes opening = host.lastSent(2, regional::kScJiaoZhuang);
        EXPECT_EQ((Bytes{0, 0, 0xFF, 0xFF, 0, 0}), opening)
            << "a new round of calls, chair 0 first";
        callAround(host, table, test.calls);
        // The base-card packet to chair 1 is 12 bytes, with the banker in its last two.
        const Bytes base = host.lastSent(1, regional::kScSendBaseCard);
        ASSERT_EQ(12u, base.size());
        EXPECT_EQ(test.banker, readLe16(&base[10]));
        EXPECT_EQ(regional::kPhaseBaseCards, table.phase());
        // The banker's hand grows to 33 once it has taken the base cards.
        EXPECT_EQ(33u, table.snapshot().hands[test.banker].size());
        // `false` because outside the play phase the scene record has no block of reported cards.
        const RegionalScene scene = readRegionalScene(table.sceneFor(0), false);
        EXPECT_TRUE(scene.whole);
        EXPECT_EQ(test.limits, scene.limits);
        EXPECT_EQ(test.calls, scene.calls);
        EXPECT_TRUE(host.rejections.empty());
    }

    // Nobody calls: a new hand starts.
    FakeTableHost host(kChairs);
    host.seatAll(Kind::Online);
    RegionalTable table(host, 0, quickSettings(seed));
    readyAll(table);
    acknowledgeDeal(host, table);
    callAround(host, table, {0, 0, 0, 0});
    EXPECT_EQ(regional::kPhaseSendCard, table.phase());
    const std::vector<TranscriptEntry> sent = host.sentTo(3);
    EXPECT_EQ(2, std::count_if(sent.begin(), sent.end(), [](const TranscriptEntry& e) {
                  return e.subCmd == regional::kScGameStart;
              }));
    EXPECT_EQ(2, std::count_if(sent.begin(), sent.end(), [](const TranscriptEntry& e) {
                  return e.subCmd == regional::kScSendCard;
              }));
    const TableChecker::Report report = TableChecker::regional(host.transcript, 0);
    EXPECT_TRUE(report.clean()) << report.text();
    EXPECT_EQ(2, report.deals);
}

// Seeds whose table reaches phase 3 or beyond are skipped; the first seed that ends the hand
// instead is checked.
TEST(RegionalTable, NobodyCallingWithNoPlayerHereGivesTheHandUp) {
    // Absent players call 0; a seed whose computer players hold nothing to call with.
    for (std::uint32_t seed = 1; seed < 50; ++seed) {
        FakeTableHost host(kChairs);
        host.kinds[1] = Kind::Away;
        RegionalTable table(host, 0, quickSettings(seed));
        readyAll(table);
        ASSERT_TRUE(host.driveUntil([&] { return !host.ended.empty() || table.phase() >= 3; }));
        if (table.phase() >= 3) continue;
        // A hand given up scores zero for every chair and sends no game-end packet.
        EXPECT_EQ(std::vector<std::int64_t>(kChairs, 0), host.ended[0]);
        EXPECT_EQ(regional::kPhaseFree, table.phase());
        EXPECT_TRUE(host.lastSent(0, regional::kScGameEnd).empty()) << "no hand was played";
        EXPECT_EQ(0u, host.timers().size()) << "nothing more is dealt";
        return;
    }
    // Reached only when every seed from 1 to 49 was skipped.
    ADD_FAILURE() << "every seed had a call";
}

TEST(RegionalTable, AnOpenHandAndAReportComeBeforeTheFightAndPlay) {
    // A deal in which some chair holds a reportable group.
    int banker = -1;
    std::uint32_t seed = 1;
    // A deal qualifies when some chair's value counts hold 7 or more among the first 13 entries;
    // the `for` step raises the seed once more after the find, so finding at seed 4 leaves `seed`
    // at 5 until `--seed` below.
    for (; banker < 0; ++seed) {
        FakeTableHost probe(kChairs);
        probe.kinds[0] = Kind::Online;
        RegionalTable table(probe, 0, quickSettings(seed));
        readyAll(table);
        for (int chair = 0; chair < kChairs && banker < 0; ++chair) {
            const CardValueCounts counts = CountCardValues(table.snapshot().hands[chair]);
            if (*std::max_element(counts.begin(), counts.begin() + 13) >= 7) banker = chair;
        }
        ASSERT_LT(seed, 5000u);
    }
    --seed;
    FakeTableHost host(kChairs);
    host.seatAll(Kind::Online);
    RegionalTable table(host, 0, quickSettings(seed));
    readyAll(table);
    acknowledgeDeal(host, table);
    // Only the chosen chair calls, so it banks with a call of 3.
    std::vector<int> calls(kChairs, 0);
    calls[banker] = 3;
    callAround(host, table, calls);
    for (int chair = 0; chair < kChairs; ++chair)
        host.fromClient(table, chair, regional::kCsSendBaseCardOver, chairAckBody(c(chair)));
    EXPECT_EQ(banker, readLe16(host.lastSent(0, regional::kScTanda).data()));
    // Answering 1 opens the hand: the 35-byte reply carries the banker's 33 cards first.
    host.fromClient(table, banker, regional::kCsTanda, u32Body(1));
    const Bytes open = host.lastSent(2, regional::kScTandaRet);
    ASSERT_EQ(35u, open.size());
    EXPECT_EQ(table.snapshot().hands[banker], cardsOf(open, 0, 33));
    EXPECT_EQ(regional::kPhaseTandaOver, table.phase());
    host.fromClient(table, banker, regional::kCsTandaOver, {});
    ASSERT_EQ(regional::kPhaseBaoDao, table.phase());
    EXPECT_EQ(banker, readLe16(host.lastSent(1, regional::kScBaoDao).data()));

    // A separate engine works out the report from the banker's hand, so the test does not read it
    // from the table.
    KRAVO_GameLogic own;
    own.m_PlayerCard[banker] = table.snapshot().hands[banker];
    own.m_Banker = static_cast<std::int16_t>(banker);
    std::vector<int> reported;
    own.GetBaoDaoCard(c(banker), reported);
    std::uint32_t groups = 0;
    ASSERT_TRUE(KRAVO_GameLogic::IsBaoDaoCard(reported, groups));
    const Bytes report = baoDaoBody(static_cast<std::uint8_t>(groups), reported, c(banker));
    host.fromClient(table, banker, regional::kCsBaoDao, report);
    EXPECT_EQ(report, host.lastSent(3, regional::kScBaoDaoRet)) << "echoed to every seat";
    EXPECT_EQ(regional::kPhaseDa, table.phase());
    // Answering the fight question moves the table into play; its first play packet has 0xFFFF at
    // byte 0 and the banker, who leads, at byte 2.
    host.fromClient(table, banker, regional::kCsDa, u32Body(1));
    ASSERT_EQ(regional::kPhasePlay, table.phase());
    const Bytes opening = host.lastSent(0, regional::kScOutCard);
    EXPECT_EQ(0xFFFF, readLe16(&opening[0]));
    EXPECT_EQ(banker, readLe16(&opening[2]));

    // Every seat sees the banker's open hand, and in the play phase the reported cards.
    const int farmer = (banker + 1) % kChairs;
    // The chair after the banker asks for the scene, so it sees its own hand and the open one,
    // while the chair across shows 25 entries of 54 in place of its cards.
    const RegionalScene scene = readRegionalScene(table.sceneFor(farmer), true);
    EXPECT_TRUE(scene.whole);
    EXPECT_EQ(sorted(reported), sorted(scene.reported));
    EXPECT_EQ(table.snapshot().hands[banker], scene.hands[banker]);
    EXPECT_EQ(table.snapshot().hands[farmer], scene.hands[farmer]);
    EXPECT_EQ(std::vector<int>(25, 54), scene.hands[(banker + 2) % kChairs]);
    EXPECT_EQ(banker, scene.current);

    // The computer players finish it: the banker keeps his reported groups whole.
    host.seatAll(Kind::Computer);
    table.seatChanged(banker);
    ASSERT_TRUE(host.driveUntil([&] { return host.ended.size() == 1; }));
    // Counts the plays sent to chair 0 whose type field at byte 4 reads 9.
    int bombs = 0;
    for (const TranscriptEntry& entry : host.sentTo(0))
        if (entry.subCmd == regional::kScOutCard && test_support::readLe32(&entry.body[4]) == 9)
            ++bombs;
    // Each share doubles per counted play: with none it is 10 × 3 × 4 = 120 and the banker's is
    // 360; with one it is 240 and 720.
    const std::int64_t share = 10 * 3 * (std::int64_t{1} << (2 + bombs));
    for (int chair = 0; chair < kChairs; ++chair)
        EXPECT_EQ(chair == banker ? 3 * share : share, std::abs(host.ended[0][chair]));
    const TableChecker::Report checked = TableChecker::regional(host.transcript, 0);
    EXPECT_TRUE(checked.clean()) << checked.text();
    EXPECT_TRUE(host.rejections.empty());
}

TEST(RegionalTable, RefusesEveryBadAnswerWithoutMovingOn) {
    FakeTableHost host(kChairs);
    host.seatAll(Kind::Online);
    RegionalTable table(host, 0, quickSettings(17));
    readyAll(table);
    acknowledgeDeal(host, table);
    const int first = firstChair(host);
    const int second = (first + 1) % kChairs;
    // Each bad answer must be refused and must add exactly one transcript entry, its own, with
    // nothing sent back and no phase change.
    auto refuse = [&](const std::vector<FakeTableHost::BadAnswer>& bad) {
        for (const FakeTableHost::BadAnswer& b : bad) {
            SCOPED_TRACE(b.why);
            const std::size_t sent = host.transcript.size();
            ASSERT_TRUE(host.refuses(table, b));
            EXPECT_EQ(sent + 1, host.transcript.size()) << "only the bad answer was written down";
        }
    };
    refuse({{second, regional::kCsJiaoZhuang, u32Body(1), "a call out of turn"},
            {first, regional::kCsJiaoZhuang, u32Body(4), "the answer 4 is above 3"},
            {first, regional::kCsJiaoZhuang, Bytes(3, 0), "the answer holds 3 bytes, not 4"},
            {first, regional::kCsTanda, u32Body(0), "an open-hand answer out of turn"},
            {first, regional::kCsOutCard, regionalPassBody(c(first)), "a play out of turn"}});
    // The first chair calls 2, so later calls of 2 or 1 no longer beat the highest.
    host.fromClient(table, first, regional::kCsJiaoZhuang, u32Body(2));
    refuse({{second, regional::kCsJiaoZhuang, u32Body(2), "the call 2 does not beat the highest"},
            {second, regional::kCsJiaoZhuang, u32Body(1), "the call 1 does not beat the highest"}});
    // The others all call 0, which leaves the first chair as banker.
    for (int i = 1; i < kChairs; ++i)
        host.fromClient(table, (first + i) % kChairs, regional::kCsJiaoZhuang, u32Body(0));
    for (int chair = 0; chair < kChairs; ++chair)
        host.fromClient(table, chair, regional::kCsSendBaseCardOver, chairAckBody(c(chair)));
    ASSERT_EQ(regional::kPhaseTanda, table.phase());
    const int banker = first;
    refuse({{second, regional::kCsTanda, u32Body(0), "an open-hand answer out of turn"},
            {banker, regional::kCsTanda, u32Body(2), "the answer 2 is above 1"}});
    host.fromClient(table, banker, regional::kCsTanda, u32Body(0));
    // Declining the open hand leads to the report phase only for some deals; otherwise play begins
    // directly.
    if (table.phase() == regional::kPhaseBaoDao) {
        refuse({{banker, regional::kCsBaoDao, baoDaoBody(1, {0, 0, 0, 0, 0, 0, 0}, c(banker)),
                 "the report is not whole groups of its hand"}});
        // An empty report with zero groups, then a fight answer of 0, brings the table to play.
        host.fromClient(table, banker, regional::kCsBaoDao, baoDaoBody(0, {}, c(banker)));
        host.fromClient(table, banker, regional::kCsDa, u32Body(0));
    }
    ASSERT_EQ(regional::kPhasePlay, table.phase());
    const std::vector<int> hand = table.snapshot().hands[banker];
    int notHeld = 0;
    while (std::count(hand.begin(), hand.end(), notHeld) > 0) ++notHeld;
    // Takes the hand's last card, so the play built from it names a card the banker holds.
    const int lowest = hand.back();
    refuse({{banker, regional::kCsOutCard, regionalPassBody(c(banker)), "a pass while leading"},
            {second, regional::kCsOutCard, regionalPlayBody(c(second), 1, 1, 0, {0}),
             "a play out of turn"},
            {banker, regional::kCsOutCard, regionalPlayBody(c(banker), 1, 1, 0, {notHeld}),
             "not in its hand"},
            {banker, regional::kCsOutCard, regionalPlayBody(c(banker), 2, 1, 0, {lowest}),
             "the play's type, length or value is not that of its cards"},
            {banker, regional::kCsOutCard, regionalPlayBody(c(second), 1, 1, 0, {lowest}),
             "names another chair"},
            {banker, regional::kCsOutCard, Bytes(52, 0), "the play holds 52 bytes, not 53"}});
    const TableChecker::Report report = TableChecker::regional(host.transcript, 0);
    EXPECT_TRUE(report.clean()) << report.text();
}
