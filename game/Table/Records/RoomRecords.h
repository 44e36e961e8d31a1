#pragma once
// The room protocol of both game scenes: logon, users, tables, system messages and the game
// frame (main commands 1, 2, 4, 10 and 101). The rule sets' own commands (main 100) are in
// ClassicRecords.h and RegionalRecords.h.
//
// Readers take a received body (bytes, size) and give a plain record, or nothing when the
// record is refused (a table, chair or count that would index past the scenes' arrays); each
// refusal, and each size mismatch the room's handlers note, is logged here in one line.
// Fixed records read zeros past the body: a short body reads as if it were zero-padded.
// Builders give the client's bodies, zero where no field is. All numbers are little-endian.
// Texts stay in the servers' encodings (GBK, GB2312): the scenes convert them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/Table/Records/RecordChecks.h"

namespace room {

enum class RuleSet { Classic, Regional };
// Chairs per table: 3 in the classic game, 4 in the regional game.
int chairCountOf(RuleSet rules);

// ---- Command numbers (main, sub) ----

constexpr std::uint16_t MDM_GR_LOGON = 1;
constexpr std::uint16_t MDM_GR_USER = 2;
constexpr std::uint16_t MDM_GR_STATUS = 4;
constexpr std::uint16_t MDM_GR_SYSTEM = 10;
constexpr std::uint16_t MDM_GF_GAME = 100;  // the rule set's own commands
constexpr std::uint16_t MDM_GF_FRAME = 101;

constexpr std::uint16_t SUB_GR_LOGON_USERID = 3;     // C
constexpr std::uint16_t SUB_GR_LOGON_SUCCESS = 100;  // S
constexpr std::uint16_t SUB_GR_LOGON_ERROR = 101;    // S
constexpr std::uint16_t SUB_GR_LOGON_FINISH = 102;   // S

constexpr std::uint16_t SUB_GR_USER_STANDUP = 3;   // C, empty
constexpr std::uint16_t SUB_GR_USER_SITDOWN = 5;   // C
constexpr std::uint16_t SUB_GR_USER_INFO_REQ = 6;  // C
constexpr std::uint16_t SUB_GR_USER_COME = 100;    // S
constexpr std::uint16_t SUB_GR_USER_STATUS = 101;  // S
constexpr std::uint16_t SUB_GR_USER_SCORE = 102;   // S
constexpr std::uint16_t SUB_GR_SIT_FAILED = 103;   // S, not read

constexpr std::uint16_t SUB_GR_TABLE_INFO = 100;  // S, main 4
constexpr std::uint16_t SUB_GR_MESSAGE = 100;     // S, main 10

constexpr std::uint16_t SUB_GF_INFO = 1;          // C
constexpr std::uint16_t SUB_GF_USER_READY = 2;    // C, empty
constexpr std::uint16_t SUB_GF_CLIENT_CODE = 5;   // C
constexpr std::uint16_t SUB_GF_OPTION = 100;      // S
constexpr std::uint16_t SUB_GF_SCENE = 101;       // S, the rule set's scene restore
constexpr std::uint16_t SUB_GF_USER_CHAT = 200;   // S, size checked only
constexpr std::uint16_t SUB_GF_MESSAGE = 300;     // S
constexpr std::uint16_t SUB_GF_OPEN_BOX = 401;    // C
constexpr std::uint16_t SUB_GF_GIFT_SCORE = 401;  // S

// Item types after the user-come record.
constexpr std::uint16_t DTP_USER_NICKNAME = 3;
constexpr std::uint16_t DTP_USER_CURDAY_PLAYCOUNT = 306;

// User status values as the room sends them; 2, 3 and 5 occupy a chair.
constexpr std::uint8_t US_NULL = 0;     // left the room
constexpr std::uint8_t US_FREE = 1;     // in the room without a seat
constexpr std::uint8_t US_SIT = 2;      // seated
constexpr std::uint8_t US_READY = 3;    // seated and ready
constexpr std::uint8_t US_PLAY = 5;     // playing
constexpr std::uint8_t US_OFFLINE = 6;  // playing with the connection lost

// ---- Logon (main 1) ----

// SUB_GR_LOGON_USERID, 52 bytes: u32 0; u16 1 at 4, 6, 8, 10; u32 user id at 12; at 16 the
// password digest as 32 hexadecimal digits and a zero (a longer text is cut to 32).
std::vector<std::uint8_t> buildLogonUserId(std::uint32_t userId,
                                           const std::string& passwordDigestHex);

// SUB_GR_LOGON_SUCCESS, 4 bytes, not read: a body of another size is logged. True when the
// size is right; the logon stands either way.
bool checkLogonSuccess(std::size_t size);

// The refusal whose kind and server id name the room where the user already is.
constexpr std::uint32_t LOGON_ERROR_IN_OTHER_ROOM = 4;

// SUB_GR_LOGON_ERROR: u32 code at 0, GBK text from 4 to the end (its last byte counts as the
// end of the text). A body of 4 bytes or fewer is logged and refused.
struct CMD_GR_LogonError {
    std::uint32_t lErrorCode = 0;
    std::string text;  // GBK, up to its first zero
    // Code 4 only: the text's first two pieces split at "_", as decimal numbers ("211_7..."
    // names kind 211, server 7); both 0 with fewer pieces or for another code. A piece that is
    // no number, or above 65535, reads 0.
    std::uint16_t wKindID = 0;
    std::uint16_t wServerID = 0;
};
std::optional<CMD_GR_LogonError> readLogonError(const std::uint8_t* bytes, std::size_t size);

// SUB_GR_LOGON_FINISH, empty: a body is logged. True when it is empty.
bool checkLogonFinish(std::size_t size);

// ---- Users (main 2) ----

// SUB_GR_USER_SITDOWN, 36 bytes: u16 table at 0 (NONE, any table), u8 password length at 2,
// the password from 3 (at most 32 bytes and a zero; the length byte says what was sent).
std::vector<std::uint8_t> buildSitDown(std::uint16_t table, const std::string& password = {});

// SUB_GR_USER_INFO_REQ, 4 bytes: u16 table at 0, u16 chair at 2.
std::vector<std::uint8_t> buildUserInfoRequest(std::uint16_t table, std::uint16_t chair);

// SUB_GR_USER_COME: a 72-byte fixed part (i64 score at 0, u32 user id at 32, u32 at 44, u16
// face at 60, table at 64, chair at 66, u8 status at 68, voice at 69), then items up to the
// end of the body or an item of type 0. A body shorter than 72 bytes carries no items. Refused
// for a table other than NONE outside the room, or a chair other than NONE outside the table.
struct tagUserCome {
    std::int64_t lScore = 0;
    std::uint32_t dwUserID = 0;
    std::uint32_t dwSecondValue = 0;  // bytes 44..47, kept with the user
    std::uint16_t wFaceID = 0;
    std::uint16_t wTableID = records::NONE;
    std::uint16_t wChairID = records::NONE;
    std::uint8_t cbUserStatus = 0;
    std::uint8_t cbVoice = 0;
    // DTP_USER_NICKNAME: the GBK bytes, at most NICKNAME_GBK_BYTES (the scene converts them
    // and keeps nicknameOfConverted of the result).
    std::string nickname;
    // DTP_USER_CURDAY_PLAYCOUNT, 8 bytes: the day's play count, then the boxes opened today.
    // An item of another size logs "DTP_USER_CURDAY_PLAYCOUNT: len err!" and still gives its
    // first eight bytes when it has them; otherwise both stay 0.
    std::uint32_t dwPlayCount = 0;
    std::uint32_t dwBoxCount = 0;
};
std::optional<tagUserCome> readUserCome(const std::uint8_t* bytes, std::size_t size, RuleSet rules);

// Nicknames: at most this many GBK bytes are converted, into a buffer of NICKNAME_BUFFER bytes
// (room for 32 GBK bytes as UTF-8 and a zero), and at most NICKNAME_BYTES of the result kept.
constexpr std::size_t NICKNAME_GBK_BYTES = 32;
constexpr std::size_t NICKNAME_BUFFER = 49;
constexpr std::size_t NICKNAME_BYTES = 32;
// The nickname to keep from a conversion's buffer: its text up to the first zero (or the whole
// buffer), cut to at most NICKNAME_BYTES at a UTF-8 character boundary. Use it whatever the
// conversion reported: a failed conversion keeps what it converted before the failure.
std::string nicknameOfConverted(const char* converted, std::size_t bufferSize);

// SUB_GR_USER_STATUS, 12 bytes: u32 user id at 0, u16 table at 4, u16 chair at 6, u8 status
// at 8. Another size is logged and the record still read. Refused as the user-come record.
struct CMD_GR_UserStatus {
    std::uint32_t dwUserID = 0;
    std::uint16_t wTableID = records::NONE;
    std::uint16_t wChairID = records::NONE;
    std::uint8_t cbUserStatus = 0;
};
std::optional<CMD_GR_UserStatus> readUserStatus(const std::uint8_t* bytes, std::size_t size,
                                                RuleSet rules);

// SUB_GR_USER_SCORE, 40 bytes: i64 score at 0, u32 user id at 32. Another size is logged and
// the record still read.
struct CMD_GR_UserScore {
    std::int64_t lScore = 0;
    std::uint32_t dwUserID = 0;
};
CMD_GR_UserScore readUserScore(const std::uint8_t* bytes, std::size_t size);

// ---- Tables (main 4) ----

// SUB_GR_TABLE_INFO: u16 count at 0, then count 8-byte entries from 4 (the server's own, not
// applied: seats come from the user commands). A size other than 4 + 8 × count is logged and
// refused.
struct CMD_GR_TableInfo {
    std::uint16_t wTableCount = 0;
};
std::optional<CMD_GR_TableInfo> readTableInfo(const std::uint8_t* bytes, std::size_t size);

// ---- Messages (main 10 and main 101) ----

// A message ends the visit when its type has one of these bits.
constexpr std::uint16_t SMT_CLOSE_GAME = 0x1000;
constexpr std::uint16_t SMT_CLOSE_ROOM = 0x4000;

// SUB_GR_MESSAGE and SUB_GF_MESSAGE: u16 type at 0, u16 text length at 2, GB2312 text from 4.
// The text ends at the smaller of the length and the body, and its last byte there counts as
// its end. A size other than length + 4 is logged and the record still read.
struct CMD_GR_Message {
    std::uint16_t wMessageType = 0;
    std::uint16_t wMessageLength = 0;
    std::string text;  // GB2312, up to its first zero
};
using CMD_GF_Message = CMD_GR_Message;
CMD_GR_Message readSystemMessage(const std::uint8_t* bytes, std::size_t size);  // main 10
CMD_GF_Message readGameMessage(const std::uint8_t* bytes, std::size_t size);    // main 101

// ---- Game frame (main 101) ----

// SUB_GF_INFO, 1 byte: 0.
std::vector<std::uint8_t> buildGameInfo();
// SUB_GF_CLIENT_CODE, 4 bytes: u32 the rule set's value (classic::CLIENT_CODE and
// regional::CLIENT_CODE).
std::vector<std::uint8_t> buildClientCode(std::uint32_t code);

// SUB_GF_OPTION, 2 bytes: u8 game status at 0. Another size is logged and the record still
// read (an empty body gives status 0).
struct tagGS_EX_Option {
    std::uint8_t cbGameStatus = 0;
};
tagGS_EX_Option readGameOption(const std::uint8_t* bytes, std::size_t size);

// SUB_GF_USER_CHAT, 144 bytes, not read: another size is logged (each scene has its own line).
// True when the size is right.
bool checkUserChat(std::size_t size, RuleSet rules);

// SUB_GF_OPEN_BOX, 12 bytes: u32 own user id at 0, u32 the day's play count at 4, u32 the
// number of the box being opened (1 to 3) at 8.
std::vector<std::uint8_t> buildOpenBox(std::uint32_t userId, std::uint32_t playCount,
                                       std::uint32_t box);

// SUB_GF_GIFT_SCORE, 12 bytes: u32 amount at 4. Another size is logged and refused.
struct tagMBPlayGiveScore {
    std::uint32_t dwScore = 0;
};
std::optional<tagMBPlayGiveScore> readGiftScore(const std::uint8_t* bytes, std::size_t size);

// ---- The cheating report of both rule sets (classic sub 18, regional sub 16 of main 100) ----

// 68 bytes: u32 the reporting user's id at 0, then the bound telephone number in GB2312 at 4
// (at most 63 bytes and a zero). Made fresh for every report: a report without a number sends
// zeros, never the number of an earlier report.
constexpr std::size_t REPORT_PHONE_FIELD = 64;
std::vector<std::uint8_t> buildReportCheat(std::uint32_t userId, const std::string& phoneGb2312);

}  // namespace room
