/*
 * Turns the hall's sign-in into bytes for the login server and turns the server's replies back
 * into plain values, with no engine calls. buildLogonAccounts fills a zeroed buffer with four
 * fixed words, the GB2312 account and the hex digest of the GB2312 password, then appends the
 * machine identifier as an item through CSendPacketHelper. The readers take a body and its size,
 * copy every multi-byte field out with memcpy instead of casting the pointer, and convert GBK
 * texts to UTF-8 cut to a byte limit. The room-list reader sorts each record into a rule set by
 * its game kind and a class by its name prefix, and drops any record it cannot place.
 */
#include "game/Login/LoginRecords.h"

#include <cstring>

#include "game/Net/CRecvPacketHelper.h"
#include "game/Net/CSendPacketHelper.h"
#include "game/Net/Charset.h"
#include "game/Net/MD5.h"

namespace {

// The logon's fixed part.
constexpr std::uint16_t kLogonWords[4] = {2, 211, 1, 1};
// The account follows the four 16-bit fixed words: 4 × 2 = 8 bytes.
constexpr int kAccountAt = 8;
// The account field and the converted password both use this size, and gb2312Field always writes
// all 32 bytes.
constexpr int kTextFieldSize = 32;
constexpr std::size_t kTextInputLimit = 31;  // UTF-8 bytes taken from each text
// The digest starts right after the account field: 8 + 32 = 40.
constexpr int kDigestAt = 40;

// The room record's fields.
constexpr int kKindAt = 2;
// Byte offsets inside one 64-byte room record, all read with u16At or u32At.
constexpr int kServerIdAt = 4;
constexpr int kPortAt = 6;
constexpr int kAddressAt = 12;
constexpr int kUsersAt = 28;
constexpr int kNameAt = 32;
// Only the first three bytes of a name decide its class, so "xsf", "xsf1" and "xsfroom" all map to
// class 0.
constexpr std::size_t kPrefixLength = 3;
// The index of a prefix here is the class that roomClassOfName returns and the second index into
// RoomLists.
constexpr const char* kClassPrefixes[kRoomClassCount] = {"xsf", "zjf", "gjf"};

// The reply's fixed fields and the refusal's text.
constexpr int kFaceAt = 0;
constexpr int kGenderAt = 4;
constexpr int kUserIdAt = 8;
// A refusal's text begins after its first four bytes.
constexpr int kErrorTextAt = 4;
// The printable ASCII bytes a raw text keeps in the log.
constexpr std::uint8_t kFirstPrintable = 0x20;
// Bytes below kFirstPrintable and from this value up are escaped in the raw text.
constexpr std::uint8_t kDelete = 0x7f;

// memcpy avoids an unaligned read; the value comes out in host order, which matches the
// little-endian wire only on a little-endian host.
std::uint16_t u16At(const std::uint8_t* bytes) {
    std::uint16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::uint32_t u32At(const std::uint8_t* bytes) {
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The GB2312 field of a UTF-8 text: its first 31 bytes converted into 32 zero-filled bytes
// (what could be converted, when GB2312 lacks a character; a character cut by the 31-byte
// limit ends the conversion the same way).
void gb2312Field(const std::string& utf8, char field[kTextFieldSize]) {
    // A 40-byte UTF-8 account is clamped to its first 31 bytes, which leaves room for a zero in
    // the 32-byte field.
    const std::size_t length = utf8.size() < kTextInputLimit ? utf8.size() : kTextInputLimit;
    utf8ToGb2312(utf8.data(), length, field, kTextFieldSize);
}

// GBK item data in UTF-8 of at most `limit` bytes, cut at a whole character: the data up to
// its first zero byte, converted as far as it converts and fits.
std::string gbkText(const void* data, std::size_t size, std::size_t limit) {
    const char* text = static_cast<const char*>(data);
    // A null pointer converts as an empty text, and strnlen never reads past size even when no
    // zero is found.
    const std::size_t length = text ? strnlen(text, size) : 0;
    // The buffer is zero-filled, so textOfField still gets a terminated text when nothing
    // converts.
    std::vector<char> out(limit, '\0');
    gbkToUtf8(text, length, out.data(), out.size());
    return textOfField(out.data(), out.size());
}

}  // namespace

std::vector<std::uint8_t> buildLogonAccounts(const std::string& account,
                                             const std::string& password,
                                             const tagMachineID& machine) {
    // Every byte that is not written stays zero, including the padding after each text field.
    std::vector<std::uint8_t> buffer(kLogonBufferSize, 0);
    std::memcpy(buffer.data(), kLogonWords, sizeof kLogonWords);

    char field[kTextFieldSize];
    gb2312Field(account, field);
    std::memcpy(buffer.data() + kAccountAt, field, sizeof field);

    gb2312Field(password, field);
    char digest[MD5_TEXT_SIZE];
    // The digest covers the converted password only up to its first zero, never the zero padding.
    passwordDigestText(field, strnlen(field, sizeof field), digest);
    std::memcpy(buffer.data() + kDigestAt, digest, sizeof digest);
    // Neither the converted password nor its digest outlives this call but in the body.
    std::memset(field, 0, sizeof field);
    // The digest's bytes now live only in the buffer, which sendLogon clears after sending.
    std::memset(digest, 0, sizeof digest);

    CSendPacketHelper items(buffer.data() + kLogonFixedSize, kLogonBufferSize - kLogonFixedSize);
    items.AppendItem(&machine, sizeof machine, DTP_MACHINE_SERIAL);
    // The buffer shrinks to the fixed part plus what the item writer wrote; for one machine item
    // this is kLogonBodySize.
    buffer.resize(kLogonFixedSize + items.GetWrittenSize());
    return buffer;
}

bool readLogonSuccess(const void* body, int size, LogonSuccess* out) {
    *out = LogonSuccess{};
    if (body == nullptr || size < kLogonSuccessFixedSize) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(body);
    out->faceId = u16At(bytes + kFaceAt);
    out->gender = bytes[kGenderAt];
    out->userId = u32At(bytes + kUserIdAt);

    CRecvPacketHelper reader(bytes + kLogonSuccessFixedSize, size - kLogonSuccessFixedSize);
    for (;;) {
        tagItemHead head;
        const void* data = reader.ReadItem(&head);
        // A null from the reader covers both the end of the body and an item that runs past it.
        if (data == nullptr || head.wItemType == 0) break;
        LogonReplyItem item;
        item.type = head.wItemType;
        switch (head.wItemType) {
            case DTP_USER_NICKNAME:
                // A nickname or mobile item is always readable; only its text is cut to its limit.
                item.text = gbkText(data, head.wItemSize, kNicknameLimit);
                break;
            case DTP_USER_MOBILE:
                item.text = gbkText(data, head.wItemSize, kMobileLimit);
                break;
            case DTP_USER_SCORE: {
                std::int64_t coins = 0;
                // A score item of 4 bytes instead of 8 is marked unreadable and keeps number 0,
                // and applyLogonItem then skips it.
                item.readable = head.wItemSize == sizeof coins;
                if (item.readable) std::memcpy(&coins, data, sizeof coins);
                item.number = coins;
                break;
            }
            case DTP_GIFT_SCORE: {
                std::int32_t gift = 0;
                item.readable = head.wItemSize == sizeof gift;
                if (item.readable) std::memcpy(&gift, data, sizeof gift);
                item.number = gift;
                break;
            }
            default:
                break;
        }
        // Unknown types are still kept, with only their type set, so applyLogonItem can log them.
        out->items.push_back(std::move(item));
    }
    return true;
}

std::string readLogonErrorText(const void* body, int size) {
    if (body == nullptr || size <= kErrorTextAt) return std::string();
    const auto* bytes = static_cast<const std::uint8_t*>(body);
    // The last byte is treated as the terminator: for a 10-byte body, bytes 4 to 8 (five bytes)
    // are converted.
    return gbkText(bytes + kErrorTextAt, static_cast<std::size_t>(size - kErrorTextAt - 1),
                   kLogonErrorTextLimit);
}

std::string logonErrorRawText(const void* body, int size) {
    if (body == nullptr || size <= kErrorTextAt) return std::string();
    const auto* bytes = static_cast<const std::uint8_t*>(body);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string raw;
    // The loop stops at the first zero or before the last byte, the same span readLogonErrorText
    // converts.
    for (int at = kErrorTextAt; at < size - 1 && bytes[at] != 0; ++at) {
        const std::uint8_t byte = bytes[at];
        // The backslash itself is escaped, so a "\x" in the log always comes from this escaping
        // and never from the server.
        if (byte >= kFirstPrintable && byte < kDelete && byte != '\\') {
            raw += static_cast<char>(byte);
        } else {
            raw += "\\x";
            raw += kHex[byte >> 4];
            raw += kHex[byte & 0xf];
        }
    }
    return raw;
}

int roomClassOfName(const char* name, std::size_t size) {
    if (name == nullptr || size < kPrefixLength) return -1;
    for (int k = 0; k < kRoomClassCount; ++k) {
        if (std::memcmp(name, kClassPrefixes[k], kPrefixLength) == 0) return k;
    }
    return -1;
}

int ruleSetOfKind(int kind) {
    if (kind == GameSceneFactory::kClassicKind) return 0;
    if (kind == GameSceneFactory::kRegionalKind) return 1;
    return -1;
}

bool readServerList(const void* body, int size, RoomLists* lists) {
    for (auto& ruleSet : *lists) {
        for (auto& list : ruleSet) list.clear();
    }
    // The lists are emptied before this check, so any failure leaves them empty; a null body with
    // size 0 is still a success.
    if (body == nullptr || size <= 0) return size == 0;
    const auto* bytes = static_cast<const std::uint8_t*>(body);
    // A 130-byte body yields the records at 0 and 64; the 2 leftover bytes are ignored, and the
    // return value is false.
    for (int at = 0; at + kGameServerSize <= size; at += kGameServerSize) {
        const std::uint8_t* record = bytes + at;
        const char* name = reinterpret_cast<const char*>(record + kNameAt);
        // The whole name field counts as the size here, so the three-byte prefix test always has
        // enough bytes.
        const int roomClass = roomClassOfName(name, sizeof(tagGameServer::szServerName));
        const int ruleSet = ruleSetOfKind(u16At(record + kKindAt));
        // A record with an unknown kind or an unknown prefix is dropped without a log.
        if (roomClass < 0 || ruleSet < 0) continue;
        tagGameServer room;
        room.wKindID = u16At(record + kKindAt);
        room.wServerID = u16At(record + kServerIdAt);
        room.wServerPort = u16At(record + kPortAt);
        room.dwServerAddr = u32At(record + kAddressAt);
        room.dwOnLineCount = u32At(record + kUsersAt);
        std::memcpy(room.szServerName, name, sizeof room.szServerName);
        // The name is zero-terminated for every reader, even when the server's filled it.
        room.szServerName[sizeof room.szServerName - 1] = '\0';
        (*lists)[ruleSet][roomClass].push_back(room);
    }
    return size % kGameServerSize == 0;
}
