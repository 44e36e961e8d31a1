#pragma once
// The classic rule set's own commands (main 100) and its scene restore (main 101, sub 101).
// The room protocol around them is in RoomRecords.h.
//
// Readers take a received body (bytes, size) and give a plain record, or nothing when the
// record is refused: a chair outside the three of the table (NONE only where the record may
// name no chair) or a card count above 20. Each refusal, and each size mismatch the handlers
// note, is logged here in one line; the scene drops a refused record. The fixed records read
// zeros past the body. The restore is read only as far as the body goes: a body that ends
// inside it is refused. Builders give the client's bodies, zero where no field is.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/Table/Records/RecordChecks.h"

namespace classic {

constexpr int GAME_PLAYER = 3;
// Most cards in a hand, a play or a chair's remaining cards.
constexpr int MAX_COUNT = 20;
constexpr int DEALT_COUNT = 17;
constexpr int BASE_CARD_COUNT = 3;
// A base card the client is not shown; the restore stores any id above it as this.
constexpr std::uint8_t HIDDEN_CARD = 54;
// The value the scene sends in SUB_GF_CLIENT_CODE at every restore.
constexpr std::uint32_t CLIENT_CODE = 23;

// ---- Command numbers of main 100 ----

// Server to client.
constexpr std::uint16_t CMD_SC_CHECK_SCORE_FAIL = 1;  // 8 bytes, size checked only
constexpr std::uint16_t CMD_SC_SEND_CARD = 4;
constexpr std::uint16_t CMD_SC_CALL_SCORE = 5;
constexpr std::uint16_t CMD_SC_CALL_SCORE_RET = 6;
constexpr std::uint16_t CMD_SC_BANKER = 7;
constexpr std::uint16_t CMD_SC_DAO_RET = 8;
constexpr std::uint16_t CMD_SC_CUR_USER = 9;
constexpr std::uint16_t CMD_SC_OUT_CARD = 10;
constexpr std::uint16_t CMD_SC_PASS_CARD = 11;
constexpr std::uint16_t CMD_SC_GAME_END = 12;
constexpr std::uint16_t CMD_SC_HOSTING = 13;          // 4 bytes, size checked only
constexpr std::uint16_t CMD_SC_AUTOCARD_EN = 14;      // 4 bytes, size checked only
constexpr std::uint16_t CMD_SC_MATCH_OVER_KICK = 15;  // 4 bytes, size checked only
constexpr std::uint16_t CMD_SC_ISMATCH_SERVER = 16;   // 4 bytes, size checked only
constexpr std::uint16_t CMD_SC_GETJUBAOBAOXIANG = 19;

// Client to server.
constexpr std::uint16_t CMD_CS_SEND_CARD_OVER = 4;
constexpr std::uint16_t CMD_CS_CALL_SCORE = 5;
constexpr std::uint16_t CMD_CS_DAO = 7;
constexpr std::uint16_t CMD_CS_OUT_CARD = 10;
constexpr std::uint16_t CMD_CS_PASS_CARD = 11;
constexpr std::uint16_t CMD_CS_JUBAO = 18;             // room::buildReportCheat
constexpr std::uint16_t CMD_CS_GETJUBAOBAOXIANG = 19;  // empty

// ---- Server records ----

// Subs 1 and 13 to 16 are only checked for their size: a mismatch is logged with the sub's
// line and gives false. Any other sub gives true.
bool checkSizeOnly(std::uint16_t sub, std::size_t size);

// CMD_SC_SEND_CARD, 22 bytes: the own 17 cards at 4..20. Another size is logged and the record
// still read.
struct tagSendCard {
    std::array<std::uint8_t, DEALT_COUNT> cbCardData{};
};
tagSendCard readSendCard(const std::uint8_t* bytes, std::size_t size);

// CMD_SC_CALL_SCORE: u16 chair at 6, the chair to bid.
struct CMD_SC_CallScore {
    std::uint16_t wChairID = 0;
};
std::optional<CMD_SC_CallScore> readCallScore(const std::uint8_t* bytes, std::size_t size);

// CMD_SC_CALL_SCORE_RET: u8 bid at 0, u16 chair at 2.
struct CMD_SC_CallScoreRet {
    std::uint8_t cbScore = 0;
    std::uint16_t wChairID = 0;
};
std::optional<CMD_SC_CallScoreRet> readCallScoreRet(const std::uint8_t* bytes, std::size_t size);

// CMD_SC_BANKER: base cards at 0..2, u8 decided at 4, u16 chair at 6 (the banker when decided
// is not 0, else the next chair to double).
struct CMD_SC_Banker {
    std::array<std::uint8_t, BASE_CARD_COUNT> cbBaseCard{};
    std::uint8_t cbDecided = 0;
    std::uint16_t wChairID = 0;
};
std::optional<CMD_SC_Banker> readBanker(const std::uint8_t* bytes, std::size_t size);

// CMD_SC_DAO_RET: u8 choice at 1, u16 chair at 2.
struct CMD_SC_DaoRet {
    std::uint8_t cbChoice = 0;
    std::uint16_t wChairID = 0;
};
std::optional<CMD_SC_DaoRet> readDaoRet(const std::uint8_t* bytes, std::size_t size);

// CMD_SC_CUR_USER: u16 chair at 0, the chair to play.
struct CMD_SC_CurUser {
    std::uint16_t wChairID = 0;
};
std::optional<CMD_SC_CurUser> readCurUser(const std::uint8_t* bytes, std::size_t size);

// CMD_SC_OUT_CARD, 34 bytes: cards at 0..19, u8 count at 20 (at most 20), u16 chair at 22,
// u16 next chair at 32 (or NONE).
struct CMD_SC_OutCard {
    std::array<std::uint8_t, MAX_COUNT> cbCardData{};
    std::uint8_t cbCardCount = 0;
    std::uint16_t wChairID = 0;
    std::uint16_t wNextChair = records::NONE;
};
std::optional<CMD_SC_OutCard> readOutCard(const std::uint8_t* bytes, std::size_t size);

// CMD_SC_PASS_CARD: u16 passing chair at 0, u16 next chair at 2, u16 the chair whose play is
// to be beaten at 4; the last two may be NONE (NONE last-out: the next chair leads).
struct CMD_SC_PassCard {
    std::uint16_t wChairID = 0;
    std::uint16_t wNextChair = records::NONE;
    std::uint16_t wLastOutChair = records::NONE;
};
std::optional<CMD_SC_PassCard> readPassCard(const std::uint8_t* bytes, std::size_t size);

// CMD_SC_GAME_END, 192 bytes: i64 score change of chairs 0..2 at 0, 8, 16; chair c's remaining
// cards at 63 + 20 × c; their counts at 183..185. Another size is logged and the first 192
// bytes read, zero past the body. A count above the 20 slots is logged and clamped to 20 (in
// the raw copy too), so the game still ends.
constexpr std::size_t GAME_END_SIZE = 192;
struct tagGameEndInfo {
    std::array<std::uint8_t, GAME_END_SIZE> raw{};  // kept whole by the rule engine
    std::int64_t lScore[GAME_PLAYER] = {};
    std::uint8_t cbCardData[GAME_PLAYER][MAX_COUNT] = {};
    std::uint8_t cbCardCount[GAME_PLAYER] = {};
};
std::optional<tagGameEndInfo> readGameEnd(const std::uint8_t* bytes, std::size_t size);

// CMD_SC_GETJUBAOBAOXIANG, 2 bytes: the report flag at 0 and the treasure-box switch at 1
// (not 0: the box is offered). Another size is logged and the record still read.
struct CMD_SC_GetJuBaoBaoXiang {
    std::uint8_t cbJuBao = 0;
    std::uint8_t cbBaoXiang = 0;
};
CMD_SC_GetJuBaoBaoXiang readGetJuBaoBaoXiang(const std::uint8_t* bytes, std::size_t size);

// ---- Scene restore (main 101, sub 101) ----
//
// i64 base score at 0; base cards at 13, 14, 15; u16 banker at 20, last-out chair at 24,
// current chair at 26; from 37 per chair: u8 acted, u8 bid, u8 double choice, u8 n, n cards
// (the hand), u8 m, m cards (the last play); then i32 k and k play records {u16 chair, u16 a
// second chair, u8 count, count cards}. The chairs may be NONE; n, m and the counts are at
// most 20; a negative k means no records. The room sends only what a seat needs (an idle
// seat's record may stop after the base score), so the body is read from a 4096-byte
// zero-filled copy: what it does not carry reads as zero. Refused when the walk runs past
// that copy.
constexpr std::size_t SCENE_COPY_SIZE = 4096;
struct tagChairRestore {
    std::uint8_t cbActed = 0;
    std::uint8_t cbBid = 0;
    std::uint8_t cbDouble = 0;
    std::vector<std::uint8_t> hand;
    std::vector<std::uint8_t> lastPlayed;
};
struct tagPlayRecord {
    std::uint16_t wChairID = records::NONE;
    std::uint16_t wSecondChair = records::NONE;
    std::vector<std::uint8_t> cards;
};
struct tagSceneRestore {
    std::int64_t lBaseScore = 0;
    std::array<std::uint8_t, BASE_CARD_COUNT> cbBaseCard{};  // an id of 55 or more reads 54
    std::uint16_t wBanker = records::NONE;
    std::uint16_t wLastOutPlayer = records::NONE;
    std::uint16_t wCurrentPlayer = records::NONE;
    tagChairRestore chairs[GAME_PLAYER];
    std::vector<tagPlayRecord> plays;
};
std::optional<tagSceneRestore> readSceneRestore(const std::uint8_t* bytes, std::size_t size);

// ---- Client records ----

// CMD_CS_SEND_CARD_OVER, 2 bytes: u16 own chair.
std::vector<std::uint8_t> buildSendCardOver(std::uint16_t chair);
// CMD_CS_CALL_SCORE, 4 bytes: u8 bid at 0, u16 own chair at 2.
std::vector<std::uint8_t> buildCallScore(std::uint8_t bid, std::uint16_t chair);
// CMD_CS_DAO, 4 bytes: u8 choice at 1 (1 double, 0 not), u16 own chair at 2.
std::vector<std::uint8_t> buildDao(std::uint8_t choice, std::uint16_t chair);
// CMD_CS_OUT_CARD, 24 bytes: the cards from 0, u8 count at 20, u16 own chair at 22. A play
// holds at most 20 cards: a longer list is logged and only its first 20 sent.
std::vector<std::uint8_t> buildOutCard(const std::vector<int>& cards, std::uint16_t chair);
// CMD_CS_PASS_CARD, 6 bytes: u16 own chair at 0, NONE at 2, own chair at 4.
std::vector<std::uint8_t> buildPassCard(std::uint16_t chair);

}  // namespace classic
