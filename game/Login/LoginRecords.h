#pragma once
// The hall's side of the login protocol: its command numbers, the account logon it sends and
// the readers of the login server's replies (the logon result with its items, the refusal's
// text and the room list). Every field is little-endian. Engine-free (the standard library
// and game/Net's helpers), so the readers can be fuzzed on their own; LoginLayer applies what
// they read.
//
// The logon carries the password's digest and the machine identifier: nothing here logs
// either.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/Login/GameSceneFactory.h"
#include "game/Net/MachineId.h"
#include "game/Net/PacketRecords.h"

// Main commands of the login server, and their subs.
constexpr std::uint16_t MDM_GP_LOGON = 1;
constexpr std::uint16_t SUB_GP_LOGON_ACCOUNTS = 1;
constexpr std::uint16_t SUB_GP_LOGON_SUCCESS = 100;
constexpr std::uint16_t SUB_GP_LOGON_ERROR = 101;
constexpr std::uint16_t SUB_GP_LOGON_FINISH = 102;
constexpr std::uint16_t MDM_GP_SERVER_LIST = 2;
constexpr std::uint16_t SUB_GP_LIST_TYPE = 100;
constexpr std::uint16_t SUB_GP_LIST_KIND = 101;
constexpr std::uint16_t SUB_GP_LIST_STATION = 102;
constexpr std::uint16_t SUB_GP_LIST_SERVER = 103;
constexpr std::uint16_t SUB_GP_LIST_FINISH = 104;
constexpr std::uint16_t SUB_GP_LIST_CONFIG = 105;
constexpr std::uint16_t SUB_GP_LIST_PROCESS = 106;
constexpr std::uint16_t MDM_GP_SYSTEM = 3;
constexpr std::uint16_t SUB_GP_VERSION = 100;
constexpr std::uint16_t SUB_GP_SYSTEM_OTHER = 101;

// The item of the logon reply that is only logged (the others are game/Net's DTP_ types).
constexpr std::uint16_t DTP_LOGON_NOTE = 14;

// Sizes of the list records the hall checks and never reads.
constexpr int kGameTypeSize = 40;
constexpr int kGameKindSize = 84;
constexpr int kGameStationSize = 40;
constexpr int kListConfigSize = 1;
constexpr int kGameProcessSize = 96;
constexpr int kVersionSize = 2;
// The room record tagGameServer on the wire.
constexpr int kGameServerSize = 64;
// The fixed part of the logon reply, before its items.
constexpr int kLogonSuccessFixedSize = 20;
// The logon: its fixed part and the whole body as sent.
constexpr int kLogonFixedSize = 76;
constexpr int kLogonBodySize = kLogonFixedSize + 4 + static_cast<int>(sizeof(tagMachineID));
// The logon is built in a buffer of this size; its item goes into what follows the fixed part.
constexpr int kLogonBufferSize = 2048;

// What the hall keeps of the texts of the reply: the nickname at most 32 bytes of UTF-8 and
// the telephone number at most 11, each cut at a whole character.
constexpr std::size_t kNicknameLimit = 32;
constexpr std::size_t kMobileLimit = 11;
// A refusal's text after conversion.
constexpr std::size_t kLogonErrorTextLimit = 127;

// The rule sets and room classes of the room lists.
constexpr int kRuleSetCount = 2;  // 0 classic (kind 211), 1 regional (kind 218)
constexpr int kRoomClassCount = 3;
using RoomLists =
    std::array<std::array<std::vector<tagGameServer>, kRoomClassCount>, kRuleSetCount>;

// The 116-byte body of the account logon (1, 1): the account in GB2312 and the lower-case hex
// MD5 of the password's GB2312 bytes, each from at most the first 31 bytes of the UTF-8 text,
// and the machine identifier as its item. A text GB2312 cannot hold is cut at the first
// character it lacks.
std::vector<std::uint8_t> buildLogonAccounts(const std::string& account,
                                             const std::string& password,
                                             const tagMachineID& machine);

// One item of the logon reply, in the order it came.
struct LogonReplyItem {
    std::uint16_t type = 0;
    std::string text;         // nickname and number: UTF-8, cut to the hall's limits
    std::int64_t number = 0;  // coins (11) and gift (15)
    bool readable = true;     // false: a known type whose data has the wrong size
};

// The logon reply (1, 100).
struct LogonSuccess {
    std::uint16_t faceId = 0;
    std::uint8_t gender = 0;
    std::uint32_t userId = 0;
    std::vector<LogonReplyItem> items;
};

// Reads a logon reply; false when it is shorter than its fixed part. Items are read in order
// up to the end of the body, an item of size or type 0, or an item that runs past the end.
bool readLogonSuccess(const void* body, int size, LogonSuccess* out);

// The refusal's text (1, 101): the GBK bytes from 4 up to the last byte of the body (taken as
// its terminator), in UTF-8 of at most kLogonErrorTextLimit bytes; empty for 4 bytes or less.
std::string readLogonErrorText(const void* body, int size);
// The same bytes as they came, up to their first zero, for the log: printable ASCII stays,
// every other byte is written "\\xNN", so the server's bytes cannot break or forge a log line.
std::string logonErrorRawText(const void* body, int size);

// The room class of a room name ("xsf" 0, "zjf" 1, "gjf" 2) and the rule set of a game kind
// (211 classic 0, 218 regional 1); -1 for any other.
int roomClassOfName(const char* name, std::size_t size);
int ruleSetOfKind(int kind);

// Fills the six lists anew from a room list (2, 103): every whole 64-byte record, in order,
// whose class and rule set are known. False when the size is not a whole number of records
// (the whole ones are still read).
bool readServerList(const void* body, int size, RoomLists* lists);
