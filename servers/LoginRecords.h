#pragma once
// The login server's side of the login protocol: its command numbers and record sizes, the
// reader of the client's account logon and the writers of every reply. All fields are
// little-endian. Written apart from the client's builders and readers, so that a misreading
// on one side shows against the other.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "servers/PeerConnection.h"

namespace servers {

// Commands: (main, sub).
constexpr std::uint16_t kLogonMain = 1;
constexpr std::uint16_t kLogonAccountsSub = 1;  // client: the account logon
constexpr std::uint16_t kLogonSuccessSub = 100;
constexpr std::uint16_t kLogonErrorSub = 101;
constexpr std::uint16_t kLogonFinishSub = 102;
constexpr std::uint16_t kListMain = 2;
constexpr std::uint16_t kListTypeSub = 100;
constexpr std::uint16_t kListKindSub = 101;
constexpr std::uint16_t kListStationSub = 102;
constexpr std::uint16_t kListServerSub = 103;
constexpr std::uint16_t kListFinishSub = 104;
constexpr std::uint16_t kListConfigSub = 105;
constexpr std::uint16_t kListProcessSub = 106;
constexpr std::uint16_t kSystemMain = 3;
constexpr std::uint16_t kSystemVersionSub = 100;

// Sizes of the list records the client checks and never reads; the server sends zeros.
constexpr std::size_t kGameTypeBytes = 40;
constexpr std::size_t kGameKindBytes = 84;
constexpr std::size_t kGameStationBytes = 40;
constexpr std::size_t kListConfigBytes = 1;
constexpr std::size_t kGameProcessBytes = 96;
constexpr std::size_t kVersionBytes = 2;

// The account logon, (1, 1).
constexpr std::size_t kLogonBytes = 116;
constexpr std::size_t kLogonAccountAt = 8;
constexpr std::size_t kLogonAccountBytes = 32;
constexpr std::size_t kLogonDigestAt = 40;
constexpr std::size_t kLogonDigestDigits = 32;
constexpr std::size_t kLogonItemAt = 76;
constexpr std::size_t kLogonMachineAt = 80;
constexpr std::size_t kMachineIdBytes = 36;
constexpr std::size_t kMachineSerialHeadBytes = 12;  // 11 characters and a zero
// The four words at its start: the logon's version, the game kind and two ones.
constexpr std::uint16_t kLogonWords[4] = {2, 211, 1, 1};
constexpr std::uint32_t kMachineKindSerial = 1;

// Item types of the logon and its reply.
constexpr std::uint16_t kItemNickname = 3;
constexpr std::uint16_t kItemScore = 11;
constexpr std::uint16_t kItemLogged = 14;  // the client only logs it
constexpr std::uint16_t kItemGift = 15;
constexpr std::uint16_t kItemMobile = 307;
constexpr std::uint16_t kItemMachineSerial = 1000;
constexpr std::size_t kItemHeadBytes = 4;
// The client keeps at most this many bytes of the nickname and the number.
constexpr std::size_t kNicknameBytes = 32;
constexpr std::size_t kMobileBytes = 11;

// The logon reply: face, gender and user id, then items.
constexpr std::size_t kLogonSuccessFixedBytes = 20;
constexpr std::size_t kLogonSuccessFaceAt = 0;
constexpr std::size_t kLogonSuccessGenderAt = 4;
constexpr std::size_t kLogonSuccessUserIdAt = 8;

// The room record, tagGameServer.
constexpr std::size_t kGameServerBytes = 64;
constexpr std::size_t kGameServerKindAt = 2;
constexpr std::size_t kGameServerIdAt = 4;
constexpr std::size_t kGameServerPortAt = 6;
constexpr std::size_t kGameServerAddressAt = 12;
constexpr std::size_t kGameServerUsersAt = 28;
constexpr std::size_t kGameServerNameAt = 32;
constexpr std::size_t kGameServerNameBytes = 32;
constexpr std::size_t kMaxRoomsPerPacket = 63;  // 63 records fill 4032 of a body's 4088 bytes

// The game kinds of the two rule sets, and the first letters of the room classes' names.
constexpr std::uint16_t kClassicKind = 211;
constexpr std::uint16_t kRegionalKind = 218;
constexpr const char* kRoomClassPrefixes[3] = {"xsf", "zjf", "gjf"};

// One room of the list, as the login server announces it.
struct RoomEntry {
    std::uint16_t kind = kClassicKind;
    std::uint16_t serverId = 0;
    std::uint16_t port = 0;
    std::uint32_t address = 0x7F000001;  // IPv4, host order (127.0.0.1)
    std::uint32_t users = 0;
    std::string name;  // at most 31 bytes; its first three letters give the class
};

// The 64-byte record of a room (a longer name is cut to 31 bytes).
std::vector<std::uint8_t> gameServerRecord(const RoomEntry& room);

// The bodies of (2, 103) for the rooms, at most perPacket records each (1 to 63); one empty
// body when there are no rooms.
std::vector<std::vector<std::uint8_t>> roomListBodies(const std::vector<RoomEntry>& rooms,
                                                      std::size_t perPacket = kMaxRoomsPerPacket);

// One item of the logon reply. `declaredSize`, when set, is the size its head announces in
// place of the data's own (an item that runs past the body).
struct LogonItem {
    std::uint16_t type = 0;
    std::vector<std::uint8_t> data;
    std::optional<std::uint16_t> declaredSize;
};

// Items as the login server sends them. The texts are converted to GBK whole (cut only by
// the caller, see cutGbk); a text GBK cannot hold gives an empty item.
LogonItem nicknameItem(const std::string& utf8);
LogonItem scoreItem(std::int64_t coins);
LogonItem giftItem(std::int32_t coins);
LogonItem mobileItem(const std::string& utf8);
LogonItem rawItem(std::uint16_t type, std::vector<std::uint8_t> data);

// The body of (1, 100).
struct LogonSuccess {
    std::uint16_t face = 0;
    std::uint8_t gender = 0;
    std::uint32_t userId = 0;
    std::vector<LogonItem> items;
};
std::vector<std::uint8_t> logonSuccessBody(const LogonSuccess& success);

// The body of (1, 101): the code, the text in GBK and a zero.
std::vector<std::uint8_t> logonErrorBody(std::uint32_t code, const std::string& utf8);

// The client's account logon as the server reads it. Every field is read when the body is
// long enough; `problem` names the first rule the request breaks (empty when it keeps them
// all). The digest is the password's secret: nothing here logs it.
struct LogonRequest {
    std::uint16_t mainCmd = 0;
    std::uint16_t subCmd = 0;
    std::vector<std::uint8_t> body;
    bool checkMatched = false;
    bool carriedKey = false;
    std::uint16_t words[4] = {};
    std::string account;         // GB2312 bytes up to the first zero
    std::string passwordDigest;  // the 32 characters at 40
    std::uint16_t itemSize = 0;
    std::uint16_t itemType = 0;
    std::uint32_t machineKind = 0;
    std::string serialHead;  // up to the first zero of the 12 bytes
    std::uint64_t serialPieces[3] = {};
    std::string problem;

    bool wellFormed() const { return problem.empty(); }
};
LogonRequest readLogonRequest(const PeerPacket& packet);

}  // namespace servers
