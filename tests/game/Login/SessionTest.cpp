// The login-server session as the hall runs it, against a login server played by the test:
// the choice of one of the three login servers, an accepted logon and what it fills in, the
// gift, refusals, malformed and stray replies, servers that go away or fall silent before
// answering, the room lists, a hall replaced in the middle of a session, and what the log never
// holds.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteBatchNode.h"
#include "game/Login/InstalledSettings.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/linux/Native_natv.h"
#include "game/Net/GlobalUserData.h"
#include "game/Net/MD5.h"
#include "game/Net/MachineId.h"
#include "tests/game/Login/SignInFixture.h"
#include "tests/support/ConnectAttempts.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/StateWait.h"
#include "tests/support/UnansweringListener.h"

namespace {

using hall_test::SignInTest;
using namespace servers;

constexpr const char* kNoNetwork = "无法连接网络，请稍后再试...";
// A loopback address where nothing listens: a connection to it is refused at once.
constexpr const char* kNobodyHost = "127.0.0.3";

// Counts the files renamed into a directory under one name: every atomic write (a new file
// renamed over the old one) ends with such a rename.
class RenamesInto {
  public:
    RenamesInto(const std::string& directory, std::string name)
        : _fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), _name(std::move(name)) {
        EXPECT_GE(_fd, 0);
        // The kernel merges an event into an identical one still unread; the creation of each
        // write's temporary file (a name of its own) comes between two renames, so none merge.
        EXPECT_GE(inotify_add_watch(_fd, directory.c_str(), IN_CREATE | IN_MOVED_TO), 0)
            << directory;
    }
    ~RenamesInto() {
        if (_fd >= 0) close(_fd);
    }
    RenamesInto(const RenamesInto&) = delete;
    RenamesInto& operator=(const RenamesInto&) = delete;

    // The renames seen since the watch began.
    int count() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = read(_fd, buffer, sizeof buffer);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && _name == event->name) ++_count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return _count;
    }

  private:
    int _fd;
    std::string _name;
    int _count = 0;
};

class SessionTest : public SignInTest {
  protected:
    // The sign-in panel is back: on the layer, visible, the loading animation hidden.
    void expectSignInPanel() {
        EXPECT_TRUE(onLayer("loginPanel"));
        EXPECT_TRUE(hall->boundNode("loginPanel")->isVisible());
        EXPECT_FALSE(onLayer("mainPanel"));
        ASSERT_NE(hall->loadingBatch(), nullptr);
        EXPECT_FALSE(hall->loadingBatch()->isVisible());
    }

    // The login servers: the test's at `index`, nobody at the two others.
    static void onlyServerAt(int index) {
        SystemSettings settings = *installedSystemSettings();
        settings.loginHosts.fill(kNobodyHost);
        settings.loginHosts.at(static_cast<std::size_t>(index)) = "127.0.0.1";
        installSystemSettings(settings);
    }

    // A tip that shows now, still shows just before `seconds` and is gone just after.
    void expectTipFor(const std::string& text, double seconds) {
        EXPECT_EQ(tip(), text);
        advance(seconds - 0.1);
        EXPECT_EQ(tip(), text);
        advance(0.2);
        EXPECT_EQ(tip(), "(no tip)");
    }
};

// The default choice over many seconds: every server takes about a third of the sessions, and
// the sessions of one second go to one server.
TEST(LoginHostChoice, TheDefaultSpreadsTheSecondsOverAllThreeServers) {
    constexpr std::time_t kFirstSecond = 1767225600;  // 2026-01-01 00:00:00 UTC
    constexpr int kSeconds = 900;
    int sessions[SystemSettings::kLoginHostCount] = {};
    for (std::time_t second = kFirstSecond; second < kFirstSecond + kSeconds; ++second) {
        const int host = LoginLayer::hostForTime(second);
        ASSERT_GE(host, 0);
        ASSERT_LT(host, SystemSettings::kLoginHostCount);
        ++sessions[host];
        EXPECT_EQ(host, LoginLayer::hostForTime(second)) << "two sessions of second " << second;
    }
    for (int host = 0; host < SystemSettings::kLoginHostCount; ++host)
        EXPECT_GT(sessions[host], kSeconds / 4) << "server " << host << " of " << kSeconds;
}

// The session connects to the server the choice names, the third as well as the others, and
// with the default choice to the one of the second it starts in.
TEST_F(SessionTest, TheSessionConnectsToTheChosenServer) {
    for (int index = 0; index < SystemSettings::kLoginHostCount; ++index) {
        SCOPED_TRACE("server " + std::to_string(index));
        onlyServerAt(index);
        LoginLayer::setHostChooser([index] { return index; });
        forgetUser();  // else the new hall signs in again by itself
        runHall();
        signIn();
        // The connection is made within the frame that handles the button.
        ASSERT_TRUE(hall->isConnected());
        ASSERT_TRUE(accept());
        EXPECT_EQ(readLogonRequest(*logon).account, kAccount);
    }

    LoginLayer::setHostChooser(nullptr);
    for (bool oneSecond = false; !oneSecond;) {
        const std::time_t second = std::time(nullptr);
        onlyServerAt(LoginLayer::hostForTime(second));
        forgetUser();
        runHall();
        signIn();
        // A session that started in the next second may have chosen another server: again.
        oneSecond = std::time(nullptr) == second;
        if (!oneSecond && hall->isConnected()) {
            ASSERT_TRUE(accept());
        }
    }
    ASSERT_TRUE(hall->isConnected());
    ASSERT_TRUE(accept());
    EXPECT_EQ(readLogonRequest(*logon).account, kAccount);
}

TEST_F(SessionTest, AnAcceptedLogonFillsTheRecordShowsTheMainPanelAndEndsWithTheClientsClose) {
    runHall();
    signIn();
    ASSERT_TRUE(accept());
    // The server's own reader: every field of the logon as the login server checks it.
    const LogonRequest request = readLogonRequest(*logon);
    EXPECT_TRUE(request.wellFormed()) << request.problem;
    EXPECT_EQ(request.account, "bob");
    char digest[MD5_TEXT_SIZE];
    passwordDigestText("secret", 6, digest);
    EXPECT_EQ(request.passwordDigest, digest);
    EXPECT_EQ(tip(), "(ring)");

    servers::LogonSuccess success = reply(12345);
    success.items.push_back(mobileItem("13800138000"));
    serveSuccess(success, everyRoom());

    const GlobalUserData* user = GlobalUserData::Instance();
    EXPECT_EQ(user->m_strNickname, "小明");
    EXPECT_EQ(user->m_lScore, 12345);
    EXPECT_EQ(user->m_strPhone, "13800138000");
    EXPECT_EQ(user->m_dwUserID, 777u);
    EXPECT_EQ(user->m_strUserID, "777");
    EXPECT_EQ(user->m_dwFaceID, 23u);
    EXPECT_EQ(hall->faceId(), 23u);
    EXPECT_TRUE(onLayer("mainPanel"));
    EXPECT_FALSE(onLayer("loginPanel"));
    EXPECT_EQ(tip(), "(no tip)");
    EXPECT_TRUE(peer->waitForClientClose(test_support::kWatchdog));
    advanceFrames(2);
    EXPECT_FALSE(hall->isConnected());
    EXPECT_TRUE(onLayer("mainPanel"));
}

TEST_F(SessionTest, AGiftIsToldOnceAtTheEndOfTheLogonForTwoSeconds) {
    runHall(false);
    signIn();
    ASSERT_TRUE(accept());
    servers::LogonSuccess success = reply(100);
    success.items.push_back(giftItem(500));
    serveSuccess(success, everyRoom());
    EXPECT_EQ(hall->giftAmount(), 0);
    expectTipFor("因金豆不足进最小房间获赠金豆500(每天最多2次)", 2.0);
    // Another end of the logon has nothing more to tell.
    hall->OnSocketMainLogon(102, nullptr, 0);
    EXPECT_EQ(tip(), "(no tip)");
}

TEST_F(SessionTest, ARefusalShowsTheServersTextForTwoSecondsOverTheSignInPanel) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> body;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"GBK text", logonErrorBody(1, "帐号或密码错误"), "帐号或密码错误"},
        {"code only", {1, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetUser();  // else the new hall signs in again by itself
        runHall();
        signIn();
        ASSERT_TRUE(accept());
        send(kLogonMain, kLogonErrorSub, c.body);
        deliver();
        expectSignInPanel();
        // The client's close comes while the text shows; the text keeps its whole time.
        EXPECT_TRUE(peer->waitForClientClose(test_support::kWatchdog));
        expectTipFor(c.text, 2.0);
        EXPECT_FALSE(hall->isConnected());
        EXPECT_EQ(GlobalUserData::Instance()->m_strNickname, "");
    }
}

TEST_F(SessionTest, ARefusalLogsTheServersBytesEscapedThenTheConvertedText) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> body;
        std::string raw;  // the start of the raw line
    };
    // A text that would end the log line, start a forged one and drive the terminal.
    std::vector<std::uint8_t> forged = {1, 0, 0, 0};
    for (const char c : std::string("bad\n登录完成！\x1b[2J\\"))
        forged.push_back(static_cast<std::uint8_t>(c));
    forged.push_back(0);
    const std::vector<Case> cases = {
        {"GBK text", logonErrorBody(1, "帐号ok"), "\\xd5\\xca\\xba\\xc5ok\n"},
        {"control bytes", forged, "bad\\x0a\\xe7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetUser();
        runHall();
        signIn();
        ASSERT_TRUE(accept());
        test_support::StandardOutputCapture log;
        send(kLogonMain, kLogonErrorSub, c.body);
        deliver();
        EXPECT_TRUE(peer->waitForClientClose(test_support::kWatchdog));
        // The socket's own lines may come between; the order of the hall's is fixed.
        const std::vector<std::string> lines = log.lines();
        std::size_t raw = lines.size();
        std::size_t converted = lines.size();
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (raw == lines.size() && lines[k].compare(0, c.raw.size(), c.raw) == 0) raw = k;
            if (converted == lines.size() && lines[k].rfind("登陆失败,code:", 0) == 0)
                converted = k;
        }
        ASSERT_LT(raw, lines.size()) << log.text();
        ASSERT_LT(converted, lines.size()) << log.text();
        EXPECT_LT(raw, converted);
        // Only printable ASCII in the raw line: no byte of the server's ends it or reaches
        // the terminal.
        const std::string& line = lines[raw];
        for (std::size_t k = 0; k + 1 < line.size(); ++k) {
            EXPECT_GE(static_cast<unsigned char>(line[k]), 0x20) << line;
            EXPECT_LT(static_cast<unsigned char>(line[k]), 0x7f) << line;
        }
        EXPECT_EQ(line.back(), '\n');
        advance(2.1);
    }
}

TEST_F(SessionTest, AShortLogonReplyTouchesNothingAndEndsTheSession) {
    runHall();
    signIn();
    ASSERT_TRUE(accept());
    send(kLogonMain, kLogonSuccessSub, std::vector<std::uint8_t>(19, 0x41));
    deliver();
    EXPECT_TRUE(peer->waitForClientClose(test_support::kWatchdog));
    advanceFrames(2);
    const GlobalUserData* user = GlobalUserData::Instance();
    EXPECT_EQ(user->m_dwUserID, 0u);
    EXPECT_EQ(user->m_lScore, 0);
    EXPECT_EQ(user->m_strNickname, "");
    expectSignInPanel();
    EXPECT_EQ(tip(), "(no tip)");
    EXPECT_TRUE(store->calls.empty());
}

TEST_F(SessionTest, AnUnreachableServerIsToldAtOnceAndTriedOnce) {
    LoginLayer::setHostChooser([] { return kDeadHost; });
    runHall();
    signIn();
    expectSignInPanel();
    EXPECT_FALSE(hall->isConnected());
    // No second attempt on another host.
    EXPECT_FALSE(accept(std::chrono::milliseconds(300)));
    expectTipFor(kNoNetwork, 2.0);
}

// A login server whose address never accepts the connection: the hall keeps drawing while it
// is tried (3 s, on the connection's own thread), then gives the sign-in panel back with the
// network tip. A frame takes milliseconds, the fault the whole connect time-out (3 s) inside
// the press's frame.
TEST_F(SessionTest, ALoginServerThatNeverAnswersKeepsTheFramesComingUntilTheTip) {
    test_support::UnansweringListener silent;
    ASSERT_NE(0, silent.port());
    SystemSettings settings = *installedSystemSettings();
    settings.loginPort = silent.port();
    installSystemSettings(settings);
    test_support::StandardOutputCapture output;
    runHall();
    bool pressed = false;
    const test_support::FramesWhileWaiting run =
        test_support::runFramesUntil([&] { return pressed && tip() == kNoNetwork; },
                                     [&] {
                                         if (pressed) {
                                             advanceFrames(1);
                                         } else {
                                             pressed = true;
                                             pressSignIn();  // its two frames count as one here
                                         }
                                     });
    ASSERT_TRUE(run.done) << "no network tip";
    // The verdict is that frames kept coming while the server was tried (a held loop runs none
    // between the press and the tip); the longest frame is only reported.
    EXPECT_GT(run.frames, 2) << "the attempt ended inside the press; the longest frame took "
                             << run.longest.count() << " ms";
    expectSignInPanel();
    EXPECT_FALSE(hall->isConnected());
    EXPECT_NE(output.text().find("can't connect to 127.0.0.1: Connection timed out"),
              std::string::npos);
    expectTipFor(kNoNetwork, 2.0);
}

TEST_F(SessionTest, AServerThatGoesOrFallsSilentBeforeAnsweringGivesTheSignInPanelBack) {
    struct Case {
        const char* name;
        void (*act)(PeerConnection&);
        double wait;  // seconds of silence before the hall gives up
    };
    const std::vector<Case> cases = {
        {"close", [](PeerConnection& p) { p.close(); }, 0},
        {"reset", [](PeerConnection& p) { p.abort(); }, 0},
        {"silence", [](PeerConnection&) {}, LoginLayer::kLogonReplySeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetUser();  // else the new hall signs in again by itself
        runHall();
        signIn();
        ASSERT_TRUE(accept());
        c.act(*peer);
        if (c.wait > 0) {
            advance(c.wait - 0.5);
            EXPECT_EQ(tip(), "(ring)");
            advance(0.55);
            EXPECT_TRUE(peer->waitForClientClose(test_support::kWatchdog));
        } else {
            deliverClose();
        }
        expectSignInPanel();
        EXPECT_FALSE(hall->isConnected());
        expectTipFor(kNoNetwork, 2.0);
    }
}

TEST_F(SessionTest, AServerThatGoesAfterAcceptingLeavesTheHallSignedIn) {
    runHall();
    signIn();
    ASSERT_TRUE(accept());
    send(kLogonMain, kLogonSuccessSub, logonSuccessBody(reply()));
    deliver();
    peer->close();
    deliverClose();
    EXPECT_TRUE(onLayer("mainPanel"));
    EXPECT_FALSE(hall->isConnected());
    EXPECT_EQ(tip(), "(no tip)");
}

TEST_F(SessionTest, ReplyItemsAreCutToTheirFieldsAndUnknownOnesOnlyLogged) {
    runHall();
    signIn();
    ASSERT_TRUE(accept());
    std::string longName;
    for (int i = 0; i < 20; ++i) longName += "中";  // 40 bytes of GBK, 60 of UTF-8
    servers::LogonSuccess success;
    success.userId = 5;
    success.items = {nicknameItem(longName), mobileItem("1380013800099"), rawItem(14, {1, 2}),
                     rawItem(99, {7})};
    LogonItem pastTheEnd = scoreItem(999);
    pastTheEnd.declaredSize = 200;
    success.items.push_back(pastTheEnd);

    test_support::StandardOutputCapture log;
    send(kLogonMain, kLogonSuccessSub, logonSuccessBody(success));
    deliver();
    const std::string text = log.text();

    const GlobalUserData* user = GlobalUserData::Instance();
    EXPECT_EQ(user->m_strNickname, longName.substr(0, 30));  // ten whole characters
    EXPECT_EQ(user->m_strPhone, "13800138000");
    EXPECT_EQ(user->m_lScore, 0);  // the item that runs past the body is not read
    EXPECT_NE(text.find("SUB_GP_LOGON_SUCCESS5"), std::string::npos);
    EXPECT_NE(text.find("SUB_GP_LOGON_SUCCESS7 99"), std::string::npos);
    EXPECT_TRUE(onLayer("mainPanel"));
}

TEST_F(SessionTest, MisSizedRecordsAreLoggedStrayMainsIgnoredAndAnUnknownLogonSubEndsIt) {
    runHall();
    signIn();
    ASSERT_TRUE(accept());
    test_support::StandardOutputCapture log;
    send(kListMain, kListTypeSub, std::vector<std::uint8_t>(39));
    send(kListMain, kListProcessSub, std::vector<std::uint8_t>(97));
    send(kSystemMain, kSystemVersionSub, std::vector<std::uint8_t>(3));
    send(7, 1, std::vector<std::uint8_t>(4));
    send(kListMain, kListServerSub, std::vector<std::uint8_t>(65));
    deliver(5);
    EXPECT_TRUE(hall->isConnected());
    send(kLogonMain, 103, std::vector<std::uint8_t>(4));
    deliver();
    EXPECT_TRUE(peer->waitForClientClose(test_support::kWatchdog));
    const std::string text = log.text();
    for (const char* line :
         {"__Err tagGameType size=40 len=39", "__Err tagGameProcess size=96 len=97",
          "__Err CMD_GP_Version size=2 len=3", "登录主消息存在！", "获取房间列表错误！",
          "登录主消息不存在！"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    advanceFrames(2);
    expectSignInPanel();
}

TEST_F(SessionTest, EachRoomListReplacesTheSixListsWithItsKnownRooms) {
    runHall();
    signIn();
    ASSERT_TRUE(accept());
    send(kLogonMain, kLogonSuccessSub, logonSuccessBody(reply(100000)));
    std::vector<RoomEntry> first = everyRoom();
    first.push_back(room(200, 0, 50));  // another game
    RoomEntry oddName = room(kClassicKind, 0, 51);
    oddName.name = "abc-room";
    first.push_back(oddName);
    send(kListMain, kListServerSub, roomListBodies(first).front());
    deliver(2);
    const RoomLists& lists = hall->roomLists();
    for (int ruleSet = 0; ruleSet < kRuleSetCount; ++ruleSet) {
        for (int k = 0; k < kRoomClassCount; ++k) {
            SCOPED_TRACE(testing::Message() << "rule set " << ruleSet << " class " << k);
            ASSERT_EQ(lists[ruleSet][k].size(), 1u);
            EXPECT_EQ(lists[ruleSet][k][0].wServerID, 1 + ruleSet * 3 + k);
        }
    }

    send(kListMain, kListServerSub, roomListBodies({room(kRegionalKind, 2, 9)}).front());
    deliver();
    EXPECT_TRUE(lists[0][0].empty());
    ASSERT_EQ(lists[1][2].size(), 1u);
    EXPECT_EQ(lists[1][2][0].wServerID, 9);
    EXPECT_EQ(std::string(lists[1][2][0].szServerName), "gjf-room9");
}

TEST_F(SessionTest, AHallReplacedInTheMiddleOfASessionClosesItAndHearsNothingMore) {
    runHall();
    signIn();
    ASSERT_TRUE(accept());
    director->replaceScene(engine::Scene::create());
    advanceFrames(2);
    EXPECT_EQ(runningHall(), nullptr);
    hall = nullptr;
    EXPECT_TRUE(peer->waitForClientClose(test_support::kWatchdog));
    peer->send(kLogonMain, kLogonSuccessSub, logonSuccessBody(reply()));
    advanceFrames(3);
    EXPECT_EQ(GlobalUserData::Instance()->m_strNickname, "");
}

// A login server that repeats the accepted logon must not reach the disk with each copy: the
// sign-in is stored (user settings and credential store) once per session, and one frame
// handles the whole flood.
TEST_F(SessionTest, AFloodOfAcceptedLogonsStoresTheSignInOnceAndKeepsTheFrameShort) {
    constexpr std::size_t kFlood = 500;
    runHall();
    signIn();
    ASSERT_TRUE(accept());
    const std::string settingsFile = engine::UserDefault::getInstance()->getStoreFilePath();
    ASSERT_FALSE(settingsFile.empty());
    const std::size_t slash = settingsFile.rfind('/');
    RenamesInto writes(settingsFile.substr(0, slash), settingsFile.substr(slash + 1));

    const std::vector<std::uint8_t> body = logonSuccessBody(reply());
    for (std::size_t i = 0; i < kFlood; ++i) send(kLogonMain, kLogonSuccessSub, body);
    ASSERT_TRUE(test_support::waitFor("the flood to reach the socket's queue", [&] {
        return hall->socket()->queueStats().packets >= kFlood;
    }));
    // The counts of writes are the verdict (the flood once wrote to the disk with each reply,
    // which made one frame of a sanitized build last 43 s).
    advanceFrames(1);
    EXPECT_EQ(hall->socket()->queueStats().packets, 0u) << "the frame left replies unhandled";

    EXPECT_EQ(writes.count(), 1) << "the user's settings were written more than once";
    EXPECT_EQ(std::count(store->calls.begin(), store->calls.end(), "set bob"), 1)
        << "the sign-in was stored more than once";
    EXPECT_TRUE(onLayer("mainPanel"));
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(LoginLayer::kUsernameKey),
              kAccount);
}

TEST_F(SessionTest, TheLogNeverHoldsThePasswordItsDigestOrTheMachineSerial) {
    const std::string serial = "0123456789ABCDEF0123456789ABCDEF01234567";
    Native_natv::sharedInstance()->setConfiguredDeviceIdentifier(serial);
    const std::string password = "Pa55-word";
    test_support::StandardOutputCapture log;
    runHall();
    signIn(kAccount, password);
    ASSERT_TRUE(accept());
    const LogonRequest request = readLogonRequest(*logon);
    EXPECT_EQ(request.serialHead, serial.substr(0, 11));
    EXPECT_EQ(request.serialPieces[0], 0x0123456u);
    EXPECT_EQ(request.serialPieces[1], 0x789ABCDu);
    EXPECT_EQ(request.serialPieces[2], 0xEF01234u);
    serveSuccess(reply(), everyRoom());
    EXPECT_TRUE(peer->waitForClientClose(test_support::kWatchdog));
    advanceFrames(2);

    tagMachineID id;
    buildMachineId(serial.c_str(), &id);
    char idText[MACHINE_ID_TEXT_SIZE];
    machineIdToString(id, idText);
    const std::string text = log.text();
    EXPECT_NE(text.find("连接成功"), std::string::npos);
    for (const std::string& secret :
         {password, request.passwordDigest, serial.substr(0, 11), std::string(idText)}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << "the log holds " << secret;
    }
}

}  // namespace
