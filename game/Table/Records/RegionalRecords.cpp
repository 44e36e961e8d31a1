/*
 * Turns the regional rule set's server bodies into typed records and builds its client bodies.
 * Each fixed-size reader refuses a body that is not its exact size and logs the expected and
 * received sizes. It then reads fields at offsets and returns std::nullopt for a chair or card
 * count outside the table's limits. The scene restore is variable: after a fixed part it walks a
 * cursor through the optional reported cards, the chair blocks and the play records, each part
 * reporting read, cut or refused as a Step.
 */
#include "game/Table/Records/RegionalRecords.h"

#include "engine/log/Log.h"
#include "game/Table/Records/RecordReader.h"
#include "game/Table/Records/RecordWriter.h"
#include "game/Table/Records/RestoreParts.h"

namespace regional {

namespace {

// Used only for the log line of logCheckScoreFail; that body is not read.
constexpr std::size_t CHECK_SCORE_FAIL_SIZE = 4;
// Two flag bytes, 25 cards and two u16 chairs: 2 + 25 + 2 + 2 = 31.
constexpr std::size_t SEND_CARD_SIZE = 31;
constexpr std::size_t JIAOZHUANG_SIZE = 6;
constexpr std::size_t SEND_BASECARD_SIZE = 12;
constexpr std::size_t BANKER_CHAIR_SIZE = 2;
constexpr std::size_t TANDA_RET_SIZE = 35;
constexpr std::size_t BAODAO_SIZE = 37;
constexpr std::size_t OUT_CARD_SIZE = 53;
// The cards follow the six leading fields, and 20 + 33 = 53 = OUT_CARD_SIZE.
constexpr std::size_t OUT_CARD_CARDS = 20;
constexpr std::size_t GAME_END_COUNTS = 132;
constexpr std::size_t GAME_END_SCORES = 201;
// Scores are 16 bytes apart but each is read as 8: chair 3's score starts at 201 + 48 = 249 and
// ends at 257, inside the 265-byte body.
constexpr std::size_t GAME_END_SCORE_STRIDE = 16;
constexpr std::size_t HOSTING_SIZE = 3;
constexpr std::size_t JUBAO_BAOXIANG_SIZE = 2;
// The restore's fixed part ends where the reported cards (in the play phase) or the chair
// blocks begin.
constexpr std::size_t RESTORE_FIXED_SIZE = 46;
// The eight bytes in each chair block between the bomb limit and the unread byte, rebuilt into
// lUnread.
constexpr std::size_t RESTORE_UNREAD_BYTES = 8;

// These three bind the regional limits of four chairs and 33 cards to the shared records checks,
// passing the record and field names through.
bool chair(const char* record, const char* field, std::uint16_t value) {
    return records::chairInRange(record, field, value, GAME_PLAYER);
}

bool chairOrNone(const char* record, const char* field, std::uint16_t value) {
    return records::chairOrNone(record, field, value, GAME_PLAYER);
}

bool count(const char* record, const char* field, std::uint32_t value) {
    return records::countInRange(record, field, value, MAX_COUNT);
}

// ---- The restore ----

using records::logRestoreCut;
using records::Step;

// A u32 count and that many cards, at most MAX_COUNT; a negative count is none.
Step nextCards(RecordReader& reader, const char* field, std::vector<std::uint8_t>& cards) {
    // Gives cut when the body ends inside the count or the cards, and refused for a count above
    // MAX_COUNT. The vector is resized only after that check, so a huge count never allocates.
    std::uint32_t n = 0;
    if (!reader.next32(n)) return Step::cut;
    // The count is signed on the wire: 0xFFFFFFFF reads as -1 and becomes 0 cards.
    if (static_cast<std::int32_t>(n) < 0) n = 0;
    if (!count("SUB_GF_SCENE", field, n)) return Step::refused;
    cards.resize(n);
    return reader.nextBytes(cards.data(), n) ? Step::read : Step::cut;
}

Step nextChair(RecordReader& reader, tagChairRestore& block) {
    std::uint8_t unread[RESTORE_UNREAD_BYTES];
    if (!reader.next8(block.cbCallScore) || !reader.next8(block.cbBombCount) ||
        !reader.next8(block.cbBombLimit) || !reader.nextBytes(unread, sizeof unread) ||
        !reader.next8(block.cbUnread) || !reader.next8(block.cbChairDone))
        return Step::cut;
    // The eight raw bytes become a little-endian i64 through a second reader over the local
    // buffer.
    block.lUnread = RecordReader(unread, sizeof unread).i64At(0);
    return nextCards(reader, "hand count", block.hand);
}

Step nextPlay(RecordReader& reader, tagPlayRecord& play) {
    // The count goes into a local because the record keeps only the cards vector, whose size
    // becomes the count.
    std::uint32_t cards = 0;
    if (!reader.next32(play.dwCardType) || !reader.next16(play.wChairID) || !reader.next32(cards) ||
        !reader.next32(play.dwLength) || !reader.next32(play.dwValue) ||
        !reader.next16(play.wNextChair))
        return Step::cut;
    if (static_cast<std::int32_t>(cards) < 0) cards = 0;
    // Both chairs may be NONE here, and the count is checked before the resize, as in nextCards.
    if (!count("SUB_GF_SCENE", "record count", cards) ||
        !chairOrNone("SUB_GF_SCENE", "record chair", play.wChairID) ||
        !chairOrNone("SUB_GF_SCENE", "record next chair", play.wNextChair))
        return Step::refused;
    play.cards.resize(cards);
    return reader.nextBytes(play.cards.data(), cards) ? Step::read : Step::cut;
}

}  // namespace

// Every sub whose reader can refuse has a text, CMD_SC_HOSTING included. Every other sub gives
// null, CMD_SC_GETJUBAOBAOXIANG among them, since its reader never refuses.
const char* rejectionText(std::uint16_t sub) {
    switch (sub) {
        case CMD_SC_SEND_CARD:
            return "发牌数据错误!";
        case CMD_SC_JIAOZHUANG:
            return "叫分数据错误2!";
        case CMD_SC_SEND_BASECARD:
            return "发送底牌错误2!";
        case CMD_SC_TANDA:
            return "摊打错误1!";
        case CMD_SC_TANDA_RET:
            return "摊打反馈错误1!";
        case CMD_SC_BAODAO:
            return "报道错误1!";
        case CMD_SC_BAODAO_RET:
            return "报道反馈错误1!";
        case CMD_SC_OUT_CARD:
            return "出牌错误1!";
        case CMD_SC_GAME_END:
            return "游戏结束错误1!";
        case CMD_SC_HOSTING:
            return "网络错误1!";
        default:
            return nullptr;
    }
}

void logCheckScoreFail(std::size_t size) {
    engine::log("____CMD_SC_CHECK_SCORE_FAIL size err size=%d len=%d",
                static_cast<int>(CHECK_SCORE_FAIL_SIZE), static_cast<int>(size));
}

std::optional<tagSendCard> readSendCard(const std::uint8_t* bytes, std::size_t size) {
    // Each fixed reader below makes this exact-size test first, so its offset reads never fall
    // past the end and never see the zero fill.
    if (size != SEND_CARD_SIZE) {
        engine::log("___CMD_SC_SEND_CARD size err size=%d len=%d", static_cast<int>(SEND_CARD_SIZE),
                    static_cast<int>(size));
        return std::nullopt;
    }
    const RecordReader reader(bytes, size);
    tagSendCard deal;
    deal.cbHhFlag = reader.u8At(0);
    deal.cbMingCard = reader.u8At(1);
    // The 25 dealt cards fill bytes 2 to 26, which puts the first chair at 27.
    reader.copyAt(2, deal.cbCardData.data(), DEALT_COUNT);
    deal.wFirstChair = reader.u16At(27);
    deal.wChairID = reader.u16At(29);
    if (!chair("CMD_SC_SEND_CARD", "first chair", deal.wFirstChair) ||
        !chair("CMD_SC_SEND_CARD", "chair", deal.wChairID))
        return std::nullopt;
    return deal;
}

std::optional<tagJiaoZhuang> readJiaoZhuang(const std::uint8_t* bytes, std::size_t size) {
    if (size != JIAOZHUANG_SIZE) {
        engine::log("____err_ tagJiaoZhuang len = %d, size = %d", static_cast<int>(size),
                    static_cast<int>(JIAOZHUANG_SIZE));
        return std::nullopt;
    }
    const RecordReader reader(bytes, size);
    // Byte 1 is not read; the u16 fields start at offset 2.
    const tagJiaoZhuang call{reader.u8At(0), reader.u16At(2), reader.u16At(4)};
    // Both chairs may be NONE: a NONE caller starts a round of calls and a NONE next chair ends
    // them.
    if (!chairOrNone("tagJiaoZhuang", "chair", call.wChairID) ||
        !chairOrNone("tagJiaoZhuang", "next chair", call.wNextChair))
        return std::nullopt;
    return call;
}

std::optional<tagSendBaseCard> readSendBaseCard(const std::uint8_t* bytes, std::size_t size) {
    if (size != SEND_BASECARD_SIZE) {
        engine::log("____ERR___ sizeof(tagSendBaseCard)=%d, len=%d",
                    static_cast<int>(SEND_BASECARD_SIZE), static_cast<int>(size));
        return std::nullopt;
    }
    const RecordReader reader(bytes, size);
    tagSendBaseCard base;
    base.cbTlFlag = reader.u8At(0);
    reader.copyAt(2, base.cbBaseCard.data(), BASE_CARD_COUNT);
    base.wBanker = reader.u16At(10);
    if (!chair("tagSendBaseCard", "banker", base.wBanker)) return std::nullopt;
    return base;
}

std::optional<CMD_SC_BankerChair> readTanDa(const std::uint8_t* bytes, std::size_t size) {
    if (size != BANKER_CHAIR_SIZE) {
        engine::log("CMD_SC_TANDA : len != sizeof(WORD)");
        return std::nullopt;
    }
    const CMD_SC_BankerChair banker{RecordReader(bytes, size).u16At(0)};
    if (!chair("CMD_SC_TANDA", "banker", banker.wBanker)) return std::nullopt;
    return banker;
}

std::optional<CMD_SC_BankerChair> readBaoDao(const std::uint8_t* bytes, std::size_t size) {
    if (size != BANKER_CHAIR_SIZE) {
        engine::log("CMD_SC_BAODAO : len != sizeof(WORD)");
        return std::nullopt;
    }
    const CMD_SC_BankerChair banker{RecordReader(bytes, size).u16At(0)};
    if (!chair("CMD_SC_BAODAO", "banker", banker.wBanker)) return std::nullopt;
    return banker;
}

std::optional<tagTandInfo> readTandaRet(const std::uint8_t* bytes, std::size_t size) {
    if (size != TANDA_RET_SIZE) {
        engine::log("CMD_SC_TANDA_RET: sizeof(tagTandInfo)=%d len=%d",
                    static_cast<int>(TANDA_RET_SIZE), static_cast<int>(size));
        return std::nullopt;
    }
    const RecordReader reader(bytes, size);
    tagTandInfo hand;
    // The banker's 33 cards fill bytes 0 to 32, so the banker's u16 starts at 33.
    reader.copyAt(0, hand.cbCardData.data(), MAX_COUNT);
    hand.wBanker = reader.u16At(33);
    if (!chair("tagTandInfo", "banker", hand.wBanker)) return std::nullopt;
    return hand;
}

std::optional<tagBaoDaoInfo> readBaoDaoRet(const std::uint8_t* bytes, std::size_t size) {
    if (size != BAODAO_SIZE) {
        engine::log("CMD_SC_BAODAO_RET : sizeof(tagBaoDaoInfo)=%d len=%d",
                    static_cast<int>(BAODAO_SIZE), static_cast<int>(size));
        return std::nullopt;
    }
    const RecordReader reader(bytes, size);
    tagBaoDaoInfo report;
    report.cbCardCount = reader.u8At(0);
    report.cbGroupCount = reader.u8At(1);
    reader.copyAt(2, report.cbCardData.data(), MAX_COUNT);
    report.wChairID = reader.u16At(35);
    // The card count is capped at 33, while the group count is not checked.
    if (!count("tagBaoDaoInfo", "count", report.cbCardCount) ||
        !chair("tagBaoDaoInfo", "chair", report.wChairID))
        return std::nullopt;
    return report;
}

std::optional<tagoutcardbuf> readOutCard(const std::uint8_t* bytes, std::size_t size) {
    if (size != OUT_CARD_SIZE) {
        engine::log("CMD_SC_OUT_CARD :sizeof(tagoutcardbuf)=%d len=%d",
                    static_cast<int>(OUT_CARD_SIZE), static_cast<int>(size));
        return std::nullopt;
    }
    const RecordReader reader(bytes, size);
    tagoutcardbuf play;
    play.wChairID = reader.u16At(0);
    play.wNextChair = reader.u16At(2);
    // The four u32 fields sit at 4, 8, 12 and 16, and dwValue from the body replaces the struct's
    // default of 255.
    play.dwCardType = reader.u32At(4);
    play.dwCardCount = reader.u32At(8);
    play.dwLength = reader.u32At(12);
    play.dwValue = reader.u32At(16);
    reader.copyAt(OUT_CARD_CARDS, play.cbCardData.data(), MAX_COUNT);
    // Only the count (0 to 33) and the two chairs are checked; type, length and value pass as
    // read.
    if (!count("tagoutcardbuf", "count", play.dwCardCount) ||
        !chairOrNone("tagoutcardbuf", "chair", play.wChairID) ||
        !chairOrNone("tagoutcardbuf", "next chair", play.wNextChair))
        return std::nullopt;
    return play;
}

std::optional<tagGameEndInfo> readGameEnd(const std::uint8_t* bytes, std::size_t size) {
    if (size != GAME_END_SIZE) {
        engine::log("CMD_SC_GAME_END : sizeof(tagGameEndInfo)=%d len=%d",
                    static_cast<int>(GAME_END_SIZE), static_cast<int>(size));
        return std::nullopt;
    }
    const RecordReader reader(bytes, size);
    tagGameEndInfo end;
    // The whole body is kept in raw, and the loop also splits it into per-chair fields.
    reader.copyAt(0, end.raw.data(), GAME_END_SIZE);
    for (int c = 0; c < GAME_PLAYER; ++c) {
        // Chair c's cards start at 33 × c, so chair 3's run from 99 to 131, just before the counts
        // at 132.
        reader.copyAt(MAX_COUNT * c, end.cbCardData[c], MAX_COUNT);
        end.cbCardCount[c] = reader.u8At(GAME_END_COUNTS + c);
        end.lScore[c] = reader.i64At(GAME_END_SCORES + GAME_END_SCORE_STRIDE * c);
        // Refuses at the first chair whose count is above 33.
        if (!count("tagGameEndInfo", "count", end.cbCardCount[c])) return std::nullopt;
    }
    return end;
}

bool checkHosting(std::size_t size) {
    if (size == HOSTING_SIZE) return true;
    engine::log("CMD_SC_HOSTING : __sizeof(tagHosting)=%d len=%d", static_cast<int>(HOSTING_SIZE),
                static_cast<int>(size));
    return false;
}

CMD_SC_GetJuBaoBaoXiang readGetJuBaoBaoXiang(const std::uint8_t* bytes, std::size_t size) {
    // A wrong size is only logged and reading goes on with the zero fill, so a one-byte body 0x03
    // gives flags {1, 0}.
    if (size != JUBAO_BAOXIANG_SIZE)
        engine::log("CMD_SC_GETJUBAOBAOXIANG size err size=%d len=%d",
                    static_cast<int>(JUBAO_BAOXIANG_SIZE), static_cast<int>(size));
    const RecordReader reader(bytes, size);
    // Only bit 0 of each byte is kept, so each flag is 0 or 1.
    return CMD_SC_GetJuBaoBaoXiang{static_cast<std::uint8_t>(reader.u8At(0) & 1),
                                   static_cast<std::uint8_t>(reader.u8At(1) & 1)};
}

std::optional<tagSceneRestore> readSceneRestore(const std::uint8_t* bytes, std::size_t size,
                                                int playStatus) {
    RecordReader reader(bytes, size);
    // This is only a lower bound: the body must hold the 46-byte fixed part, and whatever follows
    // is walked by the cursor.
    if (reader.size() < RESTORE_FIXED_SIZE) {
        logRestoreCut(reader.size(), "the head");
        return std::nullopt;
    }
    tagSceneRestore restore;
    // The head keeps bytes 0 to 31 whole, and lBaseScore rereads their first eight; byte 32 is not
    // read.
    reader.copyAt(0, restore.head.data(), RESTORE_HEAD_SIZE);
    restore.lBaseScore = reader.i64At(0);
    restore.wBanker = reader.u16At(33);
    restore.wCurrentPlayer = reader.u16At(35);
    restore.wLastOutPlayer = reader.u16At(37);
    restore.wFirstPlayer = reader.u16At(39);
    restore.cbMingCard = reader.u8At(41);
    restore.cbTlFlag = reader.u8At(42);
    restore.cbTanDa = reader.u8At(43);
    restore.cbHhFlag = reader.u8At(44);
    restore.cbBaoDao = reader.u8At(45);
    if (!chairOrNone("SUB_GF_SCENE", "banker", restore.wBanker) ||
        !chairOrNone("SUB_GF_SCENE", "current chair", restore.wCurrentPlayer) ||
        !chairOrNone("SUB_GF_SCENE", "last-out chair", restore.wLastOutPlayer) ||
        !chairOrNone("SUB_GF_SCENE", "first chair", restore.wFirstPlayer))
        return std::nullopt;

    // Cannot fail, because the check above guarantees at least 46 bytes; the variable parts start
    // right after cbBaoDao at 45.
    reader.seek(RESTORE_FIXED_SIZE);
    // The reported cards are in the body only in the play phase, so in any other phase the cursor
    // goes straight to the chair blocks.
    if (playStatus == GAME_STATE_PLAY &&
        !records::partRead(nextCards(reader, "reported count", restore.baoDaoCards), reader,
                           "the reported cards"))
        return std::nullopt;
    // The chair blocks, then the play records, are read in the body's order, and a failure in
    // either drops the whole restore.
    if (!records::readChairBlocks(reader, restore.chairs, nextChair) ||
        !records::readPlayRecords(reader, restore.plays, nextPlay))
        return std::nullopt;
    return restore;
}

std::vector<std::uint8_t> buildSendCardOver(std::uint16_t chair) {
    // Two bytes holding the chair little-endian; buildSendBaseCardOver gives the same body.
    return RecordWriter(2).put16(0, chair).take();
}

std::vector<std::uint8_t> buildSendBaseCardOver(std::uint16_t chair) {
    return RecordWriter(2).put16(0, chair).take();
}

std::vector<std::uint8_t> buildJiaoZhuang(std::uint32_t value) {
    // Four bytes, little-endian: a call of 2 gives 02 00 00 00. buildTanDa and buildDa build the
    // same shape.
    return RecordWriter(4).put32(0, value).take();
}

std::vector<std::uint8_t> buildTanDa(std::uint32_t choice) {
    return RecordWriter(4).put32(0, choice).take();
}

std::vector<std::uint8_t> buildDa(std::uint32_t choice) {
    return RecordWriter(4).put32(0, choice).take();
}

std::vector<std::uint8_t> buildBaoDao(const tagBaoDaoInfo& report) {
    // Mirrors readBaoDaoRet's layout, so all 37 bytes are written.
    RecordWriter writer(BAODAO_SIZE);
    writer.put8(0, report.cbCardCount).put8(1, report.cbGroupCount);
    writer.putBytes(2, report.cbCardData.data(), MAX_COUNT).put16(35, report.wChairID);
    return writer.take();
}

std::vector<std::uint8_t> buildOutCard(const tagoutcardbuf& play) {
    // Mirrors readOutCard's 53-byte layout; the cards at 20 to 52 end exactly at the body's end.
    RecordWriter writer(OUT_CARD_SIZE);
    writer.put16(0, play.wChairID).put16(2, play.wNextChair);
    writer.put32(4, play.dwCardType).put32(8, play.dwCardCount);
    writer.put32(12, play.dwLength).put32(16, play.dwValue);
    writer.putBytes(OUT_CARD_CARDS, play.cbCardData.data(), MAX_COUNT);
    return writer.take();
}

std::vector<std::uint8_t> buildPassCard(std::uint16_t chair) {
    // A fresh record has type 0, count 0 and no cards, which makes it a pass. Only the chair is
    // set, so next chair NONE and value 255 go out as the defaults.
    tagoutcardbuf pass;
    pass.wChairID = chair;
    return buildOutCard(pass);
}

}  // namespace regional
