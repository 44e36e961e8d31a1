/*
 * Builds the little-endian bodies that test clients send, parses the bodies the room sends back
 * into plain records, and drives a client connection for tests. Builders write fixed offsets into
 * zeroed buffers, so unset fields stay 0, and readers stop early and return what they have
 * whenever a body runs short. RoomClient wraps a socket whose delegate, `_owner`, records every
 * event received; `connect` registers the commands and may route the connection through a
 * slow-link relay. Every wait goes through `pumpUntil`, which pumps the socket until a condition
 * holds or the timeout runs out, and the query methods scan the recorded events afterwards.
 */
#include "tests/servers/RoomClient.h"

#include <cstring>

#include "game/Net/Charset.h"
#include "game/Net/MD5.h"
#include "servers/SlowLink.h"
#include "tests/support/LittleEndian.h"

namespace servers_test {

namespace {

using test_support::readLe16;
using test_support::readLe32;
using test_support::writeLe16;
using test_support::writeLe32;

// Every command a room scene registers, so that head-only ones are delivered too.
constexpr int kRegistered[][2] = {
    {1, 100},   {1, 101},  {1, 102},   {2, 101},   {2, 100},   {4, 100},  {2, 102},  {101, 101},
    {101, 100}, {2, 103},  {101, 200}, {101, 300}, {101, 401}, {10, 100}, {100, 1},  {100, 2},
    {100, 3},   {100, 4},  {100, 5},   {100, 6},   {100, 7},   {100, 8},  {100, 9},  {100, 10},
    {100, 11},  {100, 12}, {100, 13},  {100, 14},  {100, 15},  {100, 16}, {100, 17}, {100, 19}};

// Joins two 32-bit halves, low half first, so the bytes 01 00 00 00 02 00 00 00 read as
// 0x200000001.
std::int64_t readLe64(const std::uint8_t* at) {
    return static_cast<std::int64_t>(readLe32(at) | static_cast<std::uint64_t>(readLe32(at + 4))
                                                        << 32);
}

// The output buffer is four times the input plus four bytes; the conversion's return value is not
// used, and the text ends wherever `textOfField` finds the field ends.
std::string convert(int (*conversion)(const char*, std::size_t, char*, std::size_t),
                    const std::string& text) {
    std::vector<char> out(text.size() * 4 + 4);
    conversion(text.data(), text.size(), out.data(), out.size());
    return textOfField(out.data(), out.size());
}

}  // namespace

Bytes roomLogonBody(std::uint32_t userId, const std::string& password) {
    // Layout: four 16-bit ones at bytes 4 to 11, the user id at 12, and 32 characters of the
    // password digest at 16; the rest stays zero.
    Bytes body(52, 0);
    for (int i = 0; i < 4; ++i) writeLe16(&body[4 + 2 * i], 1);
    writeLe32(&body[12], userId);
    char digest[MD5_TEXT_SIZE] = {};
    passwordDigestText(password.data(), password.size(), digest);
    std::memcpy(&body[16], digest, 32);
    return body;
}

Bytes sitDownBody(std::uint16_t table, const std::string& password) {
    // Table at byte 0, the password's length in byte 2, and at most 32 password bytes from byte 3.
    Bytes body(36, 0);
    writeLe16(&body[0], table);
    body[2] = static_cast<std::uint8_t>(password.size());
    std::memcpy(&body[3], password.data(), std::min<std::size_t>(password.size(), 32));
    return body;
}

Bytes gameInfoBody() { return Bytes(1, 0); }

Bytes clientCodeBody(std::uint32_t code) { return u32Body(code); }

Bytes openBoxBody(std::uint32_t userId, std::uint32_t plays, std::uint32_t box) {
    Bytes body(12, 0);
    writeLe32(&body[0], userId);
    writeLe32(&body[4], plays);
    writeLe32(&body[8], box);
    return body;
}

Bytes chairAckBody(std::uint16_t chair) {
    Bytes body(2, 0);
    writeLe16(&body[0], chair);
    return body;
}

// The bid is in byte 0, byte 1 stays zero, and the chair is at byte 2.
Bytes bidBody(std::uint8_t bid, std::uint16_t chair) {
    Bytes body(4, 0);
    body[0] = bid;
    writeLe16(&body[2], chair);
    return body;
}

// Unlike `bidBody`, the choice goes in byte 1 and byte 0 stays zero.
Bytes daoBody(std::uint8_t choice, std::uint16_t chair) {
    Bytes body(4, 0);
    body[1] = choice;
    writeLe16(&body[2], chair);
    return body;
}

// Up to 20 cards fill bytes 0 to 19; byte 20 holds the size of the whole list, and the chair is at
// 22.
Bytes playBody(const std::vector<int>& cards, std::uint16_t chair) {
    Bytes body(24, 0);
    for (std::size_t i = 0; i < cards.size() && i < 20; ++i)
        body[i] = static_cast<std::uint8_t>(cards[i]);
    body[20] = static_cast<std::uint8_t>(cards.size());
    writeLe16(&body[22], chair);
    return body;
}

// Chair, then 0xFFFF, then the chair again.
Bytes passBody(std::uint16_t chair) {
    Bytes body(6, 0);
    writeLe16(&body[0], chair);
    writeLe16(&body[2], 0xFFFF);
    writeLe16(&body[4], chair);
    return body;
}

Bytes reportBody(std::uint32_t userId, const std::string& phone) {
    Bytes body(68, 0);
    writeLe32(&body[0], userId);
    // At most 63 bytes are copied into the 64-byte field, so its last byte always stays zero.
    std::memcpy(&body[4], phone.data(), std::min<std::size_t>(phone.size(), 63));
    return body;
}

Bytes u32Body(std::uint32_t value) {
    Bytes body(4, 0);
    writeLe32(&body[0], value);
    return body;
}

// Layout: chair at 0, 0xFFFF at 2, type at 4, card count at 8, length at 12, value at 16, and up
// to 33 cards from byte 20, which fills the 53 bytes exactly.
Bytes regionalPlayBody(std::uint16_t chair, std::uint32_t type, std::uint32_t length,
                       std::uint32_t value, const std::vector<int>& cards) {
    Bytes body(53, 0);
    writeLe16(&body[0], chair);
    writeLe16(&body[2], 0xFFFF);
    writeLe32(&body[4], type);
    writeLe32(&body[8], static_cast<std::uint32_t>(cards.size()));
    writeLe32(&body[12], length);
    writeLe32(&body[16], value);
    for (std::size_t i = 0; i < cards.size() && i < 33; ++i)
        body[20 + i] = static_cast<std::uint8_t>(cards[i]);
    return body;
}

// A pass is type 0 with length 0, value 255 and no cards.
Bytes regionalPassBody(std::uint16_t chair) { return regionalPlayBody(chair, 0, 0, 255, {}); }

// Count in byte 0, groups in byte 1, up to 33 cards from byte 2, and the chair at 35.
Bytes baoDaoBody(std::uint8_t groups, const std::vector<int>& cards, std::uint16_t chair) {
    Bytes body(37, 0);
    body[0] = static_cast<std::uint8_t>(cards.size());
    body[1] = groups;
    for (std::size_t i = 0; i < cards.size() && i < 33; ++i)
        body[2 + i] = static_cast<std::uint8_t>(cards[i]);
    writeLe16(&body[35], chair);
    return body;
}

std::vector<int> cardsOf(const Bytes& body, std::size_t at, std::size_t count) {
    std::vector<int> cards;
    // Stops at the body's end, so a short body yields fewer than `count` cards.
    for (std::size_t i = 0; i < count && at + i < body.size(); ++i) cards.push_back(body[at + i]);
    return cards;
}

UserCome readUserCome(const Bytes& body) {
    UserCome user;
    // A body shorter than the 72-byte fixed part yields a default record.
    if (body.size() < 72) return user;
    user.score = readLe64(&body[0]);
    user.userId = readLe32(&body[32]);
    user.face = readLe16(&body[60]);
    user.table = readLe16(&body[64]);
    user.chair = readLe16(&body[66]);
    user.status = body[68];
    user.voice = body[69];
    std::size_t at = 72;
    // After the fixed part come tagged blocks: a 16-bit size, a 16-bit type, then the data;
    // reading stops at type 0 or at a block that would run past the body.
    while (at + 4 <= body.size()) {
        const std::uint16_t size = readLe16(&body[at]);
        const std::uint16_t type = readLe16(&body[at + 2]);
        if (type == 0 || at + 4 + size > body.size()) break;
        const std::uint8_t* data = &body[at + 4];
        if (type == 3) user.nicknameGbk.assign(data, data + size);
        // The count pair is read only from a type-306 block of exactly 8 bytes, plays first and
        // boxes second.
        if (type == 306 && size == 8) {
            user.hasPlayCount = true;
            user.plays = readLe32(data);
            user.boxes = readLe32(data + 4);
        }
        at += 4 + size;
    }
    return user;
}

UserStatus readUserStatus(const Bytes& body) {
    UserStatus status;
    if (body.size() < 12) return status;
    status.userId = readLe32(&body[0]);
    status.table = readLe16(&body[4]);
    status.chair = readLe16(&body[6]);
    status.status = body[8];
    return status;
}

LogonError readLogonError(const Bytes& body) {
    LogonError error;
    if (body.size() < 4) return error;
    error.code = readLe32(&body[0]);
    const std::string gbk = textOfField(reinterpret_cast<const char*>(&body[4]), body.size() - 4);
    error.text = convert(gbkToUtf8, gbk);
    return error;
}

Message readMessage(const Bytes& body) {
    Message message;
    if (body.size() < 4) return message;
    message.type = readLe16(&body[0]);
    // The declared length is clamped to the bytes actually present after the four-byte head.
    const std::size_t length = std::min<std::size_t>(readLe16(&body[2]), body.size() - 4);
    const std::string gb2312 = textOfField(reinterpret_cast<const char*>(&body[4]), length);
    message.text = convert(gb2312ToUtf8, gb2312);
    return message;
}

ClassicScene readClassicScene(const Bytes& body) {
    ClassicScene scene;
    std::size_t at = 37;
    // Each step checks that enough bytes remain before reading, and returns the partial scene when
    // they do not.
    auto need = [&](std::size_t bytes) { return at + bytes <= body.size(); };
    if (body.size() < at) return scene;
    scene.baseScore = readLe64(&body[0]);
    scene.baseCards = {body[13], body[14], body[15]};
    scene.banker = readLe16(&body[20]);
    scene.lastOut = readLe16(&body[24]);
    scene.current = readLe16(&body[26]);
    // Per chair: acted, bid and dao flags, a hand count, the hand, then a play count and the last
    // play; `need(n + 1)` covers the hand plus that play-count byte.
    for (ClassicSceneChair& chair : scene.chairs) {
        if (!need(4)) return scene;
        chair.acted = body[at];
        chair.bid = body[at + 1];
        chair.dao = body[at + 2];
        const std::size_t n = body[at + 3];
        at += 4;
        if (!need(n + 1)) return scene;
        chair.hand.assign(body.begin() + at, body.begin() + at + n);
        at += n;
        const std::size_t m = body[at++];
        if (!need(m)) return scene;
        chair.lastPlay.assign(body.begin() + at, body.begin() + at + m);
        at += m;
    }
    if (!need(4)) return scene;
    scene.plays = static_cast<std::int32_t>(readLe32(&body[at]));
    at += 4;
    // Each recorded play has a five-byte head with its card count at offset 4; a negative count
    // runs no iterations.
    for (std::int32_t i = 0; i < scene.plays; ++i) {
        if (!need(5)) return scene;
        const std::size_t count = body[at + 4];
        at += 5;
        if (!need(count)) return scene;
        scene.playCards.emplace_back(body.begin() + at, body.begin() + at + count);
        at += count;
    }
    // `whole` is set only when parsing consumed the body exactly, with no bytes short or left
    // over.
    scene.whole = at == body.size();
    return scene;
}

RegionalScene readRegionalScene(const Bytes& b, bool playPhase) {
    RegionalScene scene;
    std::size_t at = 46;
    if (b.size() < at) return scene;
    scene.banker = readLe16(&b[33]);
    scene.current = readLe16(&b[35]);
    scene.lastOut = readLe16(&b[37]);
    // In the play phase a 32-bit count and the reported cards come before the chairs.
    if (playPhase) {
        if (at + 4 > b.size()) return scene;
        const std::uint32_t n = readLe32(&b[at]);
        scene.reported = cardsOf(b, at + 4, n);
        at += 4 + n;
    }
    for (int chair = 0; chair < 4; ++chair) {
        // Each chair has a 17-byte head: call, bomb count and limit in its first three bytes, and
        // its card count at offset 13.
        if (at + 17 > b.size()) return scene;
        scene.calls.push_back(b[at]);
        scene.bombCounts.push_back(b[at + 1]);
        scene.limits.push_back(b[at + 2]);
        const std::uint32_t k = readLe32(&b[at + 13]);
        scene.hands.push_back(cardsOf(b, at + 17, k));
        at += 17 + k;
    }
    if (at + 4 > b.size()) return scene;
    scene.plays = readLe32(&b[at]);
    at += 4;
    for (std::uint32_t i = 0; i < scene.plays; ++i) {
        if (at + 20 > b.size()) return scene;
        // Plays are skipped, not kept: each has a 20-byte head with its card count at offset 6.
        at += 20 + readLe32(&b[at + 6]);
    }
    scene.whole = at == b.size();
    return scene;
}

RoomClient::RoomClient(const PacketCipherSettings& cipher) : _socket(cipher) {
    _socket.setDelegate(&_owner);
}

RoomClient::~RoomClient() {
    // The delegate is cleared first, so the close below has no owner left to report to.
    _socket.setDelegate(nullptr);
    _socket.close(false, true);
    _relay.reset();
}

bool RoomClient::connect(std::uint16_t port) {
    // Registration happens before connecting, so that commands arriving with a head only are
    // delivered too.
    for (const auto& command : kRegistered) _socket.registerCommand(command[0], command[1]);
    // With the slow link on, the client connects to a relay's port instead of the room's.
    _relay = servers::SlowLink::isOn() ? SlowLinkRelay::open(port) : nullptr;
    return _socket.connect("127.0.0.1", _relay ? _relay->port() : port) >= 0;
}

bool RoomClient::send(std::uint16_t mainCmd, std::uint16_t subCmd, const Bytes& body) {
    return _socket.sendData(mainCmd, subCmd, body.data(), static_cast<int>(body.size()));
}

bool RoomClient::logon(std::uint32_t userId, const std::string& password) {
    return send(1, 3, roomLogonBody(userId, password));
}

bool RoomClient::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return _owner.pumpUntil(_socket, done, timeout);
}

bool RoomClient::waitFor(std::uint16_t mainCmd, std::uint16_t subCmd, std::size_t count,
                         std::chrono::milliseconds timeout) {
    return pumpUntil([&] { return this->count(mainCmd, subCmd) >= count; }, timeout);
}

// The search starts just after index `after`, or at the first event when `after` is `kNoIndex`,
// and an empty optional means the timeout ran out.
std::optional<Bytes> RoomClient::waitForAfter(std::size_t after, std::uint16_t mainCmd,
                                              std::uint16_t subCmd,
                                              std::chrono::milliseconds timeout) {
    std::optional<Bytes> found;
    pumpUntil(
        [&] {
            // Copies the received events on each poll, so it sees packets pumped in since the last
            // check.
            const std::vector<test_support::NetEvent> events = received();
            for (std::size_t i = after == kNoIndex ? 0 : after + 1; i < events.size(); ++i)
                if (events[i].mainCmd == mainCmd && events[i].subCmd == subCmd) {
                    found = events[i].body;
                    return true;
                }
            return false;
        },
        timeout);
    return found;
}

bool RoomClient::waitForClose(std::chrono::milliseconds timeout) {
    return pumpUntil([&] { return closedByServer(); }, timeout);
}

void RoomClient::pumpFor(std::chrono::milliseconds duration) {
    // The condition never holds, so this pumps for the whole duration.
    pumpUntil([] { return false; }, duration);
}

void RoomClient::close() { _socket.close(false, true); }

std::size_t RoomClient::count(std::uint16_t mainCmd, std::uint16_t subCmd) const {
    std::size_t n = 0;
    for (const test_support::NetEvent& event : _owner.received())
        n += event.mainCmd == mainCmd && event.subCmd == subCmd;
    return n;
}

std::vector<Bytes> RoomClient::bodies(std::uint16_t mainCmd, std::uint16_t subCmd) const {
    std::vector<Bytes> found;
    for (const test_support::NetEvent& event : _owner.received())
        if (event.mainCmd == mainCmd && event.subCmd == subCmd) found.push_back(event.body);
    return found;
}

std::optional<Bytes> RoomClient::last(std::uint16_t mainCmd, std::uint16_t subCmd) const {
    const std::vector<Bytes> found = bodies(mainCmd, subCmd);
    if (found.empty()) return std::nullopt;
    return found.back();
}

std::size_t RoomClient::lastIndexOf(std::uint16_t mainCmd, std::uint16_t subCmd) const {
    const std::vector<test_support::NetEvent> events = received();
    // `i-- > 0` walks from the last index down to 0 and does nothing on an empty list.
    for (std::size_t i = events.size(); i-- > 0;)
        if (events[i].mainCmd == mainCmd && events[i].subCmd == subCmd) return i;
    return kNoIndex;
}

std::vector<std::string> RoomClient::commands() const {
    std::vector<std::string> list;
    for (const test_support::NetEvent& event : _owner.received())
        list.push_back(std::to_string(event.mainCmd) + "," + std::to_string(event.subCmd));
    return list;
}

bool RoomClient::closedByServer() const {
    // Any recorded close event counts as the server closing the connection.
    return _owner.count(test_support::NetEvent::Kind::Close) > 0;
}

}  // namespace servers_test
