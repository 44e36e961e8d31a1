// The account interface over real HTTPS, met by the engine's own HttpClient with the server's
// authority pinned: the code picture and its session cookie, registration and a logon on the
// login server with the new account, every action, encoded and raw values, the store's
// verification, the pages, the scripted failures, and what is recorded and logged.

#include "servers/AccountServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/renderer/Image.h"
#include "game/Net/MachineId.h"
#include "servers/AccountReceipt.h"
#include "servers/LoginServer.h"
#include "tests/servers/AccountClient.h"
#include "tests/servers/AccountSamples.h"
#include "tests/servers/LoginClient.h"
#include "tests/support/EngineContext.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/TestCipherSettings.h"

namespace {

using servers::AccountScriptedReply;
using servers::AccountServer;
using servers_test::AccountAnswer;
using servers_test::AccountClient;
using servers_test::formEncode;
using Behaviour = AccountScriptedReply::Behaviour;

// The default telephone of registerAccount, so each registered account already has a bound number.
constexpr const char* kPhone = "13800138000";

using account_samples::base64;

// Builds the plain text a receipt decodes to. Callers wrap it with base64 before it travels, and
// the trailing quantity line is carried along with the three fields the server reads.
std::string receiptFor(const std::string& environment, const std::string& transaction,
                       const std::string& product) {
    return "\"environment\" = \"" + environment + "\";\n\"transaction-id\" = \"" + transaction +
           "\";\n\"product-id\" = \"" + product + "\";\n\"quantity\" = \"1\";\n";
}

class AccountServerTest : public test_support::EngineTest {
  protected:
    // Each test gets a fresh server over an empty book, with its certificates in the scratch
    // directory. The client pins the server's authority and keeps cookies in a scratch file, so
    // the session cookie of a code picture goes out with later requests. The store products and
    // the service telephone are the values the receipts and the service page rely on.
    void SetUp() override {
        EngineTest::SetUp();
        AccountServer::Options options;
        options.certificateDirectory = scratch.path();
        options.rules.storeProducts = {"p61", "p62", "p63", "p64"};
        options.servicePhone = "400-100-2000";
        server = std::make_unique<AccountServer>(book, options);
        ASSERT_TRUE(server->start());
        client = std::make_unique<AccountClient>(server->caFile(), scratch.path("cookieFile.txt"));
    }
    void TearDown() override {
        // Teardown runs in the reverse order of setup: the client, then the server, and the engine
        // context last, because the client is driven through the engine's scheduler.
        client.reset();
        server.reset();
        EngineTest::TearDown();
    }

    AccountAnswer act(const std::string& body, bool immediate = false) {
        return client->action(server->endpoint(), body, immediate);
    }

    // A fresh code picture; the cookie of its session stays with the client.
    std::string fetchCaptcha() {
        // The picture goes out with immediate set. The code drawn in it is read from the server
        // through lastCaptcha rather than from the image.
        const servers_test::HttpOutcome picture =
            client->post(server->endpoint(), "doaction=getcode&rand=77", true);
        EXPECT_TRUE(picture.succeed) << picture.error;
        return server->lastCaptcha();
    }

    // Registers `name` through the code picture and an SMS code, as the hall does.
    AccountAnswer registerAccount(const std::string& name, const std::string& password,
                                  const std::string& phone = kPhone) {
        // Registration follows the hall's order: a picture to open the session, prereg with its
        // code to send an SMS, and then reg with that SMS code.
        const std::string code = fetchCaptcha();
        const AccountAnswer pre =
            act("doaction=prereg&MobilePhone=" + phone + "&checkStr=" + code + "&rand=5", true);
        EXPECT_TRUE(pre.result()) << pre.outcome.body;
        // If no SMS was sent, reg carries an empty code and is refused.
        const std::string sms = server->lastSmsCode(phone).value_or("");
        return act("nickname=" + formEncode(name + "的昵称") + "&doaction=reg&password=" +
                   formEncode(password) + "&faceid=3&gender=1&username=" + formEncode(name) +
                   "&captcha=" + sms + "&MobilePhone=" + phone + "&rand=42");
    }

    test_support::ScratchDirectory scratch;
    servers::AccountBook book;
    std::unique_ptr<AccountServer> server;
    std::unique_ptr<AccountClient> client;
};

}  // namespace

TEST_F(AccountServerTest, RegistersThroughTheCodeCookieAndSmsAndTheAccountSignsIn) {
    const servers_test::HttpOutcome picture =
        client->post(server->endpoint(), "doaction=getcode&rand=12", true);
    ASSERT_TRUE(picture.succeed) << picture.error;
    EXPECT_EQ(200, picture.code);
    EXPECT_NE(std::string::npos, picture.header.find("Content-Type: image/png"));
    // The session cookie is named ddzsid, and it must carry the API path together with the Secure
    // and HttpOnly attributes.
    const std::size_t cookieAt = picture.header.find("Set-Cookie: ddzsid=");
    ASSERT_NE(std::string::npos, cookieAt) << picture.header;
    EXPECT_NE(std::string::npos, picture.header.find("; Path=/api/; Secure; HttpOnly", cookieAt));
    engine::Image image;
    // The picture's body must decode as a 100 x 40 image.
    ASSERT_TRUE(image.initWithImageData(reinterpret_cast<const unsigned char*>(picture.body.data()),
                                        static_cast<ssize_t>(picture.body.size())));
    EXPECT_EQ(100, image.getWidth());
    EXPECT_EQ(40, image.getHeight());

    const AccountAnswer pre = act(std::string("doaction=prereg&MobilePhone=") + kPhone +
                                      "&checkStr=" + server->lastCaptcha() + "&rand=5",
                                  true);
    ASSERT_TRUE(pre.result()) << pre.outcome.body;
    EXPECT_EQ("prereg", std::string((*pre.json)["action"].GetString()));
    // The recorded prereg holds a session, and that session must be the value the picture's
    // Set-Cookie header gave, so the cookie travelled with the request.
    const servers::AccountRequestRecord carried = server->requests().back();
    EXPECT_FALSE(carried.session.empty());
    EXPECT_NE(std::string::npos, picture.header.find("ddzsid=" + carried.session + ";"));
    ASSERT_EQ(1u, server->sentSms().size());
    EXPECT_EQ(kPhone, server->sentSms()[0].telephone);
    EXPECT_EQ(4u, server->sentSms()[0].code.size());

    // A space and '&' inside the values go out form-encoded. The login below uses the plain
    // password, so the server must have decoded them.
    const AccountAnswer reg = act(
        "nickname=" + formEncode("新 玩家") + "&doaction=reg&password=" + formEncode("pa&ss word") +
        "&faceid=7&gender=1&username=player01&captcha=" + server->sentSms()[0].code +
        "&MobilePhone=" + kPhone + "&rand=99");
    ASSERT_TRUE(reg.result()) << reg.outcome.body;
    EXPECT_EQ("reg", std::string((*reg.json)["action"].GetString()));
    for (const char* member :
         {"Nickname", "Accounts", "UserID", "FaceID", "Gender", "Score", "InsureScore"})
        EXPECT_TRUE((*reg.json)["info"][member].IsString()) << member;
    EXPECT_EQ("新 玩家", reg.infoMember("Nickname"));
    EXPECT_EQ("player01", reg.infoMember("Accounts"));
    EXPECT_EQ("7", reg.infoMember("FaceID"));

    // The shared book: the login server signs the new account in.
    const PacketCipherSettings cipher = test_support::makeTestCipherSettings();
    // The login server shares the book, so the account registered over HTTPS signs in through the
    // login protocol.
    servers::LoginServer login(cipher, book);
    ASSERT_TRUE(login.start());
    servers_test::LoginClient player(cipher);
    ASSERT_TRUE(player.connect(login.port()));
    ASSERT_TRUE(player.sendLogon("player01", "pa&ss word"));
    // Waits for the logon reply, which readClientLogonReply then decodes from the message's body.
    ASSERT_TRUE(player.pumpUntilReceived(1, 100));
    const servers_test::ClientLogonReply logon =
        servers_test::readClientLogonReply(player.find(1, 100)->body);
    EXPECT_EQ("新 玩家", logon.nickname);
    EXPECT_EQ(reg.infoMember("UserID"), std::to_string(logon.userId));
    // The telephone bound at registration comes back in the logon reply.
    EXPECT_EQ(kPhone, logon.mobile);
    player.close();
}

TEST_F(AccountServerTest, CodeChecksNeedTheSessionOfTheirPicture) {
    ASSERT_TRUE(registerAccount("player02", "secret1").result());
    // Its cookie file is empty, so this client sends no session cookie.
    AccountClient cookieless(server->caFile(), "");
    struct Case {
        const char* what;
        AccountClient* sender;
        bool newPicture;
        const char* code;  // null: the picture's own
        bool accepted;
    };
    // The cases run in order and depend on one another. The second case fetches no picture and
    // resends the code the first case used up. The fourth case fetches its own picture, but
    // without the cookie the server cannot tie the code to it.
    const Case cases[] = {
        {"the picture's code with its cookie", client.get(), true, nullptr, true},
        {"the same code again: used up", client.get(), false, nullptr, false},
        {"a wrong code", client.get(), true, "99999", false},
        {"the right code without the cookie", &cookieless, true, nullptr, false},
    };
    std::string shown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.newPicture) {
            ASSERT_TRUE(
                c.sender->post(server->endpoint(), "doaction=getcode&rand=1", true).succeed);
            shown = server->lastCaptcha();
        }
        const AccountAnswer sent = c.sender->action(
            server->endpoint(), "account=player02&doaction=prerest_password&checkStr=" +
                                    std::string(c.code ? c.code : shown) + "&rand=3");
        EXPECT_EQ(c.accepted, sent.result()) << sent.outcome.body;
        if (c.accepted) {
            // The message masks the telephone, showing its first four and last three digits.
            EXPECT_EQ("短信验证码已发送至1380****000，请注意查收！", sent.info());
        }
    }
    // Two SMS were sent: the prereg during registration and the reset in the first case. No
    // refused case sent one.
    EXPECT_EQ(2u, server->sentSms().size());  // registration's and the accepted reset's
}

TEST_F(AccountServerTest, EncodedAndRawValuesReadBackAlike) {
    // The password contains every character the form encoding escapes, plus a space.
    ASSERT_TRUE(registerAccount("player03", "p&ss+w=rd?#%/ 1").result());
    const std::string userId = std::to_string(book.find("player03")->userId);
    struct Case {
        const char* what;
        std::string body;
        bool accepted;
    };
    // Every byte as %XX, the hall's own encoding, and the same values raw where the form's
    // characters allow it.
    std::string everyByte;
    // Escapes every byte, letters included, as lower-case %xx.
    for (const unsigned char c : std::string("p&ss+w=rd?#%/ 1")) {
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02x", c);
        everyByte += escape;
    }
    const Case cases[] = {
        {"every byte escaped",
         "doaction=changeavatar&userid=%3" + userId.substr(0, 1) + userId.substr(1) +
             "&password=" + everyByte + "&faceid=5&rand=1",
         true},
        {"the hall's encoding",
         "doaction=changeavatar&userid=" + userId + "&password=" + formEncode("p&ss+w=rd?#%/ 1") +
             "&faceid=6&rand=2",
         true},
        {"raw: the '&' splits the password",
         "doaction=changeavatar&userid=" + userId + "&password=p&ss+w=rd?#%/ 1&faceid=7&rand=3",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.accepted, act(c.body).result());
    }
    // The first case set face 5 and the second set 6. The raw case was refused, so 6 remains.
    EXPECT_EQ(6, book.find("player03")->face);

    // Raw and encoded values without the form's own characters read back the same.
    act("doaction=order&userid=" + userId + "&money=12&score=12000&pid=62&KindID=218");
    act("doaction=order&userid=%3" + userId.substr(0, 1) + userId.substr(1) +
        "&money=%31%32&score=12000&pid=6%32&KindID=218");
    const auto records = server->requests();
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[records.size() - 2].fields, records.back().fields);
}

TEST_F(AccountServerTest, EveryActionAnswersOverHttps) {
    ASSERT_TRUE(registerAccount("player04", "secret1").result());
    const std::string user = std::to_string(book.find("player04")->userId);
    const std::string other = "13900139000";
    // Each call fetches a new picture, because a code is good only once.
    const auto withCaptcha = [this](const std::string& body) {
        return act(body + "&checkStr=" + fetchCaptcha() + "&rand=9");
    };
    const auto smsFor = [this](const std::string& phone) {
        return server->lastSmsCode(phone).value_or("");
    };

    EXPECT_TRUE(act("doaction=changeavatar&userid=" + user + "&password=secret1&faceid=12&rand=1")
                    .result());
    EXPECT_FALSE(
        act("doaction=changeavatar&userid=" + user + "&password=wrong1&faceid=1&rand=1").result());
    EXPECT_EQ(12, book.find("player04")->face);

    // A wrong old password is refused with the server's message, and the password stays secret1
    // for the next request.
    const AccountAnswer wrongOld =
        act("userid=" + user +
            "&doaction=change_password&password=nope99&newpassword=" + "secret2&rand=1");
    EXPECT_FALSE(wrongOld.result());
    EXPECT_EQ("原密码错误，请重新输入！", wrongOld.info());
    const AccountAnswer changed =
        act("userid=" + user +
            "&doaction=change_password&password=secret1&newpassword=" + "secret2&rand=1");
    EXPECT_TRUE(changed.result());
    EXPECT_EQ("密码修改成功！", changed.info());

    // Binding: the account came with a number, so a new one brings no coins.
    EXPECT_TRUE(
        withCaptcha("userid=" + user + "&doaction=prebindingmb&password=secret2&phonenum=" + other)
            .result());
    // The SMS code was sent to the new number during prebindingmb, so it is read back for `other`.
    const AccountAnswer bound =
        act("userid=" + user + "&doaction=bindingmb&password=secret2" + "&phonenum=" + other +
            "&authcode=" + smsFor(other) + "&rand=1");
    ASSERT_TRUE(bound.result()) << bound.outcome.body;
    ASSERT_TRUE((*bound.json)["coin"].IsInt64());
    EXPECT_EQ(0, (*bound.json)["coin"].GetInt64());
    // Binding replaces the stored telephone.
    EXPECT_EQ(other, book.find("player04")->telephone);

    // A reset is asked for by account name, and its SMS goes to the bound number, which is now
    // `other`.
    EXPECT_TRUE(withCaptcha("account=player04&doaction=prerest_password").result());
    // The code chosen always differs from the real one: "2222" when the real one is "1111", and
    // "1111" otherwise. The next request succeeds with the real code, so a wrong attempt does not
    // use the code up.
    EXPECT_FALSE(act("account=player04&doaction=rest_password&authcode=" +
                     std::string(smsFor(other) == "1111" ? "2222" : "1111") +
                     "&newpassword=secret3&rand=1")
                     .result());
    EXPECT_TRUE(act("account=player04&doaction=rest_password&authcode=" + smsFor(other) +
                    "&newpassword=secret3&rand=1")
                    .result());
    EXPECT_TRUE(book.authenticate(book.find("player04")->userId, "secret3"));

    const AccountAnswer order =
        act("userid=" + user + "&doaction=order&money=18&score=18000&pid=63&KindID=218");
    ASSERT_TRUE(order.result());
    EXPECT_EQ("63", order.infoMember("pid"));
    const std::string orderId = order.infoMember("orderid");
    ASSERT_FALSE(orderId.empty());
    const std::int64_t before = book.find("player04")->coins;
    // Base64 text holds '+', '/' and '=', so it must be form-encoded before it goes into the body.
    const std::string receipt = base64(receiptFor("Sandbox", "T-1", "p63"));
    const AccountAnswer reported =
        act("pid=1003&userid=" + user + "&money=18&score=18000&orderid=" + orderId +
            "&doaction=orderStatus&sandox=1&identifier=T-1&dataUsed=" + formEncode(receipt));
    ASSERT_TRUE(reported.result()) << reported.outcome.body;
    // The reported Score is the new balance: the coins before plus the order's score of 18000.
    EXPECT_EQ(std::to_string(before + 18000), reported.infoMember("Score"));
    EXPECT_EQ("0", reported.infoMember("InsureScore"));

    // This request carries only a money amount, yet the final balance expects 50 to credit 50000
    // coins.
    const AccountAnswer payment =
        act("doaction=wxorder&userid=" + user + "&money=50&KindID=218", true);
    ASSERT_TRUE(payment.result()) << payment.outcome.body;
    for (const char* member :
         {"appid", "partnerid", "prepayid", "package", "noncestr", "timestamp", "sign", "orderid"})
        EXPECT_FALSE(payment.infoMember(member).empty()) << member;
    const AccountAnswer confirmed =
        act("doaction=wxorderStatus&userid=" + user + "&orderid=" + payment.infoMember("orderid"),
            true);
    EXPECT_TRUE(confirmed.result());
    EXPECT_EQ("wxorderStatus", std::string((*confirmed.json)["action"].GetString()));
    EXPECT_EQ(before + 18000 + 50000, book.find("player04")->coins);

    // An action the server does not know is refused, but its name is still echoed back.
    const AccountAnswer unknown = act("doaction=login&rand=1");
    EXPECT_FALSE(unknown.result());
    EXPECT_EQ("login", std::string((*unknown.json)["action"].GetString()));
}

TEST_F(AccountServerTest, TheDeviceOfTheLastLogonMayResetThePassword) {
    ASSERT_TRUE(registerAccount("player05", "secret1").result());
    const PacketCipherSettings cipher = test_support::makeTestCipherSettings();
    servers::LoginServer login(cipher, book);
    ASSERT_TRUE(login.start());
    servers_test::LoginClient player(cipher);
    ASSERT_TRUE(player.connect(login.port()));
    ASSERT_TRUE(player.sendLogon("player05", "secret1"));
    // The logon through the login server stores the serial of the device that LoginClient reports.
    ASSERT_TRUE(player.pumpUntilReceived(1, 102));
    player.close();

    // The serial the hall sends, made by the client's own code from the same device.
    tagMachineID id;
    buildMachineId(servers_test::kSerial, &id);
    char serial[64] = {};
    machineIdToString(id, serial);
    // Thirty-two 'A's form a serial that is asserted to differ from the device's own, so this
    // reset must be refused.
    const std::string other(32, 'A');
    ASSERT_NE(other, serial);
    const AccountAnswer stranger =
        act("account=player05&doaction=machinereset_password&newpassword=secret2&machineserial=" +
            other + "&rand=1");
    EXPECT_FALSE(stranger.result());
    const AccountAnswer own =
        act("account=player05&doaction=machinereset_password&newpassword=secret2&machineserial=" +
            std::string(serial) + "&rand=1");
    EXPECT_TRUE(own.result()) << own.outcome.body;
    // Only the request carrying the device's own serial changed the password.
    EXPECT_TRUE(book.authenticate(book.find("player05")->userId, "secret2"));
}

TEST_F(AccountServerTest, ScriptedActionsMisbehaveAsToldAndChangeNothing) {
    // The client gives up on a silent server after a second; every other exchange has the
    // patient time-out, so no reply races the client's own.
    constexpr int kGiveUpSeconds = 1;
    struct Case {
        const char* what;
        AccountScriptedReply script;
        bool transferred;
        bool json;
        const char* body;  // when not null, the exact body
    };
    // Each script has times = 1, so it applies to one request only. That lets the loop set a new
    // script for every case, and leaves reg unscripted for the last request.
    const auto make = [](Behaviour behaviour) {
        AccountScriptedReply script;
        script.behaviour = behaviour;
        script.times = 1;
        return script;
    };
    AccountScriptedReply told = make(Behaviour::Reply);
    told.result = true;
    told.info = "好的";
    AccountScriptedReply object = make(Behaviour::Reply);
    object.result = true;
    object.infoJson = R"({"Score":"1"})";
    object.coin = 5;
    AccountScriptedReply raw = make(Behaviour::RawBody);
    raw.body = "<html>maintenance</html>";
    raw.contentType = "text/html";
    // The scripted replies still carry the action "reg" taken from the request. The member types
    // and the body follow the script exactly.
    const Case cases[] = {
        {"told reply", told, true, true, R"({"action":"reg","result":true,"info":"好的"})"},
        {"info object and coin", object, true, true,
         R"({"action":"reg","result":true,"info":{"Score":"1"},"coin":5})"},
        {"raw body", raw, true, false, "<html>maintenance</html>"},
        {"bad JSON", make(Behaviour::BadJson), true, false, nullptr},
        {"wrong member types", make(Behaviour::WrongMemberTypes), true, true,
         R"({"action":"reg","result":"true","info":1})"},
        {"closed without a reply", make(Behaviour::CloseWithoutReply), false, false, nullptr},
        {"silence", make(Behaviour::Silent), false, false, nullptr},
    };
    // The SMS code 0000 was never sent, so without a script the server refuses this registration.
    const std::string body =
        "nickname=n&doaction=reg&password=secret1&faceid=1&gender=0&username=scripted&"
        "captcha=0000&MobilePhone=13700137000&rand=1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server->script("reg", c.script);
        // Only the silent case gets the short time-out, so the client gives up and the outcome
        // shows no transfer. Every other case keeps the patient time-out.
        client->http().setTimeoutForConnect(c.script.behaviour == Behaviour::Silent
                                                ? kGiveUpSeconds
                                                : servers_test::kPatientTimeoutSeconds);
        const AccountAnswer answer = act(body);
        EXPECT_EQ(c.transferred, answer.outcome.succeed) << answer.outcome.error;
        EXPECT_EQ(c.json, answer.json != nullptr) << answer.outcome.body;
        if (c.body) {
            EXPECT_EQ(c.body, answer.outcome.body);
        }
        // Every reply in the loop, silence included, is recorded as scripted.
        EXPECT_TRUE(server->requests().back().scripted);
    }
    // No scripted reply registered the account, not even the one that reported success.
    EXPECT_FALSE(book.find("scripted"));

    // A delay before the server's own answer, far below the client's patient time-out, then
    // back to its own behaviour.
    client->http().setTimeoutForConnect(servers_test::kPatientTimeoutSeconds);
    AccountScriptedReply late = make(Behaviour::Serve);
    // Serve with a delay means the server gives its own answer after 400 ms.
    late.delay = std::chrono::milliseconds(400);
    server->script("order", late);
    const auto start = std::chrono::steady_clock::now();
    const AccountAnswer delayed =
        act("userid=1&doaction=order&money=12&score=12000&pid=62&KindID=218");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    // The server's own answer: no account holds user id 1 in this book.
    EXPECT_FALSE(delayed.result());
    EXPECT_EQ("用户不存在！", delayed.info());
    // A Serve script is recorded as not scripted, since the answer is the server's own.
    EXPECT_FALSE(server->requests().back().scripted);
    // The reg script was used up in the loop, so this request gets the server's own refusal.
    const AccountAnswer own = act(body);
    EXPECT_FALSE(own.result());
    EXPECT_FALSE(server->requests().back().scripted);
}

TEST_F(AccountServerTest, RecordsDecodedRequestsAndLogsNoSecret) {
    // Captures standard output while the three requests below are served.
    test_support::StandardOutputCapture log;
    const std::string password = "Hunter2Secret";
    const std::string serial = "0123456789ABCDEF0123456789ABCDEF";
    const std::string receipt = base64(receiptFor("Sandbox", "T-9", "p61") + std::string(200, 'x'));
    // No account named somebody exists, so the request fails, but it is still logged and recorded.
    act("account=somebody&doaction=machinereset_password&newpassword=" + password +
        "&machineserial=" + serial + "&rand=1");
    act("pid=1001&userid=5&money=6&score=60000&orderid=1&doaction=orderStatus&sandox=1&"
        "identifier=T-9&dataUsed=" +
        formEncode(receipt));
    act("doaction=prereg&MobilePhone=13812345678&checkStr=4321&rand=1", true);
    const std::string text = log.text();
    // None of the secrets may appear in the log: the password, the serial, the start of the
    // receipt, the picture code, or the telephone.
    for (const std::string& secret :
         {password, serial, receipt.substr(0, 40), std::string("4321"), std::string("13812345678")})
        EXPECT_EQ(std::string::npos, text.find(secret)) << secret;
    // The log replaces a value with its size: 13 is the length of "Hunter2Secret", and 32 is the
    // length of the serial. The receipt shows only its size and its first 8 characters, which is
    // why the test searches for its first 40 and not fewer.
    EXPECT_NE(std::string::npos, text.find("newpassword=(13 bytes)")) << text;
    EXPECT_NE(std::string::npos, text.find("machineserial=(32 bytes)"));
    EXPECT_NE(std::string::npos, text.find("dataUsed=(" + std::to_string(receipt.size()) +
                                           " bytes, begins \"" + receipt.substr(0, 8) + "\")"));

    // The records, unlike the log, keep the decoded values in full, one record per request.
    const auto records = server->requests();
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ("machinereset_password", records[0].action);
    EXPECT_EQ(password, records[0].field("newpassword"));
    EXPECT_EQ(receipt, records[1].field("dataUsed"));
    EXPECT_EQ("prereg", records[2].action);
}

TEST_F(AccountServerTest, VerifiesReceiptsAtTheEndpointOfTheirEnvironment) {
    struct Case {
        const char* what;
        bool sandboxEndpoint;
        std::string body;
        int status;
    };
    const std::string sandbox = base64(receiptFor("Sandbox", "T-5", "p62"));
    const std::string production = base64(receiptFor("Production", "T-6", "p63"));
    // The receipt's environment must match the endpoint it is sent to. A mismatch gives 21007 or
    // 21008, depending on the direction.
    const Case cases[] = {
        {"sandbox receipt, sandbox endpoint", true, "{\"receipt-data\":\"" + sandbox + "\"}", 0},
        {"production receipt, production endpoint", false,
         "{\"receipt-data\":\"" + production + "\"}", 0},
        {"sandbox receipt sent to production", false, "{\"receipt-data\":\"" + sandbox + "\"}",
         21007},
        {"production receipt sent to the sandbox", true,
         "{\"receipt-data\":\"" + production + "\"}", 21008},
        {"not JSON", true, "receipt-data=abc", 21000},
        {"not base64", true, "{\"receipt-data\":\"%%%\"}", 21002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Verification posts JSON with its own Content-Type to the endpoint the case chooses.
        const servers_test::HttpOutcome outcome =
            client->post(server->verifyUrl(c.sandboxEndpoint), c.body, false,
                         {"Content-Type: application/json"});
        ASSERT_TRUE(outcome.succeed) << outcome.error;
        rapidjson::Document reply;
        reply.Parse(outcome.body.c_str());
        ASSERT_TRUE(reply.IsObject()) << outcome.body;
        EXPECT_EQ(c.status, reply["status"].GetInt());
        if (c.status == 0) {
            EXPECT_TRUE(reply["receipt"]["transaction_id"].IsString());
            EXPECT_TRUE(reply["receipt"]["product_id"].IsString());
        }
    }
    // The verification requests are recorded under the action verifyReceipt.
    EXPECT_EQ("verifyReceipt", server->requests().back().action);
}

TEST_F(AccountServerTest, ServesThePagesOfBothWebBases) {
    struct Case {
        std::string url;
        std::int64_t code;
        const char* holds;
    };
    // Some URLs carry a second '?' inside the query. The payment page must show an id written as
    // markup escaped as HTML entities, and an unknown page answers 404 with its own text.
    const Case cases[] = {
        {server->mobileBase() + "/notice/?new=1?KindID=218&userid=10001&rand=5", 200,
         "service/service?target=openbrowser"},
        {server->mobileBase() + "/activities/?new=1", 200, "精彩活动"},
        {server->mobileBase() + "/activities?KindID=218&userid=1&rand=2", 200, "精彩活动"},
        {server->mobileBase() + "/matchlist/?new=1", 200, "比赛列表"},
        {server->mobileBase() + "/game?target=ioshack", 200, "更多游戏"},
        {server->mobileBase() + "/payment/?userid=%3Cb%3E&type=alipay&rand=3", 200,
         "玩家 &lt;b&gt;"},
        {server->mainBase() + "/service/service?target=openbrowser?KindID=218&rand=1", 200,
         "400-100-2000"},
        {server->mobileBase() + "/nothing/", 404, "页面不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const servers_test::HttpOutcome outcome = client->get(c.url);
        ASSERT_TRUE(outcome.succeed) << outcome.error;
        EXPECT_EQ(c.code, outcome.code);
        EXPECT_NE(std::string::npos, outcome.body.find(c.holds)) << outcome.body;
    }
    // The server is fresh for this test, so the first record is the notice page. Its path is kept
    // without the query, and the fields after the second '?' are still split out.
    const auto notice = server->requests().front();
    EXPECT_EQ("/mobile/notice/", notice.path);
    EXPECT_EQ("218", notice.field("KindID"));
    EXPECT_EQ("10001", notice.field("userid"));
    // The endpoint refuses GET with 405, and a page refuses POST with 405. A path that climbs out
    // of the endpoint gets 404.
    EXPECT_EQ(405, client->get(server->endpoint()).code);
    EXPECT_EQ(405, client->post(server->mobileBase() + "/notice/", "x=1").code);
    EXPECT_EQ(404, client->get(server->endpoint() + "../other").code);
}
