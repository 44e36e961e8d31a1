/*
 * Reads the room protocol's client request bodies into structs, builds the server's reply bodies,
 * and turns either kind of packet into one line of text for the transcript. Each reader checks the
 * exact body size first, then reads little-endian fields at fixed offsets, and sets `problem` on
 * the first check that fails. Reply bodies are written with BodyWriter at fixed offsets, with
 * variable items or text appended after the fixed part. Text goes out as GBK or GB2312; a failed
 * conversion from UTF-8 gives empty text rather than an error.
 */
#include "servers/RoomRecords.h"

#include <algorithm>
#include <cstdio>

#include "servers/CommandBytes.h"
#include "servers/ServerText.h"
#include "servers/WireBytes.h"

namespace servers::room {

namespace {

// The room logon's fixed words and offsets.
constexpr std::size_t kLogonWordsAt = 4;
// The room logon holds four 16-bit words at offsets 4, 6, 8 and 10, and each of them must equal
// kLogonWord.
constexpr int kLogonWordCount = 4;
constexpr std::uint16_t kLogonWord = 1;
// The user id fills bytes 12 to 15 and the digest bytes 16 to 47; every byte after the digest up
// to kRoomLogonBytes must be zero.
constexpr std::size_t kLogonUserIdAt = 12;
constexpr std::size_t kLogonDigestAt = 16;
constexpr std::size_t kLogonDigestDigits = 32;

// The sit-down request holds the table as a 16-bit value at 0, a length byte at 2 and a 33-byte
// password field at 3. The length must be below 33 and must point at a zero, so a password has at
// most 32 bytes.
constexpr std::size_t kSitDownLengthAt = 2;
constexpr std::size_t kSitDownPasswordAt = 3;
constexpr std::size_t kSitDownPasswordBytes = 33;

// The report holds the user id at 0 and a 64-byte telephone field at 4, which must contain a zero.
constexpr std::size_t kReportPhoneAt = 4;
constexpr std::size_t kReportPhoneBytes = 64;

// Offsets of the user-come record's fixed part.
constexpr std::size_t kUserUserIdAt = 32;
constexpr std::size_t kUserExtraAt = 44;
constexpr std::size_t kUserFaceAt = 60;
constexpr std::size_t kUserTableAt = 64;
constexpr std::size_t kUserChairAt = 66;
constexpr std::size_t kUserStatusAt = 68;
constexpr std::size_t kUserVoiceAt = 69;

// The status body holds the user id at 0, the table at 4, the chair at 6 and the status byte at 8.
// The score body holds the score at 0 and the user id at 32. A table list holds a 16-bit count at
// 0, then one 8-byte entry per table from offset 4.
constexpr std::size_t kStatusTableAt = 4;
constexpr std::size_t kStatusChairAt = 6;
constexpr std::size_t kStatusStatusAt = 8;
constexpr std::size_t kScoreUserIdAt = 32;
constexpr std::size_t kTableEntriesAt = 4;
constexpr std::size_t kTableEntryBytes = 8;
constexpr std::size_t kMessageTextAt = 4;
constexpr std::size_t kGiftAmountAt = 4;

// Only '0' to '9' and 'a' to 'f' pass, so a digest written in upper-case hexadecimal is refused.
bool isLowerHex(std::uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Gives true for an empty range.
bool allZero(const std::uint8_t* from, const std::uint8_t* to) {
    return std::all_of(from, to, [](std::uint8_t b) { return b == 0; });
}

// The text of a zero-terminated field (up to its first zero, or all of it).
std::string fieldText(const std::uint8_t* field, std::size_t size) {
    // When the field holds no zero, `end` is the end of the field and the whole field is returned.
    // Callers compare the returned size with the field size to tell a missing terminator from an
    // early zero.
    const std::uint8_t* end = std::find(field, field + size, 0);
    return std::string(field, end);
}

// Each item has a 4-byte head: the data length as a 16-bit value, then the type as a 16-bit value,
// followed by the data.
void appendItem(BodyWriter& body, std::uint16_t type, const std::string& data) {
    std::uint8_t head[4];
    putLe16(head, static_cast<std::uint16_t>(data.size()));
    putLe16(head + 2, type);
    body.append(head, sizeof head);
    body.append(data.data(), data.size());
}

// Each pattern takes up to four unsigned values, and arguments the pattern does not use are
// ignored. Text longer than 127 characters is cut short.
std::string format(const char* pattern, unsigned a, unsigned b = 0, unsigned c = 0,
                   unsigned d = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

}  // namespace

// The checks run in a fixed order: size, the word at 0, the four fixed words, the user id, the
// digest digits, then the trailing zeros. Only the first problem found is reported.
RoomLogon readRoomLogon(const std::vector<std::uint8_t>& body) {
    RoomLogon logon;
    if (body.size() != kRoomLogonBytes) {
        logon.problem = sizeProblem("the room logon", kRoomLogonBytes, body.size());
        return logon;
    }
    const std::uint8_t* at = body.data();
    logon.userId = getLe32(at + kLogonUserIdAt);
    // The user id and the digest are filled in before the content checks, so a logon that is
    // refused still carries them.
    logon.passwordDigest.assign(at + kLogonDigestAt, at + kLogonDigestAt + kLogonDigestDigits);
    // The first four bytes, read as one 32-bit word, must be zero.
    if (getLe32(at) != 0) {
        logon.problem = "the word at 0 is not 0";
        return logon;
    }
    for (int i = 0; i < kLogonWordCount; ++i) {
        if (getLe16(at + kLogonWordsAt + 2 * i) != kLogonWord) {
            logon.problem = "the words at 4 to 10 are not 1";
            return logon;
        }
    }
    if (logon.userId == 0) {
        logon.problem = "the user id is 0";
    } else if (!std::all_of(at + kLogonDigestAt, at + kLogonDigestAt + kLogonDigestDigits,
                            isLowerHex)) {
        logon.problem = "the digest is not 32 lower-case hexadecimal digits";
    } else if (!allZero(at + kLogonDigestAt + kLogonDigestDigits, at + kRoomLogonBytes)) {
        logon.problem = "bytes 48 to 51 are not zero";
    }
    return logon;
}

SitDownRequest readSitDown(const std::vector<std::uint8_t>& body) {
    SitDownRequest request;
    if (body.size() != kSitDownBytes) {
        request.problem = sizeProblem("the sit-down request", kSitDownBytes, body.size());
        return request;
    }
    request.table = getLe16(body.data());
    // For example, a length of 5 needs field[5] to be zero, and the password is field[0..4].
    const std::size_t length = body[kSitDownLengthAt];
    const std::uint8_t* field = body.data() + kSitDownPasswordAt;
    // The range check runs before the read, so field[length] always stays inside the 33-byte
    // field.
    if (length >= kSitDownPasswordBytes || field[length] != 0) {
        request.problem = "the password length does not end the password";
        return request;
    }
    request.password = fieldText(field, length);
    // A zero before the stated length makes fieldText stop early. For example, with a length of 5
    // and a zero at field[2], the size is 2 and the request is refused.
    if (request.password.size() != length) request.problem = "the password holds a zero";
    return request;
}

UserInfoRequest readUserInfoRequest(const std::vector<std::uint8_t>& body) {
    UserInfoRequest request;
    if (body.size() != kUserInfoRequestBytes) {
        request.problem = sizeProblem("the user request", kUserInfoRequestBytes, body.size());
        return request;
    }
    request.table = getLe16(body.data());
    request.chair = getLe16(body.data() + 2);
    return request;
}

std::string gameInfoProblem(const std::vector<std::uint8_t>& body) {
    // An empty string means the request is good.
    if (body.size() != kGameInfoBytes) return sizeProblem("the game request", 1, body.size());
    if (body[0] != 0) return "the game request's byte is not 0";
    return {};
}

// On a wrong size, `code` keeps its default value and only `problem` is set.
ClientCode readClientCode(const std::vector<std::uint8_t>& body) {
    ClientCode code;
    if (body.size() != kClientCodeBytes)
        code.problem = sizeProblem("the client code", kClientCodeBytes, body.size());
    else
        code.code = getLe32(body.data());
    return code;
}

OpenBoxRequest readOpenBox(const std::vector<std::uint8_t>& body) {
    OpenBoxRequest request;
    if (body.size() != kOpenBoxBytes) {
        request.problem = sizeProblem("the box request", kOpenBoxBytes, body.size());
        return request;
    }
    request.userId = getLe32(body.data());
    request.plays = getLe32(body.data() + 4);
    request.box = getLe32(body.data() + 8);
    return request;
}

CheatReport readCheatReport(const std::vector<std::uint8_t>& body) {
    CheatReport report;
    if (body.size() != kReportBytes) {
        report.problem = sizeProblem("the report", kReportBytes, body.size());
        return report;
    }
    report.userId = getLe32(body.data());
    const std::uint8_t* phone = body.data() + kReportPhoneAt;
    report.telephone = fieldText(phone, kReportPhoneBytes);
    // A size of 64 means fieldText found no zero in the field.
    if (report.telephone.size() == kReportPhoneBytes)
        report.problem = "the telephone number has no zero";
    return report;
}

// The body is the 32-bit code at 0, then the GBK text, then one zero byte. If the conversion
// fails, the body has only the code and the zero.
std::vector<std::uint8_t> logonErrorBody(std::uint32_t code, const std::string& utf8) {
    const std::string text = utf8ToGbk(utf8).value_or(std::string());
    BodyWriter body(4);
    body.u32At(0, code);
    body.append(text.data(), text.size());
    const std::uint8_t terminator = 0;
    body.append(&terminator, 1);
    return body.bytes();
}

std::vector<std::uint8_t> logonSuccessBody() {
    return std::vector<std::uint8_t>(kLogonSuccessBytes, 0);
}

// The score is written as its two's-complement 64-bit pattern. The nickname and play-count items
// follow the fixed part in that order.
std::vector<std::uint8_t> userComeBody(const RoomUserRecord& user) {
    BodyWriter body(kUserComeFixedBytes);
    body.u64At(0, static_cast<std::uint64_t>(user.score));
    body.u32At(kUserUserIdAt, user.userId);
    body.u32At(kUserExtraAt, user.extra);
    body.u16At(kUserFaceAt, user.face);
    body.u16At(kUserTableAt, user.table);
    body.u16At(kUserChairAt, user.chair);
    body.u8At(kUserStatusAt, user.status);
    body.u8At(kUserVoiceAt, user.voice);
    // An item of size 0 ends the client's reading: an empty nickname is left out.
    const std::string nickname = utf8ToGbk(user.nickname).value_or(std::string());
    if (!nickname.empty()) appendItem(body, kItemNickname, nickname);
    if (user.withPlayCount) {
        // Plays go at byte 0 of the item and boxes at byte 4.
        std::string counts(kPlayCountItemBytes, '\0');
        putLe32(reinterpret_cast<std::uint8_t*>(&counts[0]), user.plays);
        putLe32(reinterpret_cast<std::uint8_t*>(&counts[4]), user.boxes);
        appendItem(body, kItemPlayCount, counts);
    }
    return body.bytes();
}

std::vector<std::uint8_t> userStatusBody(std::uint32_t userId, std::uint16_t table,
                                         std::uint16_t chair, std::uint8_t status) {
    BodyWriter body(kUserStatusBytes);
    body.u32At(0, userId);
    body.u16At(kStatusTableAt, table);
    body.u16At(kStatusChairAt, chair);
    body.u8At(kStatusStatusAt, status);
    return body.bytes();
}

std::vector<std::uint8_t> userScoreBody(std::uint32_t userId, std::int64_t score) {
    BodyWriter body(kUserScoreBytes);
    body.u64At(0, static_cast<std::uint64_t>(score));
    body.u32At(kScoreUserIdAt, userId);
    return body.bytes();
}

// Each entry holds the table as a 16-bit value, a playing byte (0 or 1) and the seated count. For
// example, two tables give a 20-byte body, with the second entry at offset 12.
std::vector<std::uint8_t> tableInfoBody(const std::vector<TableEntry>& tables) {
    BodyWriter body(kTableEntriesAt + kTableEntryBytes * tables.size());
    body.u16At(0, static_cast<std::uint16_t>(tables.size()));
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const std::size_t at = kTableEntriesAt + kTableEntryBytes * i;
        body.u16At(at, tables[i].table);
        body.u8At(at + 2, tables[i].playing ? 1 : 0);
        body.u8At(at + 3, tables[i].seated);
    }
    return body.bytes();
}

// The length field counts the terminator, so 5 bytes of text give a length of 6 and a 10-byte
// body. This text is GB2312, while the logon error uses GBK.
std::vector<std::uint8_t> messageBody(std::uint16_t type, const std::string& utf8) {
    const std::string text = utf8ToGb2312(utf8).value_or(std::string());
    BodyWriter body(kMessageTextAt);
    body.u16At(0, type);
    body.u16At(2, static_cast<std::uint16_t>(text.size() + 1));
    body.append(text.data(), text.size());
    const std::uint8_t terminator = 0;
    body.append(&terminator, 1);
    return body.bytes();
}

std::vector<std::uint8_t> optionBody(std::uint8_t gameStatus) {
    BodyWriter body(kOptionBytes);
    body.u8At(0, gameStatus);
    return body.bytes();
}

std::vector<std::uint8_t> giftBody(std::uint32_t amount) {
    BodyWriter body(kGiftBytes);
    // The gift amount is the 32-bit value at offset 4; the other bytes of kGiftBytes stay as
    // BodyWriter sets them.
    body.u32At(kGiftAmountAt, amount);
    return body.bytes();
}

// For example, kind 3 on server 7 gives "3_7".
std::string elsewhereText(std::uint16_t kind, std::uint16_t serverId) {
    return std::to_string(kind) + "_" + std::to_string(serverId);
}

// Gives an empty string for a packet it does not know, or one whose size does not hold the fields
// it would read. Client packets whose fields are read need an exact size, while server packets
// need a minimum size.
std::string describeRoomPacket(bool fromClient, std::uint16_t mainCmd, std::uint16_t subCmd,
                               const std::vector<std::uint8_t>& body) {
    // `at` may be null for an empty body; every read below is guarded by a size check.
    const std::uint8_t* at = body.data();
    const std::size_t size = body.size();
    if (fromClient) {
        if (mainCmd == kLogonMain && subCmd == kLogonUserIdSub && size == kRoomLogonBytes)
            return format("logon of user %u", getLe32(at + kLogonUserIdAt));
        if (mainCmd == kUserMain && subCmd == kSitDownSub && size == kSitDownBytes)
            return format("sit down at table %u", getLe16(at));
        if (mainCmd == kUserMain && subCmd == kStandUpSub) return "stand up";
        if (mainCmd == kUserMain && subCmd == kUserInfoRequestSub && size == 4)
            return format("user at table %u chair %u?", getLe16(at), getLe16(at + 2));
        if (mainCmd == kFrameMain && subCmd == kGameInfoSub) return "game option?";
        if (mainCmd == kFrameMain && subCmd == kUserReadySub) return "ready";
        if (mainCmd == kFrameMain && subCmd == kClientCodeSub && size == 4)
            return format("client code %u", getLe32(at));
        if (mainCmd == kFrameMain && subCmd == kOpenBoxSub && size == kOpenBoxBytes)
            return format("open box %u (user %u, %u plays)", getLe32(at + 8), getLe32(at),
                          getLe32(at + 4));
        return {};
    }
    if (mainCmd == kLogonMain && subCmd == kLogonSuccessSub) return "logon accepted";
    if (mainCmd == kLogonMain && subCmd == kLogonErrorSub && size >= 4)
        return format("logon refused, code %u", getLe32(at));
    if (mainCmd == kLogonMain && subCmd == kLogonFinishSub) return "logon finished";
    if (mainCmd == kUserMain && subCmd == kUserComeSub && size >= kUserComeFixedBytes)
        return format("user %u at table %u chair %u, status %u", getLe32(at + kUserUserIdAt),
                      getLe16(at + kUserTableAt), getLe16(at + kUserChairAt), at[kUserStatusAt]);
    if (mainCmd == kUserMain && subCmd == kUserStatusSub && size >= kUserStatusBytes)
        return format("user %u status %u at table %u chair %u", getLe32(at), at[kStatusStatusAt],
                      getLe16(at + kStatusTableAt), getLe16(at + kStatusChairAt));
    if (mainCmd == kUserMain && subCmd == kUserScoreSub && size >= kUserScoreBytes)
        return "user " + std::to_string(getLe32(at + kScoreUserIdAt)) + " score " +
               std::to_string(static_cast<std::int64_t>(getLe64(at)));
    if (mainCmd == kUserMain && subCmd == kSitFailedSub) return "sit-down failed";
    if (mainCmd == kTableMain && subCmd == kTableInfoSub && size >= 2)
        return format("%u tables", getLe16(at));
    if ((mainCmd == kSystemMain && subCmd == kSystemMessageSub) ||
        (mainCmd == kFrameMain && subCmd == kFrameMessageSub))
        return size >= 4 ? format("message of type 0x%04x", getLe16(at)) : "message";
    if (mainCmd == kFrameMain && subCmd == kOptionSub && size >= 1)
        return format("game status %u", at[0]);
    if (mainCmd == kFrameMain && subCmd == kSceneSub) return "scene";
    if (mainCmd == kFrameMain && subCmd == kOpenBoxSub && size >= kGiftBytes)
        return format("gift of %u", getLe32(at + kGiftAmountAt));
    return {};
}

}  // namespace servers::room
