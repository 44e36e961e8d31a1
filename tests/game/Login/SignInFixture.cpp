/*
 * Fixture for sign-in tests. SetUp points the XDG directories at a scratch home and installs a
 * test packet cipher shared with a loopback server. It installs settings whose login port is that
 * server's and swaps in a recording credential store and recording game-scene makers. A test runs
 * the hall, taps sign-in, accepts the hall's connection with its logon packet, then sends server
 * packets and advances frames until the hall's socket has queued them. TearDown removes the halls
 * with the director before releasing the store, settings and server.
 */
#include "tests/game/Login/SignInFixture.h"

#include <cstdlib>
#include <filesystem>

#include "engine/app/Director.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "game/Login/IndexScene.h"
#include "game/Login/InstalledSettings.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/Tips.h"
#include "game/Login/linux/Native_natv.h"
#include "game/Net/GlobalUserData.h"
#include "game/Net/PacketCipherSettings.h"
#include "tests/support/ConnectAttempts.h"
#include "tests/support/StateWait.h"
#include "tests/support/TestCipherSettings.h"

namespace hall_test {

namespace {

// Where the sign-in panel's boxes and button are (the program's scene file).
constexpr float kSignInButtonX = 600;
constexpr float kSignInButtonY = 215;

}  // namespace

// Clears the shared user singleton so one test's signed-in user never carries into the next; SetUp
// and TearDown both call it.
void SignInTest::forgetUser() {
    GlobalUserData* user = GlobalUserData::Instance();
    user->m_dwStatus = 0;
    user->m_lScore = 0;
    user->m_dwFaceID = 0;
    user->m_dwUserID = 0;
    user->m_strAccount.clear();
    user->m_strUserID.clear();
    user->m_strPassword.clear();
    user->m_strNewPassword.clear();
    user->m_strNickname.clear();
    user->m_strPhone.clear();
}

// An unknown account gives an empty string. Only set and erase are logged in calls, as "set
// <account>" or "erase <account>".
std::string RecordingCredentialStore::get(const std::string& account) {
    const auto found = secrets.find(account);
    return found == secrets.end() ? std::string() : found->second;
}

bool RecordingCredentialStore::set(const std::string& account, const std::string& secret) {
    calls.push_back("set " + account);
    secrets[account] = secret;
    return true;
}

bool RecordingCredentialStore::erase(const std::string& account) {
    calls.push_back("erase " + account);
    secrets.erase(account);
    return true;
}

void SignInTest::SetUp() {
    // Each XDG variable gets its own created subdirectory of home, overwriting any inherited
    // value, so the program's files land in scratch.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        std::filesystem::create_directories(home.path(variable));
        setenv(variable, home.path(variable).c_str(), 1);
    }
    // Destroying the instance before the harness starts means no instance made under the old
    // environment is reused.
    engine::UserDefault::destroyInstance();
    TableHarness::SetUp();
    if (HasFatalFailure()) return;

    const PacketCipherSettings cipher = test_support::makeTestCipherSettings();
    // Server and client use the same cipher settings; the test stops if installing them fails.
    ASSERT_TRUE(installPacketCipherSettings(cipher));
    server = std::make_unique<servers::LoopbackServer>(cipher);
    ASSERT_TRUE(server->isListening());
    SystemSettings settings;
    settings.loginHosts = {"127.0.0.1", "127.0.0.3", "127.0.0.1"};
    settings.loginPort = server->port();
    settings.webMobileBase = "https://127.0.0.1/m";
    installSystemSettings(settings);
    LoginLayer::setHostChooser([] { return 0; });

    auto recording = std::make_unique<RecordingCredentialStore>();
    // Only a raw pointer is kept here; CredentialStore owns the object until TearDown passes
    // nullptr to setShared.
    store = recording.get();
    CredentialStore::setShared(std::move(recording));
    forgetUser();

    for (int kind : {GameSceneFactory::kClassicKind, GameSceneFactory::kRegionalKind}) {
        GameSceneFactory::setMaker(
            kind, [this, kind](const char* roomFlag, const char*, const char*, int scoreLimit,
                               const std::vector<tagGameServer>& rooms) {
                // Each maker records kind, room flag, score limit and rooms in doorCalls and
                // returns an empty scene instead of a game.
                doorCalls.push_back({kind, roomFlag, scoreLimit, rooms});
                return engine::Scene::create();
            });
    }
}

void SignInTest::TearDown() {
    for (int kind : {GameSceneFactory::kClassicKind, GameSceneFactory::kRegionalKind})
        GameSceneFactory::setMaker(kind, nullptr);
    peer.reset();
    hall = nullptr;
    // The halls go with the director; the store outlives them.
    Native_natv::destroyInstance();
    TableHarness::TearDown();
    // store is cleared right after the shared store is released, since the pointer would otherwise
    // dangle.
    CredentialStore::setShared(nullptr);
    store = nullptr;
    LoginLayer::setHostChooser(nullptr);
    clearInstalledSystemSettings();
    server.reset();
    forgetUser();
    engine::UserDefault::destroyInstance();
}

LoginLayer* SignInTest::runHall(bool firstStart, bool delayedLogin) {
    // One frame lets the new scene become the running one before the hall is looked up.
    director->replaceScene(IndexScene::scene(firstStart, delayedLogin));
    advanceFrames(1);
    hall = runningHall();
    EXPECT_NE(hall, nullptr) << "the hall's scene file was not read";
    return hall;
}

LoginLayer* SignInTest::runningHall() const {
    engine::Scene* running = director->getRunningScene();
    if (running == nullptr) return nullptr;
    for (engine::Node* child : running->getChildren()) {
        // The hall is the first child of an IndexScene child of the running scene; if that child
        // is not a LoginLayer, the dynamic_cast gives nullptr.
        if (dynamic_cast<IndexScene*>(child) == nullptr || child->getChildrenCount() == 0) continue;
        return dynamic_cast<LoginLayer*>(child->getChildren().at(0));
    }
    return nullptr;
}

// Unlike signIn, this does not wait for the connection attempt to end.
void SignInTest::pressSignIn(const std::string& account, const std::string& password) {
    ASSERT_NE(hall, nullptr);
    hall->loginAccountBox()->setText(account.c_str());
    hall->loginPasswordBox()->setText(password.c_str());
    tap(kSignInButtonX, kSignInButtonY);
}

void SignInTest::signInAsShown() {
    ASSERT_NE(hall, nullptr);
    tap(kSignInButtonX, kSignInButtonY);
    settleConnect();
}

void SignInTest::signIn(const std::string& account, const std::string& password) {
    pressSignIn(account, password);
    settleConnect();
}

void SignInTest::settleConnect() {
    // The socket getter re-reads hall each time because hall can be null; each step advances one
    // frame.
    const bool settled = test_support::runFramesThroughConnectAttempts(
        [this] { return hall ? hall->socket() : nullptr; }, [this] { advanceFrames(1); });
    ASSERT_TRUE(settled) << "the hall's connection attempt did not end";
}

bool SignInTest::accept(std::chrono::milliseconds wait) {
    // No connection within the wait gives false. Otherwise the logon is awaited up to kWatchdog; a
    // missing one fails an expectation but still returns true.
    peer = server->accept(wait);
    if (!peer) return false;
    settleConnect();
    logon = peer->receive(test_support::kWatchdog);
    EXPECT_TRUE(logon.has_value()) << "the hall sent no logon";
    return true;
}

void SignInTest::send(std::uint16_t main, std::uint16_t sub,
                      const std::vector<std::uint8_t>& body) {
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(peer->send(main, sub, body));
}

void SignInTest::deliver(std::size_t packets) {
    ASSERT_NE(hall, nullptr);
    // Waits for the socket's queued packet count to reach the target, then one frame lets the hall
    // handle them.
    ASSERT_TRUE(test_support::waitFor(
        std::to_string(packets) + " packets of the server in the hall's socket",
        [&] { return hall->socket()->queueStats().packets >= packets; }));
    advanceFrames(1);
}

void SignInTest::serveSuccess(const servers::LogonSuccess& success,
                              const std::vector<servers::RoomEntry>& rooms) {
    using namespace servers;
    // Counts every packet sent, including each room-list body, so deliver waits for exactly that
    // many.
    std::size_t packets = 0;
    const auto put = [&](std::uint16_t main, std::uint16_t sub,
                         const std::vector<std::uint8_t>& body) {
        send(main, sub, body);
        ++packets;
    };
    // Order sent: logon success, list packets ending with the list finish, system version, then
    // logon finish.
    put(kLogonMain, kLogonSuccessSub, logonSuccessBody(success));
    put(kListMain, kListTypeSub, std::vector<std::uint8_t>(kGameTypeBytes));
    put(kListMain, kListKindSub, std::vector<std::uint8_t>(kGameKindBytes));
    put(kListMain, kListStationSub, std::vector<std::uint8_t>(kGameStationBytes));
    for (const auto& body : roomListBodies(rooms)) put(kListMain, kListServerSub, body);
    put(kListMain, kListConfigSub, std::vector<std::uint8_t>(kListConfigBytes));
    put(kListMain, kListProcessSub, std::vector<std::uint8_t>(kGameProcessBytes));
    put(kListMain, kListFinishSub, {});
    put(kSystemMain, kSystemVersionSub, std::vector<std::uint8_t>(kVersionBytes));
    put(kLogonMain, kLogonFinishSub, {});
    deliver(packets);
}

void SignInTest::deliverClose() {
    ASSERT_NE(hall, nullptr);
    ASSERT_TRUE(test_support::waitFor("the close notice in the hall's socket",
                                      [&] { return hall->socket()->queueStats().packets >= 1; }));
    advanceFrames(1);
}

std::string SignInTest::tip() const {
    // "(no hall)", "(no tip)" and "(ring)" (a tip node with no Label child) let assertions tell
    // the cases apart from real text.
    if (hall == nullptr) return "(no hall)";
    const engine::Node* node = hall->getChildByTag(kTipTag);
    if (node == nullptr) return "(no tip)";
    for (const engine::Node* child : node->getChildren()) {
        if (auto* label = dynamic_cast<const engine::Label*>(child)) return label->getString();
    }
    return "(ring)";
}

bool SignInTest::onLayer(const char* member) const {
    const engine::Node* node = hall ? hall->boundNode(member) : nullptr;
    // True only when the bound node's direct parent is the hall itself, not a deeper node.
    return node != nullptr && node->getParent() == hall;
}

servers::RoomEntry SignInTest::room(std::uint16_t kind, int roomClass, std::uint16_t serverId) {
    servers::RoomEntry entry;
    entry.kind = kind;
    entry.serverId = serverId;
    // For example, serverId 3 gives port 7003 and a name of the class prefix followed by "-room3".
    entry.port = static_cast<std::uint16_t>(7000 + serverId);
    entry.users = 10;
    entry.name =
        std::string(servers::kRoomClassPrefixes[roomClass]) + "-room" + std::to_string(serverId);
    return entry;
}

std::vector<servers::RoomEntry> SignInTest::everyRoom() {
    std::vector<servers::RoomEntry> rooms;
    std::uint16_t id = 1;
    for (std::uint16_t kind : {servers::kClassicKind, servers::kRegionalKind}) {
        // Gives six rooms: classic classes 0 to 2 with ids 1 to 3, then regional classes 0 to 2
        // with ids 4 to 6.
        for (int k = 0; k < 3; ++k) rooms.push_back(room(kind, k, id++));
    }
    return rooms;
}

servers::LogonSuccess SignInTest::reply(std::int64_t coins) {
    servers::LogonSuccess success;
    success.face = 23;
    success.gender = 1;
    success.userId = 777;
    // Only the score item depends on the argument; face 23, gender 1, user 777 and the nickname
    // are fixed.
    success.items = {servers::nicknameItem("小明"), servers::scoreItem(coins)};
    return success;
}

}  // namespace hall_test
