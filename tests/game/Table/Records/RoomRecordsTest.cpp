// The room protocol's records: what each reader takes from a body, what it refuses and logs,
// and the bytes each builder sends.

#include "game/Table/Records/RoomRecords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/Net/Charset.h"
#include "tests/game/Table/Records/WireBytes.h"

using records_test::linesLoggedBy;
using records_test::WireBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// "中文" in GBK and in UTF-8.
const std::string GBK_ZHONG_WEN = "\xd6\xd0\xce\xc4";
// UTF8_ZHONG is three bytes long, so each whole character the nickname cuts below keep or drop
// moves the kept size by three.
const std::string UTF8_ZHONG = "\xe4\xb8\xad";

// Concatenates `piece` `times` times. A count of zero or less returns an empty string because the
// loop body never runs. The tests use it to build over-long passwords, phone numbers and
// nicknames.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// A user-come record with every fixed field set, the items still to add.
WireBytes userCome(std::uint16_t table, std::uint16_t chair) {
    // Fixed part of 72 bytes: score at 0, user id at 32, second value at 44, face at 60, table at
    // 64, chair at 66, status at 68 and voice at 69. The gaps and bytes 70–71 stay zero. Items
    // that addItem appends start at offset 72, where readUserCome's item walk begins.
    WireBytes body(72);
    body.i64(0, -1234567890123).u32(32, 70001).u32(44, 0xA1B2C3D4).u16(60, 7);
    body.u16(64, table).u16(66, chair).u8(68, room::US_PLAY).u8(69, 1);
    return body;
}

WireBytes& addItem(WireBytes& body, std::uint16_t type, const std::string& data) {
    // Each item is a two-byte data length, a two-byte type, then the data with no terminating
    // zero. The length is data.size() narrowed to 16 bits.
    body.add16(static_cast<std::uint16_t>(data.size())).add16(type).addText(data);
    return body;
}

}  // namespace

// ---------------------------------------------------------------- builders

TEST(RoomRecords, BuildersLayTheirFieldsAtTheRoomsOffsets) {
    // Pairs a builder's output with a hand-laid body. The whole vectors are compared, so a wrong
    // length fails as well as a wrong byte.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> built;
        std::vector<std::uint8_t> expected;
    };
    // Exactly 32 characters, so the logon body holds it at bytes 16–47 and its last four bytes
    // stay zero. The second case appends "ff" to show that characters past 32 are dropped.
    const std::string digest = "0123456789abcdef0123456789abcdef";
    WireBytes logon(52);
    // Bytes 0–3 are never written, so the builder must leave them zero. Offsets 4, 6, 8 and 10
    // each hold 1, and the user id sits at 12.
    logon.u16(4, 1).u16(6, 1).u16(8, 1).u16(10, 1).u32(12, 0x01020304).text(16, digest);
    WireBytes sitDown(36);
    // Sit-down layout: the table at 0, the password length byte at 2, the password text from 3,
    // and zeros to byte 35. For "abc" the length byte is 3.
    sitDown.u16(0, 65535).u8(2, 3).text(3, "abc");
    // In the cut case, 40 'x' become 32, and the length byte reads 32 rather than 40.
    // buildGameInfo yields a single zero byte.
    const Case cases[] = {
        {"logon", room::buildLogonUserId(0x01020304, digest), logon.bytes()},
        {"logon, digest cut to 32 digits", room::buildLogonUserId(0x01020304, digest + "ff"),
         logon.bytes()},
        {"sit down, any table", room::buildSitDown(65535), WireBytes(36).u16(0, 65535).bytes()},
        {"sit down with a password", room::buildSitDown(65535, "abc"), sitDown.bytes()},
        {"sit down, password cut to 32", room::buildSitDown(12, repeat("x", 40)),
         WireBytes(36).u16(0, 12).u8(2, 32).text(3, repeat("x", 32)).bytes()},
        {"user information", room::buildUserInfoRequest(299, 2),
         WireBytes(4).u16(0, 299).u16(2, 2).bytes()},
        {"game information", room::buildGameInfo(), WireBytes(1).bytes()},
        {"client code", room::buildClientCode(23), WireBytes(4).u32(0, 23).bytes()},
        {"open box", room::buildOpenBox(70001, 9, 3),
         WireBytes(12).u32(0, 70001).u32(4, 9).u32(8, 3).bytes()},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.name;
}

TEST(RoomRecords, EachReportCarriesOnlyItsOwnTelephoneNumber) {
    // The phone text starts right after the 32-bit id at offset 4, inside a 68-byte body. That
    // leaves 64 bytes for the text.
    const auto withPhone = room::buildReportCheat(70001, "13800138000");
    EXPECT_EQ(withPhone, WireBytes(68).u32(0, 70001).text(4, "13800138000").bytes());

    // After the number is unbound, the next report sends zeros after the id.
    EXPECT_EQ(room::buildReportCheat(70001, ""), WireBytes(68).u32(0, 70001).bytes());

    // At most 63 bytes and a zero; nothing after a zero in the given text.
    const auto longPhone = room::buildReportCheat(1, repeat("9", 70));
    // Seventy nines become 63, so byte 67, the body's last, stays zero as the terminator.
    EXPECT_EQ(longPhone, WireBytes(68).u32(0, 1).text(4, repeat("9", 63)).bytes());
    // The string is built with an explicit length of 7 so it keeps its embedded zero. The builder
    // stops copying at that zero, so "456" never reaches the body.
    EXPECT_EQ(room::buildReportCheat(1, std::string("123\0"
                                                    "456",
                                                    7)),
              WireBytes(68).u32(0, 1).text(4, "123").bytes());
}

// ---------------------------------------------------------------- logon

TEST(RoomRecords, LogonErrorTakesItsTextUpToTheBodysLastByteAndNamesTheOtherRoom) {
    struct Case {
        const char* name;
        std::uint32_t code;
        // Kind and server are the numbers the reader is expected to parse from an "A_B" text.
        std::string text;  // the body's text part, its last byte included
        std::string expected;
        std::uint16_t kind, server;
    };
    // Only code 4 splits the text on underscores. The first piece gives wKindID and the second
    // gives wServerID. A piece that is not a number, or is above 65535, yields 0 for that piece
    // only. A lone piece leaves both at 0. Without a trailing zero, the body's last byte is
    // dropped as the terminator, so "busy" reads "bus".
    const Case cases[] = {
        {"plain refusal", 1, std::string("busy\0", 5), "busy", 0, 0},
        {"last byte ends the text", 1, "busy", "bus", 0, 0},
        {"in another room", 4, std::string("211_7\0", 6), "211_7", 211, 7},
        {"pieces after the second", 4, std::string("211_9_xyz\0", 10), "211_9_xyz", 211, 9},
        {"one piece only", 4, std::string("211\0", 4), "211", 0, 0},
        {"a piece that is no number", 4, std::string("abc_7\0", 6), "abc_7", 0, 7},
        {"a number above 16 bits", 4, std::string("70000_7\0", 8), "70000_7", 0, 7},
        {"another code names no room", 1, std::string("211_7\0", 6), "211_7", 0, 0},
    };
    for (const Case& c : cases) {
        // The text is appended straight after the four-byte code, so the reader's text starts at
        // offset 4.
        const WireBytes body = WireBytes(4).u32(0, c.code).addText(c.text);
        const auto error = room::readLogonError(body.data(), body.size());
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->lErrorCode, c.code) << c.name;
        EXPECT_EQ(error->text, c.expected) << c.name;
        EXPECT_EQ(error->wKindID, c.kind) << c.name;
        EXPECT_EQ(error->wServerID, c.server) << c.name;
    }
}

TEST(RoomRecords, LogonErrorWithoutTextIsLoggedAndDropped) {
    // None of the sizes 0, 3 and 4 has a text byte, so even a body holding the whole code is
    // refused. The line gives the record's full size, 132, and the size received.
    for (std::size_t size : {0u, 3u, 4u}) {
        const WireBytes body = WireBytes(size);
        std::optional<room::CMD_GR_LogonError> error;
        // The read happens inside the lambda so that only its own output is captured.
        const auto lines = linesLoggedBy([&] { error = room::readLogonError(body.data(), size); });
        EXPECT_FALSE(error) << size;
        EXPECT_THAT(lines, ElementsAre("__Err CMD_GR_LogonError len=132, " + std::to_string(size)));
    }
}

TEST(RoomRecords, HeadOnlyLogonRecordsLogAnUnexpectedSize) {
    // Each check returns whether the size is the one it accepts. When it is not, it logs one line
    // with the record name, a reference size and the received size. A matching size logs nothing.
    EXPECT_THAT(linesLoggedBy([] { EXPECT_TRUE(room::checkLogonSuccess(4)); }), IsEmpty());
    EXPECT_THAT(linesLoggedBy([] { EXPECT_FALSE(room::checkLogonSuccess(0)); }),
                ElementsAre("__Err CMD_GR_LogonSuccess len=4, 0"));
    EXPECT_THAT(linesLoggedBy([] { EXPECT_TRUE(room::checkLogonFinish(0)); }), IsEmpty());
    EXPECT_THAT(linesLoggedBy([] { EXPECT_FALSE(room::checkLogonFinish(3)); }),
                ElementsAre("__Err SUB_GR_LOGON_FINISH len=4, 3"));
}

// ---------------------------------------------------------------- users

TEST(RoomRecords, UserComeReadsTheFixedPartAndItsItems) {
    WireBytes body = userCome(12, 2);
    // Type 9 is not a type the reader takes, so it is stepped over by its length and the walk
    // reaches the two items after it.
    addItem(body, 9, "skipped");
    addItem(body, room::DTP_USER_NICKNAME, GBK_ZHONG_WEN);
    // Eight bytes holding two little-endian 32-bit values, 5 and then 2, read into dwPlayCount and
    // dwBoxCount.
    addItem(body, room::DTP_USER_CURDAY_PLAYCOUNT, std::string("\x05\0\0\0\x02\0\0\0", 8));
    const auto user = room::readUserCome(body.data(), body.size(), room::RuleSet::Classic);
    ASSERT_TRUE(user);
    // A negative 64-bit score checks that the sign survives the write and the read.
    EXPECT_EQ(user->lScore, -1234567890123);
    EXPECT_EQ(user->dwUserID, 70001u);
    EXPECT_EQ(user->dwSecondValue, 0xA1B2C3D4u);
    EXPECT_EQ(user->wFaceID, 7);
    EXPECT_EQ(user->wTableID, 12);
    EXPECT_EQ(user->wChairID, 2);
    EXPECT_EQ(user->cbUserStatus, room::US_PLAY);
    EXPECT_EQ(user->cbVoice, 1);
    EXPECT_EQ(user->nickname, GBK_ZHONG_WEN);
    EXPECT_EQ(user->dwPlayCount, 5u);
    EXPECT_EQ(user->dwBoxCount, 2u);
}

TEST(RoomRecords, UserComeItemWalkEndsAtTypeZeroOrAnItemRunningPastTheBody) {
    struct Case {
        const char* name;
        WireBytes body;
        std::string nickname;
    };
    WireBytes endMark = userCome(1, 0);
    // A type-0 item with no data, followed by a nickname item. The nickname must stay empty
    // because the walk stops at type 0.
    addItem(endMark, 0, "");
    addItem(endMark, room::DTP_USER_NICKNAME, "late");
    WireBytes overlong = userCome(1, 0);
    addItem(overlong, room::DTP_USER_NICKNAME, "first");
    // This item claims 50 data bytes but only 5 follow. The item is discarded and the walk ends,
    // so the earlier "first" remains.
    overlong.add16(50).add16(room::DTP_USER_NICKNAME).addText("short");
    WireBytes headCut = userCome(1, 0);
    addItem(headCut, room::DTP_USER_NICKNAME, "first");
    // After "first", only a two-byte length follows. The four-byte item head does not fit, so the
    // walk stops there.
    headCut.add16(1);
    // The last case is cut to 70 bytes, short of the 72-byte fixed part. No items are read, yet
    // the id at 32 is still there and the record is kept.
    const Case cases[] = {
        {"type 0 ends the walk", endMark, ""},
        {"an item past the end ends the walk, the earlier ones stay", overlong, "first"},
        {"a head cut by the end", headCut, "first"},
        {"a body shorter than the fixed part has no items", userCome(1, 0).cut(70), ""},
    };
    for (const Case& c : cases) {
        const auto user = room::readUserCome(c.body.data(), c.body.size(), room::RuleSet::Classic);
        ASSERT_TRUE(user) << c.name;
        EXPECT_EQ(user->nickname, c.nickname) << c.name;
        // Every case must still yield the record with its fixed fields. Trouble in the item walk
        // never drops the user.
        EXPECT_EQ(user->dwUserID, 70001u) << c.name;
    }
}

TEST(RoomRecords, ShortUserComeReadsZerosPastTheBody) {
    // Byte 64 is the table's low byte, so the table still reads 12. Chair, status and everything
    // after read as zero, as if the body were zero-padded to 72.
    const WireBytes body = userCome(12, 2).cut(65);  // the table's high byte and on are missing
    const auto user = room::readUserCome(body.data(), body.size(), room::RuleSet::Classic);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->wFaceID, 7);
    EXPECT_EQ(user->wTableID, 12);
    EXPECT_EQ(user->wChairID, 0);
    EXPECT_EQ(user->cbUserStatus, 0);
}

TEST(RoomRecords, PlayCountItemOfAnotherSizeIsLoggedAndReadOnlyWhenLongEnough) {
    struct Case {
        std::string data;
        std::uint32_t plays, boxes;
    };
    // Item data of 6, 10 and 0 bytes. Each logs one line. Ten bytes still yield the first two
    // values, while 6 and 0 leave both counts at zero.
    const Case cases[] = {
        {std::string("\x05\0\0\0\x02\0", 6), 0, 0},
        {std::string("\x05\0\0\0\x02\0\0\0\x09\x09", 10), 5, 2},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        WireBytes body = userCome(1, 0);
        addItem(body, room::DTP_USER_CURDAY_PLAYCOUNT, c.data);
        std::optional<room::tagUserCome> user;
        const auto lines = linesLoggedBy(
            [&] { user = room::readUserCome(body.data(), body.size(), room::RuleSet::Regional); });
        EXPECT_THAT(lines, ElementsAre("DTP_USER_CURDAY_PLAYCOUNT: len err!")) << c.data.size();
        ASSERT_TRUE(user);
        EXPECT_EQ(user->dwPlayCount, c.plays) << c.data.size();
        EXPECT_EQ(user->dwBoxCount, c.boxes) << c.data.size();
    }
}

TEST(RoomRecords, UserTablesAndChairsOutsideTheRoomAreRefused) {
    struct Case {
        std::uint16_t table, chair;
        room::RuleSet rules;
        const char* line;  // null: accepted
    };
    // Classic accepts tables below 300 and chairs below 3. Regional accepts chairs below 4. Table
    // and chair 65535 are accepted even though they are above both limits. A refused record yields
    // nothing and one log line.
    const Case cases[] = {
        {299, 2, room::RuleSet::Classic, nullptr},
        {65535, 65535, room::RuleSet::Classic, nullptr},
        {300, 0, room::RuleSet::Classic, "table 300 out of range, record dropped"},
        {12, 3, room::RuleSet::Classic, "chair 3 out of range, record dropped"},
        {12, 3, room::RuleSet::Regional, nullptr},
        {12, 4, room::RuleSet::Regional, "chair 4 out of range, record dropped"},
        {12, 9, room::RuleSet::Classic, "chair 9 out of range, record dropped"},
    };
    for (const Case& c : cases) {
        const WireBytes come = userCome(c.table, c.chair);
        const WireBytes status =
            WireBytes(12).u32(0, 70001).u16(4, c.table).u16(6, c.chair).u8(8, 2);
        std::optional<room::tagUserCome> user;
        std::optional<room::CMD_GR_UserStatus> change;
        const auto comeLines =
            linesLoggedBy([&] { user = room::readUserCome(come.data(), come.size(), c.rules); });
        const auto statusLines = linesLoggedBy(
            [&] { change = room::readUserStatus(status.data(), status.size(), c.rules); });
        // An accepted record must produce no log line from either reader.
        if (!c.line) {
            EXPECT_TRUE(user && change) << c.table << "/" << c.chair;
            EXPECT_THAT(comeLines, IsEmpty());
            EXPECT_THAT(statusLines, IsEmpty());
            continue;
        }
        EXPECT_FALSE(user) << c.table << "/" << c.chair;
        EXPECT_FALSE(change) << c.table << "/" << c.chair;
        // Both readers apply the same limits and log the same reason, each behind its own record
        // name.
        EXPECT_THAT(comeLines, ElementsAre(std::string("SUB_GR_USER_COME: ") + c.line));
        EXPECT_THAT(statusLines, ElementsAre(std::string("CMD_GR_UserStatus: ") + c.line));
    }
}

TEST(RoomRecords, NicknameKeepsAtMost32BytesOfWholeCharacters) {
    struct Case {
        const char* name;
        std::string converted;
        std::string kept;
    };
    // Sixteen three-byte characters. Ten of them end at byte 30; the eleventh would end at 33.
    const std::string sixteen = repeat(UTF8_ZHONG, 16);  // 48 bytes
    const Case cases[] = {
        {"short", "abc", "abc"},
        {"32 letters", repeat("a", 32), repeat("a", 32)},
        {"CJK cut before the character that would cross 32", sixteen, repeat(UTF8_ZHONG, 10)},
        {"a letter shifts the cut", "a" + sixteen.substr(0, 45), "a" + repeat(UTF8_ZHONG, 10)},
        {"two letters end exactly at 32", "aa" + sixteen.substr(0, 45),
         "aa" + repeat(UTF8_ZHONG, 10)},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        // The zeroed buffer ends the converted text at its first zero whenever the text is shorter
        // than the buffer.
        char buffer[room::NICKNAME_BUFFER] = {};
        std::copy(c.converted.begin(), c.converted.end(), buffer);
        EXPECT_EQ(room::nicknameOfConverted(buffer, sizeof buffer), c.kept) << c.name;
    }
    // A buffer without a zero is read to its end only.
    char full[room::NICKNAME_BUFFER];
    // No zero anywhere in the buffer: the read stops at the buffer's end, and the 32-byte cap
    // keeps 32 'b'.
    std::fill(std::begin(full), std::end(full), 'b');
    EXPECT_EQ(room::nicknameOfConverted(full, sizeof full), repeat("b", 32));
}

TEST(RoomRecords, FortyByteGbkNicknameKeepsTenCharacters) {
    // The scene's whole road: the reader keeps 32 of 40 GBK bytes, the conversion fills the
    // 49-byte buffer with 16 characters, the cut keeps 10 of them.
    WireBytes body = userCome(1, 0);
    // Ten copies of the four-byte GBK string make 40 bytes, of which the reader keeps
    // NICKNAME_GBK_BYTES.
    addItem(body, room::DTP_USER_NICKNAME, repeat(GBK_ZHONG_WEN, 10));
    const auto user = room::readUserCome(body.data(), body.size(), room::RuleSet::Classic);
    ASSERT_TRUE(user);
    ASSERT_EQ(user->nickname.size(), room::NICKNAME_GBK_BYTES);
    char converted[room::NICKNAME_BUFFER];
    // A return of 0 means the whole name converted. The 16 characters take 48 UTF-8 bytes, and the
    // nickname cut then keeps 30.
    EXPECT_EQ(gbkToUtf8(user->nickname.data(), user->nickname.size(), converted, sizeof converted),
              0);
    const std::string kept = room::nicknameOfConverted(converted, sizeof converted);
    EXPECT_EQ(kept.size(), 30u);
    EXPECT_EQ(kept.substr(0, 3), UTF8_ZHONG);

    // A name cut inside a character fails to convert; what came before is kept.
    const std::string oddCut = "a" + repeat(GBK_ZHONG_WEN, 8).substr(0, 31);
    EXPECT_EQ(gbkToUtf8(oddCut.data(), oddCut.size(), converted, sizeof converted), -1);
    EXPECT_EQ(room::nicknameOfConverted(converted, sizeof converted).size(), 31u);
}

TEST(RoomRecords, UserStatusAndScoreOfAnotherSizeAreLoggedAndStillRead) {
    // Cut to 9 bytes, the status byte at 8 is still there. The record is read in full and the
    // short size is only logged.
    const WireBytes status = WireBytes(12).u32(0, 70001).u16(4, 7).u16(6, 1).u8(8, 6).cut(9);
    std::optional<room::CMD_GR_UserStatus> change;
    EXPECT_THAT(linesLoggedBy([&] {
                    change =
                        room::readUserStatus(status.data(), status.size(), room::RuleSet::Classic);
                }),
                ElementsAre("__Err CMD_GR_UserStatus len=12, 9"));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->dwUserID, 70001u);
    EXPECT_EQ(change->wTableID, 7);
    EXPECT_EQ(change->wChairID, 1);
    EXPECT_EQ(change->cbUserStatus, room::US_OFFLINE);

    // Score body: the 64-bit score at 0 and the user id at 32, in 40 bytes.
    const WireBytes score = WireBytes(40).i64(0, 4200).u32(32, 70001);
    EXPECT_THAT(linesLoggedBy([&] {
                    const auto s = room::readUserScore(score.data(), score.size());
                    EXPECT_EQ(s.lScore, 4200);
                    EXPECT_EQ(s.dwUserID, 70001u);
                }),
                IsEmpty());
    // Cut to 34, only bytes 32–33 of the id arrive. readUserScore returns a value rather than an
    // optional, so a short body is read with zeros and never refused.
    const WireBytes shortScore = score.cut(34);
    EXPECT_THAT(linesLoggedBy([&] {
                    const auto s = room::readUserScore(shortScore.data(), shortScore.size());
                    EXPECT_EQ(s.dwUserID, 70001u & 0xFFFF);  // only its low two bytes came
                }),
                ElementsAre("__Err CMD_GR_UserScore len=40, 34"));
}

// ---------------------------------------------------------------- tables, messages, frame

TEST(RoomRecords, TableInfoMustHoldExactlyItsEntries) {
    // The expected size is 4 plus 8 bytes per table. The count 2 at offset 0 needs 20, and a count
    // of 0 needs 4, as the lines below show.
    const WireBytes good = WireBytes(20).u16(0, 2);
    EXPECT_THAT(linesLoggedBy([&] {
                    const auto info = room::readTableInfo(good.data(), good.size());
                    ASSERT_TRUE(info);
                    EXPECT_EQ(info->wTableCount, 2);
                }),
                IsEmpty());
    // The count still says 2, so 20 is expected and 12 is refused. The line gives the expected
    // size, the received size and the count.
    const WireBytes cut = good.cut(12);
    EXPECT_THAT(linesLoggedBy([&] { EXPECT_FALSE(room::readTableInfo(cut.data(), cut.size())); }),
                ElementsAre("__Err CMD_GR_TableInfo len=20, 12 2"));
    // A null, empty body reads a count of 0, expects 4 bytes and is refused.
    EXPECT_THAT(linesLoggedBy([] { EXPECT_FALSE(room::readTableInfo(nullptr, 0)); }),
                ElementsAre("__Err CMD_GR_TableInfo len=4, 0 0"));
}

TEST(RoomRecords, MessageTextEndsAtTheSmallerOfItsLengthAndTheBody) {
    struct Case {
        const char* name;
        WireBytes body;
        std::uint16_t type;
        std::string text;
        bool sizeLogged;
    };
    // Type at 0, length at 2, text from 4. The text spans the smaller of the length and the bytes
    // left, and the span's last byte is taken as the terminator. A body size other than 4 plus the
    // length is logged against the full size 1028. For example, length 3 on a 10-byte body logs
    // and keeps "he".
    const Case cases[] = {
        {"length with the zero",
         WireBytes(4).u16(0, 0x1000).u16(2, 6).addText(std::string("hello\0", 6)), 0x1000, "hello",
         false},
        {"length without the zero: its last byte is the end",
         WireBytes(4).u16(0, 0x4000).u16(2, 5).addText("hello"), 0x4000, "hell", false},
        {"length past the body", WireBytes(4).u16(0, 0x0100).u16(2, 200).addText("hello"), 0x0100,
         "hell", true},
        {"length shorter than the body", WireBytes(4).u16(2, 3).addText(std::string("hello\0", 6)),
         0, "he", true},
        {"head only", WireBytes(2).u16(0, 0x1000), 0x1000, "", true},
        {"empty", WireBytes(0), 0, "", true},
    };
    for (const Case& c : cases) {
        // The system and game readers share the same rules and differ only in the record name they
        // log.
        for (bool frame : {false, true}) {
            room::CMD_GR_Message message;
            const auto lines = linesLoggedBy([&] {
                message = frame ? room::readGameMessage(c.body.data(), c.body.size())
                                : room::readSystemMessage(c.body.data(), c.body.size());
            });
            EXPECT_EQ(message.wMessageType, c.type) << c.name;
            EXPECT_EQ(message.text, c.text) << c.name;
            if (!c.sizeLogged) {
                EXPECT_THAT(lines, IsEmpty()) << c.name;
                continue;
            }
            const std::string line =
                std::string(frame ? "__Err CMD_GF_Message" : "__Err CMD_GR_Message") +
                " len=1028, " + std::to_string(c.body.size());
            EXPECT_THAT(lines, ElementsAre(line)) << c.name;
        }
    }
}

TEST(RoomRecords, GameOptionOfAnotherSizeIsLoggedAndReadsZerosPastTheBody) {
    // Only the first byte, the status, is checked. Two bytes log nothing. Sizes 0 and 1 are logged
    // but still read, with an absent byte reading zero.
    const std::uint8_t option[2] = {3, 9};
    EXPECT_THAT(linesLoggedBy([&] { EXPECT_EQ(room::readGameOption(option, 2).cbGameStatus, 3); }),
                IsEmpty());
    EXPECT_THAT(linesLoggedBy([] { EXPECT_EQ(room::readGameOption(nullptr, 0).cbGameStatus, 0); }),
                ElementsAre("__Err tagGS_EX_Option len=2, 0"));
    EXPECT_THAT(linesLoggedBy([&] { EXPECT_EQ(room::readGameOption(option, 1).cbGameStatus, 3); }),
                ElementsAre("__Err tagGS_EX_Option len=2, 1"));
}

TEST(RoomRecords, GiftOfAnotherSizeIsOnlyLogged) {
    // Three 32-bit fields with the score at offset 4. Any other size is refused, even 11 bytes,
    // which still hold the whole score.
    const WireBytes gift = WireBytes(12).u32(0, 1).u32(4, 500).u32(8, 2);
    EXPECT_THAT(linesLoggedBy([&] {
                    const auto score = room::readGiftScore(gift.data(), gift.size());
                    ASSERT_TRUE(score);
                    EXPECT_EQ(score->dwScore, 500u);
                }),
                IsEmpty());
    const WireBytes cut = gift.cut(11);
    EXPECT_THAT(linesLoggedBy([&] { EXPECT_FALSE(room::readGiftScore(cut.data(), cut.size())); }),
                ElementsAre("__Err tagMBPlayGiveScore len=12, 11"));
}

TEST(RoomRecords, ChatSizeLinesDifferBetweenTheRuleSets) {
    // Both rule sets expect 144 bytes. They differ only in the record name the line gives.
    EXPECT_THAT(
        linesLoggedBy([] { EXPECT_TRUE(room::checkUserChat(144, room::RuleSet::Classic)); }),
        IsEmpty());
    EXPECT_THAT(linesLoggedBy([] { room::checkUserChat(10, room::RuleSet::Classic); }),
                ElementsAre("__Err CMD_GF_S_UserChat len=144, 10"));
    EXPECT_THAT(linesLoggedBy([] { room::checkUserChat(10, room::RuleSet::Regional); }),
                ElementsAre("__Err CMD_GF_UserChat len=144, 10"));
}
