/*
 * Builds the room's record bodies byte by byte, supplies a table layer that logs the scene's
 * calls, and runs the classic scene's fixture. `RoomBody` writes little-endian values at given
 * offsets and grows zero-filled as needed; the builder functions use it to lay each record's
 * fields at fixed offsets. `RecordingClassicTable` turns every view hook into a text line, and
 * arms its own time-outs so that virtual time can fire them. `SetUp` first moves the settings
 * directories and resets the settings instance, then sets up the room, then installs the scene's
 * seams; `TearDown` undoes these steps in reverse, restoring the environment last.
 */
#include "tests/game/Table/ClassicSceneFixture.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "engine/core/Timer.h"
#include "engine/core/UserDefault.h"
#include "game/Login/linux/Native_natv.h"
#include "game/Net/GlobalUserData.h"

namespace test_support {

// ---- Room records ----

RoomBody& RoomBody::u8(std::size_t offset, std::uint8_t value) {
    // Writing past the end grows the body, and any gap is zero-filled. For example, `u8(5, x)` on
    // an empty body leaves six bytes, with x last.
    if (_bytes.size() < offset + 1) _bytes.resize(offset + 1);
    _bytes[offset] = value;
    return *this;
}

RoomBody& RoomBody::u16(std::size_t offset, std::uint16_t value) {
    // The low byte goes first, so 0x1234 at offset 0 gives 34 12.
    return u8(offset, value & 0xFF).u8(offset + 1, value >> 8);
}

RoomBody& RoomBody::u32(std::size_t offset, std::uint32_t value) {
    return u16(offset, value & 0xFFFF).u16(offset + 2, value >> 16);
}

RoomBody& RoomBody::i64(std::size_t offset, std::int64_t value) {
    // The value is cast to unsigned so the shift is defined for negatives; −1 becomes eight 0xFF
    // bytes.
    const auto bits = static_cast<std::uint64_t>(value);
    return u32(offset, bits & 0xFFFFFFFFu).u32(offset + 4, static_cast<std::uint32_t>(bits >> 32));
}

RoomBody& RoomBody::bytes(std::size_t offset, const std::string& text) {
    // Each char is written as a raw byte, and no terminating zero is added.
    for (std::size_t i = 0; i < text.size(); ++i)
        u8(offset + i, static_cast<std::uint8_t>(text[i]));
    return *this;
}

RoomBody& RoomBody::append8(std::uint8_t value) { return u8(_bytes.size(), value); }
RoomBody& RoomBody::append16(std::uint16_t value) { return u16(_bytes.size(), value); }
RoomBody& RoomBody::append32(std::uint32_t value) { return u32(_bytes.size(), value); }

RoomBody& RoomBody::appendBytes(const std::vector<std::uint8_t>& values) {
    _bytes.insert(_bytes.end(), values.begin(), values.end());
    return *this;
}

// The size covers only the data, not the 4-byte header. For example, `item(3, "ab")` on an empty
// body gives 02 00 03 00 61 62.
RoomBody& RoomBody::item(std::uint16_t type, const std::string& data) {
    append16(static_cast<std::uint16_t>(data.size())).append16(type);
    return bytes(_bytes.size(), data);
}

std::string gbk(const std::string& utf8) {
    iconv_t converter = iconv_open("GBK", "UTF-8");
    // Two output bytes per input byte, plus slack, leaves room for the converted text. The buffer
    // is cut afterwards to what iconv wrote, using the space it left unused in `outLeft`.
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* put = &out[0];
    std::size_t outLeft = out.size();
    iconv(converter, &in, &inLeft, &put, &outLeft);
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

// A 72-byte fixed part is followed by items. The nickname item (type 3) is added only when a
// nickname is given, and item 306 always follows with the two counts.
std::vector<std::uint8_t> userCome(const RoomUser& user) {
    RoomBody body(72);
    body.i64(0, user.score).u32(32, user.id).u32(44, 0xA5A5A5A5).u16(60, user.face);
    body.u16(64, user.table).u16(66, user.chair).u8(68, user.status).u8(69, 2);
    if (!user.nicknameGbk.empty()) body.item(3, user.nicknameGbk);
    std::string counts(8, '\0');
    // Each count is written as a little-endian u32 inside the item's data; a `playCount` of 4
    // becomes 04 00 00 00.
    for (int i = 0; i < 4; ++i) {
        counts[static_cast<std::size_t>(i)] = static_cast<char>(user.playCount >> (8 * i));
        counts[static_cast<std::size_t>(4 + i)] = static_cast<char>(user.boxCount >> (8 * i));
    }
    body.item(306, counts);
    return body;
}

std::vector<std::uint8_t> logonError(std::uint32_t code, const std::string& textUtf8) {
    // The body starts at 4 bytes for the code, and `bytes` grows it to fit the text and its
    // closing zero.
    return RoomBody(4).u32(0, code).bytes(4, gbk(textUtf8) + std::string(1, '\0'));
}

std::vector<std::uint8_t> userStatus(std::uint32_t id, std::uint16_t table, std::uint16_t chair,
                                     std::uint8_t status) {
    return RoomBody(12).u32(0, id).u16(4, table).u16(6, chair).u8(8, status);
}

// The cards start at offset 4. More than 18 cards would grow the body past its 22 bytes.
std::vector<std::uint8_t> classicDeal(const std::vector<int>& cards) {
    RoomBody body(22);
    for (std::size_t i = 0; i < cards.size(); ++i)
        body.u8(4 + i, static_cast<std::uint8_t>(cards[i]));
    return body;
}

std::vector<std::uint8_t> classicBanker(std::uint16_t banker, std::uint8_t decided,
                                        const std::vector<int>& base) {
    // The base cards are written from offset 0, ahead of the decided flag at 4, so at most four
    // fit before the flag overwrites them.
    RoomBody body(8);
    for (std::size_t i = 0; i < base.size(); ++i) body.u8(i, static_cast<std::uint8_t>(base[i]));
    return body.u8(4, decided).u16(6, banker);
}

std::vector<std::uint8_t> classicPlay(std::uint16_t chair, const std::vector<int>& cards,
                                      std::uint16_t next) {
    RoomBody body(34);
    for (std::size_t i = 0; i < cards.size(); ++i) body.u8(i, static_cast<std::uint8_t>(cards[i]));
    // The count at 20 is taken from the cards vector, so it always matches the cards written.
    return body.u8(20, static_cast<std::uint8_t>(cards.size())).u16(22, chair).u16(32, next);
}

std::vector<std::uint8_t> classicPass(std::uint16_t chair, std::uint16_t next,
                                      std::uint16_t lastOut) {
    return RoomBody(6).u16(0, chair).u16(2, next).u16(4, lastOut);
}

// The 37-byte fixed part holds the base score, the base cards at 13, and the banker, last-out and
// current chairs. After it come three chair blocks (acted, bid, double, then counted hand and
// played bytes), then an i32 count and the plays.
std::vector<std::uint8_t> sceneRecord(const Restore& restore) {
    RoomBody body(37);
    body.i64(0, restore.baseScore);
    for (int i = 0; i < 3; ++i) body.u8(13 + static_cast<std::size_t>(i), restore.baseCards[i]);
    body.u16(20, restore.banker).u16(24, restore.lastOut).u16(26, restore.current);
    for (const RestoreChair& chair : restore.chairs) {
        body.append8(chair.acted).append8(chair.bid).append8(chair.dbl);
        body.append8(static_cast<std::uint8_t>(chair.hand.size())).appendBytes(chair.hand);
        body.append8(static_cast<std::uint8_t>(chair.played.size())).appendBytes(chair.played);
    }
    // Setting `restore.count` lets a test write a count that differs from the plays actually
    // appended.
    const std::int32_t count =
        restore.count ? *restore.count : static_cast<std::int32_t>(restore.plays.size());
    body.append32(static_cast<std::uint32_t>(count));
    for (const RestorePlay& play : restore.plays) {
        body.append16(play.chair).append16(play.second);
        body.append8(static_cast<std::uint8_t>(play.cards.size())).appendBytes(play.cards);
    }
    return body;
}

// ---- The recording table ----

RecordingClassicTable* RecordingClassicTable::create(std::function<double()> clock) {
    return make<RecordingClassicTable>(std::move(clock));
}

// The right seat is the chair after the player's own and the left is the one after that; own chair
// 1 gives right 2 and left 0.
void RecordingClassicTable::setSeats() {
    rightChair = (ownChair + 1) % 3;
    leftChair = (rightChair + 1) % 3;
    record("setSeats");
}

// The full record is kept so tests can inspect what the scene passed, not just the user id.
void RecordingClassicTable::updateUserPanel(const tagRoomUserInfo& user) {
    panels.push_back(user);
    record("updateUserPanel " + std::to_string(user.dwUserID));
}

void RecordingClassicTable::showPlayerState(bool show, std::uint32_t chair, int seconds,
                                            bool offline) {
    record("showPlayerState " + std::to_string(show) + " " + std::to_string(chair) + " " +
           std::to_string(seconds) + " " + std::to_string(offline));
}

void RecordingClassicTable::showTreasureBox(std::uint32_t playCount, std::uint32_t boxCount) {
    record("showTreasureBox " + std::to_string(playCount) + " " + std::to_string(boxCount));
}

void RecordingClassicTable::onGameEnd(const classic::tagGameEndInfo& end, bool leaving) {
    lastEnd = end;
    record("onGameEnd " + std::to_string(leaving));
}

void RecordingClassicTable::onSendCard(std::uint32_t own, std::uint32_t chair) {
    record("onSendCard " + std::to_string(own) + " " + std::to_string(chair));
}

void RecordingClassicTable::showCallScore(std::uint32_t chair) {
    record("showCallScore " + std::to_string(chair));
    // The time-out is armed here, so advancing virtual time by `kCallSeconds` without an answer
    // makes the override record "onCallScoreTimeout" with its time.
    scheduleOnce(engine::scheduleSelector(&ClassicTableView::onCallScoreTimeout), kCallSeconds);
}

void RecordingClassicTable::hideCallPanel() { record("hideCallPanel"); }

void RecordingClassicTable::showCallFlag(std::uint8_t bid, std::uint32_t chair, bool show) {
    record("showCallFlag " + std::to_string(bid) + " " + std::to_string(chair) + " " +
           std::to_string(show));
}

void RecordingClassicTable::onBankerDecided() { record("onBankerDecided"); }

void RecordingClassicTable::showDaoButtons(std::uint32_t chair, bool canDouble, bool redouble) {
    record("showDaoButtons " + std::to_string(chair) + " " + std::to_string(canDouble) + " " +
           std::to_string(redouble));
    scheduleOnce(engine::scheduleSelector(&ClassicTableView::onDaoTimeout), kCallSeconds);
}

void RecordingClassicTable::hideDaoPanel() { record("hideDaoPanel"); }
void RecordingClassicTable::showDaoFlags() { record("showDaoFlags"); }

void RecordingClassicTable::onPlayerTurn(std::uint32_t chair) {
    record("onPlayerTurn " + std::to_string(chair));
    scheduleOnce(engine::scheduleSelector(&ClassicTableView::onPlayTimeout), kPlaySeconds);
}

void RecordingClassicTable::hidePlayPanel() { record("hidePlayPanel"); }
void RecordingClassicTable::onOutCard(std::uint32_t chair) {
    record("onOutCard " + std::to_string(chair));
}
void RecordingClassicTable::onPassCard(std::uint32_t chair) {
    record("onPassCard " + std::to_string(chair));
}
void RecordingClassicTable::restoreTable() { record("restoreTable"); }
// These record the virtual time as well as the name, which lets tests check when each time-out
// fired.
void RecordingClassicTable::onCallScoreTimeout(float) { recordTimed("onCallScoreTimeout"); }
void RecordingClassicTable::onDaoTimeout(float) { recordTimed("onDaoTimeout"); }
void RecordingClassicTable::onPlayTimeout(float) { recordTimed("onPlayTimeout"); }

// ---- The fixture ----

void ClassicSceneTest::SetUp() {
    // Each variable's previous value, or its absence, is saved before it is pointed at a new
    // directory under the scratch home.
    for (const char* variable : kHomeVariables) {
        const char* before = std::getenv(variable);
        savedHome.emplace_back(variable,
                               before ? std::optional<std::string>(before) : std::nullopt);
        std::filesystem::create_directories(home.path(variable));
        setenv(variable, home.path(variable).c_str(), 1);
    }
    // Dropping the settings instance here means the next one is made after the variables point at
    // the scratch directories.
    engine::UserDefault::destroyInstance();
    setUpRoom(kOwnId, kPassword);
    // When the room could not be set up, the seams are left uninstalled, since the test has
    // already failed.
    if (HasFatalFailure()) return;
    // Every classic scene the test makes gets a recording table on the fixture's virtual clock,
    // and `table` follows the latest one.
    DDZ_GameScene::setTableMaker([this] {
        table = RecordingClassicTable::create([this] { return now(); });
        return table;
    });
    GameRoomScene::setDownloadPage("https://download.example/ddz");
    // The launcher records `argv[1]` as the opened URL and reports success without launching
    // anything.
    Native_natv::sharedInstance()->setLauncher([this](const std::vector<std::string>& argv) {
        if (argv.size() > 1) openedUrls.push_back(argv[1]);
        return true;
    });
}

// Seams and the room are torn down before the environment is restored. The settings instance is
// dropped again so none survives with the scratch paths.
void ClassicSceneTest::TearDown() {
    DDZ_GameScene::setTableMaker(nullptr);
    GameRoomScene::setDownloadPage("");
    Native_natv::sharedInstance()->setLauncher(nullptr);
    tearDownRoom();
    engine::UserDefault::destroyInstance();
    for (const auto& [variable, value] : savedHome) {
        if (value)
            setenv(variable.c_str(), value->c_str(), 1);
        else
            unsetenv(variable.c_str());
    }
}

GameRoomScene* ClassicSceneTest::roomScene() const { return game; }

void ClassicSceneTest::forgetScene() {
    game = nullptr;
    table = nullptr;
}

tagGameServer ClassicSceneTest::room(std::uint16_t port, std::uint32_t users,
                                     std::uint16_t serverId, std::uint16_t kind) {
    return loopbackRoom(port, users, serverId, kind, "xsf");
}

void ClassicSceneTest::start(const std::vector<tagGameServer>& rooms, const char* roomFlag) {
    game = run<DDZ_GameScene>(DDZ_GameScene::scene(roomFlag, "", "", 600, rooms));
    ASSERT_NE(game, nullptr) << "the scene holds no classic game scene";
}

void ClassicSceneTest::startAndAccept() {
    start({room(server->port())});
    if (HasFatalFailure()) return;
    acceptLogon();
}

void ClassicSceneTest::seat(std::uint16_t tableId, std::uint16_t chair) {
    startAndAccept();
    if (HasFatalFailure()) return;
    RoomUser own;
    own.id = kOwnId;
    own.playCount = 4;
    own.boxCount = 1;
    // The room answers the logon, announces the player unseated, and ends the logon. The scene
    // must then ask to sit, which it does with a 36-byte body whose first u16 is 65535.
    serve({{1, 100, RoomBody(4)}, {2, 100, userCome(own)}, {1, 102, {}}});
    const servers::PeerPacket sit = expectPacket(2, 5);
    EXPECT_EQ(RoomBody(36).u16(0, 65535).data(), sit.body);

    RoomUser right;
    right.id = kRightId;
    right.table = tableId;
    // Opponents sit at `(chair + 1) % 3` and `(chair + 2) % 3`, matching what `setSeats` computes
    // for right and left; chair 1 puts them at 2 and 0.
    right.chair = static_cast<std::uint16_t>((chair + 1) % 3);
    right.status = 2;
    RoomUser left = right;
    left.id = kLeftId;
    left.chair = static_cast<std::uint16_t>((chair + 2) % 3);
    serve({{2, 101, userStatus(kOwnId, tableId, chair, 2)},
           {2, 100, userCome(right)},
           {2, 100, userCome(left)}});
    expectPacket(101, 1);
    if (!table) return;  // a table of the test's own, made by the table maker it set
    // These ids make `getRightUserId` and `getLeftUserId` answer with the opponents just
    // announced.
    table->rightUserId = kRightId;
    table->leftUserId = kLeftId;
}

}  // namespace test_support
