// The login server's records: what it writes, read back by the client's own code or field by
// field, and what it finds wrong in a logon the client's code built.

#include "servers/LoginRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/Net/Charset.h"
#include "servers/ServerText.h"
#include "tests/servers/LoginClient.h"
#include "tests/support/LittleEndian.h"

using namespace servers;
using servers_test::clientLogonBody;

namespace {

// The packet is marked as having a matching check byte and a carried key, so the request reader
// sees only the faults that a test case adds.
PeerPacket logonPacket(std::vector<std::uint8_t> body) {
    PeerPacket packet;
    packet.mainCmd = kLogonMain;
    packet.subCmd = kLogonAccountsSub;
    packet.body = std::move(body);
    packet.checkMatched = true;
    packet.carriedKey = true;
    return packet;
}

}  // namespace

// The name is 40 bytes long, so it must be cut to 31 bytes with a zero last byte.
TEST(LoginServerRecords, RoomRecordsCarryEveryFieldWhereTheClientReadsIt) {
    RoomEntry classic;
    classic.kind = kClassicKind;
    classic.serverId = 7;
    classic.port = 40001;
    classic.address = 0x0A000102;  // 10.0.1.2
    classic.users = 123456;
    classic.name = "xsf新手场";
    RoomEntry longName;
    longName.kind = kRegionalKind;
    longName.name = std::string(40, 'g');

    // The record must hold up under the client reader, field by field.
    const std::vector<std::uint8_t> record = gameServerRecord(classic);
    ASSERT_EQ(64u, record.size());
    const std::vector<servers_test::ClientRoom> rooms = servers_test::readClientRooms(record);
    ASSERT_EQ(1u, rooms.size());
    EXPECT_EQ(211, rooms[0].kind);
    EXPECT_EQ(7, rooms[0].serverId);
    EXPECT_EQ(40001, rooms[0].port);
    EXPECT_EQ("10.0.1.2", rooms[0].address);
    EXPECT_EQ(123456u, rooms[0].users);
    EXPECT_EQ(classic.name, rooms[0].name);
    // The bytes between the fields the client reads must stay zero; this checks the first and last
    // byte of each gap.
    EXPECT_EQ(0, record[0] | record[1] | record[8] | record[11] | record[16] | record[27]);

    const std::vector<std::uint8_t> cut = gameServerRecord(longName);
    EXPECT_EQ(std::string(31, 'g'), servers_test::readClientRooms(cut)[0].name);
    EXPECT_EQ(0, cut[63]);
}

// Each case gives a room count, a per-packet limit, and the expected records per body. A limit of
// 0 means one room per body, any limit above 63 is held to 63, and no rooms still gives one empty
// body; for example, 130 rooms at 63 split 63, 63, 4.
TEST(LoginServerRecords, RoomListsSplitIntoPacketsOfAtMost63) {
    struct Case {
        std::size_t rooms;
        std::size_t perPacket;
        std::vector<std::size_t> recordsPerBody;
    };
    const std::vector<Case> cases = {
        {0, 63, {0}},           {1, 63, {1}},      {63, 63, {63}},    {64, 63, {63, 1}},
        {130, 63, {63, 63, 4}}, {5, 2, {2, 2, 1}}, {3, 0, {1, 1, 1}}, {70, 100, {63, 7}},
    };
    for (const Case& c : cases) {
        std::vector<RoomEntry> rooms(c.rooms);
        // Numbering the rooms by index lets the order be checked across all the bodies.
        for (std::size_t i = 0; i < c.rooms; ++i) rooms[i].serverId = static_cast<std::uint16_t>(i);
        const std::vector<std::vector<std::uint8_t>> bodies = roomListBodies(rooms, c.perPacket);
        std::vector<std::size_t> counts;
        std::vector<std::uint16_t> ids;
        for (const std::vector<std::uint8_t>& body : bodies) {
            counts.push_back(body.size() / 64);
            EXPECT_EQ(0u, body.size() % 64);
            for (const auto& room : servers_test::readClientRooms(body))
                ids.push_back(room.serverId);
        }
        EXPECT_EQ(c.recordsPerBody, counts) << c.rooms << " rooms, " << c.perPacket << " a packet";
        // The ids read back across all the bodies must run 0, 1, 2, … with none lost or repeated.
        for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(i, ids[i]);
    }
}

// The item types must come back in the order the items were added, including the raw item, whose
// type the client reader records but does not decode.
TEST(LoginServerRecords, LogonReplyReadsBackThroughTheClientsItemReader) {
    LogonSuccess success;
    success.face = 23;
    success.gender = 1;
    success.userId = 0x01020304;
    success.items = {nicknameItem("玩家一"), scoreItem(-5), giftItem(500),
                     mobileItem("13800138000"), rawItem(kItemLogged, {1, 2, 3, 4})};
    const std::vector<std::uint8_t> body = logonSuccessBody(success);

    const servers_test::ClientLogonReply reply = servers_test::readClientLogonReply(body);
    EXPECT_EQ(23, reply.face);
    EXPECT_EQ(1, reply.gender);
    EXPECT_EQ(0x01020304u, reply.userId);
    EXPECT_EQ((std::vector<std::uint16_t>{3, 11, 15, 307, 14}), reply.itemTypes);
    EXPECT_EQ("玩家一", reply.nickname);
    EXPECT_EQ(-5, reply.coins);
    EXPECT_EQ(500, reply.gift);
    EXPECT_EQ("13800138000", reply.mobile);
    // The nickname travels in GBK: three characters, six bytes.
    EXPECT_EQ(6, test_support::readLe16(&body[20]));

    // An item that announces more than the body holds ends the client's walk there.
    LogonSuccess pastTheEnd = success;
    // A declared size of 200 runs past the end of the body, so only the nickname before it is read
    // and the gift after it is never reached.
    LogonItem overlong = scoreItem(1);
    overlong.declaredSize = 200;
    pastTheEnd.items = {nicknameItem("abc"), overlong, giftItem(9)};
    EXPECT_EQ((std::vector<std::uint16_t>{3}),
              servers_test::readClientLogonReply(logonSuccessBody(pastTheEnd)).itemTypes);
}

TEST(LoginServerRecords, RefusalIsCodeGbkTextAndAZero) {
    // The body is a 4-byte code, then the four characters as 8 GBK bytes, then a zero: 13 bytes.
    const std::vector<std::uint8_t> body = logonErrorBody(7, "密码错误");
    ASSERT_EQ(4u + 8u + 1u, body.size());
    EXPECT_EQ(7u, test_support::readLe32(body.data()));
    EXPECT_EQ(0, body.back());
    char text[64] = {};
    // The eight text bytes must convert back to the same UTF-8 text.
    ASSERT_EQ(0, gbkToUtf8(reinterpret_cast<const char*>(&body[4]), 8, text, sizeof text));
    EXPECT_STREQ("密码错误", text);
}

TEST(LoginServerRecords, ClientLogonReadsWhole) {
    // The default serial must come back as its first 11 digits plus three 7-digit hex groups taken
    // from its start: 0123456, 789ABCD, EF01234.
    const LogonRequest request = readLogonRequest(logonPacket(clientLogonBody("abc", "secret")));
    EXPECT_TRUE(request.wellFormed()) << request.problem;
    EXPECT_EQ("abc", request.account);
    EXPECT_EQ(md5Hex("secret"), request.passwordDigest);
    EXPECT_EQ(1u, request.machineKind);
    EXPECT_EQ("0123456789A", request.serialHead);
    EXPECT_EQ(0x0123456u, request.serialPieces[0]);
    EXPECT_EQ(0x789ABCDu, request.serialPieces[1]);
    EXPECT_EQ(0xEF01234u, request.serialPieces[2]);

    // A Chinese account and password travel in GB2312, and an empty serial is all zeros.
    const LogonRequest chinese = readLogonRequest(logonPacket(clientLogonBody("玩家", "密码", "")));
    EXPECT_TRUE(chinese.wellFormed()) << chinese.problem;
    EXPECT_EQ(utf8ToGb2312("玩家").value(), chinese.account);
    EXPECT_EQ(md5Hex(utf8ToGb2312("密码").value()), chinese.passwordDigest);
    EXPECT_EQ("", chinese.serialHead);
    EXPECT_EQ(0u, chinese.serialPieces[0] | chinese.serialPieces[1] | chinese.serialPieces[2]);
}

// Each case changes one thing in an otherwise valid logon and expects a fragment of the problem
// text, for example "holds 115 bytes" after dropping one byte of 116.
TEST(LoginServerRecords, EachBrokenLogonRuleIsNamed) {
    using Edit = std::function<void(PeerPacket&)>;
    // This wraps a single-byte overwrite at a given offset as an edit.
    const auto setByte = [](std::size_t at, std::uint8_t value) {
        return Edit([=](PeerPacket& p) { p.body[at] = value; });
    };
    const std::vector<std::pair<Edit, const char*>> cases = {
        {[](PeerPacket& p) { p.subCmd = 2; }, "is not the account logon"},
        {[](PeerPacket& p) { p.mainCmd = 7; }, "is not the account logon"},
        {[](PeerPacket& p) { p.body.pop_back(); }, "holds 115 bytes"},
        {[](PeerPacket& p) { p.body.push_back(0); }, "holds 117 bytes"},
        {[](PeerPacket& p) { p.checkMatched = false; }, "check byte"},
        {setByte(2, 212), "words at 0"},
        {setByte(0, 3), "words at 0"},
        {[](PeerPacket& p) { std::fill(p.body.begin() + 8, p.body.begin() + 40, 'a'); },
         "account field"},
        {setByte(30, 'x'), "account field"},
        {[](PeerPacket& p) { std::fill(p.body.begin() + 8, p.body.begin() + 40, 0); },
         "account is empty"},
        {[](PeerPacket& p) { p.body[40] = 'A'; }, "digest"},
        {setByte(72, '0'), "bytes 72 to 75"},
        {setByte(75, 1), "bytes 72 to 75"},
        {setByte(76, 35), "item at 76"},
        {setByte(78, 0xE9), "item at 76"},
        {setByte(80, 2), "kind 1"},
        {setByte(95, 'x'), "serial's text"},
        {setByte(100, 1), "out of range"},
        {setByte(115, 0x10), "out of range"},
        {setByte(96, 0x57), "disagrees"},
    };
    // A fresh packet is built for each case, so edits never pile up across cases.
    for (const auto& [edit, reason] : cases) {
        PeerPacket packet = logonPacket(clientLogonBody("abc", "secret"));
        edit(packet);
        const LogonRequest request = readLogonRequest(packet);
        // The match is by substring, so only the named fragment needs to appear in the problem
        // text.
        EXPECT_NE(std::string::npos, request.problem.find(reason))
            << "expected \"" << reason << "\", got \"" << request.problem << "\"";
    }
}
