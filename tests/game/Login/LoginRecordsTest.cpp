// The hall's records of the login protocol, byte by byte: the account logon it sends and the
// readers of the logon reply, the refusal and the room list. The bodies here are written by
// hand, apart from both the hall's builders and the local server's writers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/Login/LoginRecords.h"
#include "game/Net/MD5.h"
#include "game/Net/MachineId.h"
#include "game/Net/NetSocket.h"

namespace {

// Little-endian: the byte at `at` is the low byte.
std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The top byte is cast to 32 bits before the 24-bit shift, because shifting a promoted int byte of
// 0x80 or more by 24 would overflow int.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Takes exactly `size` bytes, embedded zeros included.
std::string text(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), size);
}

// A body written by hand: little-endian fields appended in order.
struct Body {
    std::vector<std::uint8_t> bytes;
    Body& u8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    // Low byte first. u32 below writes the low half first the same way, so every field is
    // little-endian.
    Body& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Body& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Body& raw(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Body& zeros(std::size_t n) {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    // An item is its data length as u16, then its type as u16, then the data bytes.
    Body& item(std::uint16_t type, const std::string& data) {
        return u16(static_cast<std::uint16_t>(data.size())).u16(type).raw(data);
    }
};

// The fixed part of a logon reply: face 23, gender 1, user id 777.
Body replyHead() { return Body().u16(23).zeros(2).u8(1).zeros(3).u32(777).zeros(8); }

// Copies v's eight bytes exactly as they sit in memory.
std::string le64(std::int64_t v) {
    std::string s(8, '\0');
    std::memcpy(&s[0], &v, 8);
    return s;
}

TEST(LoginRecords, TheLogonCarriesTheAccountTheDigestAndTheMachineIdentifier) {
    tagMachineID machine;
    buildMachineId("0123456789abcdef0123456789abcdef01234567", &machine);
    const std::vector<std::uint8_t> body = buildLogonAccounts("abc", "secret", machine);
    // The logon body is always 116 bytes: the 32-byte account field at 8 and the 32-character
    // digest at 40 are fixed sizes.
    ASSERT_EQ(body.size(), 116u);
    EXPECT_EQ(u16(body, 0), 2);
    EXPECT_EQ(u16(body, 2), 211);
    EXPECT_EQ(u16(body, 4), 1);
    EXPECT_EQ(u16(body, 6), 1);
    EXPECT_EQ(text(body, 8, 4), std::string("abc\0", 4));
    char digest[MD5_TEXT_SIZE];
    // The digest is compared both with the helper's output and with a fixed text, so the builder
    // and the helper must agree.
    passwordDigestText("secret", 6, digest);
    EXPECT_EQ(text(body, 40, 32), digest);
    EXPECT_EQ(text(body, 40, 32), "5ebe2294ecd0e0f08eab7690d2a6ee69");
    for (std::size_t at : {72u, 73u, 74u, 75u}) EXPECT_EQ(body[at], 0) << at;
    EXPECT_EQ(std::vector<std::uint8_t>(body.begin() + 76, body.begin() + 80),
              (std::vector<std::uint8_t>{0x24, 0x00, 0xE8, 0x03}));
    // The record: kind 1, 11 characters and a zero, the three pieces.
    EXPECT_EQ(u32(body, 80), 1u);
    EXPECT_EQ(text(body, 84, 12), std::string("0123456789a\0", 12));
    // The checked words are the serial's hex digits read in runs of seven: 0123456, then 789abcd,
    // then ef01234. A zero word follows each of the first two.
    EXPECT_EQ(u32(body, 96), 0x0123456u);
    EXPECT_EQ(u32(body, 100), 0u);
    EXPECT_EQ(u32(body, 104), 0x789abcdu);
    EXPECT_EQ(u32(body, 108), 0u);
    EXPECT_EQ(u32(body, 112), 0xef01234u);
}

TEST(LoginRecords, AnEmptySerialGivesKindOneAndZerosAndLongTextsAreCut) {
    tagMachineID machine;
    buildMachineId("", &machine);
    // 40 bytes of account: 31 go out and a zero; a character GB2312 lacks ends the password.
    const std::string account(40, 'x');
    const std::vector<std::uint8_t> body =
        buildLogonAccounts(account, "pw\xF0\x9F\x98\x80zz", machine);
    ASSERT_EQ(body.size(), 116u);
    // Forty x's give 31 x's and a terminating zero in the 32-byte field.
    EXPECT_EQ(text(body, 8, 32), std::string(31, 'x') + '\0');
    char digest[MD5_TEXT_SIZE];
    passwordDigestText("pw", 2, digest);
    EXPECT_EQ(text(body, 40, 32), digest);
    EXPECT_EQ(u32(body, 80), 1u);
    for (std::size_t at = 84; at < 116; ++at) EXPECT_EQ(body[at], 0) << at;
}

TEST(LoginRecords, TheLogonReplysItemsAreReadInOrderUpToTheFirstThatDoesNotFit) {
    const std::string gbkZhong = "\xD6\xD0";  // 中
    std::string longName;
    // Twenty 中 in GBK is 40 bytes. The reader keeps ten of them, converted to UTF-8.
    for (int i = 0; i < 20; ++i) longName += gbkZhong;
    const Body body = replyHead()
                          .item(3, longName)
                          .item(11, le64(-5))
                          .item(307, "1380013800012345")
                          .item(14, "x")
                          .item(15, std::string("\xF4\x01\0\0", 4))
                          .item(999, "?")
                          .item(11, "short")  // wrong size: kept, marked unreadable
                          .u16(50)
                          .u16(11)
                          .raw("abc");  // runs past the body
    LogonSuccess reply;
    ASSERT_TRUE(readLogonSuccess(body.bytes.data(), static_cast<int>(body.bytes.size()), &reply));
    EXPECT_EQ(reply.faceId, 23);
    EXPECT_EQ(reply.gender, 1);
    EXPECT_EQ(reply.userId, 777u);
    std::string tenZhong;
    for (int i = 0; i < 10; ++i) tenZhong += "中";
    struct Expected {
        std::uint16_t type;
        std::string text;
        std::int64_t number;
        bool readable;
    };
    const std::vector<Expected> expected = {
        {3, tenZhong, 0, true}, {11, "", -5, true},  {307, "13800138000", 0, true},
        {14, "", 0, true},      {15, "", 500, true}, {999, "", 0, true},
        {11, "", 0, false}};
    // Seven items are read. The number for type 15 is 500 because bytes F4 01 00 00 are read
    // little-endian. The type 307 text keeps its first 11 characters. Type 999 and a one-byte type
    // 14 item are kept with no text and no number. The trailing header claims 50 bytes where only
    // 3 remain, so it is not an item, and the reply is still accepted.
    ASSERT_EQ(reply.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reply.items[i].type, expected[i].type);
        EXPECT_EQ(reply.items[i].text, expected[i].text);
        EXPECT_EQ(reply.items[i].number, expected[i].number);
        EXPECT_EQ(reply.items[i].readable, expected[i].readable);
    }
}

TEST(LoginRecords, ItemReadingStopsAtAnEmptyOrTypelessItemAndShortRepliesAreRefused) {
    const Body empty = replyHead().item(3, "").item(11, le64(1));
    const Body typeless = replyHead().item(0, "ab").item(11, le64(1));
    // A zero-length item and a type-0 item each end reading at once, so the valid item after them
    // is never read.
    for (const Body* body : {&empty, &typeless}) {
        LogonSuccess reply;
        ASSERT_TRUE(
            readLogonSuccess(body->bytes.data(), static_cast<int>(body->bytes.size()), &reply));
        EXPECT_TRUE(reply.items.empty());
    }
    LogonSuccess reply;
    const Body head = replyHead();
    // 20 bytes is the shortest accepted reply, and 19 is refused, as is a null buffer.
    EXPECT_TRUE(readLogonSuccess(head.bytes.data(), 20, &reply));
    EXPECT_FALSE(readLogonSuccess(head.bytes.data(), 19, &reply));
    EXPECT_FALSE(readLogonSuccess(nullptr, 40, &reply));
}

TEST(LoginRecords, ARefusalsTextEndsBeforeTheLastByte) {
    struct Case {
        std::vector<std::uint8_t> body;
        std::string text;
    };
    // The text follows a 4-byte field. It ends at the first zero, never takes the last byte, and
    // keeps at most 127 characters. A body of 4 bytes or fewer gives empty text.
    const std::vector<Case> cases = {
        {Body().u32(1).raw("\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3").u8(0).bytes, "密码错误"},
        {Body().u32(1).raw("abc").bytes, "ab"},  // no terminator: the last byte is taken as one
        {Body().u32(1).bytes, ""},
        {Body().u16(1).bytes, ""},
        {Body().u32(1).raw("ok").u8(0).raw("hidden").u8(0).bytes, "ok"},
        {Body().u32(1).raw(std::string(300, 'a')).u8(0).bytes, std::string(127, 'a')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readLogonErrorText(c.body.data(), static_cast<int>(c.body.size())), c.text);
    }
}

TEST(LoginRecords, TheRoomListSortsRoomsByKindAndNameAndSkipsTheRest) {
    const auto record = [](std::uint16_t kind, std::uint16_t id, const std::string& name) {
        Body b;
        b.u16(0).u16(kind).u16(id).u16(static_cast<std::uint16_t>(9000 + id)).zeros(4);
        b.u8(127).u8(0).u8(0).u8(1).zeros(12).u32(42);
        std::string field = name.substr(0, 32);
        field.resize(32, '\0');
        return b.raw(field).bytes;
    };
    std::vector<std::uint8_t> body;
    std::uint16_t id = 1;
    // Ids 1 to 6: kind 211 then 218, with the name prefixes xsf, zjf and gjf in that order.
    for (std::uint16_t kind : {211, 218}) {
        for (const char* prefix : {"xsf", "zjf", "gjf"}) {
            const auto r = record(kind, id++, std::string(prefix) + "room");
            body.insert(body.end(), r.begin(), r.end());
        }
    }
    // These four are skipped: kind 200, an upper-case prefix, a name too short for a prefix, and a
    // name of 32 g's.
    for (const auto& r : {record(200, 50, "xsfroom"), record(211, 51, "XSFroom"),
                          record(211, 52, "xs"), record(211, 53, std::string(32, 'g'))}) {
        body.insert(body.end(), r.begin(), r.end());
    }
    // The 10 trailing bytes make the read return false, but the complete records before them are
    // still filled in.
    body.insert(body.end(), 10, 0x7F);  // a part of a record

    RoomLists lists;
    lists[0][0].resize(3);  // replaced, not added to
    EXPECT_FALSE(readServerList(body.data(), static_cast<int>(body.size()), &lists));
    // lists[ruleSet][k] has ruleSet 0 for kind 211 and 1 for 218, and k follows the prefix order
    // xsf, zjf, gjf. For example, kind 218 with gjf gives id 1+3+2 = 6 and port 9006.
    for (int ruleSet = 0; ruleSet < 2; ++ruleSet) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << ruleSet << "," << k);
            ASSERT_EQ(lists[ruleSet][k].size(), 1u);
            const tagGameServer& room = lists[ruleSet][k][0];
            EXPECT_EQ(room.wKindID, ruleSet == 0 ? 211 : 218);
            EXPECT_EQ(room.wServerID, 1 + ruleSet * 3 + k);
            EXPECT_EQ(room.wServerPort, 9001 + ruleSet * 3 + k);
            EXPECT_STREQ(NetSocket::ipToString(room.dwServerAddr), "127.0.0.1");
            EXPECT_EQ(room.dwOnLineCount, 42u);
        }
    }
    // 64 bytes is exactly the first record, so the read succeeds and every list is rebuilt. The
    // 218 lists are now empty.
    EXPECT_TRUE(readServerList(body.data(), 64, &lists));
    EXPECT_EQ(lists[0][0].size(), 1u);
    EXPECT_TRUE(lists[1][0].empty());
}

}  // namespace
