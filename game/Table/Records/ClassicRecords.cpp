/*
 * Turns the classic game's received bodies into checked records and builds the client's bodies,
 * all at fixed byte offsets. Each fixed record is read through RecordReader at its offsets, and
 * its chairs and counts then go through the records checks, which log the problem and refuse the
 * record. The restore is copied into a zero-filled buffer and walked in order: the head, then
 * three chair blocks and the play records, using the RestoreParts helpers with the step functions
 * here. Each builder fills a RecordWriter of the record's size and hands over its bytes.
 */
#include "game/Table/Records/ClassicRecords.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "game/Table/Records/RecordReader.h"
#include "game/Table/Records/RecordWriter.h"
#include "game/Table/Records/RestoreParts.h"

namespace classic {

namespace {

// Where the fields of each record lie. A record the server and the client both send (a bid,
// a doubling choice, a play, a pass) has one layout, named once for its reader and builder.
constexpr std::size_t SEND_CARD_SIZE = 22;
constexpr std::size_t SEND_CARD_CARDS = 4;
constexpr std::size_t SEND_CARD_OVER_SIZE = 2;
constexpr std::size_t SEND_CARD_OVER_CHAIR = 0;
constexpr std::size_t CALL_TURN_CHAIR = 6;
constexpr std::size_t BID_SIZE = 4;
constexpr std::size_t BID_SCORE = 0;
constexpr std::size_t BID_CHAIR = 2;
constexpr std::size_t BANKER_BASE_CARDS = 0;
constexpr std::size_t BANKER_DECIDED = 4;
constexpr std::size_t BANKER_CHAIR = 6;
constexpr std::size_t DAO_SIZE = 4;
constexpr std::size_t DAO_CHOICE = 1;
constexpr std::size_t DAO_CHAIR = 2;
constexpr std::size_t CUR_USER_CHAIR = 0;
constexpr std::size_t OUT_CARD_SIZE = 24;  // the client's play; the server's runs on to 34
constexpr std::size_t OUT_CARD_CARDS = 0;
constexpr std::size_t OUT_CARD_COUNT = 20;
constexpr std::size_t OUT_CARD_CHAIR = 22;
constexpr std::size_t OUT_CARD_NEXT_CHAIR = 32;
constexpr std::size_t PASS_CARD_SIZE = 6;
constexpr std::size_t PASS_CARD_CHAIR = 0;
constexpr std::size_t PASS_CARD_NEXT_CHAIR = 2;
constexpr std::size_t PASS_CARD_LAST_OUT_CHAIR = 4;
constexpr std::size_t GAME_END_SCORES = 0;
constexpr std::size_t GAME_END_SCORE_STRIDE = 8;
constexpr std::size_t GAME_END_CARDS = 63;
constexpr std::size_t GAME_END_COUNTS = 183;
constexpr std::size_t JUBAO_BAOXIANG_SIZE = 2;
constexpr std::size_t JUBAO_FLAG = 0;
constexpr std::size_t BAOXIANG_SWITCH = 1;
constexpr std::size_t RESTORE_BASE_SCORE = 0;
constexpr std::size_t RESTORE_BASE_CARDS = 13;
constexpr std::size_t RESTORE_BANKER = 20;
constexpr std::size_t RESTORE_LAST_OUT_CHAIR = 24;
constexpr std::size_t RESTORE_CURRENT_CHAIR = 26;
// Where the restore's per-chair blocks start, after its fixed head.
constexpr std::size_t RESTORE_CHAIRS = 37;

// Both helpers fix the table at three chairs, so chair 3 or above is refused; chairOrNone also
// lets NONE (65535) through.
bool chair(const char* record, const char* field, std::uint16_t value) {
    return records::chairInRange(record, field, value, GAME_PLAYER);
}

bool chairOrNone(const char* record, const char* field, std::uint16_t value) {
    return records::chairOrNone(record, field, value, GAME_PLAYER);
}

using records::Step;

// A count byte and that many cards, at most MAX_COUNT.
Step nextCards(RecordReader& reader, const char* field, std::vector<std::uint8_t>& cards) {
    // The count is checked against 20 before the resize, so a count byte as large as 255 never
    // sizes the vector beyond 20. For example, a count of 25 is refused, while a count of 5 with
    // only 3 bytes left is cut.
    std::uint8_t count = 0;
    if (!reader.next8(count)) return Step::cut;
    if (!records::countInRange("SUB_GF_SCENE", field, count, MAX_COUNT)) return Step::refused;
    cards.resize(count);
    return reader.nextBytes(cards.data(), count) ? Step::read : Step::cut;
}

// One chair's block: acted, bid, double choice, the hand and the last play.
Step nextChair(RecordReader& reader, tagChairRestore& block) {
    // The three single bytes are read in order (acted, bid, double); a body ending inside them
    // cuts the walk.
    if (!reader.next8(block.cbActed) || !reader.next8(block.cbBid) || !reader.next8(block.cbDouble))
        return Step::cut;
    const Step hand = nextCards(reader, "hand count", block.hand);
    // The last play is read only when the hand was read; a cut or refused hand passes its step on
    // unchanged.
    return hand == Step::read ? nextCards(reader, "played count", block.lastPlayed) : hand;
}

// One play record: two chairs, the count and the cards.
Step nextPlay(RecordReader& reader, tagPlayRecord& play) {
    // The chairs are read first but checked only after the cards, so a body cut inside the cards
    // reports cut even when a chair is bad.
    if (!reader.next16(play.wChairID) || !reader.next16(play.wSecondChair)) return Step::cut;
    const Step cards = nextCards(reader, "record count", play.cards);
    if (cards != Step::read) return cards;
    if (!chairOrNone("SUB_GF_SCENE", "record chair", play.wChairID) ||
        !chairOrNone("SUB_GF_SCENE", "record second chair", play.wSecondChair))
        return Step::refused;
    return Step::read;
}

}  // namespace

// Lists the subs the scene reads nothing from, each with the size it must have and the log line
// used when the size is wrong.
bool checkSizeOnly(std::uint16_t sub, std::size_t size) {
    struct SizeOnly {
        std::uint16_t sub;
        std::size_t size;
        const char* line;
    };
    static constexpr SizeOnly SIZE_ONLY[] = {
        {CMD_SC_CHECK_SCORE_FAIL, 8, "____CMD_SC_CHECK_SCORE_FAIL size err size=%d len=%d"},
        {CMD_SC_HOSTING, 4, "____tagTuoGuan size err size=%d len=%d"},
        {CMD_SC_AUTOCARD_EN, 4, "____CMD_SC_AUTOCARD_ENn size err size=%d len=%d"},
        {CMD_SC_MATCH_OVER_KICK, 4, "____CMD_SC_MATCH_OVER_KICK size err size=%d len=%d"},
        {CMD_SC_ISMATCH_SERVER, 4, "____CMD_SC_ISMATCH_SERVER size err size=%d len=%d"},
    };
    // The first entry with a matching sub decides. For example, sub 13 with 6 bytes logs size=4
    // len=6 and gives false, while sub 4 is not listed and gives true.
    for (const SizeOnly& entry : SIZE_ONLY) {
        if (entry.sub != sub) continue;
        if (size == entry.size) return true;
        engine::log(entry.line, static_cast<int>(entry.size), static_cast<int>(size));
        return false;
    }
    return true;
}

tagSendCard readSendCard(const std::uint8_t* bytes, std::size_t size) {
    // A wrong size is only logged, so this record is never refused and the return is not optional.
    if (size != SEND_CARD_SIZE) engine::log("____tagSendCard size err");
    tagSendCard deal;
    RecordReader(bytes, size).copyAt(SEND_CARD_CARDS, deal.cbCardData.data(), DEALT_COUNT);
    return deal;
}

std::optional<CMD_SC_CallScore> readCallScore(const std::uint8_t* bytes, std::size_t size) {
    // Only the chair at 6 is read; bytes 0 to 5 are not used here.
    const CMD_SC_CallScore turn{RecordReader(bytes, size).u16At(CALL_TURN_CHAIR)};
    if (!chair("CMD_SC_CALL_SCORE", "chair", turn.wChairID)) return std::nullopt;
    return turn;
}

std::optional<CMD_SC_CallScoreRet> readCallScoreRet(const std::uint8_t* bytes, std::size_t size) {
    const RecordReader reader(bytes, size);
    // Only the chair is range checked; the bid byte is passed on as it is.
    const CMD_SC_CallScoreRet bid{reader.u8At(BID_SCORE), reader.u16At(BID_CHAIR)};
    if (!chair("CMD_SC_CALL_SCORE_RET", "chair", bid.wChairID)) return std::nullopt;
    return bid;
}

std::optional<CMD_SC_Banker> readBanker(const std::uint8_t* bytes, std::size_t size) {
    const RecordReader reader(bytes, size);
    CMD_SC_Banker banker;
    // Base card ids are copied as they are; the 54 cap applies only in the restore.
    reader.copyAt(BANKER_BASE_CARDS, banker.cbBaseCard.data(), BASE_CARD_COUNT);
    banker.cbDecided = reader.u8At(BANKER_DECIDED);
    // The chair is checked whether or not decided is set, since in both cases it names a chair.
    banker.wChairID = reader.u16At(BANKER_CHAIR);
    if (!chair("CMD_SC_BANKER", "chair", banker.wChairID)) return std::nullopt;
    return banker;
}

std::optional<CMD_SC_DaoRet> readDaoRet(const std::uint8_t* bytes, std::size_t size) {
    const RecordReader reader(bytes, size);
    // Byte 0 is skipped; the choice is at 1.
    const CMD_SC_DaoRet choice{reader.u8At(DAO_CHOICE), reader.u16At(DAO_CHAIR)};
    if (!chair("CMD_SC_DAO_RET", "chair", choice.wChairID)) return std::nullopt;
    return choice;
}

std::optional<CMD_SC_CurUser> readCurUser(const std::uint8_t* bytes, std::size_t size) {
    const CMD_SC_CurUser turn{RecordReader(bytes, size).u16At(CUR_USER_CHAIR)};
    if (!chair("CMD_SC_CUR_USER", "chair", turn.wChairID)) return std::nullopt;
    return turn;
}

std::optional<CMD_SC_OutCard> readOutCard(const std::uint8_t* bytes, std::size_t size) {
    const RecordReader reader(bytes, size);
    CMD_SC_OutCard play;
    // All 20 card slots are copied whatever the count; the count at 20 says how many matter, and a
    // count of 21 refuses the record.
    reader.copyAt(OUT_CARD_CARDS, play.cbCardData.data(), MAX_COUNT);
    play.cbCardCount = reader.u8At(OUT_CARD_COUNT);
    play.wChairID = reader.u16At(OUT_CARD_CHAIR);
    // The next chair at 32 lies beyond the 24 bytes the client's play uses, in the server's longer
    // record.
    play.wNextChair = reader.u16At(OUT_CARD_NEXT_CHAIR);
    if (!records::countInRange("CMD_SC_OUT_CARD", "count", play.cbCardCount, MAX_COUNT) ||
        !chair("CMD_SC_OUT_CARD", "chair", play.wChairID) ||
        !chairOrNone("CMD_SC_OUT_CARD", "next chair", play.wNextChair))
        return std::nullopt;
    return play;
}

std::optional<CMD_SC_PassCard> readPassCard(const std::uint8_t* bytes, std::size_t size) {
    const RecordReader reader(bytes, size);
    const CMD_SC_PassCard pass{reader.u16At(PASS_CARD_CHAIR), reader.u16At(PASS_CARD_NEXT_CHAIR),
                               reader.u16At(PASS_CARD_LAST_OUT_CHAIR)};
    if (!chair("CMD_SC_PASS_CARD", "chair", pass.wChairID) ||
        !chairOrNone("CMD_SC_PASS_CARD", "next chair", pass.wNextChair) ||
        !chairOrNone("CMD_SC_PASS_CARD", "last-out chair", pass.wLastOutChair))
        return std::nullopt;
    return pass;
}

std::optional<tagGameEndInfo> readGameEnd(const std::uint8_t* bytes, std::size_t size) {
    if (size != GAME_END_SIZE)
        engine::log("____tagGameEndInfo size err size=%d len=%d", static_cast<int>(GAME_END_SIZE),
                    static_cast<int>(size));
    const RecordReader reader(bytes, size);
    tagGameEndInfo end;
    // The whole body goes into raw first, so the clamp below can correct the count byte in that
    // copy as well.
    reader.copyAt(0, end.raw.data(), GAME_END_SIZE);
    for (int c = 0; c < GAME_PLAYER; ++c) {
        // Chair c's score is at 8c, its count at 183 + c and its cards at 63 + 20c; for c = 2
        // these are 16, 185 and 103 to 122.
        end.lScore[c] = reader.i64At(GAME_END_SCORES + GAME_END_SCORE_STRIDE * c);
        end.cbCardCount[c] = reader.u8At(GAME_END_COUNTS + c);
        reader.copyAt(GAME_END_CARDS + MAX_COUNT * c, end.cbCardData[c], MAX_COUNT);
        // The clamp keeps raw and cbCardCount in step: a count of 30 at byte 184 becomes 20 in
        // both.
        if (end.cbCardCount[c] > MAX_COUNT) {
            engine::log("tagGameEndInfo: count %u above %u, clamped",
                        static_cast<unsigned>(end.cbCardCount[c]),
                        static_cast<unsigned>(MAX_COUNT));
            end.cbCardCount[c] = static_cast<std::uint8_t>(MAX_COUNT);
            end.raw[GAME_END_COUNTS + c] = static_cast<std::uint8_t>(MAX_COUNT);
        }
    }
    return end;
}

CMD_SC_GetJuBaoBaoXiang readGetJuBaoBaoXiang(const std::uint8_t* bytes, std::size_t size) {
    if (size != JUBAO_BAOXIANG_SIZE)
        engine::log("CMD_SC_GETJUBAOBAOXIANG size err size=%d len=%d",
                    static_cast<int>(JUBAO_BAOXIANG_SIZE), static_cast<int>(size));
    const RecordReader reader(bytes, size);
    // Neither byte indexes an array, so the two values are passed on unchecked.
    return CMD_SC_GetJuBaoBaoXiang{reader.u8At(JUBAO_FLAG), reader.u8At(BAOXIANG_SWITCH)};
}

std::optional<tagSceneRestore> readSceneRestore(const std::uint8_t* bytes, std::size_t size) {
    // At most 4096 bytes of the body are copied, and a null body leaves all zeros. With a 9-byte
    // body, every field after the base score reads zero, so the banker, last-out and current
    // chairs all read as chair 0.
    std::vector<std::uint8_t> copy(SCENE_COPY_SIZE, 0);
    if (bytes) std::copy(bytes, bytes + std::min(size, SCENE_COPY_SIZE), copy.begin());
    RecordReader reader(copy.data(), copy.size());
    tagSceneRestore restore;
    restore.lBaseScore = reader.i64At(RESTORE_BASE_SCORE);
    for (int i = 0; i < BASE_CARD_COUNT; ++i)
        restore.cbBaseCard[i] = std::min(reader.u8At(RESTORE_BASE_CARDS + i), HIDDEN_CARD);
    restore.wBanker = reader.u16At(RESTORE_BANKER);
    restore.wLastOutPlayer = reader.u16At(RESTORE_LAST_OUT_CHAIR);
    restore.wCurrentPlayer = reader.u16At(RESTORE_CURRENT_CHAIR);
    // The head's chairs are checked before any chair block is walked, so a bad banker refuses the
    // restore without reading further.
    if (!chairOrNone("SUB_GF_SCENE", "banker", restore.wBanker) ||
        !chairOrNone("SUB_GF_SCENE", "last-out chair", restore.wLastOutPlayer) ||
        !chairOrNone("SUB_GF_SCENE", "current chair", restore.wCurrentPlayer))
        return std::nullopt;

    // The walk jumps to the chair blocks at 37; bytes 28 to 36 are not read.
    reader.seek(RESTORE_CHAIRS);
    // The two step functions above fill the three chair blocks and the play list; a false from
    // either helper refuses the whole restore.
    if (!records::readChairBlocks(reader, restore.chairs, nextChair) ||
        !records::readPlayRecords(reader, restore.plays, nextPlay))
        return std::nullopt;
    return restore;
}

std::vector<std::uint8_t> buildSendCardOver(std::uint16_t chair) {
    return RecordWriter(SEND_CARD_OVER_SIZE).put16(SEND_CARD_OVER_CHAIR, chair).take();
}

// put8 and put16 return the writer, so the fields chain, and take hands over the finished bytes.
std::vector<std::uint8_t> buildCallScore(std::uint8_t bid, std::uint16_t chair) {
    return RecordWriter(BID_SIZE).put8(BID_SCORE, bid).put16(BID_CHAIR, chair).take();
}

std::vector<std::uint8_t> buildDao(std::uint8_t choice, std::uint16_t chair) {
    // Byte 0 stays zero; the choice goes at 1.
    return RecordWriter(DAO_SIZE).put8(DAO_CHOICE, choice).put16(DAO_CHAIR, chair).take();
}

std::vector<std::uint8_t> buildOutCard(const std::vector<int>& cards, std::uint16_t chair) {
    // A list of 25 cards is logged, its first 20 are written, and the count byte says 20.
    std::size_t count = cards.size();
    if (count > MAX_COUNT) {
        engine::log("CMD_CS_OUT_CARD: a play of %d cards, only the first %d sent",
                    static_cast<int>(count), MAX_COUNT);
        count = MAX_COUNT;
    }
    RecordWriter writer(OUT_CARD_SIZE);
    for (std::size_t i = 0; i < count; ++i)
        writer.put8(OUT_CARD_CARDS + i, static_cast<std::uint8_t>(cards[i]));
    writer.put8(OUT_CARD_COUNT, static_cast<std::uint8_t>(count));
    writer.put16(OUT_CARD_CHAIR, chair);
    return writer.take();
}

std::vector<std::uint8_t> buildPassCard(std::uint16_t chair) {
    // A pass names no next chair and gives the passing chair as the last-out chair too; for chair
    // 1 the three fields hold 1, 65535 and 1.
    return RecordWriter(PASS_CARD_SIZE)
        .put16(PASS_CARD_CHAIR, chair)
        .put16(PASS_CARD_NEXT_CHAIR, records::NONE)
        .put16(PASS_CARD_LAST_OUT_CHAIR, chair)
        .take();
}

}  // namespace classic
