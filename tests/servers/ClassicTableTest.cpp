// The classic table on its own, with a fake host: whole hands of computer players checked by
// the TableChecker, the flow of bids, doubling and plays answered by hand, every bad answer
// refused, and the scene record of a running hand.

#include "servers/ClassicTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "servers/ClassicCommands.h"
#include "tests/servers/FakeTableHost.h"
#include "tests/servers/RoomClient.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/TableChecker.h"

using namespace servers;
using namespace servers_test;
using test_support::TableChecker;
using Kind = TableHost::SeatKind;

namespace {

// The classic table seats three chairs; every loop and every "next chair" computation below works
// modulo this count.
constexpr int kChairs = 3;

std::uint16_t c(int chair) { return static_cast<std::uint16_t>(chair); }

// Counts only the records the table sent, so a refused or ignored answer leaves the count
// unchanged.
std::size_t sentCount(const FakeTableHost& host) {
    return static_cast<std::size_t>(
        std::count_if(host.transcript.begin(), host.transcript.end(),
                      [](const TranscriptEntry& e) { return !e.fromClient(); }));
}

// A pair counts as a bomb only when both cards are 52 or 53. Four cards count only when all are
// below 52 and share card%13; for example, {1, 14, 27, 40} all have value 1.
bool isBomb(const std::vector<int>& cards) {
    if (cards.size() == 2)
        return std::count(cards.begin(), cards.end(), 52) +
                   std::count(cards.begin(), cards.end(), 53) ==
               2;
    return cards.size() == 4 && std::all_of(cards.begin(), cards.end(), [&](int c) {
               return c % 13 == cards[0] % 13 && c < 52;
           });
}

// Every chair answers by hand: acknowledges the deal; the chair asked first is returned.
int acknowledgeDeal(FakeTableHost& host, ClassicTable& table) {
    for (int chair = 0; chair < kChairs; ++chair)
        host.fromClient(table, chair, classic::kCsSendCardOver, chairAckBody(c(chair)));
    // After every chair has acknowledged, the last call-score record sent to chair 0 names the
    // chair asked to bid at offset 6.
    return test_support::readLe16(&host.lastSent(0, classic::kScCallScore)[6]);
}

}  // namespace

TEST(ClassicTable, HandsOfComputerPlayersAndAStandInEndCleanAndZeroSum) {
    // Each seed plays four hands, and seed % 3 makes a different chair the silent online one, so
    // every chair takes that role across the seeds.
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        FakeTableHost host(kChairs, 4);
        // A connected player who never answers: the table answers for it at once.
        host.kinds[seed % kChairs] = Kind::Online;
        TableSettings settings = quickSettings(seed);
        // With a zero silent delay, the table answers for the online chair straight away instead
        // of waiting.
        settings.silentDelay = std::chrono::milliseconds(0);
        ClassicTable table(host, 4, settings);
        // Readying is queued on the host's zero-delay timer rather than done inside the end
        // notice, so the next hand is started by driveUntil's timer run.
        host.onHandEnded = [&] {
            host.timers().schedule(std::chrono::milliseconds(0), [&] { readyAll(table); });
        };
        readyAll(table);
        ASSERT_TRUE(host.driveUntil([&] { return host.ended.size() == 4; }));
        const TableChecker::Report report = TableChecker::classic(host.transcript, 4);
        EXPECT_TRUE(report.clean()) << report.text();
        EXPECT_EQ(4, report.finished);
        EXPECT_GE(report.deals, 4);
        // Requires more than six plays per hand on average across the four hands.
        EXPECT_GT(report.plays, 4 * 6);
        EXPECT_TRUE(host.rejections.empty());
        EXPECT_EQ(4, host.started);
    }
}

// A client opens the turn of the chair that every play names, the hand's last play too; a
// client that hosts its turns may answer that turn before it reads the game end. The last play
// names the chair after the one that went out, and an answer that comes between hands is
// dropped, not taken as a broken rule.
TEST(ClassicTable, TheLastPlayNamesTheNextChairAndALateAnswerIsDropped) {
    FakeTableHost host(kChairs);
    host.kinds[0] = Kind::Online;
    TableSettings settings = quickSettings(5);
    settings.silentDelay = std::chrono::milliseconds(0);
    ClassicTable table(host, 0, settings);
    readyAll(table);
    ASSERT_TRUE(host.driveUntil([&] { return host.ended.size() == 1; }));

    const Bytes last = host.lastSent(0, classic::kScOutCard);
    // A play record is 34 bytes: the chair that played is at offset 22 and the chair named next is
    // at offset 32. For example, if chair 2 goes out, chair 0 is named.
    ASSERT_EQ(34u, last.size());
    const int winner = test_support::readLe16(&last[22]);
    const int named = test_support::readLe16(&last[32]);
    EXPECT_EQ((winner + 1) % kChairs, named) << "the last play names the next chair";

    const std::size_t sent = sentCount(host);
    const std::vector<int> held = table.snapshot().hands[static_cast<std::size_t>(named)];
    // Marking every chair online keeps the table from answering for anyone, so the late play and
    // pass are the only input.
    host.kinds.assign(kChairs, Kind::Online);
    if (!held.empty())
        host.fromClient(table, named, classic::kCsOutCard, playBody({held.back()}, c(named)));
    host.fromClient(table, named, classic::kCsPassCard, passBody(c(named)));
    EXPECT_TRUE(host.rejections.empty()) << host.rejections.front();
    EXPECT_EQ(sent, sentCount(host)) << "nothing answers a late play";
    // A phase of 0 after the late answers shows that they did not restart or reopen the finished
    // hand.
    EXPECT_EQ(0, table.phase());
}

TEST(ClassicTable, StartsOnceEveryChairIsReadyAndAPlayerSits) {
    FakeTableHost host(kChairs);
    ClassicTable table(host, 0, quickSettings(3));
    readyAll(table);
    EXPECT_EQ(0, host.started) << "computer players alone play no hand";
    host.kinds[2] = Kind::Online;
    // Chair 2 is unreadied and then readied last, so no hand can start before its ready; started
    // moves from 0 to 1 exactly on that call.
    table.unready(2);
    table.ready(0);
    table.ready(1);
    EXPECT_EQ(0, host.started);
    table.ready(2);
    EXPECT_EQ(1, host.started);
    EXPECT_EQ(classic::kPhaseDealt, table.phase());
    // Each chair got its own 17 cards.
    for (int chair = 0; chair < kChairs; ++chair) {
        const std::vector<TranscriptEntry> sent = host.sentTo(chair);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(classic::kScSendCard, sent[0].subCmd);
        // A deal record is 22 bytes, with the chair's 17 cards starting at offset 4.
        ASSERT_EQ(22u, sent[0].body.size());
        EXPECT_EQ(table.snapshot().hands[chair], cardsOf(sent[0].body, 4, 17));
    }
}

TEST(ClassicTable, RefusesEveryBadAnswerWithoutMovingOn) {
    FakeTableHost host(kChairs);
    host.seatAll(Kind::Online);
    ClassicTable table(host, 0, quickSettings(11));
    readyAll(table);
    const int first = acknowledgeDeal(host, table);
    const int second = (first + 1) % kChairs;
    const int third = (first + 2) % kChairs;

    // Each bad answer must be refused with nothing sent, the turn unmoved and every hand
    // unchanged; SCOPED_TRACE names the case that failed.
    auto refuse = [&](const std::vector<FakeTableHost::BadAnswer>& bad) {
        for (const FakeTableHost::BadAnswer& b : bad) {
            SCOPED_TRACE(b.why);
            const std::size_t sent = sentCount(host);
            const TableSnapshot before = table.snapshot();
            ASSERT_TRUE(host.refuses(table, b));
            EXPECT_EQ(sent, sentCount(host)) << "nothing was sent";
            EXPECT_EQ(before.current, table.snapshot().current);
            EXPECT_EQ(before.hands, table.snapshot().hands);
        }
    };

    refuse({{second, classic::kCsCallScore, bidBody(1, c(second)), "a bid out of turn"},
            {first, classic::kCsCallScore, bidBody(4, c(first)), "the bid 4 is above 3"},
            {first, classic::kCsCallScore, bidBody(1, c(second)), "the bid names another chair"},
            {first, classic::kCsCallScore, Bytes(3, 0), "the bid holds 3 bytes, not 4"},
            {first, classic::kCsDao, daoBody(0, c(first)), "a doubling answer out of turn"},
            {first, classic::kCsOutCard, playBody({0}, c(first)), "a play out of turn"}});
    // A bid of 2 becomes the highest, so the next chair's 2 and 1 are refused; only 3 or 0 would
    // be taken.
    host.fromClient(table, first, classic::kCsCallScore, bidBody(2, c(first)));
    refuse({{second, classic::kCsCallScore, bidBody(2, c(second)),
             "the bid 2 does not beat the highest"},
            {second, classic::kCsCallScore, bidBody(1, c(second)),
             "the bid 1 does not beat the highest"}});
    host.fromClient(table, second, classic::kCsCallScore, bidBody(0, c(second)));
    host.fromClient(table, third, classic::kCsCallScore, bidBody(0, c(third)));
    // With both others passing, the chair that bid 2 becomes banker, holding 17 + 3 = 20 cards,
    // and the farmers are asked to double.
    ASSERT_EQ(classic::kPhaseDoubling, table.phase());
    EXPECT_EQ(first, table.snapshot().banker);
    EXPECT_EQ(20u, table.snapshot().hands[first].size());

    refuse(
        {{first, classic::kCsDao, daoBody(1, c(first)), "a doubling answer out of turn"},
         {second, classic::kCsDao, daoBody(1, c(third)), "names another chair"},
         {second, classic::kCsDao, daoBody(2, c(second)), "the doubling answer 2 is not 0 or 1"}});
    host.fromClient(table, second, classic::kCsDao, daoBody(0, c(second)));
    // The second farmer has already answered, so a repeat answer is out of turn until the third
    // farmer answers.
    refuse({{second, classic::kCsDao, daoBody(0, c(second)), "a doubling answer out of turn"}});
    host.fromClient(table, third, classic::kCsDao, daoBody(0, c(third)));
    ASSERT_EQ(classic::kPhasePlaying, table.phase());

    const std::vector<int> bankerHand = table.snapshot().hands[first];
    const std::vector<int> farmerHand = table.snapshot().hands[second];
    const int lowest = bankerHand.back();
    int notHeld = 0;
    while (std::find(bankerHand.begin(), bankerHand.end(), notHeld) != bankerHand.end()) ++notHeld;
    // The highest and the lowest card together are no play.
    const int otherValue = bankerHand.front();
    // Twenty copies are sent with the count byte raised to 21, so the count itself is out of
    // range.
    Bytes tooMany = playBody(std::vector<int>(20, lowest), c(first));
    tooMany[20] = 21;
    refuse({{first, classic::kCsPassCard, passBody(c(first)), "a pass while leading"},
            {second, classic::kCsOutCard, playBody({farmerHand.back()}, c(second)),
             "a play out of turn"},
            {first, classic::kCsOutCard, playBody({notHeld}, c(first)), "not in its hand"},
            {first, classic::kCsOutCard, playBody({lowest, lowest}, c(first)), "not in its hand"},
            {first, classic::kCsOutCard, playBody({lowest, otherValue}, c(first)),
             "the cards are no play"},
            {first, classic::kCsOutCard, tooMany, "the play's count 21 is not 1 to 20"},
            {first, classic::kCsOutCard, Bytes(23, 0), "the play holds 23 bytes, not 24"}});
    host.fromClient(table, first, classic::kCsOutCard, playBody({lowest}, c(first)));
    // A single 3 beats nothing lower: any card of value 3 held by the farmer does not beat it.
    std::vector<int> notBeating;
    for (int card : farmerHand)
        if (card < 52 && card % 13 <= lowest % 13) notBeating = {card};
    if (!notBeating.empty())
        refuse({{second, classic::kCsOutCard, playBody(notBeating, c(second)),
                 "does not beat the play before"}});
    Bytes badPass = passBody(c(second));
    // Zeroing byte 2 breaks the middle 65535 field, which becomes 0xFF00, while both chair fields
    // stay correct.
    badPass[2] = 0;
    refuse({{second, classic::kCsPassCard, badPass, "not {own chair, 65535, own chair}"}});
    host.fromClient(table, second, classic::kCsPassCard, passBody(c(second)));
    host.fromClient(table, third, classic::kCsPassCard, passBody(c(third)));
    // The trick is over: the banker leads again and may not pass.
    refuse({{first, classic::kCsPassCard, passBody(c(first)), "a pass while leading"}});
    const TableChecker::Report report = TableChecker::classic(host.transcript, 0);
    EXPECT_TRUE(report.clean()) << report.text();
}

TEST(ClassicTable, NobodyBiddingDealsAgain) {
    FakeTableHost host(kChairs);
    host.seatAll(Kind::Online);
    ClassicTable table(host, 0, quickSettings(5));
    readyAll(table);
    const int first = acknowledgeDeal(host, table);
    const std::vector<int> firstHand = table.snapshot().hands[0];
    // Every chair passes with 0 in turn order, starting from the chair asked first.
    for (int i = 0; i < kChairs; ++i) {
        const int chair = (first + i) % kChairs;
        host.fromClient(table, chair, classic::kCsCallScore, bidBody(0, c(chair)));
    }
    EXPECT_EQ(classic::kPhaseDealt, table.phase());
    EXPECT_NE(firstHand, table.snapshot().hands[0]) << "a fresh deck";
    EXPECT_TRUE(host.lastSent(0, classic::kScBanker).empty());
    // Chair 0 received two deal records, one for each deck, while the room still counts a single
    // started hand.
    const std::vector<TranscriptEntry> sent = host.sentTo(0);
    EXPECT_EQ(2, std::count_if(sent.begin(), sent.end(), [](const TranscriptEntry& e) {
                  return e.subCmd == classic::kScSendCard;
              }));
    EXPECT_EQ(1, host.started) << "still the same hand for the room";
    const TableChecker::Report report = TableChecker::classic(host.transcript, 0);
    EXPECT_TRUE(report.clean()) << report.text();
    EXPECT_EQ(2, report.deals);
}

TEST(ClassicTable, NobodyBiddingWithNoPlayerHereGivesTheHandUp) {
    FakeTableHost host(kChairs);
    // With every chair away and no one to bid, the hand is given up with all-zero changes and no
    // further deal is scheduled.
    host.seatAll(Kind::Away);
    ClassicTable table(host, 0, quickSettings(5));
    readyAll(table);
    ASSERT_TRUE(host.driveUntil([&] { return !host.ended.empty(); }));
    EXPECT_EQ(std::vector<std::int64_t>(kChairs, 0), host.ended[0]);
    EXPECT_EQ(classic::kPhaseFree, table.phase());
    EXPECT_TRUE(host.lastSent(0, classic::kScGameEnd).empty()) << "no hand was played";
    EXPECT_TRUE(host.timers().size() == 0) << "nothing more is dealt";
}

TEST(ClassicTable, AFarmersDoubleAsksTheBankerAndEveryDoubleAndBombDoublesTheChanges) {
    FakeTableHost host(kChairs);
    host.seatAll(Kind::Online);
    ClassicTable table(host, 0, quickSettings(21));
    readyAll(table);
    const int banker = acknowledgeDeal(host, table);
    const int farmerA = (banker + 1) % kChairs;
    const int farmerB = (banker + 2) % kChairs;
    // A bid of 3 ends the bidding at once: byte 4 is 1 and offset 6 names the new banker.
    host.fromClient(table, banker, classic::kCsCallScore, bidBody(3, c(banker)));
    const Bytes decided = host.lastSent(0, classic::kScBanker);
    ASSERT_EQ(8u, decided.size());
    EXPECT_EQ(1, decided[4]);
    EXPECT_EQ(banker, test_support::readLe16(&decided[6]));
    // A farmer's double means that, after the other farmer declines, the banker is asked again
    // with byte 4 at 0, while the first three bytes are repeated.
    host.fromClient(table, farmerA, classic::kCsDao, daoBody(1, c(farmerA)));
    host.fromClient(table, farmerB, classic::kCsDao, daoBody(0, c(farmerB)));
    const Bytes redouble = host.lastSent(0, classic::kScBanker);
    EXPECT_EQ(0, redouble[4]) << "the banker's turn to double again";
    EXPECT_EQ(std::vector<std::uint8_t>(decided.begin(), decided.begin() + 3),
              std::vector<std::uint8_t>(redouble.begin(), redouble.begin() + 3));
    EXPECT_EQ(classic::kPhaseDoubling, table.phase());
    host.fromClient(table, banker, classic::kCsDao, daoBody(1, c(banker)));
    ASSERT_EQ(classic::kPhasePlaying, table.phase());
    EXPECT_EQ(banker, test_support::readLe16(host.lastSent(0, classic::kScCurUser).data()));

    // The computer players finish the hand.
    host.seatAll(Kind::Computer);
    // After switching the kinds, seatChanged lets the table take up the banker's turn for a
    // computer player.
    table.seatChanged(banker);
    ASSERT_TRUE(host.driveUntil([&] { return host.ended.size() == 1; }));
    int bombs = 0;
    for (const TranscriptEntry& entry : host.sentTo(0))
        if (entry.subCmd == classic::kScOutCard)
            bombs += isBomb(cardsOf(entry.body, 0, entry.body[20]));
    // Base 10 times bid 3, doubled once by the farmer and once by the banker, then once more per
    // bomb. For example, one bomb gives 10 × 3 × 8 = 240 per farmer and 480 for the banker. abs is
    // used because the winner is not known in advance.
    const std::int64_t share = 10 * 3 * (std::int64_t{1} << (2 + bombs));
    const std::vector<std::int64_t>& changes = host.ended[0];
    EXPECT_EQ(share, std::abs(changes[farmerA]));
    EXPECT_EQ(share, std::abs(changes[farmerB]));
    EXPECT_EQ(2 * share, std::abs(changes[banker]));
    const TableChecker::Report report = TableChecker::classic(host.transcript, 0);
    EXPECT_TRUE(report.clean()) << report.text();
    EXPECT_EQ(1, report.finished);
}

TEST(ClassicTable, TheSceneRecordCarriesEachPhaseForTheAskingChair) {
    FakeTableHost host(kChairs);
    host.seatAll(Kind::Online);
    ClassicTable table(host, 0, quickSettings(8));
    // Even before any deal, the scene is whole and carries the base score of 10 with no hand.
    ClassicScene idle = readClassicScene(table.sceneFor(0));
    EXPECT_TRUE(idle.whole);
    EXPECT_EQ(10, idle.baseScore);
    EXPECT_TRUE(idle.chairs[0].hand.empty());

    readyAll(table);
    // Only chair 2 has acknowledged, so only its acted flag is 1; chair 1 sees its own cards,
    // while the other chairs' 17 cards and the base cards show as 54.
    host.fromClient(table, 2, classic::kCsSendCardOver, chairAckBody(2));
    ClassicScene dealt = readClassicScene(table.sceneFor(1));
    ASSERT_TRUE(dealt.whole);
    EXPECT_EQ((std::vector<int>{54, 54, 54}), dealt.baseCards);
    EXPECT_EQ(
        (std::vector<int>{0, 0, 1}),
        (std::vector<int>{dealt.chairs[0].acted, dealt.chairs[1].acted, dealt.chairs[2].acted}));
    EXPECT_EQ(table.snapshot().hands[1], dealt.chairs[1].hand);
    EXPECT_EQ(std::vector<int>(17, 54), dealt.chairs[0].hand);

    host.fromClient(table, 0, classic::kCsSendCardOver, chairAckBody(0));
    host.fromClient(table, 1, classic::kCsSendCardOver, chairAckBody(1));
    const int banker = test_support::readLe16(&host.lastSent(0, classic::kScCallScore)[6]);
    host.fromClient(table, banker, classic::kCsCallScore, bidBody(3, c(banker)));
    const int farmer = (banker + 1) % kChairs;
    ClassicScene doubling = readClassicScene(table.sceneFor(farmer));
    // While the farmers decide whether to double, current holds 0xFFFF rather than a chair.
    EXPECT_EQ(0xFFFF, doubling.current) << "the farmers' stage";
    EXPECT_EQ(banker, doubling.banker);
    EXPECT_EQ(3, doubling.chairs[banker].bid);
    EXPECT_EQ(table.snapshot().baseCards, doubling.baseCards);
    EXPECT_EQ(20u, doubling.chairs[banker].hand.size());

    host.fromClient(table, farmer, classic::kCsDao, daoBody(0, c(farmer)));
    host.fromClient(table, (banker + 2) % kChairs, classic::kCsDao,
                    daoBody(0, c((banker + 2) % kChairs)));
    // The banker leads its last card; after the farmer passes, the turn moves on to the third
    // chair.
    const int lead = table.snapshot().hands[banker].back();
    host.fromClient(table, banker, classic::kCsOutCard, playBody({lead}, c(banker)));
    host.fromClient(table, farmer, classic::kCsPassCard, passBody(c(farmer)));
    ClassicScene playing = readClassicScene(table.sceneFor(farmer));
    ASSERT_TRUE(playing.whole);
    EXPECT_EQ(classic::kPhasePlaying, table.phase());
    EXPECT_EQ(banker, playing.lastOut);
    EXPECT_EQ((banker + 2) % kChairs, playing.current);
    EXPECT_EQ(table.snapshot().hands[farmer], playing.chairs[farmer].hand);
    // The farmer sees the banker's 19 remaining cards as 54s, but sees the banker's last play in
    // the open.
    EXPECT_EQ(std::vector<int>(19, 54), playing.chairs[banker].hand);
    EXPECT_EQ(std::vector<int>{lead}, playing.chairs[banker].lastPlay);
    EXPECT_EQ(1, playing.chairs[banker].acted) << "played in this trick";
    EXPECT_EQ(0, playing.chairs[farmer].acted);
    EXPECT_EQ(1, playing.plays);
    EXPECT_EQ(std::vector<std::vector<int>>{{lead}}, playing.playCards);
}
