#include "tests/game/Table/ClassicSceneFixture.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <thread>
#include <tuple>

#include "engine/core/Timer.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/Scene.h"
#include "game/Login/linux/Native_natv.h"
#include "game/Net/GlobalUserData.h"
#include "game/Net/NetSocket.h"
#include "game/Net/PacketCipherSettings.h"
#include "game/Table/CardLayer.h"
#include "tests/support/TestCipherSettings.h"

namespace test_support {

// ---- Room records ----

RoomBody& RoomBody::u8(std::size_t offset, std::uint8_t value) {
    if (_bytes.size() < offset + 1) _bytes.resize(offset + 1);
    _bytes[offset] = value;
    return *this;
}

RoomBody& RoomBody::u16(std::size_t offset, std::uint16_t value) {
    return u8(offset, value & 0xFF).u8(offset + 1, value >> 8);
}

RoomBody& RoomBody::u32(std::size_t offset, std::uint32_t value) {
    return u16(offset, value & 0xFFFF).u16(offset + 2, value >> 16);
}

RoomBody& RoomBody::i64(std::size_t offset, std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    return u32(offset, bits & 0xFFFFFFFFu).u32(offset + 4, static_cast<std::uint32_t>(bits >> 32));
}

RoomBody& RoomBody::bytes(std::size_t offset, const std::string& text) {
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

RoomBody& RoomBody::item(std::uint16_t type, const std::string& data) {
    append16(static_cast<std::uint16_t>(data.size())).append16(type);
    return bytes(_bytes.size(), data);
}

std::string gbk(const std::string& utf8) {
    iconv_t converter = iconv_open("GBK", "UTF-8");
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

std::vector<std::uint8_t> userCome(const RoomUser& user) {
    RoomBody body(72);
    body.i64(0, user.score).u32(32, user.id).u32(44, 0xA5A5A5A5).u16(60, user.face);
    body.u16(64, user.table).u16(66, user.chair).u8(68, user.status).u8(69, 2);
    if (!user.nicknameGbk.empty()) body.item(3, user.nicknameGbk);
    std::string counts(8, '\0');
    for (int i = 0; i < 4; ++i) {
        counts[static_cast<std::size_t>(i)] = static_cast<char>(user.playCount >> (8 * i));
        counts[static_cast<std::size_t>(4 + i)] = static_cast<char>(user.boxCount >> (8 * i));
    }
    body.item(306, counts);
    return body;
}

std::vector<std::uint8_t> userStatus(std::uint32_t id, std::uint16_t table, std::uint16_t chair,
                                     std::uint8_t status) {
    return RoomBody(12).u32(0, id).u16(4, table).u16(6, chair).u8(8, status);
}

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
    auto* table = new (std::nothrow) RecordingClassicTable();
    if (table && table->init()) {
        table->_clock = std::move(clock);
        table->_hand = CardLayer::create();
        table->addChild(table->_hand);
        table->autorelease();
        return table;
    }
    delete table;
    return nullptr;
}

std::vector<std::string> RecordingClassicTable::callsOf(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    return found;
}

void RecordingClassicTable::record(const std::string& call) { calls.push_back(call); }

void RecordingClassicTable::recordTimed(const std::string& call) {
    char text[64];
    std::snprintf(text, sizeof text, "%s @%.2f", call.c_str(), _clock ? _clock() : 0.0);
    calls.push_back(text);
}

void RecordingClassicTable::setOwnTable(std::uint32_t value) {
    ownTable = value;
    record("setOwnTable " + std::to_string(value));
}

void RecordingClassicTable::setOwnChair(std::uint32_t value) {
    ownChair = value;
    record("setOwnChair " + std::to_string(value));
}

void RecordingClassicTable::setSeats() {
    rightChair = (ownChair + 1) % 3;
    leftChair = (rightChair + 1) % 3;
    record("setSeats");
}

void RecordingClassicTable::setSeatTable(std::uint32_t value) {
    seatTable = value;
    record("setSeatTable " + std::to_string(value));
}

void RecordingClassicTable::setOwnUserId(std::uint32_t value) {
    ownUserId = value;
    record("setOwnUserId " + std::to_string(value));
}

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

void RecordingClassicTable::hideReadyButton() { record("hideReadyButton"); }
void RecordingClassicTable::showReadyButtons() { record("showReadyButtons"); }

void RecordingClassicTable::setChangeTableButtonVisible(bool visible) {
    record("setChangeTableButtonVisible " + std::to_string(visible));
}

void RecordingClassicTable::setBaseScore(std::int64_t baseScore) {
    record("setBaseScore " + std::to_string(baseScore));
}

void RecordingClassicTable::onGameEnd(bool reset) { record("onGameEnd " + std::to_string(reset)); }
void RecordingClassicTable::onUserReady(float) { recordTimed("onUserReady"); }

void RecordingClassicTable::onSendCard(std::uint32_t own, std::uint32_t chair) {
    record("onSendCard " + std::to_string(own) + " " + std::to_string(chair));
}

void RecordingClassicTable::showCallScore(std::uint32_t chair) {
    record("showCallScore " + std::to_string(chair));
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
void RecordingClassicTable::onCallScoreTimeout(float) { recordTimed("onCallScoreTimeout"); }
void RecordingClassicTable::onDaoTimeout(float) { recordTimed("onDaoTimeout"); }
void RecordingClassicTable::onPlayTimeout(float) { recordTimed("onPlayTimeout"); }

// ---- The fixture ----

void ClassicSceneTest::SetUp() {
    for (const char* variable : kHomeVariables) {
        const char* before = std::getenv(variable);
        savedHome.emplace_back(variable,
                               before ? std::optional<std::string>(before) : std::nullopt);
        std::filesystem::create_directories(home.path(variable));
        setenv(variable, home.path(variable).c_str(), 1);
    }
    engine::UserDefault::destroyInstance();
    TableHarness::SetUp();
    if (HasFatalFailure()) return;
    settings = makeTestCipherSettings();
    ASSERT_TRUE(installPacketCipherSettings(settings));
    server = std::make_unique<servers::LoopbackServer>(settings);
    ASSERT_TRUE(server->isListening());

    GlobalUserData* user = GlobalUserData::Instance();
    user->m_dwUserID = kOwnId;
    user->m_strPassword = kPassword;
    user->m_lScore = 10000;
    user->m_strPhone.clear();
    user->m_dwStatus = 0;

    // The scene's socket measures the server's silence (31 s) in the test's virtual time,
    // like every other time-out of the scene, however long the frames take to draw.
    NetSocket::setDefaultClock(
        [this] { return static_cast<std::int64_t>(std::llround(now() * 1000.0)); });
    DDZ_GameScene::setTableMaker([this] {
        table = RecordingClassicTable::create([this] { return now(); });
        return table;
    });
    GameRoomScene::setHallSceneMaker([this] {
        ++hallCount;
        hallAt = now();
        game = nullptr;
        table = nullptr;
        return engine::Scene::create();
    });
    GameRoomScene::setDownloadPage("https://download.example/ddz");
    Native_natv::sharedInstance()->setLauncher([this](const std::vector<std::string>& argv) {
        if (argv.size() > 1) openedUrls.push_back(argv[1]);
        return true;
    });
}

void ClassicSceneTest::TearDown() {
    DDZ_GameScene::setTableMaker(nullptr);
    NetSocket::setDefaultClock(nullptr);
    GameRoomScene::setHallSceneMaker(nullptr);
    GameRoomScene::setDownloadPage("");
    Native_natv::sharedInstance()->setLauncher(nullptr);
    game = nullptr;
    table = nullptr;
    TableHarness::TearDown();
    engine::UserDefault::destroyInstance();
    for (const auto& [variable, value] : savedHome) {
        if (value)
            setenv(variable.c_str(), value->c_str(), 1);
        else
            unsetenv(variable.c_str());
    }
    peer.reset();
    server.reset();
}

tagGameServer ClassicSceneTest::room(std::uint16_t port, std::uint32_t users,
                                     std::uint16_t serverId, std::uint16_t kind) {
    tagGameServer entry;
    entry.wKindID = kind;
    entry.wServerID = serverId;
    entry.wServerPort = port;
    entry.dwServerAddr = inet_addr("127.0.0.1");
    entry.dwOnLineCount = users;
    std::snprintf(entry.szServerName, sizeof entry.szServerName, "xsf%u", serverId);
    return entry;
}

void ClassicSceneTest::start(const std::vector<tagGameServer>& rooms, const char* roomFlag) {
    engine::Scene* made = DDZ_GameScene::scene(roomFlag, "", "", 600, rooms);
    ASSERT_NE(made, nullptr);
    for (engine::Node* child : made->getChildren())
        if (auto* layer = dynamic_cast<DDZ_GameScene*>(child)) game = layer;
    ASSERT_NE(game, nullptr);
    director->replaceScene(made);
    advanceFrames(1);
}

void ClassicSceneTest::startAndAccept() {
    start({room(server->port())});
    peer = server->accept();
    ASSERT_TRUE(peer);
    logon = peer->receive();
    ASSERT_TRUE(logon);
    ASSERT_EQ(1, logon->mainCmd);
    ASSERT_EQ(3, logon->subCmd);
}

void ClassicSceneTest::deliver(std::size_t packets) {
    ASSERT_NE(game, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (game->getSocket()->queueStats().packets < packets) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the packets did not arrive";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    advanceFrames(1);
}

void ClassicSceneTest::serve(
    const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::vector<std::uint8_t>>>&
        packets) {
    for (const auto& packet : packets)
        ASSERT_TRUE(peer->send(std::get<0>(packet), std::get<1>(packet), std::get<2>(packet)));
    deliver(packets.size());
}

void ClassicSceneTest::serve(std::uint16_t main, std::uint16_t sub,
                             const std::vector<std::uint8_t>& body) {
    serve({{main, sub, body}});
}

servers::PeerPacket ClassicSceneTest::expectPacket(std::uint16_t main, std::uint16_t sub) {
    std::optional<servers::PeerPacket> packet = peer->receive();
    EXPECT_TRUE(packet) << "no packet (" << main << "," << sub << ")";
    if (!packet) return {};
    EXPECT_EQ(main, packet->mainCmd);
    EXPECT_EQ(sub, packet->subCmd);
    return *packet;
}

bool ClassicSceneTest::sendsNothing(std::chrono::milliseconds wait) {
    return !peer->receive(wait).has_value();
}

void ClassicSceneTest::seat(std::uint16_t tableId, std::uint16_t chair) {
    startAndAccept();
    if (HasFatalFailure()) return;
    RoomUser own;
    own.id = kOwnId;
    own.playCount = 4;
    own.boxCount = 1;
    serve({{1, 100, RoomBody(4)}, {2, 100, userCome(own)}, {1, 102, {}}});
    const servers::PeerPacket sit = expectPacket(2, 5);
    EXPECT_EQ(RoomBody(36).u16(0, 65535).data(), sit.body);

    RoomUser right;
    right.id = kRightId;
    right.table = tableId;
    right.chair = static_cast<std::uint16_t>((chair + 1) % 3);
    right.status = 2;
    RoomUser left = right;
    left.id = kLeftId;
    left.chair = static_cast<std::uint16_t>((chair + 2) % 3);
    serve({{2, 101, userStatus(kOwnId, tableId, chair, 2)},
           {2, 100, userCome(right)},
           {2, 100, userCome(left)}});
    expectPacket(101, 1);
    table->rightUserId = kRightId;
    table->leftUserId = kLeftId;
}

}  // namespace test_support
