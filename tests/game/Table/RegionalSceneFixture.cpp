/*
 * Builds the regional room's records byte by byte for tests to serve to the scene. It also
 * provides a table layer that logs each call the scene makes as text and schedules each turn's
 * time-out, plus the fixture that makes the scene build that recording table. Each record builder
 * sizes a RoomBody to the record's length, writes fields at fixed offsets and returns the bytes.
 * Records with variable length are grown by appending. SetUp must run before start(), because the
 * table maker it installs is what fills `table`. seat() relies on start(), the logon and the user
 * packets arriving in that order.
 */
#include "tests/game/Table/RegionalSceneFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "engine/core/Timer.h"

namespace test_support {

namespace {

// Writes one byte per card at consecutive offsets from `offset`. An id is narrowed to eight bits,
// so 256 would be written as 0.
void putCards(RoomBody& body, std::size_t offset, const std::vector<int>& cards) {
    for (std::size_t i = 0; i < cards.size(); ++i)
        body.u8(offset + i, static_cast<std::uint8_t>(cards[i]));
}

// Grows the body by one byte per card, for the restore's variable-length parts.
void appendCards(RoomBody& body, const std::vector<int>& cards) {
    for (int card : cards) body.append8(static_cast<std::uint8_t>(card));
}

}  // namespace

// ---- Regional records ----

std::vector<std::uint8_t> regionalDeal(const std::vector<int>& cards, std::uint16_t firstChair,
                                       std::uint16_t receiver, std::uint8_t mingCard,
                                       std::uint8_t hh) {
    // Layout: hh at 0, mingCard at 1, 25 card slots at 2..26, firstChair at 27 and receiver at 29,
    // ending at 31.
    RoomBody body(31);
    body.u8(0, hh).u8(1, mingCard);
    putCards(body, 2, cards);
    return body.u16(27, firstChair).u16(29, receiver);
}

std::vector<std::uint8_t> regionalCall(std::uint8_t value, std::uint16_t chair,
                                       std::uint16_t next) {
    // Byte 1 is written as 0xEE rather than left as RoomBody made it. Chair and next follow at 2
    // and 4.
    return RoomBody(6).u8(0, value).u8(1, 0xEE).u16(2, chair).u16(4, next);
}

std::vector<std::uint8_t> regionalBaseCards(const std::vector<int>& cards, std::uint16_t banker,
                                            std::uint8_t tl) {
    // tl at 0, 0xEE at 1, eight card slots at 2..9, then banker at 10.
    RoomBody body(12);
    body.u8(0, tl).u8(1, 0xEE);
    putCards(body, 2, cards);
    return body.u16(10, banker);
}

std::vector<std::uint8_t> regionalChair(std::uint16_t chair) { return RoomBody(2).u16(0, chair); }

std::vector<std::uint8_t> regionalOpenHand(const std::vector<int>& cards, std::uint16_t banker) {
    // 33 card slots at 0..32, then the banker at 33.
    RoomBody body(35);
    putCards(body, 0, cards);
    return body.u16(33, banker);
}

std::vector<std::uint8_t> regionalReport(const std::vector<int>& cards, std::uint8_t groups,
                                         std::uint16_t chair) {
    RoomBody body(37);
    // Byte 0 holds the number of cards passed, byte 1 the groups, 33 slots at 2..34, and the chair
    // at 35.
    body.u8(0, static_cast<std::uint8_t>(cards.size())).u8(1, groups);
    putCards(body, 2, cards);
    return body.u16(35, chair);
}

std::vector<std::uint8_t> regionalPlay(std::uint16_t chair, std::uint16_t next, std::uint32_t type,
                                       const std::vector<int>& cards, std::uint32_t value,
                                       std::uint32_t length) {
    RoomBody body(53);
    // Layout: chair 0, next 2, type 4, card count 8, length 12, value 16, and 33 card slots at
    // 20..52.
    body.u16(0, chair).u16(2, next).u32(4, type);
    body.u32(8, static_cast<std::uint32_t>(cards.size()));
    // Without cards, length becomes 0 and value 255 whatever was passed. So regionalPlay(c, n, 0,
    // {}) writes count 0, length 0, value 255.
    body.u32(12, cards.empty() ? 0 : length).u32(16, cards.empty() ? 255 : value);
    putCards(body, 20, cards);
    return body;
}

std::vector<std::uint8_t> regionalGameEnd(const RegionalEnd& end) {
    RoomBody body(265);
    for (std::size_t c = 0; c < 4; ++c) {
        // Chair c's slots start at 33*c, so chair 2 fills 66..98. The count byte is at 132+c.
        putCards(body, 33 * c, end.cards[c]);
        body.u8(132 + c,
                end.counts[c] ? *end.counts[c] : static_cast<std::uint8_t>(end.cards[c].size()));
        // Each chair takes 16 bytes from 201. Chair 3's score is at 249..256 and the filled half
        // at 257..264, ending the 265 bytes.
        body.i64(201 + 16 * c, end.score[c]);
        body.i64(209 + 16 * c, 0x0101010101010101);  // the half nobody reads
    }
    // The 65 bytes between the counts and the scores get 0xAB.
    for (std::size_t i = 136; i < 201; ++i) body.u8(i, 0xAB);
    return body;
}

std::vector<std::uint8_t> regionalRestore(const RegionalRestore& restore) {
    RoomBody body(46);
    body.i64(0, restore.baseScore);
    // Bytes 8..32 each hold their own offset, so byte 8 is 8 and byte 32 is 32.
    for (std::size_t i = 8; i < 33; ++i) body.u8(i, static_cast<std::uint8_t>(i));
    body.u16(33, restore.banker).u16(35, restore.current).u16(37, restore.lastOut);
    body.u16(39, restore.first).u8(41, restore.ming).u8(42, restore.tl).u8(43, restore.tanda);
    body.u8(44, restore.hh).u8(45, restore.baodao);
    // The reported block, a 32-bit count then one byte per card, is appended only when set.
    // reportedCount lets the count differ from the list.
    if (restore.reported) {
        body.append32(restore.reportedCount ? *restore.reportedCount
                                            : static_cast<std::uint32_t>(restore.reported->size()));
        appendCards(body, *restore.reported);
    }
    for (const RegionalRestoreChair& chair : restore.chairs) {
        // Each chair adds 14 bytes before its hand: call, bombs, limit, eight 0x5A, 0x33, done,
        // and a 32-bit count.
        body.append8(chair.call).append8(chair.bombs).append8(chair.limit);
        for (int i = 0; i < 8; ++i) body.append8(0x5A);
        body.append8(0x33).append8(chair.done);
        body.append32(chair.count ? *chair.count : static_cast<std::uint32_t>(chair.hand.size()));
        appendCards(body, chair.hand);
    }
    // The play count can be overridden, but each play's own card count is always its real size.
    // Each play has a 20-byte head before its cards.
    body.append32(restore.playCount ? *restore.playCount
                                    : static_cast<std::uint32_t>(restore.plays.size()));
    for (const RegionalRestorePlay& play : restore.plays) {
        body.append32(play.type).append16(play.chair);
        body.append32(static_cast<std::uint32_t>(play.cards.size()));
        body.append32(play.length).append32(play.value).append16(play.next);
        appendCards(body, play.cards);
    }
    return body;
}

// ---- The recording table ----

RecordingRegionalTable* RecordingRegionalTable::create(std::function<double()> clock) {
    return make<RecordingRegionalTable>(std::move(clock));
}

void RecordingRegionalTable::updateSeatChairs() {
    // Seats go round from the own chair: ownChair 1 gives {1, 2, 3, 0}, so right is 2, top 3 and
    // left 0.
    for (std::uint32_t seat = 0; seat < 4; ++seat) seatChairs[seat] = (ownChair + seat) % 4;
    record("updateSeatChairs");
}

void RecordingRegionalTable::updateUser(const tagRoomUserInfo& user) {
    // Keeps every record in call order, duplicates included.
    users.push_back(user);
    record("updateUser " + std::to_string(user.dwUserID));
}

void RecordingRegionalTable::showOfflineClock(bool show, std::uint32_t chair, int seconds) {
    // A bool is converted as an integer, so show=true is logged as "1".
    record("showOfflineClock " + std::to_string(show) + " " + std::to_string(chair) + " " +
           std::to_string(seconds));
}

void RecordingRegionalTable::showPlayCountBox(std::uint32_t playCount, std::uint32_t boxCount) {
    record("showPlayCountBox " + std::to_string(playCount) + " " + std::to_string(boxCount));
}

void RecordingRegionalTable::showRoles() { record("showRoles"); }

void RecordingRegionalTable::showClock(int chair, int seconds) {
    record("showClock " + std::to_string(chair) + " " + std::to_string(seconds));
}

void RecordingRegionalTable::showCallFlag(std::uint32_t chair, int mark) {
    record("showCallFlag " + std::to_string(chair) + " " + std::to_string(mark));
}

void RecordingRegionalTable::showCallValue(std::uint32_t chair, int value) {
    record("showCallValue " + std::to_string(chair) + " " + std::to_string(value));
}

void RecordingRegionalTable::showMingCard(std::uint32_t chair, int cardId) {
    record("showMingCard " + std::to_string(chair) + " " + std::to_string(cardId));
}

void RecordingRegionalTable::hideReadyMarks() { record("hideReadyMarks"); }

void RecordingRegionalTable::updateCardCounts(bool show) {
    record("updateCardCounts " + std::to_string(show));
}

void RecordingRegionalTable::updateRuleMarks() { record("updateRuleMarks"); }

void RecordingRegionalTable::playSound(int id) {
    // Sound ids in call order, alongside the text log.
    sounds.push_back(id);
    record("playSound " + std::to_string(id));
}

void RecordingRegionalTable::onSendCard(std::uint32_t own) {
    record("onSendCard " + std::to_string(own));
}

void RecordingRegionalTable::onCallTurn(std::uint32_t chair) {
    record("onCallTurn " + std::to_string(chair));
    // Arms the call time-out 21 s later on the scene's scheduler, so a test sees whether the scene
    // cancels it before it fires.
    scheduleOnce(engine::scheduleSelector(&RegionalTableView::onCallTimeout), 21.0f);
}

void RecordingRegionalTable::hideCallPanel() { record("hideCallPanel"); }
void RecordingRegionalTable::showBaseCards() { record("showBaseCards"); }

void RecordingRegionalTable::onTandaTurn(std::uint32_t chair) {
    record("onTandaTurn " + std::to_string(chair));
    scheduleOnce(engine::scheduleSelector(&RegionalTableView::onTandaTimeout), 21.0f);
}

void RecordingRegionalTable::hideTandaPanel() { record("hideTandaPanel"); }

void RecordingRegionalTable::showBankerCards(bool show) {
    record("showBankerCards " + std::to_string(show));
}

void RecordingRegionalTable::onBaoDaoTurn(std::uint32_t chair) {
    record("onBaoDaoTurn " + std::to_string(chair));
    scheduleOnce(engine::scheduleSelector(&RegionalTableView::onBaoDaoTimeout), 21.0f);
}

void RecordingRegionalTable::hideBaoDaoPanel() { record("hideBaoDaoPanel"); }

void RecordingRegionalTable::onDaTurn(std::uint32_t chair) {
    record("onDaTurn " + std::to_string(chair));
    // The fight turn waits 16 s, shorter than the 21 s of the call, tanda and report turns.
    scheduleOnce(engine::scheduleSelector(&RegionalTableView::onDaTimeout), 16.0f);
}

void RecordingRegionalTable::onPlayerTurn(std::uint32_t chair, int seconds) {
    record("onPlayerTurn " + std::to_string(chair) + " " + std::to_string(seconds));
    // The time-out comes 3 s after the turn's own seconds: a 15-second turn fires at 18.
    scheduleOnce(engine::scheduleSelector(&RegionalTableView::onPlayTimeout),
                 static_cast<float>(seconds + 3));
}

void RecordingRegionalTable::hidePlayPanel() { record("hidePlayPanel"); }

void RecordingRegionalTable::showOutCards(std::uint32_t chair) {
    record("showOutCards " + std::to_string(chair));
}

void RecordingRegionalTable::clearOutCards() { record("clearOutCards"); }

void RecordingRegionalTable::onGameEnd(const regional::tagGameEndInfo& end, bool leaving) {
    // Only the most recent end is kept.
    lastEnd = end;
    record("onGameEnd " + std::to_string(leaving));
}

// Time-outs are logged with the virtual time at which they fired.
void RecordingRegionalTable::onCallTimeout(float) { recordTimed("onCallTimeout"); }
void RecordingRegionalTable::onTandaTimeout(float) { recordTimed("onTandaTimeout"); }
void RecordingRegionalTable::onBaoDaoTimeout(float) { recordTimed("onBaoDaoTimeout"); }
void RecordingRegionalTable::onDaTimeout(float) { recordTimed("onDaTimeout"); }
void RecordingRegionalTable::onPlayTimeout(float) { recordTimed("onPlayTimeout"); }

// ---- The fixture ----

void RegionalSceneTest::SetUp() {
    setUpRoom(kOwnId, kPassword);
    // A fatal failure in the room set-up stops here, before the table maker is installed.
    if (HasFatalFailure()) return;
    // Each scene built gets a new recording table, stored in `table` and replacing any earlier
    // pointer. Its clock reads the fixture's virtual time.
    KRAVO_GameScene::setTableMaker([this] {
        table = RecordingRegionalTable::create([this] { return now(); });
        return table;
    });
}

void RegionalSceneTest::TearDown() {
    // The maker captures `this`, so it is cleared before the fixture goes away.
    KRAVO_GameScene::setTableMaker(nullptr);
    tearDownRoom();
}

GameRoomScene* RegionalSceneTest::roomScene() const { return game; }

void RegionalSceneTest::forgetScene() {
    // Both are cleared together, since the table is made for the scene.
    game = nullptr;
    table = nullptr;
}

tagGameServer RegionalSceneTest::room(std::uint16_t port, std::uint32_t users,
                                      std::uint16_t serverId, std::uint16_t kind) {
    return loopbackRoom(port, users, serverId, kind, "jsf");
}

void RegionalSceneTest::start(const std::vector<tagGameServer>& rooms) {
    // Score limit 600. A failed run leaves `game` null, and the assertion below returns from this
    // function only, so callers check HasFatalFailure.
    game = run<KRAVO_GameScene>(KRAVO_GameScene::scene("1", "", "", 600, rooms));
    ASSERT_NE(game, nullptr) << "the scene holds no regional game scene";
}

void RegionalSceneTest::startAndAccept() {
    start({room(server->port())});
    if (HasFatalFailure()) return;
    acceptLogon();
}

void RegionalSceneTest::seat(std::uint16_t tableId, std::uint16_t chair) {
    startAndAccept();
    if (HasFatalFailure()) return;
    // Voices are seeded before any user record is served.
    game->seedVoices(1);
    RoomUser own;
    own.id = kOwnId;
    own.playCount = 12;
    own.boxCount = 1;
    serve({{1, 100, RoomBody(4)}, {2, 100, userCome(own)}, {1, 102, {}}});
    // The scene's (2,5) answer must be 36 bytes whose first 16-bit field is 65535.
    EXPECT_EQ(RoomBody(36).u16(0, 65535).data(), expectPacket(2, 5).body);

    // The own user at `chair` with status 2. Others sit at (chair + seatIndex) % 4, so chair 1
    // puts right at 2, top at 3 and left at 0, matching updateSeatChairs.
    Packets packets = {{2, 101, userStatus(kOwnId, tableId, chair, 2)}};
    const std::uint32_t others[] = {kRightId, kTopId, kLeftId};
    for (std::uint16_t seatIndex = 1; seatIndex < 4; ++seatIndex) {
        RoomUser user;
        user.id = others[seatIndex - 1];
        user.table = tableId;
        user.chair = static_cast<std::uint16_t>((chair + seatIndex) % 4);
        user.status = 2;
        packets.emplace_back(2, 100, userCome(user));
    }
    serve(packets);
    expectPacket(101, 1);
    // The recording table is told the others' ids; the real one found them in the records.
    if (!table) return;
    // Skipped when a test has removed the table maker and no recording table exists.
    table->rightUserId = kRightId;
    table->topUserId = kTopId;
    table->leftUserId = kLeftId;
}

void RegionalSceneTest::wait(double seconds) {
    // Taken before advancing, because the hall may replace `game` meanwhile.
    engine::Node* shown = game;
    if (shown) shown->setVisible(false);
    advance(seconds);
    // The hall may have replaced the scene meanwhile.
    if (shown && game == shown) shown->setVisible(true);
}

void RegionalSceneTest::setPhase(int phase) {
    // The phase is narrowed to one byte: 256 would be sent as 0.
    serve(101, 100, RoomBody(2).u8(0, static_cast<std::uint8_t>(phase)));
}

}  // namespace test_support
