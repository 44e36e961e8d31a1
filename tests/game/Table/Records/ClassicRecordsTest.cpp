// The classic rule set's records: the game commands, the scene restore and the client's
// bodies; what each reader refuses and logs.

#include "game/Table/Records/ClassicRecords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "game/Table/Records/RegionalRecords.h"
#include "tests/game/Table/Records/WireBytes.h"

using records_test::linesLoggedBy;
using records_test::WireBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A restore of a running game: banker 1, last play by chair 2, chair 0 to play; two plays.
WireBytes sceneRestore() {
    // The 37-byte head holds the base score as a 64-bit value at 0, the three base cards at 13, 14
    // and 15, and the banker, last-out and current chair as 16-bit values at 20, 24 and 26. The 60
    // written at 14 is above 54 and comes back as 54.
    WireBytes body(37);
    body.i64(0, 50).u8(13, 3).u8(14, 60).u8(15, 54);
    body.u16(20, 1).u16(24, 2).u16(26, 0);
    const std::vector<std::uint8_t> hands[3] = {{1, 2, 3}, {4, 5, 6, 7}, {8}};
    const std::vector<std::uint8_t> played[3] = {{}, {9}, {10, 23}};
    // Each chair block is three lead bytes (1, the chair number, 0), a hand count and its cards,
    // then a last-played count and its cards. With hands of 3, 4 and 1 cards and plays of 0, 1 and
    // 2 cards, the blocks are 8, 10 and 8 bytes long. So they end at 63, where the play count
    // starts.
    for (int c = 0; c < 3; ++c) {
        body.add8(1).add8(static_cast<std::uint8_t>(c)).add8(0);
        body.add8(static_cast<std::uint8_t>(hands[c].size())).addCards(hands[c]);
        body.add8(static_cast<std::uint8_t>(played[c].size())).addCards(played[c]);
    }
    // Two play records follow the 32-bit count at 63. Each record is a chair, a second chair, a
    // one-byte card count and the cards, so 5 bytes plus its cards, and the whole body is 80
    // bytes.
    body.add32(2);
    body.add16(1).add16(2).add8(1).addCards({9});
    body.add16(2).add16(0).add8(2).addCards({10, 23});
    return body;
}

// Runs the reader inside linesLoggedBy so that every line it logs is captured. When lines is given
// it receives them, so a test can check both the record and whether nothing or exactly one line
// was logged.
std::optional<classic::tagSceneRestore> restoreOf(const WireBytes& body,
                                                  std::vector<std::string>* lines = nullptr) {
    std::optional<classic::tagSceneRestore> restore;
    const auto logged =
        linesLoggedBy([&] { restore = classic::readSceneRestore(body.data(), body.size()); });
    if (lines) *lines = logged;
    return restore;
}

}  // namespace

// The same command names carry different numbers in the two rule sets. The expected array pairs
// each case, at the same index, with its classic and regional number, so a new case needs a pair
// at the same position.
TEST(ClassicRecords, CommandNamesOfBothRuleSetsKeepTheirOwnNumbers) {
    struct Case {
        const char* name;
        std::uint16_t classic, regional;
    };
    const Case cases[] = {
        {"SEND_CARD_OVER", classic::CMD_CS_SEND_CARD_OVER, regional::CMD_CS_SEND_CARD_OVER},
        {"client OUT_CARD", classic::CMD_CS_OUT_CARD, regional::CMD_CS_OUT_CARD},
        {"server OUT_CARD", classic::CMD_SC_OUT_CARD, regional::CMD_SC_OUT_CARD},
        {"GAME_END", classic::CMD_SC_GAME_END, regional::CMD_SC_GAME_END},
        {"HOSTING", classic::CMD_SC_HOSTING, regional::CMD_SC_HOSTING},
        {"MATCH_OVER_KICK", classic::CMD_SC_MATCH_OVER_KICK, regional::CMD_SC_MATCH_OVER_KICK},
        {"ISMATCH_SERVER", classic::CMD_SC_ISMATCH_SERVER, regional::CMD_SC_ISMATCH_SERVER},
        {"JUBAO", classic::CMD_CS_JUBAO, regional::CMD_CS_JUBAO},
    };
    const std::pair<std::uint16_t, std::uint16_t> expected[] = {
        {4, 2}, {10, 9}, {10, 10}, {12, 11}, {13, 15}, {15, 12}, {16, 13}, {18, 16}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].classic, expected[i].first) << cases[i].name;
        EXPECT_EQ(cases[i].regional, expected[i].second) << cases[i].name;
    }
}

// ---------------------------------------------------------------- game commands

TEST(ClassicRecords, DealOfAnotherSizeIsLoggedAndReadWithZerosPastTheBody) {
    // This deal record is 22 bytes long, with its 17 cards at offsets 4 to 20 written as 30 to 46.
    // At this size nothing is logged.
    WireBytes deal(22);
    for (int i = 0; i < 17; ++i) deal.u8(4 + i, static_cast<std::uint8_t>(30 + i));
    EXPECT_THAT(linesLoggedBy([&] {
                    const auto cards = classic::readSendCard(deal.data(), deal.size()).cbCardData;
                    EXPECT_EQ(cards.front(), 30);
                    EXPECT_EQ(cards.back(), 46);
                }),
                IsEmpty());
    // Cutting to 19 bytes keeps cards 0 to 14 (offsets 4 to 18), so card 14 reads 30 + 14 = 44.
    // Cards 15 and 16 read as zero. The reader still returns the cards, and logs one size line.
    const WireBytes cut = deal.cut(19);
    EXPECT_THAT(linesLoggedBy([&] {
                    const auto cards = classic::readSendCard(cut.data(), cut.size()).cbCardData;
                    EXPECT_EQ(cards[14], 44);
                    EXPECT_EQ(cards[15], 0);
                    EXPECT_EQ(cards[16], 0);
                }),
                ElementsAre("____tagSendCard size err"));
}

TEST(ClassicRecords, TurnRecordsHoldAChairOfTheTable) {
    // Each reader with the offset of its chair; the chair read back as the reader gives it.
    struct Reader {
        const char* record;
        std::size_t chairOffset;
        // chairOf gives nullopt when the reader drops the record, otherwise the chair it read.
        // Some lambdas also check the other fields, which come from the shared bytes written
        // below.
        std::function<std::optional<std::uint16_t>(const WireBytes&)> chairOf;
    };
    const Reader readers[] = {
        {"CMD_SC_CALL_SCORE", 6,
         [](const WireBytes& b) -> std::optional<std::uint16_t> {
             auto r = classic::readCallScore(b.data(), b.size());
             if (!r) return std::nullopt;
             return r->wChairID;
         }},
        {"CMD_SC_CALL_SCORE_RET", 2,
         [](const WireBytes& b) -> std::optional<std::uint16_t> {
             auto r = classic::readCallScoreRet(b.data(), b.size());
             if (!r) return std::nullopt;
             EXPECT_EQ(r->cbScore, 3);
             return r->wChairID;
         }},
        {"CMD_SC_BANKER", 6,
         [](const WireBytes& b) -> std::optional<std::uint16_t> {
             auto r = classic::readBanker(b.data(), b.size());
             if (!r) return std::nullopt;
             EXPECT_EQ(r->cbBaseCard[0], 3);
             EXPECT_EQ(r->cbBaseCard[2], 5);
             EXPECT_EQ(r->cbDecided, 1);
             return r->wChairID;
         }},
        {"CMD_SC_DAO_RET", 2,
         [](const WireBytes& b) -> std::optional<std::uint16_t> {
             auto r = classic::readDaoRet(b.data(), b.size());
             if (!r) return std::nullopt;
             EXPECT_EQ(r->cbChoice, 4);
             return r->wChairID;
         }},
        {"CMD_SC_CUR_USER", 0,
         [](const WireBytes& b) -> std::optional<std::uint16_t> {
             auto r = classic::readCurUser(b.data(), b.size());
             if (!r) return std::nullopt;
             return r->wChairID;
         }},
    };
    for (const Reader& reader : readers) {
        // Bytes 0..5 carry the other fields where the record has them (bid, base cards,
        // decided, choice); the chair's own offset overrides them.
        WireBytes body(8);
        // Worked values: byte 0 is 3 (the call-score return's score and the banker's first base
        // card), byte 1 is 4 (the dao choice), byte 2 is 5 (the third base card), and byte 4 is 1
        // (the decided byte).
        body.u8(0, 3).u8(1, 4).u8(2, 5).u8(4, 1);
        // Chairs 0 and 2 lie inside the three-seat table and are read back without a log line.
        for (std::uint16_t chair : {0, 2}) {
            body.u16(reader.chairOffset, chair);
            EXPECT_THAT(
                linesLoggedBy([&] { EXPECT_EQ(reader.chairOf(body), chair) << reader.record; }),
                IsEmpty());
        }
        // Both 3 and 65535 are refused with one line naming the record and the chair. None of
        // these records takes 65535 as a chair, unlike a play's next chair.
        for (std::uint16_t chair : {3, 65535}) {
            body.u16(reader.chairOffset, chair);
            EXPECT_THAT(linesLoggedBy([&] { EXPECT_FALSE(reader.chairOf(body)) << reader.record; }),
                        ElementsAre(std::string(reader.record) + ": chair " +
                                    std::to_string(chair) + " out of range, record dropped"));
        }
        // A body that ends before its chair reads chair 0, and the fields before it.
        EXPECT_EQ(reader.chairOf(body.cut(reader.chairOffset)), 0) << reader.record;
    }
}

TEST(ClassicRecords, PlaysAndPassesHoldTheirChairsAndCounts) {
    // The play record is 34 bytes: cards from 0, the count at 20, the chair at 22 and the next
    // chair at 32.
    WireBytes play(34);
    play.u8(0, 11).u8(1, 24).u8(20, 2).u16(22, 1).u16(32, 2);
    const auto good = classic::readOutCard(play.data(), play.size());
    ASSERT_TRUE(good);
    EXPECT_EQ(good->cbCardData[0], 11);
    EXPECT_EQ(good->cbCardData[1], 24);
    EXPECT_EQ(good->cbCardCount, 2);
    EXPECT_EQ(good->wChairID, 1);
    EXPECT_EQ(good->wNextChair, 2);
    // The next chair may be 65535, while the same value in the player's chair at 22 is refused
    // below.
    EXPECT_TRUE(classic::readOutCard(WireBytes(play).u16(32, 65535).data(), 34));

    struct Bad {
        WireBytes body;
        const char* line;
    };
    // Each bad play changes one field of the good play, so each log line tells which check refused
    // it. A count of 21 is one above the 20 card slots.
    const Bad plays[] = {
        {WireBytes(play).u8(20, 21), "CMD_SC_OUT_CARD: count 21 above 20, record dropped"},
        {WireBytes(play).u16(22, 3), "CMD_SC_OUT_CARD: chair 3 out of range, record dropped"},
        {WireBytes(play).u16(22, 65535),
         "CMD_SC_OUT_CARD: chair 65535 out of range, record dropped"},
        {WireBytes(play).u16(32, 7), "CMD_SC_OUT_CARD: next chair 7 out of range, record dropped"},
    };
    for (const Bad& bad : plays)
        EXPECT_THAT(linesLoggedBy([&] { EXPECT_FALSE(classic::readOutCard(bad.body.data(), 34)); }),
                    ElementsAre(bad.line));

    // The pass record is three 16-bit chairs: the passer, the next chair and the last chair that
    // played. The last-out chair may be 65535, but 3 is refused.
    const WireBytes pass = WireBytes(6).u16(0, 2).u16(2, 0).u16(4, 65535);
    const auto passed = classic::readPassCard(pass.data(), pass.size());
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->wChairID, 2);
    EXPECT_EQ(passed->wNextChair, 0);
    EXPECT_EQ(passed->wLastOutChair, 65535);
    const WireBytes badPass = WireBytes(pass).u16(4, 3);
    EXPECT_THAT(linesLoggedBy([&] { EXPECT_FALSE(classic::readPassCard(badPass.data(), 6)); }),
                ElementsAre("CMD_SC_PASS_CARD: last-out chair 3 out of range, record dropped"));
}

TEST(ClassicRecords, GameEndReadsScoresAndRemainingCardsAndClampsCountsAbove20) {
    // The end record is 192 bytes long. It holds three 64-bit scores from 0 and twenty card slots
    // per chair from 63, with chair c's card i at 63 + 20c + i. So chair 1's last card sits at 102
    // and chair 2's first card at 103, and the counts are at 183 to 185.
    WireBytes end(192);
    end.i64(0, -200).i64(8, 100).i64(16, 100);
    end.u8(63 + 20, 41).u8(63 + 20 + 19, 42).u8(63 + 40, 43);
    end.u8(183, 0).u8(184, 20).u8(185, 1).u8(191, 0x77);
    const auto result = classic::readGameEnd(end.data(), end.size());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->lScore[0], -200);
    EXPECT_EQ(result->lScore[2], 100);
    EXPECT_EQ(result->cbCardCount[1], 20);
    EXPECT_EQ(result->cbCardData[1][0], 41);
    EXPECT_EQ(result->cbCardData[1][19], 42);
    EXPECT_EQ(result->cbCardData[2][0], 43);
    // raw is the whole body as given, compared byte for byte, including the 0x77 at 191 that no
    // named field reads.
    EXPECT_EQ(std::vector<std::uint8_t>(result->raw.begin(), result->raw.end()), end.bytes());

    // 190 bytes: logged, still taken, the last two bytes zero.
    const WireBytes cut = end.cut(190);
    std::optional<classic::tagGameEndInfo> shortEnd;
    // The line names both the expected 192 and the given 190. raw stays 192 long, and since 185 is
    // inside the cut, chair 2's count of 1 survives.
    EXPECT_THAT(linesLoggedBy([&] { shortEnd = classic::readGameEnd(cut.data(), cut.size()); }),
                ElementsAre("____tagGameEndInfo size err size=192 len=190"));
    ASSERT_TRUE(shortEnd);
    EXPECT_EQ(shortEnd->raw[189], 0);
    EXPECT_EQ(shortEnd->raw[191], 0);
    EXPECT_EQ(shortEnd->cbCardCount[2], 1);

    // A count above the 20 slots still ends the game: clamped, in the raw copy too.
    const WireBytes tooMany = WireBytes(end).u8(185, 21);
    std::optional<classic::tagGameEndInfo> clamped;
    // readOutCard drops a play whose count is above 20, but readGameEnd keeps the record and logs
    // a clamp line. The other fields, such as chair 2's first card and chair 1's score, read as
    // before.
    EXPECT_THAT(linesLoggedBy([&] { clamped = classic::readGameEnd(tooMany.data(), 192); }),
                ElementsAre("tagGameEndInfo: count 21 above 20, clamped"));
    ASSERT_TRUE(clamped);
    EXPECT_EQ(clamped->cbCardCount[2], 20);
    EXPECT_EQ(clamped->raw[185], 20);
    EXPECT_EQ(clamped->cbCardData[2][0], 43);
    EXPECT_EQ(clamped->lScore[1], 100);
}

TEST(ClassicRecords, SizeOnlyCommandsLogTheirOwnLines) {
    struct Case {
        std::uint16_t sub;
        std::size_t right;
        const char* line;
    };
    // For each of these commands only the body length is checked against right. A length of 5 is
    // wrong for all of them, and each logs its own line with the expected size and the 5 given.
    const Case cases[] = {
        {classic::CMD_SC_CHECK_SCORE_FAIL, 8, "____CMD_SC_CHECK_SCORE_FAIL size err size=8 len=5"},
        {classic::CMD_SC_HOSTING, 4, "____tagTuoGuan size err size=4 len=5"},
        {classic::CMD_SC_AUTOCARD_EN, 4, "____CMD_SC_AUTOCARD_ENn size err size=4 len=5"},
        {classic::CMD_SC_MATCH_OVER_KICK, 4, "____CMD_SC_MATCH_OVER_KICK size err size=4 len=5"},
        {classic::CMD_SC_ISMATCH_SERVER, 4, "____CMD_SC_ISMATCH_SERVER size err size=4 len=5"},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(linesLoggedBy([&] { EXPECT_TRUE(classic::checkSizeOnly(c.sub, c.right)); }),
                    IsEmpty());
        EXPECT_THAT(linesLoggedBy([&] { EXPECT_FALSE(classic::checkSizeOnly(c.sub, 5)); }),
                    ElementsAre(c.line));
    }
    // A command outside the size-only set passes checkSizeOnly at any length and logs nothing.
    EXPECT_THAT(
        linesLoggedBy([] { EXPECT_TRUE(classic::checkSizeOnly(classic::CMD_SC_OUT_CARD, 5)); }),
        IsEmpty());
}

TEST(ClassicRecords, ReportAndBoxStateReadsZerosPastAShortBody) {
    // The state is two bytes, the report switch and then the box switch. A null body of length 0
    // reads both as zero and logs 2 expected against 0 given, rather than failing.
    const std::uint8_t state[2] = {1, 2};
    EXPECT_THAT(linesLoggedBy([&] {
                    const auto read = classic::readGetJuBaoBaoXiang(state, 2);
                    EXPECT_EQ(read.cbJuBao, 1);
                    EXPECT_EQ(read.cbBaoXiang, 2);
                }),
                IsEmpty());
    EXPECT_THAT(linesLoggedBy([] {
                    const auto read = classic::readGetJuBaoBaoXiang(nullptr, 0);
                    EXPECT_EQ(read.cbJuBao, 0);
                    EXPECT_EQ(read.cbBaoXiang, 0);
                }),
                ElementsAre("CMD_SC_GETJUBAOBAOXIANG size err size=2 len=0"));
}

// ---------------------------------------------------------------- scene restore

TEST(ClassicRecords, RestoreReadsTheHeadTheChairsAndThePlays) {
    std::vector<std::string> lines;
    const auto restore = restoreOf(sceneRestore(), &lines);
    EXPECT_THAT(lines, IsEmpty());
    ASSERT_TRUE(restore);
    EXPECT_EQ(restore->lBaseScore, 50);
    // A base card of 55 or more reads as the face-down card.
    EXPECT_EQ(restore->cbBaseCard, (std::array<std::uint8_t, 3>{3, 54, 54}));
    EXPECT_EQ(restore->wBanker, 1);
    EXPECT_EQ(restore->wLastOutPlayer, 2);
    EXPECT_EQ(restore->wCurrentPlayer, 0);
    EXPECT_EQ(restore->chairs[1].cbBid, 1);
    EXPECT_EQ(restore->chairs[1].hand, (std::vector<std::uint8_t>{4, 5, 6, 7}));
    EXPECT_EQ(restore->chairs[2].lastPlayed, (std::vector<std::uint8_t>{10, 23}));
    EXPECT_TRUE(restore->chairs[0].lastPlayed.empty());
    // The count at 63 is 2 and both records lie inside the body, so both are read in order.
    ASSERT_EQ(restore->plays.size(), 2u);
    EXPECT_EQ(restore->plays[1].wChairID, 2);
    EXPECT_EQ(restore->plays[1].wSecondChair, 0);
    EXPECT_EQ(restore->plays[1].cards, (std::vector<std::uint8_t>{10, 23}));
}

TEST(ClassicRecords, RestoreShorterThanItsLayoutReadsZerosPastTheBody) {
    // An idle seat's record may stop after the base score.
    std::vector<std::string> lines;
    // Past the 8 bytes, every field, chair block and the play count read as zero. The hands and
    // the play list therefore come back empty, with no log line.
    const auto idle = restoreOf(WireBytes(8).i64(0, 40), &lines);
    EXPECT_THAT(lines, IsEmpty());
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->lBaseScore, 40);
    EXPECT_EQ(idle->wBanker, 0);
    EXPECT_TRUE(idle->chairs[2].hand.empty());
    EXPECT_TRUE(idle->plays.empty());

    // A cut anywhere reads the rest as zeros: counts of zero, chair 0.
    const WireBytes whole = sceneRestore();
    // Every size from 0 to 79 is accepted without a log line. A cut count reads its missing bytes
    // as zero, so the play list never grows past the two records written.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const auto cut = restoreOf(whole.cut(size), &lines);
        EXPECT_THAT(lines, IsEmpty()) << size;
        ASSERT_TRUE(cut) << size;
        EXPECT_EQ(cut->lBaseScore, size >= 1 ? 50 : 0) << size;  // 50 is its first byte
        EXPECT_LE(cut->plays.size(), 2u) << size;
    }
    // Chair 1's block starts at 45. The cut at 51 keeps its three lead bytes, its count of 4 at
    // 48, and cards 4 and 5 at 49 and 50. So the hand is four cards long with its last two zero,
    // and chair 2, wholly past the cut, has an empty hand.
    const auto inChairOne = restoreOf(whole.cut(37 + 8 + 6));
    ASSERT_TRUE(inChairOne);
    EXPECT_EQ(inChairOne->chairs[1].hand, (std::vector<std::uint8_t>{4, 5, 0, 0}));
    EXPECT_TRUE(inChairOne->chairs[2].hand.empty());
}

TEST(ClassicRecords, RestoreIsReadNoFurtherThanItsFirst4096Bytes) {
    // Head and chairs of zeros end at 52; a count of 1000 empty records (5 bytes each) runs
    // past 4096 inside record (4096 - 56) / 5 = 808, whether or not the body is longer.
    for (const std::size_t size : {std::size_t{56}, std::size_t{6000}}) {
        std::vector<std::string> lines;
        // The count of 1000 sits at 52 and records start at 56, so record 808 is the first to
        // cross 4096 (56 + 808 × 5 = 4096). The 56-byte and 6000-byte bodies log the same line,
        // since reading stops at 4096 either way.
        EXPECT_FALSE(restoreOf(WireBytes(size).u32(52, 1000), &lines)) << size;
        EXPECT_THAT(lines, ElementsAre("SUB_GF_SCENE: the body of 4096 bytes ends inside play "
                                       "record 808, record dropped"))
            << size;
    }
    // 808 records still fit.
    const auto fits = restoreOf(WireBytes(56).u32(52, 808));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->plays.size(), 808u);
}

TEST(ClassicRecords, RestoreCountsAreBoundedAndANegativePlayCountIsNone) {
    const WireBytes whole = sceneRestore();
    // The play count follows the 37-byte head and the chair blocks of 8, 10 and 8 bytes, at 63.
    const std::size_t playCount = 37 + 8 + 10 + 8;

    // The cut keeps the count but no records. 0xFFFFFFFF reads as a negative count, which gives no
    // plays, with no refusal and no log line.
    WireBytes negative = whole.cut(playCount + 4);
    negative.u32(playCount, 0xFFFFFFFF);
    std::vector<std::string> lines;
    const auto none = restoreOf(negative, &lines);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->plays.empty());
    EXPECT_THAT(lines, IsEmpty());

    struct Bad {
        const char* name;
        WireBytes body;
        std::string line;
    };
    // A chair block's hand count is its fourth byte, so 37 + 3 is chair 0's. Chair 1's block
    // starts at 45, and after three lead bytes, its count and four cards, its played count sits at
    // 53. In a play record the card count is byte 4, after two 16-bit chairs.
    const Bad cases[] = {
        {"a hand of 25", WireBytes(whole).u8(37 + 3, 25),
         "SUB_GF_SCENE: hand count 25 above 20, record dropped"},
        {"a last play of 21", WireBytes(whole).u8(37 + 8 + 3 + 1 + 4, 21) /* chair 1's m */,
         "SUB_GF_SCENE: played count 21 above 20, record dropped"},
        {"a record of 21 cards", WireBytes(whole).u8(playCount + 4 + 4, 21),
         "SUB_GF_SCENE: record count 21 above 20, record dropped"},
        {"a record by chair 3", WireBytes(whole).u16(playCount + 4, 3),
         "SUB_GF_SCENE: record chair 3 out of range, record dropped"},
        {"banker 3", WireBytes(whole).u16(20, 3),
         "SUB_GF_SCENE: banker 3 out of range, record dropped"},
        {"current chair 5", WireBytes(whole).u16(26, 5),
         "SUB_GF_SCENE: current chair 5 out of range, record dropped"},
    };
    // Each case changes one field of the valid restore and is refused with exactly one line.
    for (const Bad& c : cases) {
        std::vector<std::string> logged;
        EXPECT_FALSE(restoreOf(c.body, &logged)) << c.name;
        EXPECT_THAT(logged, ElementsAre(c.line)) << c.name;
    }

    // No chair anywhere is allowed where the restore may name none.
    const auto noBanker = restoreOf(WireBytes(whole).u16(20, 65535).u16(24, 65535).u16(26, 65535));
    ASSERT_TRUE(noBanker);
    EXPECT_EQ(noBanker->wBanker, 65535);
}

// ---------------------------------------------------------------- client records

TEST(ClassicRecords, BuildersLayTheirFieldsAtTheRoomsOffsets) {
    // Each built body is compared byte for byte, size included, with one laid out by hand.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> built;
        std::vector<std::uint8_t> expected;
    };
    // The dao builder writes its choice at byte 1 and leaves byte 0 zero. The out-card body is 24
    // bytes with no next chair, unlike the 34-byte play that readOutCard takes. The pass body, in
    // the pass reader's layout, names the passer as both chair and last-out chair, with 65535 as
    // the next chair.
    const Case cases[] = {
        {"send card over", classic::buildSendCardOver(1), WireBytes(2).u16(0, 1).bytes()},
        {"call score", classic::buildCallScore(3, 2), WireBytes(4).u8(0, 3).u16(2, 2).bytes()},
        {"dao", classic::buildDao(1, 2), WireBytes(4).u8(1, 1).u16(2, 2).bytes()},
        {"no dao", classic::buildDao(0, 2), WireBytes(4).u16(2, 2).bytes()},
        {"out card", classic::buildOutCard({11, 24, 53}, 1),
         WireBytes(24).u8(0, 11).u8(1, 24).u8(2, 53).u8(20, 3).u16(22, 1).bytes()},
        {"pass", classic::buildPassCard(2), WireBytes(6).u16(0, 2).u16(2, 65535).u16(4, 2).bytes()},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.name;
}

TEST(ClassicRecords, PlayOfMoreThan20CardsSendsTheFirst20) {
    // Cards 0 to 20 make a 21-card play. The builder sends cards 0 to 19, logs one line and keeps
    // the body at 24 bytes. So byte 19 is card 19, and byte 20 holds 20 as the count, not card 20.
    std::vector<int> cards(21);
    for (int i = 0; i < 21; ++i) cards[i] = i;
    std::vector<std::uint8_t> built;
    EXPECT_THAT(linesLoggedBy([&] { built = classic::buildOutCard(cards, 0); }),
                ElementsAre("CMD_CS_OUT_CARD: a play of 21 cards, only the first 20 sent"));
    ASSERT_EQ(built.size(), 24u);
    EXPECT_EQ(built[19], 19);
    EXPECT_EQ(built[20], 20);  // the count
}
