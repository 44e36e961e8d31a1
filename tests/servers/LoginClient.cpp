/*
 * Builds and reads protocol packets the way the client does, so the server tests can check their
 * output against client code. clientLogonBody lays out a fixed logon head and then one
 * machine-serial item. readClientLogonReply and readClientRooms pick fields out of reply bodies at
 * set offsets. LoginClient wraps a NetSocket whose delegate is a recording owner. Each pump method
 * drives the socket through that owner until a predicate over the recorded events holds or the
 * time runs out. Commands must be registered by connect before any packets arrive, so connect
 * comes before any send or pump.
 */
#include "tests/servers/LoginClient.h"

#include <algorithm>
#include <cstring>

#include "game/Net/CRecvPacketHelper.h"
#include "game/Net/CSendPacketHelper.h"
#include "game/Net/Charset.h"
#include "game/Net/MD5.h"
#include "game/Net/MachineId.h"
#include "servers/SlowLink.h"
#include "tests/support/LittleEndian.h"

namespace servers_test {

namespace {

// The logon is built in a zero-filled scratch buffer this large and then cut down to the fixed
// head plus the items actually written.
constexpr int kLogonBuffer = 2048;
constexpr int kLogonFixed = 76;
constexpr int kFieldBytes = 32;
// Cutting the UTF-8 text to 31 bytes keeps the GB2312 result within 31 bytes, because no character
// gets longer in GB2312, so the 32nd byte of a zeroed field stays a terminator.
constexpr int kCutBytes = 31;
constexpr int kSuccessFixed = 20;

// The first 31 bytes of the UTF-8 text in GB2312, in a zero-filled 32-byte field.
void gb2312Field(const std::string& utf8, char field[kFieldBytes]) {
    // The cut can fall inside a multi-byte character; the converter receives that partial tail as
    // it is.
    const std::string cut = utf8.substr(0, kCutBytes);
    utf8ToGb2312(cut.data(), cut.size(), field, kFieldBytes);
}

// The hall's commands: head-only packets of these are delivered too.
constexpr int kRegistered[][2] = {{1, 100}, {1, 101}, {1, 102}, {2, 100}, {2, 101}, {2, 102},
                                  {2, 103}, {2, 104}, {2, 106}, {3, 100}, {3, 101}};

}  // namespace

std::vector<std::uint8_t> clientLogonBody(const std::string& account, const std::string& password,
                                          const std::string& serial) {
    // Zero-filling means that the padding after the account and digest, and any bytes nothing
    // writes, are zero in the body that is sent.
    std::vector<std::uint8_t> buffer(kLogonBuffer, 0);
    const std::uint16_t words[4] = {2, 211, 1, 1};
    for (int i = 0; i < 4; ++i) test_support::writeLe16(&buffer[2 * i], words[i]);
    // The account goes straight into bytes 8 to 39 of the buffer, which are already zero.
    gb2312Field(account, reinterpret_cast<char*>(&buffer[8]));
    char converted[kFieldBytes] = {};
    // The password is converted into a separate zeroed field, because only its digest text goes
    // into the body.
    gb2312Field(password, converted);
    // strnlen bounds the length at 32, so a field with no terminator still hashes only its own
    // bytes.
    passwordDigestText(converted, strnlen(converted, kFieldBytes),
                       reinterpret_cast<char*>(&buffer[40]));
    tagMachineID id;
    buildMachineId(serial.c_str(), &id);
    // The item writer starts at the end of the fixed head, offset 76, and may use the rest of the
    // 2048 bytes.
    CSendPacketHelper items(&buffer[kLogonFixed], kLogonBuffer - kLogonFixed);
    items.AppendItem(&id, sizeof id, DTP_MACHINE_SERIAL);
    // With the default serial the result is 116 bytes, and the server tests expect exactly that
    // length.
    buffer.resize(kLogonFixed + items.GetWrittenSize());
    return buffer;
}

ClientLogonReply readClientLogonReply(const std::vector<std::uint8_t>& body) {
    ClientLogonReply reply;
    // A body shorter than the fixed head gives a reply in which every field is default and no
    // items are listed.
    if (body.size() < kSuccessFixed) return reply;
    reply.face = test_support::readLe16(&body[0]);
    reply.gender = body[4];
    reply.userId = test_support::readLe32(&body[8]);
    // Items start right after the 20-byte fixed head.
    CRecvPacketHelper items(body.data() + kSuccessFixed,
                            static_cast<int>(body.size()) - kSuccessFixed);
    for (;;) {
        // The head is zeroed before each read, so a read that fills nothing leaves type 0 and ends
        // the walk.
        tagItemHead head{};
        const void* data = items.ReadItem(&head);
        // The tests show that an item declaring more bytes than remain also ends the walk here.
        if (head.wItemType == 0) break;
        // Every type is recorded in arrival order, including types the switch ignores.
        reply.itemTypes.push_back(head.wItemType);
        const char* text = static_cast<const char*>(data);
        char converted[128] = {};
        switch (head.wItemType) {
            case DTP_USER_NICKNAME:
                // The item's declared size is the input length, and the result is held in a
                // 128-byte buffer.
                gbkToUtf8(text, head.wItemSize, converted, sizeof converted);
                reply.nickname = textOfField(converted, sizeof converted);
                break;
            case DTP_USER_MOBILE:
                gbkToUtf8(text, head.wItemSize, converted, sizeof converted);
                reply.mobile = textOfField(converted, sizeof converted);
                break;
            case DTP_USER_SCORE:
                // A score item of any size other than 8 leaves coins empty rather than partly
                // read.
                if (head.wItemSize == 8) {
                    std::int64_t coins = 0;
                    std::memcpy(&coins, data, sizeof coins);
                    reply.coins = coins;
                }
                break;
            case DTP_GIFT_SCORE:
                // Likewise, gift is set only by an item of exactly 4 bytes.
                if (head.wItemSize == 4) {
                    std::int32_t gift = 0;
                    std::memcpy(&gift, data, sizeof gift);
                    reply.gift = gift;
                }
                break;
            default:
                break;
        }
    }
    return reply;
}

std::vector<ClientRoom> readClientRooms(const std::vector<std::uint8_t>& body) {
    std::vector<ClientRoom> rooms;
    // Records are 64 bytes each, and a trailing fragment shorter than 64 bytes is dropped.
    for (std::size_t at = 0; at + 64 <= body.size(); at += 64) {
        const std::uint8_t* record = &body[at];
        ClientRoom room;
        room.kind = test_support::readLe16(record + 2);
        room.serverId = test_support::readLe16(record + 4);
        room.port = test_support::readLe16(record + 6);
        room.address = std::to_string(record[12]) + "." + std::to_string(record[13]) + "." +
                       std::to_string(record[14]) + "." + std::to_string(record[15]);
        room.users = test_support::readLe32(record + 28);
        room.name = textOfField(reinterpret_cast<const char*>(record + 32), 32);
        rooms.push_back(room);
    }
    return rooms;
}

LoginClient::LoginClient(const PacketCipherSettings& cipher) : _socket(cipher) {
    // The recording owner receives every event the socket delivers.
    _socket.setDelegate(&_owner);
}

LoginClient::~LoginClient() {
    // Members are destroyed in reverse order, so _owner goes before _socket. Detaching here keeps
    // the socket's close and destruction from calling into it.
    _socket.setDelegate(nullptr);
    _socket.close(false, true);
}

bool LoginClient::connect(std::uint16_t port, const char* host) {
    // Registration happens on each connect, before the socket can deliver anything.
    for (const auto& command : kRegistered) _socket.registerCommand(command[0], command[1]);
    _relay = servers::SlowLink::isOn() ? SlowLinkRelay::open(port) : nullptr;
    // With the relay on, the host argument is ignored and the socket connects to the relay's
    // loopback port.
    if (_relay) return _socket.connect("127.0.0.1", _relay->port()) >= 0;
    return _socket.connect(host, port) >= 0;
}

bool LoginClient::sendLogon(const std::string& account, const std::string& password) {
    // The logon uses the default serial.
    const std::vector<std::uint8_t> body = clientLogonBody(account, password);
    return _socket.sendData(1, 1, body.data(), static_cast<int>(body.size()));
}

bool LoginClient::send(std::uint16_t mainCmd, std::uint16_t subCmd,
                       const std::vector<std::uint8_t>& body) {
    return _socket.sendData(mainCmd, subCmd, body.data(), static_cast<int>(body.size()));
}

bool LoginClient::pumpUntilReceived(std::uint16_t mainCmd, std::uint16_t subCmd,
                                    std::chrono::milliseconds timeout) {
    // The predicate rescans everything recorded so far on each check, so a packet that arrived
    // earlier also counts.
    return _owner.pumpUntil(
        _socket, [&] { return find(mainCmd, subCmd).has_value(); }, timeout);
}

bool LoginClient::pumpUntilClosed(std::chrono::milliseconds timeout) {
    return _owner.pumpUntil(
        _socket, [&] { return closedByServer(); }, timeout);
}

void LoginClient::pumpFor(std::chrono::milliseconds duration) {
    // The predicate is never true, so this always runs for the full duration and drops the result.
    _owner.pumpUntil(
        _socket, [] { return false; }, duration);
}

void LoginClient::close() { _socket.close(false, true); }

std::optional<test_support::NetEvent> LoginClient::find(std::uint16_t mainCmd,
                                                        std::uint16_t subCmd) const {
    // The first match in recording order is returned, as a copy of that event.
    for (const test_support::NetEvent& event : _owner.received())
        if (event.mainCmd == mainCmd && event.subCmd == subCmd) return event;
    return std::nullopt;
}

}  // namespace servers_test
