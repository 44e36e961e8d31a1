#pragma once
// The regional rule set's own commands (main 100) and its scene restore (main 101, sub 101).
// The room protocol around them is in RoomRecords.h.
//
// The regional scene rejects a record of the wrong length, and one that names a chair outside
// the four of the table (NONE only where the record may name no chair) or a count above 33:
// it closes the connection with the sub's text (rejectionText). Readers check all of that and
// log one line for what they refuse; the scene checks the phase before it reads and the turn
// after. The option-like records (sub 19) read zeros past the body. The restore is read only
// as far as the body goes: a body that ends inside it is refused. Builders give the client's
// bodies, zero where no field is.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/Table/Records/RecordChecks.h"

namespace regional {

constexpr int GAME_PLAYER = 4;
// Most cards in a hand (25 dealt and 8 base cards), a play or a report.
constexpr int MAX_COUNT = 33;
constexpr int DEALT_COUNT = 25;
constexpr int BASE_CARD_COUNT = 8;
// The value the scene sends in SUB_GF_CLIENT_CODE at every restore.
constexpr std::uint32_t CLIENT_CODE = 11;

// The play phases (the scene's playStatus).
constexpr int GAME_STATE_FREE = 0;
constexpr int GAME_STATE_SENDCARD = 1;
constexpr int GAME_STATE_JIAOFEN = 2;
constexpr int GAME_STATE_SENDBASECARD = 3;
constexpr int GAME_STATE_TANDA = 4;
constexpr int GAME_STATE_TANDA_OVER = 5;
constexpr int GAME_STATE_BAODAO = 6;
constexpr int GAME_STATE_DA = 7;
constexpr int GAME_STATE_PLAY = 8;

// ---- Command numbers of main 100 ----

// Server to client.
constexpr std::uint16_t CMD_SC_CHECK_SCORE_FAIL = 1;  // not read
constexpr std::uint16_t CMD_SC_GAME_START = 2;        // not read
constexpr std::uint16_t CMD_SC_SEND_CARD = 3;
constexpr std::uint16_t CMD_SC_JIAOZHUANG = 4;
constexpr std::uint16_t CMD_SC_SEND_BASECARD = 5;
constexpr std::uint16_t CMD_SC_TANDA = 6;
constexpr std::uint16_t CMD_SC_TANDA_RET = 7;
constexpr std::uint16_t CMD_SC_BAODAO = 8;
constexpr std::uint16_t CMD_SC_BAODAO_RET = 9;
constexpr std::uint16_t CMD_SC_OUT_CARD = 10;
constexpr std::uint16_t CMD_SC_GAME_END = 11;
constexpr std::uint16_t CMD_SC_MATCH_OVER_KICK = 12;  // not read
constexpr std::uint16_t CMD_SC_ISMATCH_SERVER = 13;   // not read
constexpr std::uint16_t CMD_SC_SET_BASESCORE = 14;    // not read
constexpr std::uint16_t CMD_SC_HOSTING = 15;          // 3 bytes, size checked only
constexpr std::uint16_t CMD_SC_GETJUBAOBAOXIANG = 19;

// Client to server.
constexpr std::uint16_t CMD_CS_SEND_CARD_OVER = 2;
constexpr std::uint16_t CMD_CS_JIAOZHUANG = 3;
constexpr std::uint16_t CMD_CS_SEND_BASECARD_OVER = 4;
constexpr std::uint16_t CMD_CS_TANDA = 5;
constexpr std::uint16_t CMD_CS_TANDA_OVER = 6;  // empty
constexpr std::uint16_t CMD_CS_BAODAO = 7;
constexpr std::uint16_t CMD_CS_DA = 8;
constexpr std::uint16_t CMD_CS_OUT_CARD = 9;
constexpr std::uint16_t CMD_CS_JUBAO = 16;             // room::buildReportCheat
constexpr std::uint16_t CMD_CS_GETJUBAOBAOXIANG = 19;  // empty

// The text with which the scene rejects a record of `sub` that its reader refused; null for a
// sub that has no reader.
const char* rejectionText(std::uint16_t sub);

// ---- Server records ----

// CMD_SC_CHECK_SCORE_FAIL: its size line is logged whatever the size.
void logCheckScoreFail(std::size_t size);

// CMD_SC_SEND_CARD, 31 bytes: u8 hh flag at 0, u8 face-up card at 1, 25 cards at 2, u16 the
// chair shown the face-up card (it calls first) at 27, u16 the receiver's chair at 29.
struct tagSendCard {
    std::uint8_t cbHhFlag = 0;
    std::uint8_t cbMingCard = 0;
    std::array<std::uint8_t, DEALT_COUNT> cbCardData{};
    std::uint16_t wFirstChair = 0;
    std::uint16_t wChairID = 0;
};
std::optional<tagSendCard> readSendCard(const std::uint8_t* bytes, std::size_t size);

// CMD_SC_JIAOZHUANG, 6 bytes: u8 call value at 0, u16 calling chair at 2 (NONE starts a new
// round of calls), u16 next chair at 4 (NONE when the calls are over).
struct tagJiaoZhuang {
    std::uint8_t cbValue = 0;
    std::uint16_t wChairID = records::NONE;
    std::uint16_t wNextChair = records::NONE;
};
std::optional<tagJiaoZhuang> readJiaoZhuang(const std::uint8_t* bytes, std::size_t size);

// CMD_SC_SEND_BASECARD, 12 bytes: u8 tl flag at 0, 8 base cards at 2, u16 banker at 10.
struct tagSendBaseCard {
    std::uint8_t cbTlFlag = 0;
    std::array<std::uint8_t, BASE_CARD_COUNT> cbBaseCard{};
    std::uint16_t wBanker = 0;
};
std::optional<tagSendBaseCard> readSendBaseCard(const std::uint8_t* bytes, std::size_t size);

// CMD_SC_TANDA and CMD_SC_BAODAO, 2 bytes: u16 the banker's chair.
struct CMD_SC_BankerChair {
    std::uint16_t wBanker = 0;
};
std::optional<CMD_SC_BankerChair> readTanDa(const std::uint8_t* bytes, std::size_t size);
std::optional<CMD_SC_BankerChair> readBaoDao(const std::uint8_t* bytes, std::size_t size);

// CMD_SC_TANDA_RET, 35 bytes: the banker's 33 cards at 0, u16 banker at 33.
struct tagTandInfo {
    std::array<std::uint8_t, MAX_COUNT> cbCardData{};
    std::uint16_t wBanker = 0;
};
std::optional<tagTandInfo> readTandaRet(const std::uint8_t* bytes, std::size_t size);

// tagBaoDaoInfo, 37 bytes both ways: u8 N at 0 (at most 33), u8 groups at 1, 33 card ids at 2
// (the first N used, the rest 0), u16 the banker's chair at 35.
struct tagBaoDaoInfo {
    std::uint8_t cbCardCount = 0;
    std::uint8_t cbGroupCount = 0;
    std::array<std::uint8_t, MAX_COUNT> cbCardData{};
    std::uint16_t wChairID = 0;
};
std::optional<tagBaoDaoInfo> readBaoDaoRet(const std::uint8_t* bytes, std::size_t size);

// tagoutcardbuf, 53 bytes both ways: u16 chair at 0 (NONE in the start-of-play message), u16
// next chair at 2 (NONE when the hand is over), u32 type at 4, count at 8 (at most 33),
// length at 12, value at 16, 33 card ids at 20 (the first count used, the rest 0). Type 0 with
// count 0 is a pass. A fresh record is a pass by no chair.
struct tagoutcardbuf {
    std::uint16_t wChairID = records::NONE;
    std::uint16_t wNextChair = records::NONE;
    std::uint32_t dwCardType = 0;
    std::uint32_t dwCardCount = 0;
    std::uint32_t dwLength = 0;
    std::uint32_t dwValue = 255;
    std::array<std::uint8_t, MAX_COUNT> cbCardData{};
};
std::optional<tagoutcardbuf> readOutCard(const std::uint8_t* bytes, std::size_t size);

// CMD_SC_GAME_END, 265 bytes: chair c's remaining cards at 33 × c, their counts at 132 + c (at
// most 33), chair c's i64 score change at 201 + 16 × c.
constexpr std::size_t GAME_END_SIZE = 265;
struct tagGameEndInfo {
    std::array<std::uint8_t, GAME_END_SIZE> raw{};
    std::uint8_t cbCardData[GAME_PLAYER][MAX_COUNT] = {};
    std::uint8_t cbCardCount[GAME_PLAYER] = {};
    std::int64_t lScore[GAME_PLAYER] = {};
};
std::optional<tagGameEndInfo> readGameEnd(const std::uint8_t* bytes, std::size_t size);

// CMD_SC_HOSTING, 3 bytes, not read: another size is logged and gives false (a rejection).
bool checkHosting(std::size_t size);

// CMD_SC_GETJUBAOBAOXIANG, 2 bytes: bit 0 of byte 0 allows the cheating report, bit 0 of
// byte 1 switches the daily play-count box on. Another size is logged and the record still
// read.
struct CMD_SC_GetJuBaoBaoXiang {
    std::uint8_t cbJuBaoEnable = 0;     // 0 or 1
    std::uint8_t cbBaoXiangEnable = 0;  // 0 or 1
};
CMD_SC_GetJuBaoBaoXiang readGetJuBaoBaoXiang(const std::uint8_t* bytes, std::size_t size);

// ---- Scene restore (main 101, sub 101) ----
//
// i64 base score at 0 and 24 more bytes, kept as the 32-byte head; u16 banker at 33, current
// chair at 35, last-out chair at 37, first chair at 39 (each a chair or NONE); u8 face-up card
// at 41, tl flag at 42, open hand at 43, hh flag at 44, groups reported at 45. In the play
// phase only: u32 N and N reported cards. Then four chair blocks {u8 call, u8 bombs played, u8
// bomb limit, 8 unread bytes, u8 unread, u8 done at 12, u32 K at 13, K cards}; then u32 M and M
// play records {u32 type, u16 chair at 4, u32 count at 6, length at 10, value at 14, u16 next
// chair at 18, count cards from 20}. N, K and the counts are at most 33; a 32-bit count whose
// top bit is set (negative) means none. Refused when the body ends inside any of it.
constexpr std::size_t RESTORE_HEAD_SIZE = 32;
struct tagChairRestore {
    std::uint8_t cbCallScore = 0;
    std::uint8_t cbBombCount = 0;
    std::uint8_t cbBombLimit = 0;
    std::int64_t lUnread = 0;   // bytes 3..10, not read by the tables
    std::uint8_t cbUnread = 0;  // byte 11, not read by the tables
    std::uint8_t cbChairDone = 0;
    std::vector<std::uint8_t> hand;
};
struct tagPlayRecord {
    std::uint32_t dwCardType = 0;
    std::uint16_t wChairID = records::NONE;
    std::uint32_t dwLength = 0;
    std::uint32_t dwValue = 0;
    std::uint16_t wNextChair = records::NONE;
    std::vector<std::uint8_t> cards;  // the record's count of cards
};
struct tagSceneRestore {
    std::array<std::uint8_t, RESTORE_HEAD_SIZE> head{};  // kept whole by the scene
    std::int64_t lBaseScore = 0;                         // the head's first eight bytes
    std::uint16_t wBanker = records::NONE;
    std::uint16_t wCurrentPlayer = records::NONE;
    std::uint16_t wLastOutPlayer = records::NONE;
    std::uint16_t wFirstPlayer = records::NONE;
    std::uint8_t cbMingCard = 0;
    std::uint8_t cbTlFlag = 0;
    std::uint8_t cbTanDa = 0;
    std::uint8_t cbHhFlag = 0;
    std::uint8_t cbBaoDao = 0;
    std::vector<std::uint8_t> baoDaoCards;  // only in the play phase
    tagChairRestore chairs[GAME_PLAYER];
    std::vector<tagPlayRecord> plays;
};
// `playStatus` is the scene's phase as the game option set it: the reported cards are in the
// body only in the play phase.
std::optional<tagSceneRestore> readSceneRestore(const std::uint8_t* bytes, std::size_t size,
                                                int playStatus);

// ---- Client records ----

// CMD_CS_SEND_CARD_OVER and CMD_CS_SEND_BASECARD_OVER, 2 bytes: u16 own chair.
std::vector<std::uint8_t> buildSendCardOver(std::uint16_t chair);
std::vector<std::uint8_t> buildSendBaseCardOver(std::uint16_t chair);
// CMD_CS_JIAOZHUANG, CMD_CS_TANDA and CMD_CS_DA, 4 bytes: u32 the call or the choice.
std::vector<std::uint8_t> buildJiaoZhuang(std::uint32_t value);
std::vector<std::uint8_t> buildTanDa(std::uint32_t choice);
std::vector<std::uint8_t> buildDa(std::uint32_t choice);
// CMD_CS_BAODAO: the record as given.
std::vector<std::uint8_t> buildBaoDao(const tagBaoDaoInfo& report);
// CMD_CS_OUT_CARD: the record as given; a pass is a fresh record with the own chair.
std::vector<std::uint8_t> buildOutCard(const tagoutcardbuf& play);
std::vector<std::uint8_t> buildPassCard(std::uint16_t chair);

}  // namespace regional
