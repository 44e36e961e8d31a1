// The regional rule set's records: the game commands, the scene restore and the client's
// bodies; what each reader refuses, what it logs and which text the scene rejects with.

#include "game/Table/Records/RegionalRecords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/game/Table/Records/WireBytes.h"

using records_test::linesLoggedBy;
using records_test::WireBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// Where each chair block of the restore below starts, with and without the reported cards.
constexpr std::size_t RESTORE_FIXED = 46;
// The reported part is a 32-bit count plus its two cards, and it follows the head only in the play
// phase.
constexpr std::size_t REPORTED_PART = 4 + 2;
// Each chair block is 17 fixed bytes plus its hand, here of 2, 3, 0 and 1 cards.
constexpr std::size_t CHAIR_SIZES[4] = {17 + 2, 17 + 3, 17 + 0, 17 + 1};

// A restore: banker 2, chair 3 to play after chair 1's play; each chair's block with its
// call, bombs, limit, unread bytes, done flag and hand; one play record.
WireBytes sceneRestore(int playStatus) {
    // The 46-byte head holds the base score at 0 and a text at 8. The banker, current, last-out
    // and first chair are 16-bit values at 33, 35, 37 and 39. The ming card is at 41, and 1 is
    // written at each of 42 to 45.
    WireBytes body(RESTORE_FIXED);
    body.i64(0, 80).text(8, "kept with the score").u8(32, 0x99);
    body.u16(33, 2).u16(35, 3).u16(37, 1).u16(39, 0);
    body.u8(41, 17).u8(42, 1).u8(43, 1).u8(44, 1).u8(45, 1);
    // Only the play phase carries the reported cards, a count of 2 and two 52s, so every later
    // offset moves by six bytes in that phase.
    if (playStatus == regional::GAME_STATE_PLAY) body.add32(2).addCards({52, 52});
    const std::vector<std::uint8_t> hands[4] = {{1, 2}, {54, 54, 54}, {}, {5}};
    // A chair block holds the chair, a 1 and the bomb limit (255 for chair 2). Then come eight
    // bytes read back as one 64-bit value, a 0xEE byte and a done byte of 1. Last are a 32-bit
    // hand count at block offset 13 and the cards.
    for (int c = 0; c < 4; ++c) {
        body.add8(static_cast<std::uint8_t>(c)).add8(1).add8(c == 2 ? 255 : 2);
        body.add32(0x05060708).add32(0x01020304).add8(0xEE).add8(1);
        body.add32(static_cast<std::uint32_t>(hands[c].size())).addCards(hands[c]);
    }
    // One play record follows its count. It is a 32-bit 1, chair 1 as 16 bits at 4, count 1 at 6,
    // two more 32-bit values (1 and the value 5), next chair 3 at 18 and the card at 20. In the
    // play phase the body ends at 126 + 4 + 21 = 151 bytes.
    body.add32(1);
    body.add32(1).add16(1).add32(1).add32(1).add32(5).add16(3).addCards({20});
    return body;
}

// The offset of chair c's block in sceneRestore(playStatus).
std::size_t chairBlock(int c, int playStatus) {
    // Worked example: chairBlock(2, PLAY) is 46 + 6 + 19 + 20 = 91 and chairBlock(3, PLAY) is 108.
    // The 18-byte block at 108 ends at 126, where the play count starts.
    std::size_t offset =
        RESTORE_FIXED + (playStatus == regional::GAME_STATE_PLAY ? REPORTED_PART : 0);
    for (int i = 0; i < c; ++i) offset += CHAIR_SIZES[i];
    return offset;
}

// Like the classic helper, this captures the logged lines. It also passes the phase, which decides
// whether the reader expects the reported part after the head.
std::optional<regional::tagSceneRestore> restoreOf(const WireBytes& body, int playStatus,
                                                   std::vector<std::string>* lines = nullptr) {
    std::optional<regional::tagSceneRestore> restore;
    const auto logged = linesLoggedBy(
        [&] { restore = regional::readSceneRestore(body.data(), body.size(), playStatus); });
    if (lines) *lines = logged;
    return restore;
}

WireBytes outCard(std::uint16_t chair, std::uint16_t next, std::uint32_t count) {
    // The play record is 53 bytes: the chair, the next chair, then type, count, length and value
    // as 32-bit fields from 4, and up to 33 cards from 20. The loop stops at 33, so a count of 34
    // or 0xFFFFFFFF still only fills the body.
    WireBytes play(53);
    play.u16(0, chair).u16(2, next).u32(4, 2).u32(8, count).u32(12, 1).u32(16, 6);
    for (std::uint32_t i = 0; i < count && i < 33; ++i) play.u8(20 + i, 9);
    return play;
}

}  // namespace

// ---------------------------------------------------------------- lengths and texts

TEST(RegionalRecords, RecordsOfTheWrongLengthAreRefusedWithTheirLineAndText) {
    // Each case pairs a reader with the one length it accepts, the line it logs for any other
    // length, and the text that rejectionText gives for its command.
    struct Case {
        std::uint16_t sub;
        std::size_t size;
        std::function<bool(const WireBytes&)> accepted;
        std::function<std::string(std::size_t)> line;
        const char* text;
    };
    // len builds the expected line by putting the given length n between a fixed start and end.
    // The two cases with a fixed line ignore n.
    auto len = [](const char* before, const char* after = "") {
        return [=](std::size_t n) { return before + std::to_string(n) + after; };
    };
    const Case cases[] = {
        {regional::CMD_SC_SEND_CARD, 31,
         [](const WireBytes& b) { return bool(regional::readSendCard(b.data(), b.size())); },
         len("___CMD_SC_SEND_CARD size err size=31 len="), "发牌数据错误!"},
        {regional::CMD_SC_JIAOZHUANG, 6,
         [](const WireBytes& b) { return bool(regional::readJiaoZhuang(b.data(), b.size())); },
         len("____err_ tagJiaoZhuang len = ", ", size = 6"), "叫分数据错误2!"},
        {regional::CMD_SC_SEND_BASECARD, 12,
         [](const WireBytes& b) { return bool(regional::readSendBaseCard(b.data(), b.size())); },
         len("____ERR___ sizeof(tagSendBaseCard)=12, len="), "发送底牌错误2!"},
        {regional::CMD_SC_TANDA, 2,
         [](const WireBytes& b) { return bool(regional::readTanDa(b.data(), b.size())); },
         [](std::size_t) { return std::string("CMD_SC_TANDA : len != sizeof(WORD)"); },
         "摊打错误1!"},
        {regional::CMD_SC_TANDA_RET, 35,
         [](const WireBytes& b) { return bool(regional::readTandaRet(b.data(), b.size())); },
         len("CMD_SC_TANDA_RET: sizeof(tagTandInfo)=35 len="), "摊打反馈错误1!"},
        {regional::CMD_SC_BAODAO, 2,
         [](const WireBytes& b) { return bool(regional::readBaoDao(b.data(), b.size())); },
         [](std::size_t) { return std::string("CMD_SC_BAODAO : len != sizeof(WORD)"); },
         "报道错误1!"},
        {regional::CMD_SC_BAODAO_RET, 37,
         [](const WireBytes& b) { return bool(regional::readBaoDaoRet(b.data(), b.size())); },
         len("CMD_SC_BAODAO_RET : sizeof(tagBaoDaoInfo)=37 len="), "报道反馈错误1!"},
        {regional::CMD_SC_OUT_CARD, 53,
         [](const WireBytes& b) { return bool(regional::readOutCard(b.data(), b.size())); },
         len("CMD_SC_OUT_CARD :sizeof(tagoutcardbuf)=53 len="), "出牌错误1!"},
        {regional::CMD_SC_GAME_END, 265,
         [](const WireBytes& b) { return bool(regional::readGameEnd(b.data(), b.size())); },
         len("CMD_SC_GAME_END : sizeof(tagGameEndInfo)=265 len="), "游戏结束错误1!"},
        {regional::CMD_SC_HOSTING, 3,
         [](const WireBytes& b) { return regional::checkHosting(b.size()); },
         len("CMD_SC_HOSTING : __sizeof(tagHosting)=3 len="), "网络错误1!"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(regional::rejectionText(c.sub), c.text) << c.sub;
        // All zeros: chair 0 everywhere, counts 0; a valid record of each.
        EXPECT_THAT(linesLoggedBy([&] { EXPECT_TRUE(c.accepted(WireBytes(c.size))) << c.sub; }),
                    IsEmpty());
        // Length 0, one byte short and one byte long are each refused. These readers need the
        // exact size, so a longer body fails just as a shorter one does.
        for (std::size_t size : {std::size_t{0}, c.size - 1, c.size + 1}) {
            EXPECT_THAT(linesLoggedBy([&] { EXPECT_FALSE(c.accepted(WireBytes(size))) << c.sub; }),
                        ElementsAre(c.line(size)));
        }
    }
    // rejectionText gives null both for the game start command and for 16.
    EXPECT_EQ(regional::rejectionText(regional::CMD_SC_GAME_START), nullptr);
    EXPECT_EQ(regional::rejectionText(16), nullptr);
}

TEST(RegionalRecords, ScoreCheckFailureAlwaysLogsItsSize) {
    // Given 4, the line prints 4 both as size and as len.
    EXPECT_THAT(linesLoggedBy([] { regional::logCheckScoreFail(4); }),
                ElementsAre("____CMD_SC_CHECK_SCORE_FAIL size err size=4 len=4"));
}

// ---------------------------------------------------------------- the hand's records

TEST(RegionalRecords, DealReadsItsCardsAndHoldsBothChairs) {
    // The deal is 31 bytes: a flag at 0, the ming card at 1 and 25 cards at 2 to 26, with card i
    // written as 2i so card 24 reads 48. The first chair is at 27 and the chair at 29.
    WireBytes deal(31);
    deal.u8(0, 1).u8(1, 17);
    for (int i = 0; i < 25; ++i) deal.u8(2 + i, static_cast<std::uint8_t>(i * 2));
    deal.u16(27, 3).u16(29, 1);
    const auto read = regional::readSendCard(deal.data(), deal.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->cbHhFlag, 1);
    EXPECT_EQ(read->cbMingCard, 17);
    EXPECT_EQ(read->cbCardData[0], 0);
    EXPECT_EQ(read->cbCardData[24], 48);
    EXPECT_EQ(read->wFirstChair, 3);
    EXPECT_EQ(read->wChairID, 1);

    // The first chair may not be 65535 here, and 4 is outside the four seats.
    const std::pair<WireBytes, std::string> bad[] = {
        {WireBytes(deal).u16(27, 4),
         "CMD_SC_SEND_CARD: first chair 4 out of range, record dropped"},
        {WireBytes(deal).u16(27, 65535),
         "CMD_SC_SEND_CARD: first chair 65535 out of range, record dropped"},
        {WireBytes(deal).u16(29, 9), "CMD_SC_SEND_CARD: chair 9 out of range, record dropped"},
    };
    for (const auto& entry : bad) {
        const WireBytes& body = entry.first;
        EXPECT_THAT(linesLoggedBy([&] { EXPECT_FALSE(regional::readSendCard(body.data(), 31)); }),
                    ElementsAre(entry.second));
    }
}

TEST(RegionalRecords, CallsMayNameNoChairForANewRoundOrTheirEnd) {
    struct Case {
        std::uint16_t chair, next;
        const char* line;  // null: accepted
    };
    // Either chair may be 65535 and the call is kept, while 4 and 7 are refused.
    const Case cases[] = {
        {1, 2, nullptr},
        {65535, 0, nullptr},
        {3, 65535, nullptr},
        {4, 0, "tagJiaoZhuang: chair 4 out of range, record dropped"},
        {0, 7, "tagJiaoZhuang: next chair 7 out of range, record dropped"},
    };
    for (const Case& c : cases) {
        // A call is 6 bytes: the value at 0, a 0xAA at 1 that no checked field reflects, the chair
        // at 2 and the next chair at 4.
        const WireBytes body = WireBytes(6).u8(0, 3).u8(1, 0xAA).u16(2, c.chair).u16(4, c.next);
        std::optional<regional::tagJiaoZhuang> call;
        const auto lines = linesLoggedBy([&] { call = regional::readJiaoZhuang(body.data(), 6); });
        if (c.line) {
            EXPECT_FALSE(call);
            EXPECT_THAT(lines, ElementsAre(c.line));
            continue;
        }
        ASSERT_TRUE(call);
        EXPECT_EQ(call->cbValue, 3);
        EXPECT_EQ(call->wChairID, c.chair);
        EXPECT_EQ(call->wNextChair, c.next);
    }
}

TEST(RegionalRecords, BankerRecordsHoldTheBankersChair) {
    WireBytes base(12);
    // The base-card record is 12 bytes: a flag at 0, 0xAA at 1, eight base cards at 2 to 9 and the
    // banker at 10.
    base.u8(0, 1).u8(1, 0xAA).u16(10, 2);
    for (int i = 0; i < 8; ++i) base.u8(2 + i, static_cast<std::uint8_t>(40 + i));
    const auto baseCards = regional::readSendBaseCard(base.data(), 12);
    ASSERT_TRUE(baseCards);
    EXPECT_EQ(baseCards->cbTlFlag, 1);
    EXPECT_EQ(baseCards->cbBaseCard[0], 40);
    EXPECT_EQ(baseCards->cbBaseCard[7], 47);
    EXPECT_EQ(baseCards->wBanker, 2);

    WireBytes open(35);
    // The open-hand record is 35 bytes: 33 cards, then the banker at 33.
    open.u8(0, 7).u8(32, 8).u16(33, 3);
    const auto hand = regional::readTandaRet(open.data(), 35);
    ASSERT_TRUE(hand);
    EXPECT_EQ(hand->cbCardData[0], 7);
    EXPECT_EQ(hand->cbCardData[32], 8);
    EXPECT_EQ(hand->wBanker, 3);

    // Both two-byte records hold only the banker's chair, read here from the same body.
    const WireBytes chair = WireBytes(2).u16(0, 1);
    EXPECT_EQ(regional::readTanDa(chair.data(), 2)->wBanker, 1);
    EXPECT_EQ(regional::readBaoDao(chair.data(), 2)->wBanker, 1);

    // Each case changes only the banker of a valid body. 9 and 4 are out of range, and the
    // two-byte open-hand record refuses 65535 as well.
    const std::pair<std::function<bool()>, std::string> bad[] = {
        {[&] { return bool(regional::readSendBaseCard(WireBytes(base).u16(10, 9).data(), 12)); },
         "tagSendBaseCard: banker 9 out of range, record dropped"},
        {[&] { return bool(regional::readTandaRet(WireBytes(open).u16(33, 4).data(), 35)); },
         "tagTandInfo: banker 4 out of range, record dropped"},
        {[] { return bool(regional::readTanDa(WireBytes(2).u16(0, 65535).data(), 2)); },
         "CMD_SC_TANDA: banker 65535 out of range, record dropped"},
        {[] { return bool(regional::readBaoDao(WireBytes(2).u16(0, 4).data(), 2)); },
         "CMD_SC_BAODAO: banker 4 out of range, record dropped"},
    };
    for (const auto& entry : bad) {
        const auto& read = entry.first;
        EXPECT_THAT(linesLoggedBy([&] { EXPECT_FALSE(read()); }), ElementsAre(entry.second));
    }
}

TEST(RegionalRecords, ReportRecordHoldsAtMost33Cards) {
    WireBytes report(37);
    // The report is 37 bytes: a card count at 0, a group count at 1, 33 card slots from 2 and the
    // chair at 35. Slot 8, past the count of 8, reads zero.
    report.u8(0, 8).u8(1, 2).u16(35, 1);
    for (int i = 0; i < 8; ++i) report.u8(2 + i, 5);
    const auto read = regional::readBaoDaoRet(report.data(), 37);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->cbCardCount, 8);
    EXPECT_EQ(read->cbGroupCount, 2);
    EXPECT_EQ(read->cbCardData[7], 5);
    EXPECT_EQ(read->cbCardData[8], 0);
    EXPECT_EQ(read->wChairID, 1);

    // A count of 33 fills every slot and is accepted. 34 is refused with one line, as is chair 4.
    EXPECT_TRUE(regional::readBaoDaoRet(WireBytes(report).u8(0, 33).data(), 37));
    EXPECT_THAT(linesLoggedBy([&] {
                    EXPECT_FALSE(regional::readBaoDaoRet(WireBytes(report).u8(0, 34).data(), 37));
                }),
                ElementsAre("tagBaoDaoInfo: count 34 above 33, record dropped"));
    EXPECT_THAT(linesLoggedBy([&] {
                    EXPECT_FALSE(regional::readBaoDaoRet(WireBytes(report).u16(35, 4).data(), 37));
                }),
                ElementsAre("tagBaoDaoInfo: chair 4 out of range, record dropped"));
}

TEST(RegionalRecords, PlaysHoldTheirChairsAndAtMost33Cards) {
    // outCard(2, 3, 33) fills all 33 slots with 9, so the last slot, 32, reads 9.
    const WireBytes play = outCard(2, 3, 33);
    const auto read = regional::readOutCard(play.data(), 53);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->wChairID, 2);
    EXPECT_EQ(read->wNextChair, 3);
    EXPECT_EQ(read->dwCardType, 2u);
    EXPECT_EQ(read->dwCardCount, 33u);
    EXPECT_EQ(read->dwLength, 1u);
    EXPECT_EQ(read->dwValue, 6u);
    EXPECT_EQ(read->cbCardData[32], 9);

    // The start of play names no chair; the last play of a hand names no next chair.
    EXPECT_TRUE(regional::readOutCard(outCard(65535, 1, 0).data(), 53));
    EXPECT_TRUE(regional::readOutCard(outCard(1, 65535, 2).data(), 53));

    // The count is an unsigned 32-bit value, so the line prints 0xFFFFFFFF as 4294967295.
    const std::pair<WireBytes, std::string> bad[] = {
        {outCard(2, 3, 34), "tagoutcardbuf: count 34 above 33, record dropped"},
        {outCard(2, 3, 0xFFFFFFFF), "tagoutcardbuf: count 4294967295 above 33, record dropped"},
        {outCard(4, 3, 1), "tagoutcardbuf: chair 4 out of range, record dropped"},
        {outCard(1, 4, 1), "tagoutcardbuf: next chair 4 out of range, record dropped"},
    };
    for (const auto& entry : bad) {
        const WireBytes& body = entry.first;
        EXPECT_THAT(linesLoggedBy([&] { EXPECT_FALSE(regional::readOutCard(body.data(), 53)); }),
                    ElementsAre(entry.second));
    }
}

TEST(RegionalRecords, GameEndReadsEachChairsCardsAndScoreAndRefusesCountsAbove33) {
    // The end record is 265 bytes: 33 card slots per chair from 33c, and the four counts at 132 to
    // 135. For chair c there are 64-bit values at 201 + 16c and 209 + 16c, the first read as its
    // score. Chair 3's count is set to 33, the largest allowed.
    WireBytes end(265);
    for (int c = 0; c < 4; ++c) {
        end.u8(33 * c, static_cast<std::uint8_t>(10 + c)).u8(33 * c + 32, 50);
        end.u8(132 + c, static_cast<std::uint8_t>(c == 3 ? 33 : c));
        end.i64(201 + 16 * c, c == 0 ? -300 : 100).i64(209 + 16 * c, 7);
    }
    const auto read = regional::readGameEnd(end.data(), 265);
    ASSERT_TRUE(read);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(read->cbCardData[c][0], 10 + c);
        EXPECT_EQ(read->cbCardData[c][32], 50);
        EXPECT_EQ(read->lScore[c], c == 0 ? -300 : 100);
    }
    EXPECT_EQ(read->cbCardCount[3], 33);
    EXPECT_EQ(std::vector<std::uint8_t>(read->raw.begin(), read->raw.end()), end.bytes());

    // Chair 1's count at 133, set to 40, drops the whole record instead of clamping it.
    EXPECT_THAT(linesLoggedBy([&] {
                    EXPECT_FALSE(regional::readGameEnd(WireBytes(end).u8(133, 40).data(), 265));
                }),
                ElementsAre("tagGameEndInfo: count 40 above 33, record dropped"));
}

TEST(RegionalRecords, ReportAndBoxSwitchesAreBitZeroAndAShortBodyReadsZeros) {
    // 0xFF reads as 1 and 0xFE as 0, so only bit zero of each byte sets a switch.
    const std::uint8_t state[2] = {0xFF, 0xFE};
    EXPECT_THAT(linesLoggedBy([&] {
                    const auto read = regional::readGetJuBaoBaoXiang(state, 2);
                    EXPECT_EQ(read.cbJuBaoEnable, 1);
                    EXPECT_EQ(read.cbBaoXiangEnable, 0);
                }),
                IsEmpty());
    // With one byte, the report switch is still read from it and the box switch reads zero, with
    // one size line logged.
    EXPECT_THAT(linesLoggedBy([&] {
                    const auto read = regional::readGetJuBaoBaoXiang(state, 1);
                    EXPECT_EQ(read.cbJuBaoEnable, 1);
                    EXPECT_EQ(read.cbBaoXiangEnable, 0);
                }),
                ElementsAre("CMD_SC_GETJUBAOBAOXIANG size err size=2 len=1"));
}

// ---------------------------------------------------------------- scene restore

TEST(RegionalRecords, RestoreReadsTheHeadTheChairsAndThePlays) {
    // Both phases read the same head, chairs and play. Only the six-byte reported part differs
    // between them.
    for (int phase : {regional::GAME_STATE_DA, regional::GAME_STATE_PLAY}) {
        std::vector<std::string> lines;
        const auto restore = restoreOf(sceneRestore(phase), phase, &lines);
        EXPECT_THAT(lines, IsEmpty()) << phase;
        ASSERT_TRUE(restore) << phase;
        EXPECT_EQ(restore->lBaseScore, 80);
        // The text written at 8 comes back unchanged inside head, the restore's copy of the head
        // bytes.
        EXPECT_EQ(std::string(restore->head.begin() + 8, restore->head.begin() + 27),
                  "kept with the score");
        EXPECT_EQ(restore->wBanker, 2);
        EXPECT_EQ(restore->wCurrentPlayer, 3);
        EXPECT_EQ(restore->wLastOutPlayer, 1);
        EXPECT_EQ(restore->wFirstPlayer, 0);
        EXPECT_EQ(restore->cbMingCard, 17);
        EXPECT_EQ(restore->cbBaoDao, 1);
        if (phase == regional::GAME_STATE_PLAY)
            EXPECT_EQ(restore->baoDaoCards, (std::vector<std::uint8_t>{52, 52}));
        else
            EXPECT_TRUE(restore->baoDaoCards.empty());
        EXPECT_EQ(restore->chairs[1].cbCallScore, 1);
        EXPECT_EQ(restore->chairs[2].cbBombLimit, 255);
        // The eight bytes at chair offset 3 were written as 0x05060708 and then 0x01020304. They
        // read back as one 64-bit value, with the second word as the high half.
        EXPECT_EQ(restore->chairs[3].lUnread, 0x0102030405060708);
        EXPECT_EQ(restore->chairs[3].cbUnread, 0xEE);
        EXPECT_EQ(restore->chairs[3].cbChairDone, 1);
        EXPECT_EQ(restore->chairs[1].hand, (std::vector<std::uint8_t>{54, 54, 54}));
        EXPECT_TRUE(restore->chairs[2].hand.empty());
        EXPECT_EQ(restore->chairs[3].hand, (std::vector<std::uint8_t>{5}));
        ASSERT_EQ(restore->plays.size(), 1u);
        EXPECT_EQ(restore->plays[0].dwCardType, 1u);
        EXPECT_EQ(restore->plays[0].wChairID, 1);
        EXPECT_EQ(restore->plays[0].dwValue, 5u);
        EXPECT_EQ(restore->plays[0].wNextChair, 3);
        EXPECT_EQ(restore->plays[0].cards, (std::vector<std::uint8_t>{20}));
    }
}

TEST(RegionalRecords, RestoreCutAnywhereIsRefusedWithOneLine) {
    // In both phases every cut from 0 bytes up to one short of the whole body is refused. Each is
    // refused with one line that gives the cut length.
    for (int phase : {regional::GAME_STATE_SENDCARD, regional::GAME_STATE_PLAY}) {
        const WireBytes whole = sceneRestore(phase);
        for (std::size_t size = 0; size < whole.size(); ++size) {
            std::vector<std::string> lines;
            EXPECT_FALSE(restoreOf(whole.cut(size), phase, &lines)) << phase << "/" << size;
            EXPECT_THAT(lines, ElementsAre(StartsWith("SUB_GF_SCENE: the body of " +
                                                      std::to_string(size) + " bytes ends inside")))
                << phase << "/" << size;
        }
        // A body cut in chair 2's hand names that chair.
        std::vector<std::string> lines;
        // Chair 2's block starts at 85, or at 91 in the play phase. Offset 15 falls inside its
        // 32-bit hand count at 13 to 16, so the line names chair 2.
        const std::size_t inChair2 = chairBlock(2, phase) + 15;
        EXPECT_FALSE(restoreOf(whole.cut(inChair2), phase, &lines));
        EXPECT_THAT(lines, ElementsAre("SUB_GF_SCENE: the body of " + std::to_string(inChair2) +
                                       " bytes ends inside chair 2, record dropped"));
    }
}

TEST(RegionalRecords, RestoreCountsAreBoundedAndNegativeCountsAreNone) {
    const int play = regional::GAME_STATE_PLAY;
    const WireBytes whole = sceneRestore(play);
    // The play count follows chair 3's block: 108 + 18 = 126 in the play phase.
    const std::size_t plays = chairBlock(3, play) + CHAIR_SIZES[3];

    struct Bad {
        const char* name;
        WireBytes body;
        std::string line;
    };
    // The reported count sits right after the head at 46, and a hand count sits at 13 in its
    // block. In a play record, after the 4-byte play count, the chair is at 4 and the card count
    // at 6. A count of 5 with one record in the body runs out at record 1, the second.
    const Bad cases[] = {
        {"40 reported cards", WireBytes(whole).u32(RESTORE_FIXED, 40),
         "SUB_GF_SCENE: reported count 40 above 33, record dropped"},
        {"a hand of 200", WireBytes(whole).u32(chairBlock(1, play) + 13, 200),
         "SUB_GF_SCENE: hand count 200 above 33, record dropped"},
        {"5 plays, 1 in the body", WireBytes(whole).u32(plays, 5),
         "SUB_GF_SCENE: the body of " + std::to_string(whole.size()) +
             " bytes ends inside play record 1, record dropped"},
        {"a play of 34 cards", WireBytes(whole).u32(plays + 4 + 6, 34),
         "SUB_GF_SCENE: record count 34 above 33, record dropped"},
        {"a play by chair 4", WireBytes(whole).u16(plays + 4 + 4, 4),
         "SUB_GF_SCENE: record chair 4 out of range, record dropped"},
        {"banker 4", WireBytes(whole).u16(33, 4),
         "SUB_GF_SCENE: banker 4 out of range, record dropped"},
        {"first chair 9", WireBytes(whole).u16(39, 9),
         "SUB_GF_SCENE: first chair 9 out of range, record dropped"},
    };
    for (const Bad& c : cases) {
        std::vector<std::string> lines;
        EXPECT_FALSE(restoreOf(c.body, play, &lines)) << c.name;
        EXPECT_THAT(lines, ElementsAre(c.line)) << c.name;
    }

    // Negative counts: no reported cards (their two ids then read as the start of chair 0's
    // block, so the reported part is dropped from the body), an empty hand, no plays.
    WireBytes noReport = whole.cut(RESTORE_FIXED);
    // 0xFFFFFFFF reads as -1. The loop copies everything after the original six-byte reported
    // part, so chair 3 still reads its single card.
    noReport.add32(0xFFFFFFFF);
    for (std::size_t i = RESTORE_FIXED + REPORTED_PART; i < whole.size(); ++i)
        noReport.add8(whole.bytes()[i]);
    const auto unreported = restoreOf(noReport, play);
    ASSERT_TRUE(unreported);
    EXPECT_TRUE(unreported->baoDaoCards.empty());
    EXPECT_EQ(unreported->chairs[3].hand, (std::vector<std::uint8_t>{5}));

    // 0x80000000 has the sign bit set, so as a signed count it is negative. The hand is empty
    // instead of refused as above 33.
    const auto emptyHand =
        restoreOf(WireBytes(whole).u32(chairBlock(2, play) + 13, 0x80000000), play);
    ASSERT_TRUE(emptyHand);
    EXPECT_TRUE(emptyHand->chairs[2].hand.empty());

    // A play count of -1 keeps the restore with no plays.
    const auto noPlays = restoreOf(WireBytes(whole).u32(plays, 0xFFFFFFFF), play);
    ASSERT_TRUE(noPlays);
    EXPECT_TRUE(noPlays->plays.empty());
}

// ---------------------------------------------------------------- client records

TEST(RegionalRecords, BuildersLayTheirFieldsAtTheRoomsOffsets) {
    // The expected bodies below hold zeros in every card slot past the cards given here.
    regional::tagBaoDaoInfo report;
    report.cbCardCount = 4;
    report.cbGroupCount = 1;
    report.cbCardData = {52, 52, 53, 53};
    report.wChairID = 2;
    regional::tagoutcardbuf play;
    play.wChairID = 1;
    play.wNextChair = 2;
    play.dwCardType = 5;
    play.dwCardCount = 5;
    play.dwLength = 1;
    play.dwValue = 4;
    play.cbCardData = {4, 17, 30, 5, 18};

    struct Case {
        const char* name;
        std::vector<std::uint8_t> built;
        std::vector<std::uint8_t> expected;
    };
    // The call, open-hand and da builders each write one 32-bit value. The report and play bodies
    // match the 37-byte and 53-byte records that readBaoDaoRet and readOutCard take. A pass is a
    // full 53-byte play: the passer at 0, 65535 as next chair, and 255 in the 32-bit field at 16
    // that the play layout reads as its value.
    const Case cases[] = {
        {"send card over", regional::buildSendCardOver(3), WireBytes(2).u16(0, 3).bytes()},
        {"base cards over", regional::buildSendBaseCardOver(1), WireBytes(2).u16(0, 1).bytes()},
        {"call", regional::buildJiaoZhuang(2), WireBytes(4).u32(0, 2).bytes()},
        {"open hand", regional::buildTanDa(1), WireBytes(4).u32(0, 1).bytes()},
        {"da", regional::buildDa(0), WireBytes(4).bytes()},
        {"report", regional::buildBaoDao(report),
         WireBytes(37)
             .u8(0, 4)
             .u8(1, 1)
             .u8(2, 52)
             .u8(3, 52)
             .u8(4, 53)
             .u8(5, 53)
             .u16(35, 2)
             .bytes()},
        {"play", regional::buildOutCard(play),
         WireBytes(53)
             .u16(0, 1)
             .u16(2, 2)
             .u32(4, 5)
             .u32(8, 5)
             .u32(12, 1)
             .u32(16, 4)
             .u8(20, 4)
             .u8(21, 17)
             .u8(22, 30)
             .u8(23, 5)
             .u8(24, 18)
             .bytes()},
        {"pass", regional::buildPassCard(3),
         WireBytes(53).u16(0, 3).u16(2, 65535).u32(16, 255).bytes()},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.name;
}
