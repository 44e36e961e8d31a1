/*
 * Turns received room-protocol bodies into plain records and builds the client's outgoing bodies.
 * Readers wrap the body in a RecordReader and pick fields at fixed offsets. Builders fill a
 * RecordWriter of the record's full size at fixed offsets and take its bytes. A size mismatch is
 * logged in the room handler's own wording, after which a reader either still returns the record
 * or returns nothing. Table and chair limits are left to records::tableInRange and
 * records::chairOrNone, with the chair count from chairCountOf.
 */
#include "game/Table/Records/RoomRecords.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "game/Table/Records/RecordReader.h"
#include "game/Table/Records/RecordWriter.h"

namespace room {

namespace {

constexpr std::size_t LOGON_USERID_SIZE = 52;
constexpr std::size_t LOGON_DIGEST_OFFSET = 16;
constexpr std::size_t LOGON_DIGEST_DIGITS = 32;
constexpr std::size_t LOGON_SUCCESS_SIZE = 4;
// The size the room's handler names in its logon-error line: the whole record with its text.
constexpr std::size_t LOGON_ERROR_RECORD_SIZE = 132;
constexpr std::size_t LOGON_ERROR_TEXT_OFFSET = 4;

constexpr std::size_t SITDOWN_SIZE = 36;
constexpr std::size_t SITDOWN_PASSWORD_OFFSET = 3;
constexpr std::size_t SITDOWN_PASSWORD_BYTES = 32;

constexpr std::size_t USER_COME_FIXED_SIZE = 72;
constexpr std::size_t PLAY_COUNT_ITEM_SIZE = 8;
constexpr std::size_t USER_STATUS_SIZE = 12;
constexpr std::size_t USER_SCORE_SIZE = 40;
constexpr std::size_t TABLE_ENTRY_SIZE = 8;
constexpr std::size_t ITEM_HEAD_SIZE = 4;

constexpr std::size_t MESSAGE_TEXT_OFFSET = 4;
// The size the handlers name in their message lines: the record with its largest text.
constexpr std::size_t MESSAGE_RECORD_SIZE = 1028;

constexpr std::size_t GAME_OPTION_SIZE = 2;
constexpr std::size_t USER_CHAT_SIZE = 144;
constexpr std::size_t OPEN_BOX_SIZE = 12;
constexpr std::size_t GIFT_SCORE_SIZE = 12;
// 4 bytes of user id plus the 64-byte phone field: 68 bytes.
constexpr std::size_t REPORT_SIZE = 4 + REPORT_PHONE_FIELD;

// A decimal piece of a logon-error text, 0 when it does not start with a digit or runs above
// what a 16-bit field holds.
std::uint16_t decimalPiece(const std::string& piece) {
    // Digits add up until the first non-digit: "7abc" gives 7, "x1" gives 0 (no digit), and
    // "70000" gives 0 because the value passes 0xFFFF at its fifth digit. The test runs after each
    // digit, so the 32-bit sum never gets past 655359.
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 0xFFFF) return 0;
        ++digits;
    }
    return digits ? static_cast<std::uint16_t>(value) : 0;
}

// The messages of main 10 and main 101 share a layout; only their size lines differ.
// Whether the size matches is the caller's to log, in its own line.
CMD_GR_Message readMessage(const RecordReader& reader) {
    CMD_GR_Message message;
    message.wMessageType = reader.u16At(0);
    message.wMessageLength = reader.u16At(2);
    const std::size_t size = reader.size();
    // A body of 4 bytes or fewer has no text; the test keeps the unsigned subtraction from
    // wrapping.
    const std::size_t body = size > MESSAGE_TEXT_OFFSET ? size - MESSAGE_TEXT_OFFSET : 0;
    // The text never runs past the body: a length of 10 in an 8-byte body gives a field of 4.
    const std::size_t field = std::min<std::size_t>(message.wMessageLength, body);
    // The field's last byte is its end, whatever it holds.
    if (field > 0) message.text = reader.textAt(MESSAGE_TEXT_OFFSET, field - 1);
    return message;
}

}  // namespace

// Any rule set other than Classic counts 4 chairs.
int chairCountOf(RuleSet rules) { return rules == RuleSet::Classic ? 3 : 4; }

// ---- Logon ----

std::vector<std::uint8_t> buildLogonUserId(std::uint32_t userId,
                                           const std::string& passwordDigestHex) {
    // Bytes 0 to 3 are never written.
    RecordWriter writer(LOGON_USERID_SIZE);
    for (std::size_t offset = 4; offset <= 10; offset += 2) writer.put16(offset, 1);
    writer.put32(12, userId);
    // At most 32 digits go in at 16, so bytes 48 to 51 are never written and stay behind the
    // digest within the 52 bytes.
    const std::size_t digits = std::min(passwordDigestHex.size(), LOGON_DIGEST_DIGITS);
    writer.putBytes(LOGON_DIGEST_OFFSET, passwordDigestHex.data(), digits);
    return writer.take();
}

bool checkLogonSuccess(std::size_t size) {
    if (size == LOGON_SUCCESS_SIZE) return true;
    engine::log("__Err CMD_GR_LogonSuccess len=%d, %d", static_cast<int>(LOGON_SUCCESS_SIZE),
                static_cast<int>(size));
    return false;
}

std::optional<CMD_GR_LogonError> readLogonError(const std::uint8_t* bytes, std::size_t size) {
    // A body needs at least one text byte past the code. The line names the full record size, 132,
    // beside the size received, not the minimum that was missed.
    if (!bytes || size <= LOGON_ERROR_TEXT_OFFSET) {
        engine::log("__Err CMD_GR_LogonError len=%d, %d", static_cast<int>(LOGON_ERROR_RECORD_SIZE),
                    static_cast<int>(size));
        return std::nullopt;
    }
    const RecordReader reader(bytes, size);
    CMD_GR_LogonError error;
    error.lErrorCode = reader.u32At(0);
    // The body's last byte ends the text.
    error.text = reader.textAt(LOGON_ERROR_TEXT_OFFSET, size - LOGON_ERROR_TEXT_OFFSET - 1);
    if (error.lErrorCode == LOGON_ERROR_IN_OTHER_ROOM) {
        // Without a "_" no split is made and both ids keep their 0.
        const std::size_t cut = error.text.find('_');
        if (cut != std::string::npos) {
            // With no second "_", next is npos and the count below becomes huge; substr clamps it
            // to the string's end, so "211_7" gives server 7, while "211_7_x" gives 7 from a count
            // of 1.
            const std::size_t next = error.text.find('_', cut + 1);
            error.wKindID = decimalPiece(error.text.substr(0, cut));
            error.wServerID = decimalPiece(error.text.substr(cut + 1, next - cut - 1));
        }
    }
    return error;
}

bool checkLogonFinish(std::size_t size) {
    if (size == 0) return true;
    engine::log("__Err SUB_GR_LOGON_FINISH len=%d, %d", 4, static_cast<int>(size));
    return false;
}

// ---- Users ----

std::vector<std::uint8_t> buildSitDown(std::uint16_t table, const std::string& password) {
    // The length byte at 2 holds the clipped length, so a 40-byte password sends 32.
    const std::size_t length = std::min(password.size(), SITDOWN_PASSWORD_BYTES);
    RecordWriter writer(SITDOWN_SIZE);
    writer.put16(0, table);
    writer.put8(2, static_cast<std::uint8_t>(length));
    // Bytes 3 to 34 take at most 32 password bytes; byte 35 is never written, which leaves a zero
    // after them.
    writer.putBytes(SITDOWN_PASSWORD_OFFSET, password.data(), length);
    return writer.take();
}

std::vector<std::uint8_t> buildUserInfoRequest(std::uint16_t table, std::uint16_t chair) {
    return RecordWriter(4).put16(0, table).put16(2, chair).take();
}

std::optional<tagUserCome> readUserCome(const std::uint8_t* bytes, std::size_t size,
                                        RuleSet rules) {
    const RecordReader reader(bytes, size);
    tagUserCome user;
    user.lScore = reader.i64At(0);
    user.dwUserID = reader.u32At(32);
    user.dwSecondValue = reader.u32At(44);
    user.wFaceID = reader.u16At(60);
    user.wTableID = reader.u16At(64);
    user.wChairID = reader.u16At(66);
    user.cbUserStatus = reader.u8At(68);
    user.cbVoice = reader.u8At(69);
    // The refusal comes before the items are walked, so a refused user's items are never read.
    if (!records::tableInRange("SUB_GR_USER_COME", user.wTableID) ||
        !records::chairOrNone("SUB_GR_USER_COME", "chair", user.wChairID, chairCountOf(rules)))
        return std::nullopt;

    // The items, as the packet helper walks them: a head that does not fit, or data running
    // past the body, ends the walk like an item of type 0.
    std::size_t position = USER_COME_FIXED_SIZE;
    // For a body under 76 bytes this test fails at once, so no item is read.
    while (position + ITEM_HEAD_SIZE <= reader.size()) {
        const std::uint16_t itemSize = reader.u16At(position);
        const std::uint16_t itemType = reader.u16At(position + 2);
        const std::size_t data = position + ITEM_HEAD_SIZE;
        // An item ending exactly at the body's end is kept: in a 90-byte body, a 10-byte item
        // whose head is at 72 has data 76 to 85, fits, and moves the walk to 86, where one more
        // head still fits.
        if (itemType == 0 || data + itemSize > reader.size()) break;
        if (itemType == DTP_USER_NICKNAME) {
            // A longer nickname item is cut to its first 32 GBK bytes.
            user.nickname =
                reader.textAt(data, std::min<std::size_t>(itemSize, NICKNAME_GBK_BYTES));
        } else if (itemType == DTP_USER_CURDAY_PLAYCOUNT) {
            // A size other than 8 is only logged; the counts are read from any item of 8 bytes or
            // more, and a shorter one leaves both 0.
            if (itemSize != PLAY_COUNT_ITEM_SIZE)
                engine::log("DTP_USER_CURDAY_PLAYCOUNT: len err!");
            if (itemSize >= PLAY_COUNT_ITEM_SIZE) {
                user.dwPlayCount = reader.u32At(data);
                user.dwBoxCount = reader.u32At(data + 4);
            }
        }
        // The next head starts right after this item's data; itemSize is at most 65535, so the sum
        // cannot wrap.
        position = data + itemSize;
    }
    return user;
}

std::string nicknameOfConverted(const char* converted, std::size_t bufferSize) {
    // The length stops at the first zero, or at bufferSize when the buffer holds none.
    std::size_t length = std::find(converted, converted + bufferSize, '\0') - converted;
    if (length > NICKNAME_BYTES) {
        length = NICKNAME_BYTES;
        // Back off the continuation bytes (10xxxxxx) of a character the cut would split.
        while (length > 0 && (static_cast<unsigned char>(converted[length]) & 0xC0) == 0x80)
            --length;
    }
    return std::string(converted, length);
}

std::optional<CMD_GR_UserStatus> readUserStatus(const std::uint8_t* bytes, std::size_t size,
                                                RuleSet rules) {
    // A wrong size is only logged; the fields are still read at their offsets.
    if (size != USER_STATUS_SIZE)
        engine::log("__Err CMD_GR_UserStatus len=%d, %d", static_cast<int>(USER_STATUS_SIZE),
                    static_cast<int>(size));
    const RecordReader reader(bytes, size);
    CMD_GR_UserStatus status;
    status.dwUserID = reader.u32At(0);
    status.wTableID = reader.u16At(4);
    status.wChairID = reader.u16At(6);
    status.cbUserStatus = reader.u8At(8);
    if (!records::tableInRange("CMD_GR_UserStatus", status.wTableID) ||
        !records::chairOrNone("CMD_GR_UserStatus", "chair", status.wChairID, chairCountOf(rules)))
        return std::nullopt;
    return status;
}

CMD_GR_UserScore readUserScore(const std::uint8_t* bytes, std::size_t size) {
    if (size != USER_SCORE_SIZE)
        engine::log("__Err CMD_GR_UserScore len=%d, %d", static_cast<int>(USER_SCORE_SIZE),
                    static_cast<int>(size));
    const RecordReader reader(bytes, size);
    // Only the score and the user id are read; bytes 8 to 31 and 36 to 39 are skipped.
    return CMD_GR_UserScore{reader.i64At(0), reader.u32At(32)};
}

// ---- Tables ----

std::optional<CMD_GR_TableInfo> readTableInfo(const std::uint8_t* bytes, std::size_t size) {
    const RecordReader reader(bytes, size);
    const CMD_GR_TableInfo info{reader.u16At(0)};
    // A count of 3 expects 4 + 24 = 28 bytes; a u16 count keeps the product far from overflowing
    // size_t.
    const std::size_t expected = 4 + TABLE_ENTRY_SIZE * info.wTableCount;
    if (size != expected) {
        // The line gives the expected size, the received size and the count.
        engine::log("__Err CMD_GR_TableInfo len=%d, %d %d", static_cast<int>(expected),
                    static_cast<int>(size), info.wTableCount);
        return std::nullopt;
    }
    return info;
}

// ---- Messages ----

CMD_GR_Message readSystemMessage(const std::uint8_t* bytes, std::size_t size) {
    const RecordReader reader(bytes, size);
    CMD_GR_Message message = readMessage(reader);
    // A length of 20 expects a 24-byte body. The line names 1028, the largest record, rather than
    // that expected size, and the message is returned either way.
    if (reader.size() != message.wMessageLength + MESSAGE_TEXT_OFFSET)
        engine::log("__Err CMD_GR_Message len=%d, %d", static_cast<int>(MESSAGE_RECORD_SIZE),
                    static_cast<int>(reader.size()));
    return message;
}

CMD_GF_Message readGameMessage(const std::uint8_t* bytes, std::size_t size) {
    const RecordReader reader(bytes, size);
    CMD_GF_Message message = readMessage(reader);
    // Same test and line as readSystemMessage, under the frame's record name.
    if (reader.size() != message.wMessageLength + MESSAGE_TEXT_OFFSET)
        engine::log("__Err CMD_GF_Message len=%d, %d", static_cast<int>(MESSAGE_RECORD_SIZE),
                    static_cast<int>(reader.size()));
    return message;
}

// ---- Game frame ----

std::vector<std::uint8_t> buildGameInfo() { return RecordWriter(1).take(); }

std::vector<std::uint8_t> buildClientCode(std::uint32_t code) {
    return RecordWriter(4).put32(0, code).take();
}

tagGS_EX_Option readGameOption(const std::uint8_t* bytes, std::size_t size) {
    if (size != GAME_OPTION_SIZE)
        engine::log("__Err tagGS_EX_Option len=%d, %d", static_cast<int>(GAME_OPTION_SIZE),
                    static_cast<int>(size));
    // The status comes from byte 0 whatever the size; byte 1 is not read.
    return tagGS_EX_Option{RecordReader(bytes, size).u8At(0)};
}

bool checkUserChat(std::size_t size, RuleSet rules) {
    if (size == USER_CHAT_SIZE) return true;
    // The rule set picks only the wording of the line; the expected size is 144 for both.
    engine::log(rules == RuleSet::Classic ? "__Err CMD_GF_S_UserChat len=%d, %d"
                                          : "__Err CMD_GF_UserChat len=%d, %d",
                static_cast<int>(USER_CHAT_SIZE), static_cast<int>(size));
    return false;
}

std::vector<std::uint8_t> buildOpenBox(std::uint32_t userId, std::uint32_t playCount,
                                       std::uint32_t box) {
    return RecordWriter(OPEN_BOX_SIZE).put32(0, userId).put32(4, playCount).put32(8, box).take();
}

std::optional<tagMBPlayGiveScore> readGiftScore(const std::uint8_t* bytes, std::size_t size) {
    if (size != GIFT_SCORE_SIZE) {
        engine::log("__Err tagMBPlayGiveScore len=%d, %d", static_cast<int>(GIFT_SCORE_SIZE),
                    static_cast<int>(size));
        return std::nullopt;
    }
    // Only an exact 12-byte body is read, and only its amount at 4; bytes 0 to 3 are skipped.
    return tagMBPlayGiveScore{RecordReader(bytes, size).u32At(4)};
}

// ---- Report ----

std::vector<std::uint8_t> buildReportCheat(std::uint32_t userId, const std::string& phoneGb2312) {
    // The text is cut at its first zero; without one, find gives npos and substr keeps the whole
    // string.
    const std::string phone = phoneGb2312.substr(0, phoneGb2312.find('\0'));
    // At most 63 bytes go in at 4, so byte 67 is never written and a zero always ends the number;
    // an 11-digit number fills bytes 4 to 14.
    const std::size_t length = std::min(phone.size(), REPORT_PHONE_FIELD - 1);
    return RecordWriter(REPORT_SIZE).put32(0, userId).putBytes(4, phone.data(), length).take();
}

}  // namespace room
