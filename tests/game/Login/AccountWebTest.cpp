// The hall against the local account interface over HTTPS on the loopback interface, through
// the process's HTTP client with its certificate pinned and its cookies on: a registration
// through the code picture, its session cookie and the SMS code; each request's own time-out;
// replies the server spoils; and a hall replaced while a reply and a picture are on their
// way.
//
// The replies come in real time while the test plays the main thread, so each test waits on
// what it needs (a picture shown, a tip, a log line), the wall clock only a watchdog. Only the
// test of the time-outs sends with the hall's own; the others give every request the watchdog
// as its time-out, so a handshake that a loaded machine makes slow is not taken for a server
// that does not answer.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "game/Login/AccountInterface.h"
#include "game/Login/AccountRequests.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/NetImage.h"
#include "game/Login/Tips.h"
#include "game/Net/GlobalUserData.h"
#include "servers/AccountBook.h"
#include "servers/AccountServer.h"
#include "tests/game/Login/AccountTestSupport.h"
#include "tests/game/Login/HallTest.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/StateWait.h"

namespace {

using account_test::tipText;
using engine::network::HttpClient;
using engine::network::HttpResponse;
using servers::AccountScriptedReply;
using Behaviour = servers::AccountScriptedReply::Behaviour;

using test_support::kWatchdog;
using test_support::waitFor;

constexpr const char* kPhone = "13800138000";

// The hall's requests through the process's HTTP client, as the hall sends them, with the
// watchdog as their time-out.
void sendWithTheWatchdogAsTimeOut(engine::network::HttpRequest* request, int /*timeoutSeconds*/,
                                  bool immediate) {
    HttpClient* client = HttpClient::getInstance();
    client->setSSLVerification(accountCaFile());
    client->setTimeoutForConnect(
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(kWatchdog).count()));
    if (immediate) {
        client->sendImmediate(request);
    } else {
        client->send(request);
    }
}

class AccountWebTest : public hall_test::HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        if (HasFatalFailure()) return;
        servers::AccountServer::Options options;
        options.certificateDirectory = scratch.path("certificates");
        std::filesystem::create_directories(options.certificateDirectory);
        server = std::make_unique<servers::AccountServer>(book, options);
        ASSERT_TRUE(server->start());
        installAccountInterface(server->endpoint(), server->caFile());
        setAccountSender(sendWithTheWatchdogAsTimeOut);
        HttpClient::getInstance()->enableCookies(scratch.path("cookies.txt").c_str());
        hall = runHall();
        ASSERT_NE(hall, nullptr);
    }

    void TearDown() override {
        // The client first: its threads end before the server goes.
        HttpClient::destroyInstance();
        setAccountSender({});
        if (server) server->stop();
        clearAccountInterface();
        account_test::forgetUser();
        HallTest::TearDown();
    }

    // Plays the main thread until `done`, a sixtieth of a second of the game's clock a turn.
    static ::testing::AssertionResult pumpUntil(const std::string& what,
                                                const std::function<bool()>& done) {
        return waitFor(what, done, [] {
            engine::Director::getInstance()->getScheduler()->update(1.0f / 60);
            engine::MainThreadQueue::getInstance().runPending();
        });
    }

    engine::ui::EditBox* box(int index) const { return hall->editBoxes().at(index); }
    void press(void (LoginLayer::*handler)(engine::Ref*), int tag) {
        const engine::RefPtr<engine::Node> item(engine::Node::create());
        item->setTag(tag);
        (hall->*handler)(item.get());
    }
    bool tipShows(const std::string& text) const { return tipText(hall) == text; }

    servers::AccountBook book;
    std::unique_ptr<servers::AccountServer> server;
    LoginLayer* hall = nullptr;
};

// The boxes of LoginLayer::editBoxes() these tests type into.
enum {
    kRegAccount = 2,
    kRegNickname,
    kRegPassword,
    kRegPasswordAgain,
    kRegPhone,
    kRegImageCode,
    kRegSmsCode
};

TEST_F(AccountWebTest, RegistersThroughTheCodePictureItsSessionAndTheSmsCode) {
    hall->onRegClicked(nullptr);
    NetImage* picture = hall->regCodeImage();
    ASSERT_TRUE(
        pumpUntil("the code picture shown", [&] { return picture->shownNode() != nullptr; }));
    const std::string captcha = server->lastCaptcha();
    ASSERT_EQ(captcha.size(), 4u);

    box(kRegPhone)->setText(kPhone);
    box(kRegImageCode)->setText(captcha.c_str());
    press(&LoginLayer::onCloseRegClicked, LoginLayer::kRequestRegistrationCode);
    ASSERT_TRUE(pumpUntil("the server's SMS code",
                          [&] { return server->lastSmsCode(kPhone).has_value(); }));
    ASSERT_TRUE(pumpUntil("the SMS request's tip", [&] { return tipText(hall) != "(no tip)"; }));
    const std::string sms = *server->lastSmsCode(kPhone);

    box(kRegAccount)->setText("player01");
    box(kRegNickname)->setText("玩家一");
    box(kRegPassword)->setText("secret&01");
    box(kRegPasswordAgain)->setText("secret&01");
    box(kRegSmsCode)->setText(sms.c_str());
    press(&LoginLayer::onRegOKClicked, 31);
    ASSERT_TRUE(pumpUntil("the registration panel closed", [&] {
        return hall->boundNode("regPanel")->getParent() == nullptr;
    })) << tipText(hall);

    const std::optional<servers::Account> account = book.find("player01");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->nickname, "玩家一");
    EXPECT_EQ(account->telephone, kPhone);
    // The password with its "&" arrived whole.
    EXPECT_TRUE(book.authenticate(account->userId, "secret&01"));
    GlobalUserData* user = GlobalUserData::Instance();
    EXPECT_EQ(user->m_strAccount, "player01");
    EXPECT_EQ(user->m_strNickname, "玩家一");
    EXPECT_EQ(user->m_dwUserID, account->userId);
    EXPECT_EQ(user->m_strPassword, "secret&01");

    // The SMS request carried the session the code picture's reply set.
    bool sawPrereg = false;
    for (const servers::AccountRequestRecord& record : server->requests()) {
        if (record.action != "prereg") continue;
        sawPrereg = true;
        EXPECT_FALSE(record.session.empty());
    }
    EXPECT_TRUE(sawPrereg);
}

TEST_F(AccountWebTest, EachRequestKeepsTheTimeOutItWasSentWith) {
    AccountScriptedReply slow;
    slow.behaviour = Behaviour::Reply;
    slow.result = true;
    slow.info = "slow";
    // What is judged is each request's outcome, not its time. The time-outs are libcurl's, on
    // the machine's clock, so the server's reply is held on that clock too: far from both
    // time-outs (5 s past the registration's 3 s, 7 s before the report's 15 s), so that neither
    // a handshake slowed by a loaded machine nor a thread scheduled late can move a reply to the
    // other side of one.
    slow.delay = std::chrono::seconds(8);
    server->script("orderStatus", slow);
    server->script("reg", slow);
    struct Outcome {
        bool called = false;
        bool succeed = false;
    };
    auto status = std::make_shared<Outcome>();
    auto registration = std::make_shared<Outcome>();
    const auto record = [](std::shared_ptr<Outcome> outcome) {
        return [outcome](HttpClient*, HttpResponse* response) {
            outcome->called = true;
            outcome->succeed = response->isSucceed();
        };
    };
    // The report waits 8 s within its 15 s; the registration queued behind it has 3 s of its
    // own, whatever the report was sent with.
    setAccountSender({});
    requestOrderStatus(record(status), server->endpoint(), 1001, 42, 6, 60000, 1, true, "tx",
                       "receipt");
    requestReg(record(registration), server->endpoint(), "player02", "二", "secret02", 0, 0, "",
               "");
    ASSERT_TRUE(pumpUntil("both replies", [&] { return status->called && registration->called; }));
    EXPECT_TRUE(status->succeed);
    EXPECT_FALSE(registration->succeed);
}

TEST_F(AccountWebTest, SpoiledRepliesShowTheirTipWithOneLogLine) {
    const struct {
        Behaviour behaviour;
        const char* tip;
    } cases[] = {
        {Behaviour::CloseWithoutReply, "无法连接网络，请稍后再试..."},
        {Behaviour::BadJson, "登录失败，用户名不存在或者密码错误！"},
        {Behaviour::WrongMemberTypes, "登录失败，用户名不存在或者密码错误！"},
    };
    GlobalUserData* user = GlobalUserData::Instance();
    user->m_strUserID = "42";
    user->m_strPassword = "secret1";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tip);
        AccountScriptedReply spoiled;
        spoiled.behaviour = c.behaviour;
        server->script("changeavatar", spoiled);
        ::removeTip(hall);
        test_support::StandardOutputCapture log;
        press(&LoginLayer::onRegOKClicked, 32);
        ASSERT_TRUE(pumpUntil(std::string("the tip ") + c.tip, [&] { return tipShows(c.tip); }))
            << tipText(hall);
        int hallLines = 0;
        for (const std::string& line : log.lines()) {
            if (line.rfind("LoginLayer:", 0) == 0) ++hallLines;
        }
        EXPECT_EQ(hallLines, c.behaviour == Behaviour::CloseWithoutReply ? 0 : 1) << log.text();
        EXPECT_EQ(user->m_strPassword, "secret1");
        server->clearScripts();
    }
}

// The hall replaced while a registration's reply and a code picture are on their way: both
// are dropped when they come, and nothing reaches the layer or the picture that are gone.
TEST_F(AccountWebTest, RepliesThatComeAfterTheHallIsGoneAreDropped) {
    AccountScriptedReply late;
    late.behaviour = Behaviour::Serve;
    late.delay = std::chrono::milliseconds(400);
    server->script("getcode", late);
    AccountScriptedReply refused;
    refused.behaviour = Behaviour::Reply;
    refused.info = "帐号已存在";
    refused.delay = std::chrono::milliseconds(400);
    server->script("reg", refused);

    hall->onRegClicked(nullptr);
    box(kRegAccount)->setText("player03");
    box(kRegNickname)->setText("三");
    box(kRegPassword)->setText("secret03");
    box(kRegPasswordAgain)->setText("secret03");
    press(&LoginLayer::onRegOKClicked, 31);

    test_support::StandardOutputCapture log;
    test_support::runSceneNow(engine::Scene::create());
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    hall = nullptr;
    ASSERT_TRUE(pumpUntil("both late replies dropped", [&] {
        const std::string text = log.text();
        return text.find("LoginLayer: an account reply arrived after the hall was gone") !=
                   std::string::npos &&
               text.find("NetImage: a code picture arrived after its image was released") !=
                   std::string::npos;
    })) << log.text();
}

}  // namespace
