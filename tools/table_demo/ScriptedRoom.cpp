/*
 * A room played on its own thread by a scripted sequence. start() launches run(), which accepts
 * one client on the loopback server, then logs on, seats the player among two other users, shows
 * an idle table and deals a hand, setting the stage after each step and appending every packet in
 * either direction to the transcript. stage(), failure() and transcript() read that state under
 * the mutex from other threads. After the deal, run() waits for release() or the watchdog before
 * standing the player up and waiting for the client to close. The destructor releases and then
 * joins.
 */
#include "tools/table_demo/ScriptedRoom.h"
#include "tools/table_demo/DemoRunner.h"
#include "tools/table_demo/WireBody.h"

#include <chrono>
#include <cstdio>
#include <utility>

namespace tabledemo {

namespace {

// The player sits at chair 1, the right user at chair 2 and the left at chair 0; kNone is written
// as the table and chair of a user not seated.
constexpr std::uint32_t kPlayerId = 1001;
constexpr std::uint32_t kRightId = 1002;
constexpr std::uint32_t kLeftId = 1003;
constexpr std::uint16_t kTable = 3;
constexpr std::uint16_t kChair = 1;
constexpr std::uint16_t kNone = 65535;

// A user arriving, with a GBK nickname and the day's counts.
std::vector<std::uint8_t> userCome(std::uint32_t id, std::uint16_t table, std::uint16_t chair,
                                   std::uint8_t status, const std::string& nicknameGbk) {
    // Each user gets the same score, 8800, and face 1; item 3 carries the nickname.
    WireBody body(72);
    body.i64(0, 8800).u32(32, id).u16(60, 1).u16(64, table).u16(66, chair).u8(68, status);
    body.item(3, nicknameGbk);
    body.item(306, std::string("\x03\0\0\0\x01\0\0\0", 8));
    return body.bytes();
}

std::vector<std::uint8_t> userStatus(std::uint32_t id, std::uint16_t table, std::uint16_t chair,
                                     std::uint8_t status) {
    return WireBody(12).u32(0, id).u16(4, table).u16(6, chair).u8(8, status).bytes();
}

// An idle table: nothing dealt, no plays.
std::vector<std::uint8_t> idleTable() {
    // A body of 37 + 15 + 4 = 56 bytes; only the fields at offsets 0, 13 to 15, 20, 24 and 26 are
    // written.
    WireBody body(37 + 3 * 5 + 4);
    body.i64(0, 10).u8(13, 54).u8(14, 54).u8(15, 54).u16(20, kNone).u16(24, kNone).u16(26, kNone);
    return body.bytes();
}

}  // namespace

// Built once on first call; run() writes these 17 cards at offsets 4 to 20 of the 22-byte deal.
const std::vector<std::uint8_t>& ScriptedRoom::dealtHand() {
    static const std::vector<std::uint8_t> hand = {53, 52, 1, 14, 27, 40, 12, 25, 11,
                                                   24, 10, 9, 22, 8,  7,  6,  2};
    return hand;
}

ScriptedRoom::ScriptedRoom(const PacketCipherSettings& settings, Script script)
    : _server(settings), _script(script) {}

// Releases first, so a run() held after the deal is not kept waiting before the join.
ScriptedRoom::~ScriptedRoom() {
    release();
    if (_thread.joinable()) _thread.join();
}

void ScriptedRoom::start() { _thread = std::thread(&ScriptedRoom::run, this); }

// The flag is set under the mutex so the wait's predicate sees it even if release() comes before
// run() reaches the wait.
void ScriptedRoom::release() {
    std::lock_guard<std::mutex> lock(_mutex);
    _release = true;
    _released.notify_all();
}

ScriptedRoom::Stage ScriptedRoom::stage() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _stage;
}

std::string ScriptedRoom::failure() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _failure;
}

// A copy, so the caller can read it while the room thread keeps appending.
std::vector<std::string> ScriptedRoom::transcript() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _transcript;
}

void ScriptedRoom::setStage(Stage stage) {
    std::lock_guard<std::mutex> lock(_mutex);
    _stage = stage;
}

// A later failure replaces the earlier reason.
void ScriptedRoom::fail(const std::string& why) {
    std::lock_guard<std::mutex> lock(_mutex);
    _failure = why;
    _stage = Stage::Failed;
}

// Each packet is recorded before it is compared; every wait is bounded by kWatchdog.
bool ScriptedRoom::expect(servers::PeerConnection& peer, std::uint16_t main, std::uint16_t sub) {
    for (;;) {
        std::optional<servers::PeerPacket> packet = peer.receive(kWatchdog);
        if (!packet) {
            fail("the client sent nothing where (" + std::to_string(main) + "," +
                 std::to_string(sub) + ") was due");
            return false;
        }
        char line[64];
        std::snprintf(line, sizeof line, "C (%u,%u) %zu", packet->mainCmd, packet->subCmd,
                      packet->body.size());
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _transcript.push_back(line);
        }
        if (packet->mainCmd == main && packet->subCmd == sub) return true;
        // The table makes the player ready by itself 10 s after an idle table: noted only.
        if (packet->mainCmd == 101 && packet->subCmd == 2) continue;
        fail(std::string("expected (") + std::to_string(main) + "," + std::to_string(sub) +
             "), got " + line);
        return false;
    }
}

// The line is recorded before sending, so a failed send still shows in the transcript.
bool ScriptedRoom::send(servers::PeerConnection& peer, std::uint16_t main, std::uint16_t sub,
                        const std::vector<std::uint8_t>& body) {
    char line[64];
    std::snprintf(line, sizeof line, "S (%u,%u) %zu", main, sub, body.size());
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _transcript.push_back(line);
    }
    if (peer.send(main, sub, body)) return true;
    fail(std::string("cannot send ") + line);
    return false;
}

void ScriptedRoom::run() {
    std::unique_ptr<servers::PeerConnection> peer = _server.accept(kWatchdog);
    if (!peer) {
        fail("the client did not connect");
        return;
    }
    servers::PeerConnection& p = *peer;
    const std::string own = "\xCD\xE6\xBC\xD2";    // 玩家 in GBK
    const std::string right = "\xD3\xD2\xBC\xD2";  // 右家
    const std::string left = "\xD7\xF3\xBC\xD2";   // 左家
    // The client's logon is read and the connection closed without an answer.
    if (_script == Script::CloseAfterLogon) {
        if (!expect(p, 1, 3)) return;
        p.close();
        setStage(Stage::Closed);
        return;
    }
    // The chain stops at the first false step, which has already recorded its reason through
    // fail().
    const bool seated =
        expect(p, 1, 3) && send(p, 1, 100, WireBody(4).bytes()) &&
        send(p, 2, 100, userCome(kPlayerId, kNone, kNone, 1, own)) && send(p, 1, 102, {}) &&
        expect(p, 2, 5) && send(p, 2, 101, userStatus(kPlayerId, kTable, kChair, 2)) &&
        send(p, 2, 100, userCome(kRightId, kTable, 2, 2, right)) &&
        send(p, 2, 100, userCome(kLeftId, kTable, 0, 2, left)) && expect(p, 101, 1) &&
        send(p, 101, 100, WireBody(2).bytes()) && send(p, 101, 101, idleTable()) &&
        expect(p, 101, 5) && expect(p, 100, 19) && send(p, 100, 19, WireBody(2).u8(1, 1).bytes());
    if (!seated) return;
    setStage(Stage::Seated);

    WireBody deal(22);
    for (std::size_t i = 0; i < dealtHand().size(); ++i) deal.u8(4 + i, dealtHand()[i]);
    if (!send(p, 101, 100, WireBody(2).u8(0, 1).bytes()) || !send(p, 100, 4, deal.bytes()) ||
        !expect(p, 100, 4))
        return;
    setStage(Stage::Dealt);

    {
        std::unique_lock<std::mutex> lock(_mutex);
        // Returns on release() or after kWatchdog; either way the player is stood up next.
        _released.wait_for(lock, kWatchdog, [this] { return _release; });
    }
    // Status 1 with kNone as table and chair takes the player off the table.
    if (!send(p, 101, 100, WireBody(2).bytes()) ||
        !send(p, 2, 101, userStatus(kPlayerId, kNone, kNone, 1)))
        return;
    setStage(Stage::StoodUp);
    // Its result is not checked; run() ends here either way.
    p.waitForClientClose(kWatchdog);
}

}  // namespace tabledemo
