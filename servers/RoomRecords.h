#pragma once
// The room protocol as the room servers speak it (both rule sets): the command numbers, the
// server's records and the client's requests as the server reads them. All numbers are
// little-endian; texts are GBK (user names) or GB2312 (messages) in zero-terminated fields.
// Written apart from the client's readers and builders, so that a misreading on one side shows
// against the other. Every reader checks the size first and names the first rule a request
// breaks in `problem` (empty when it keeps them all).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace servers::room {

// Commands: (main, sub); "C" the client sends it, "S" the server.
constexpr std::uint16_t kLogonMain = 1;
constexpr std::uint16_t kLogonUserIdSub = 3;     // C: the room logon
constexpr std::uint16_t kLogonSuccessSub = 100;  // S
constexpr std::uint16_t kLogonErrorSub = 101;    // S: code and text
constexpr std::uint16_t kLogonFinishSub = 102;   // S: empty
constexpr std::uint16_t kUserMain = 2;
constexpr std::uint16_t kStandUpSub = 3;          // C: empty
constexpr std::uint16_t kSitDownSub = 5;          // C
constexpr std::uint16_t kUserInfoRequestSub = 6;  // C
constexpr std::uint16_t kUserComeSub = 100;       // S
constexpr std::uint16_t kUserStatusSub = 101;     // S
constexpr std::uint16_t kUserScoreSub = 102;      // S
constexpr std::uint16_t kSitFailedSub = 103;      // S
constexpr std::uint16_t kTableMain = 4;
constexpr std::uint16_t kTableInfoSub = 100;  // S
constexpr std::uint16_t kSystemMain = 10;
constexpr std::uint16_t kSystemMessageSub = 100;  // S
constexpr std::uint16_t kGameMain = 100;          // the rule set's own commands
constexpr std::uint16_t kFrameMain = 101;
constexpr std::uint16_t kGameInfoSub = 1;        // C: one byte 0, asks for the option and scene
constexpr std::uint16_t kUserReadySub = 2;       // C: empty
constexpr std::uint16_t kClientCodeSub = 5;      // C: u32, the rule set's client code
constexpr std::uint16_t kOptionSub = 100;        // S: the game status
constexpr std::uint16_t kSceneSub = 101;         // S: the rule set's scene record
constexpr std::uint16_t kChatSub = 200;          // S: 144 bytes, not shown by the client
constexpr std::uint16_t kFrameMessageSub = 300;  // S
constexpr std::uint16_t kOpenBoxSub = 401;       // C: open a box; S: the gift

// "No table" and "no chair" on the wire.
constexpr std::uint16_t kNoTable = 0xFFFF;
constexpr std::uint16_t kNoChair = 0xFFFF;
constexpr int kTableCount = 300;

// User statuses as the server sends them; 2, 3 and 5 occupy a chair.
constexpr std::uint8_t kStatusLeft = 0;
constexpr std::uint8_t kStatusInRoom = 1;
constexpr std::uint8_t kStatusSeated = 2;
constexpr std::uint8_t kStatusReady = 3;
constexpr std::uint8_t kStatusPlaying = 5;
constexpr std::uint8_t kStatusOffline = 6;

// Bits of a message's type: either of the first two ends the client's visit.
constexpr std::uint16_t kMessageCloseRoom = 0x1000;
constexpr std::uint16_t kMessageCloseLink = 0x4000;
constexpr std::uint16_t kMessagePlain = 0x0100;

// Logon refusal codes: 4 names the room the user already plays in ("kind_serverid").
constexpr std::uint32_t kRefusedAccount = 1;
constexpr std::uint32_t kRefusedTwice = 3;
constexpr std::uint32_t kRefusedElsewhere = 4;

// Texts the rooms send.
constexpr const char* kTwiceText = "您已经在游戏中，不能重复登录！";
constexpr const char* kAccountText = "帐号不存在或密码错误，请重新输入！";
constexpr const char* kVersionText =
    "游戏编译版本错误，请重新启动游戏大厅来更新游戏或联系客服人员！";

// ---- Client requests ----

// The room logon (1, 3), 52 bytes: u32 0; u16 1 at 4, 6, 8 and 10; the user id at 12; the 32
// lower-case hexadecimal digits of the password's MD5 and a zero at 16; zeros at 49 to 51.
constexpr std::size_t kRoomLogonBytes = 52;
struct RoomLogon {
    std::uint32_t userId = 0;
    std::string passwordDigest;  // a secret: never logged
    std::string problem;
    bool wellFormed() const { return problem.empty(); }
};
RoomLogon readRoomLogon(const std::vector<std::uint8_t>& body);

// The sit-down request (2, 5), 36 bytes: u16 table (65535 any), u8 password length at 2, the
// password at 3 (33 bytes, zero-terminated).
constexpr std::size_t kSitDownBytes = 36;
struct SitDownRequest {
    std::uint16_t table = kNoTable;
    std::string password;
    std::string problem;
};
SitDownRequest readSitDown(const std::vector<std::uint8_t>& body);

// The user-information request (2, 6), 4 bytes: u16 table, u16 chair.
constexpr std::size_t kUserInfoRequestBytes = 4;
struct UserInfoRequest {
    std::uint16_t table = kNoTable;
    std::uint16_t chair = kNoChair;
    std::string problem;
};
UserInfoRequest readUserInfoRequest(const std::vector<std::uint8_t>& body);

// The game-information request (101, 1): one byte 0.
constexpr std::size_t kGameInfoBytes = 1;
std::string gameInfoProblem(const std::vector<std::uint8_t>& body);

// The client code (101, 5): u32.
constexpr std::size_t kClientCodeBytes = 4;
struct ClientCode {
    std::uint32_t code = 0;
    std::string problem;
};
ClientCode readClientCode(const std::vector<std::uint8_t>& body);

// A box opened (101, 401), 12 bytes: u32 user id, u32 the day's play count, u32 the box (1 to 3).
constexpr std::size_t kOpenBoxBytes = 12;
struct OpenBoxRequest {
    std::uint32_t userId = 0;
    std::uint32_t plays = 0;
    std::uint32_t box = 0;
    std::string problem;
};
OpenBoxRequest readOpenBox(const std::vector<std::uint8_t>& body);

// The cheating report of both rule sets (classic (100, 18), regional (100, 16)), 68 bytes: u32
// the reporting user's id, the bound telephone number in GB2312 at 4 (64 bytes).
constexpr std::size_t kReportBytes = 68;
struct CheatReport {
    std::uint32_t userId = 0;
    std::string telephone;  // GB2312 bytes up to the first zero; personal: never logged
    std::string problem;
};
CheatReport readCheatReport(const std::vector<std::uint8_t>& body);

// ---- Server records ----

// (1, 101): the code, the text in GBK and a zero (a text GBK cannot hold is sent empty).
std::vector<std::uint8_t> logonErrorBody(std::uint32_t code, const std::string& utf8);

// (1, 100): 4 bytes the client does not read.
constexpr std::size_t kLogonSuccessBytes = 4;
std::vector<std::uint8_t> logonSuccessBody();

// (2, 100): a 72-byte fixed part and the items nickname (3, GBK) and the day's counts (306).
constexpr std::size_t kUserComeFixedBytes = 72;
constexpr std::uint16_t kItemNickname = 3;
constexpr std::uint16_t kItemPlayCount = 306;
constexpr std::size_t kPlayCountItemBytes = 8;
// The client keeps at most this many GBK bytes of a nickname.
constexpr std::size_t kNicknameBytes = 32;
struct RoomUserRecord {
    std::int64_t score = 0;
    std::uint32_t userId = 0;
    std::uint32_t extra = 0;  // the u32 at 44, which the client copies
    std::uint16_t face = 0;
    std::uint16_t table = kNoTable;
    std::uint16_t chair = kNoChair;
    std::uint8_t status = kStatusInRoom;
    std::uint8_t voice = 0;
    // UTF-8; sent in GBK whole (a text GBK cannot hold is left out), so a script may send one
    // longer than the client keeps.
    std::string nickname;
    bool withPlayCount = true;
    std::uint32_t plays = 0;
    std::uint32_t boxes = 0;
};
std::vector<std::uint8_t> userComeBody(const RoomUserRecord& user);

// (2, 101), 12 bytes.
constexpr std::size_t kUserStatusBytes = 12;
std::vector<std::uint8_t> userStatusBody(std::uint32_t userId, std::uint16_t table,
                                         std::uint16_t chair, std::uint8_t status);

// (2, 102), 40 bytes: i64 score, the user id at 32.
constexpr std::size_t kUserScoreBytes = 40;
std::vector<std::uint8_t> userScoreBody(std::uint32_t userId, std::int64_t score);

// (4, 100): u16 count, then count 8-byte entries from 4. Ours: u16 table, u8 playing, u8 users
// seated, 4 zeros.
struct TableEntry {
    std::uint16_t table = 0;
    bool playing = false;
    std::uint8_t seated = 0;
};
std::vector<std::uint8_t> tableInfoBody(const std::vector<TableEntry>& tables);

// (10, 100) and (101, 300): u16 type, u16 length of the text with its zero, GB2312 text at 4.
// A text GB2312 cannot hold is sent empty.
std::vector<std::uint8_t> messageBody(std::uint16_t type, const std::string& utf8);

// (101, 100), 2 bytes: the game status, then a byte the client does not read.
constexpr std::size_t kOptionBytes = 2;
std::vector<std::uint8_t> optionBody(std::uint8_t gameStatus);

// (101, 401) to the client, 12 bytes: the amount at 4.
constexpr std::size_t kGiftBytes = 12;
std::vector<std::uint8_t> giftBody(std::uint32_t amount);

// The text of a code-4 refusal: the room's kind and server id joined by "_".
std::string elsewhereText(std::uint16_t kind, std::uint16_t serverId);

// A short decoded summary of a room-protocol packet for the transcript; empty for a command
// it does not know.
std::string describeRoomPacket(bool fromClient, std::uint16_t mainCmd, std::uint16_t subCmd,
                               const std::vector<std::uint8_t>& body);

}  // namespace servers::room
