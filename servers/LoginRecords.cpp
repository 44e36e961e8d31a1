/*
 * Encodes the login server's replies and decodes the client's account logon at fixed little-endian
 * offsets. The writers build a BodyWriter of the fixed size, set each field at its offset, and
 * append any items after it as a 4-byte head (size, then type) followed by their data.
 * readLogonRequest checks the command, the length and the check byte first; only when all three
 * pass does readFields decode the 116-byte body and return the first rule it breaks.
 */
#include "servers/LoginRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "servers/ServerText.h"
#include "servers/WireBytes.h"

namespace servers {

namespace {

// The item head at 76 is a size word and then a type word, so the type sits two bytes in, at 78.
constexpr std::size_t kLogonItemTypeAt = kLogonItemAt + 2;
// Layout of the 36-byte machine identifier: the kind at 80 to 83, the 12-byte serial text at 84 to
// 95, then pieces at 96, 104 and 112; the last, 4 bytes long, ends at 116, the logon's full
// length.
constexpr std::size_t kMachineSerialAt = kLogonMachineAt + 4;
constexpr std::size_t kMachinePiecesAt[3] = {kLogonMachineAt + 16, kLogonMachineAt + 24,
                                             kLogonMachineAt + 32};
constexpr std::size_t kSerialPieceLength = 7;
// A piece of seven hexadecimal digits stays below 2^28.
constexpr std::uint64_t kPieceLimit = std::uint64_t{1} << 28;
// A name is never written into the last byte of the 32-byte field.
constexpr std::size_t kRoomNameLimit = kGameServerNameBytes - 1;

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

bool allZero(const std::uint8_t* from, const std::uint8_t* to) {
    return std::all_of(from, to, [](std::uint8_t b) { return b == 0; });
}

// A zero-terminated text field: its text, or nothing when the field has no zero or holds
// anything but zeros after it.
std::optional<std::string> fixedText(const std::uint8_t* field, std::size_t size) {
    const std::uint8_t* end = field + size;
    const std::uint8_t* zero = std::find(field, end, 0);
    // Example: the bytes "ab", 0, 0 give "ab"; "ab", 0, 'x' gives nothing, and so does a field
    // with no zero at all.
    if (zero == end || !allZero(zero, end)) return std::nullopt;
    return std::string(field, zero);
}

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The value of a serial piece as the client reads it: the standard conversion in base 16 of
// up to seven characters from `at`.
std::uint64_t pieceOf(const std::string& serial, std::size_t at) {
    // A serial shorter than `at` gives 0, and so does a piece that starts with no hexadecimal
    // digit, because strtoull then converts nothing.
    if (at >= serial.size()) return 0;
    const std::string piece = serial.substr(at, kSerialPieceLength);
    // Example: the serial "1a2b3c4d5e6" read at 0 takes "1a2b3c4", which is 0x1a2b3c4.
    return std::strtoull(piece.c_str(), nullptr, 16);
}

// Reads the fixed fields; returns the first rule broken, or empty.
std::string readFields(LogonRequest& request) {
    // Every read below stays inside the body only because readLogonRequest has already checked
    // that the body is exactly kLogonBytes long.
    const std::uint8_t* body = request.body.data();
    // Every field is decoded before any check, so a request that breaks a rule still shows each of
    // its raw fields.
    for (int i = 0; i < 4; ++i) request.words[i] = getLe16(body + 2 * i);
    request.passwordDigest.assign(body + kLogonDigestAt,
                                  body + kLogonDigestAt + kLogonDigestDigits);
    request.itemSize = getLe16(body + kLogonItemAt);
    request.itemType = getLe16(body + kLogonItemTypeAt);
    request.machineKind = getLe32(body + kLogonMachineAt);
    // Two u64 pieces and a last one of 32 bits, the end of the body.
    request.serialPieces[0] = getLe64(body + kMachinePiecesAt[0]);
    request.serialPieces[1] = getLe64(body + kMachinePiecesAt[1]);
    request.serialPieces[2] = getLe32(body + kMachinePiecesAt[2]);

    if (!std::equal(std::begin(request.words), std::end(request.words), std::begin(kLogonWords)))
        return "the words at 0 are not 2, 211, 1, 1";
    const std::optional<std::string> account =
        fixedText(body + kLogonAccountAt, kLogonAccountBytes);
    if (!account) return "the account field is not a zero-filled text";
    request.account = *account;
    if (request.account.empty()) return "the account is empty";
    if (!std::all_of(request.passwordDigest.begin(), request.passwordDigest.end(), isLowerHex))
        return "the digest is not 32 lower-case hexadecimal digits";
    // The four bytes from the digest's end at 72 up to the item head at 76 must all be zero.
    if (!allZero(body + kLogonDigestAt + kLogonDigestDigits, body + kLogonItemAt))
        return "bytes 72 to 75 are not zero";
    if (request.itemSize != kMachineIdBytes || request.itemType != kItemMachineSerial)
        return "the item at 76 is not a 36-byte machine identifier";
    if (request.machineKind != kMachineKindSerial) return "the machine identifier is not of kind 1";
    const std::optional<std::string> head =
        fixedText(body + kMachineSerialAt, kMachineSerialHeadBytes);
    if (!head) return "the machine serial's text is not a zero-filled text";
    request.serialHead = *head;
    // All three pieces are range-checked, but only the first is compared with the serial text
    // below.
    for (std::uint64_t piece : request.serialPieces)
        if (piece >= kPieceLimit) return "a machine serial piece is out of range";
    if (request.serialPieces[0] != pieceOf(request.serialHead, 0))
        return "the first machine serial piece disagrees with the serial's text";
    return {};
}

}  // namespace

// Kind, id, port and user count are written little-endian; the address alone goes most significant
// byte first, so 0x7F000001 becomes 7F 00 00 01 at bytes 12 to 15.
std::vector<std::uint8_t> gameServerRecord(const RoomEntry& room) {
    BodyWriter record(kGameServerBytes);
    record.u16At(kGameServerKindAt, room.kind);
    record.u16At(kGameServerIdAt, room.serverId);
    record.u16At(kGameServerPortAt, room.port);
    // Network order: the first number of the dotted form first.
    const std::uint8_t address[4] = {static_cast<std::uint8_t>(room.address >> 24),
                                     static_cast<std::uint8_t>(room.address >> 16),
                                     static_cast<std::uint8_t>(room.address >> 8),
                                     static_cast<std::uint8_t>(room.address)};
    record.bytesAt(kGameServerAddressAt, address, sizeof address);
    record.u32At(kGameServerUsersAt, room.users);
    // A longer name is cut at 31 bytes regardless of character boundaries.
    record.bytesAt(kGameServerNameAt, room.name.data(), std::min(room.name.size(), kRoomNameLimit));
    return record.bytes();
}

std::vector<std::vector<std::uint8_t>> roomListBodies(const std::vector<RoomEntry>& rooms,
                                                      std::size_t perPacket) {
    // Example: a request of 0 becomes 1 and 100 becomes 63. With 130 rooms at 63 per packet, the
    // bodies hold 63, 63 and 4 records.
    perPacket = std::clamp<std::size_t>(perPacket, 1, kMaxRoomsPerPacket);
    std::vector<std::vector<std::uint8_t>> bodies;
    for (std::size_t first = 0; first < rooms.size(); first += perPacket) {
        BodyWriter body;
        const std::size_t last = std::min(rooms.size(), first + perPacket);
        for (std::size_t i = first; i < last; ++i) body.append(gameServerRecord(rooms[i]));
        bodies.push_back(body.bytes());
    }
    // With no rooms, one empty body is still returned, so the caller sends one (2, 103)
    // regardless.
    if (bodies.empty()) bodies.emplace_back();
    return bodies;
}

LogonItem nicknameItem(const std::string& utf8) {
    // A text GBK cannot hold becomes empty data; nothing is cut here.
    return rawItem(kItemNickname, bytesOf(utf8ToGbk(utf8).value_or(std::string())));
}

LogonItem scoreItem(std::int64_t coins) {
    std::vector<std::uint8_t> data(8);
    // A negative amount keeps its two's-complement bits through the unsigned cast, for example -1
    // is written as eight 0xFF bytes.
    putLe64(data.data(), static_cast<std::uint64_t>(coins));
    return rawItem(kItemScore, data);
}

LogonItem giftItem(std::int32_t coins) {
    std::vector<std::uint8_t> data(4);
    putLe32(data.data(), static_cast<std::uint32_t>(coins));
    return rawItem(kItemGift, data);
}

LogonItem mobileItem(const std::string& utf8) {
    return rawItem(kItemMobile, bytesOf(utf8ToGbk(utf8).value_or(std::string())));
}

LogonItem rawItem(std::uint16_t type, std::vector<std::uint8_t> data) {
    LogonItem item;
    item.type = type;
    item.data = std::move(data);
    return item;
}

std::vector<std::uint8_t> logonSuccessBody(const LogonSuccess& success) {
    BodyWriter body(kLogonSuccessFixedBytes);
    body.u16At(kLogonSuccessFaceAt, success.face);
    body.u8At(kLogonSuccessGenderAt, success.gender);
    body.u32At(kLogonSuccessUserIdAt, success.userId);
    for (const LogonItem& item : success.items) {
        std::uint8_t head[kItemHeadBytes];
        // When declaredSize is set, it replaces the data's own size in the head; the data itself
        // is appended whole either way.
        putLe16(head, item.declaredSize.value_or(static_cast<std::uint16_t>(item.data.size())));
        putLe16(head + 2, item.type);
        body.append(head, sizeof head);
        body.append(item.data);
    }
    return body.bytes();
}

std::vector<std::uint8_t> logonErrorBody(std::uint32_t code, const std::string& utf8) {
    BodyWriter body(4);
    body.u32At(0, code);
    // A text GBK cannot hold still leaves a 5-byte body: the code and the terminating zero.
    const std::string gbk = utf8ToGbk(utf8).value_or(std::string());
    body.append(gbk.data(), gbk.size());
    const std::uint8_t terminator = 0;
    body.append(&terminator, 1);
    return body.bytes();
}

LogonRequest readLogonRequest(const PeerPacket& packet) {
    LogonRequest request;
    request.mainCmd = packet.mainCmd;
    request.subCmd = packet.subCmd;
    request.body = packet.body;
    request.checkMatched = packet.checkMatched;
    request.carriedKey = packet.carriedKey;
    // The checks run in this order and only the first failure is stored; the fields after the
    // header are decoded only when command, length and check byte all pass.
    if (packet.mainCmd != kLogonMain || packet.subCmd != kLogonAccountsSub) {
        request.problem = "command (" + std::to_string(packet.mainCmd) + ", " +
                          std::to_string(packet.subCmd) + ") is not the account logon";
    } else if (packet.body.size() != kLogonBytes) {
        request.problem = "the logon holds " + std::to_string(packet.body.size()) + " bytes, not " +
                          std::to_string(kLogonBytes);
    } else if (!packet.checkMatched) {
        request.problem = "the check byte does not match";
    } else {
        request.problem = readFields(request);
    }
    return request;
}

}  // namespace servers
