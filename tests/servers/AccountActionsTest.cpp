// The account actions on their own, with the clock in the test's hands: the code pictures'
// sessions, the SMS codes, registration's checks, binding's reward, the three resets, the
// store's orders and receipts, and the payment's orders.

#include "servers/AccountActions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "servers/AccountReceipt.h"
#include "servers/ServerText.h"
#include "tests/servers/AccountSamples.h"

namespace {

using servers::AccountActions;
using servers::AccountBook;
using servers::AccountRules;
using servers::HttpForm;
using Clock = AccountActions::Clock;

// Default number for registered(); tests that need a second account pass other numbers, because
// registering or binding a number that another account already holds is refused.
constexpr const char* kPhone = "13800138000";

using account_samples::base64;

// Fixture with one AccountBook and the AccountActions bound to it; `now` is the time handed to
// every perform call, and tests move it forward themselves instead of waiting.
class AccountActionsTest : public ::testing::Test {
  protected:
    // book is declared before actions, so it is already constructed when actions receives the
    // reference.
    AccountActionsTest() : actions(book, rules()) {}

    static AccountRules rules() {
        AccountRules rules;
        // Store product ids: the store test orders pid 62 and its receipts carry product-id p62,
        // while pid 65 has no entry here and is refused.
        rules.storeProducts = {"p61", "p62", "p63", "p64"};
        return rules;
    }

    // Parses the body and performs it in `session` at `now`; a body that fails to parse records a
    // failure and is still performed as an empty form, so the test carries on.
    AccountActions::Answer run(const std::string& body, const std::string& session = "") {
        const std::optional<HttpForm> form = HttpForm::parse(body);
        EXPECT_TRUE(form) << body;
        return actions.perform(form.value_or(HttpForm()), session, now);
    }

    // A session with a code picture of its own: its name and code.
    std::pair<std::string, std::string> picture() {
        // getcode starts a fresh session and returns the picture; the code it drew is read back
        // through lastCaptcha before any other request.
        const AccountActions::Answer answer = run("doaction=getcode&rand=1");
        EXPECT_FALSE(answer.png.empty());
        return {answer.newSession, actions.lastCaptcha()};
    }

    // Registers `name` with password "secret1" and the number; its user id.
    std::uint32_t registered(const std::string& name, const std::string& phone = kPhone) {
        // The full registration path: picture code to prereg, which sends an SMS code for the
        // number, then reg with that SMS code; returns 0 if the name is not in the book
        // afterwards.
        const auto [session, code] = picture();
        const AccountActions::Answer pre =
            run("doaction=prereg&MobilePhone=" + phone + "&checkStr=" + code, session);
        EXPECT_TRUE(pre.reply.result) << pre.reply.info;
        EXPECT_TRUE(pre.sms);
        const AccountActions::Answer reg =
            run("nickname=nick" + name +
                "&doaction=reg&password=secret1&faceid=1&gender=0&"
                "username=" +
                name + "&captcha=" + (pre.sms ? pre.sms->code : "") + "&MobilePhone=" + phone);
        EXPECT_TRUE(reg.reply.result) << reg.reply.info;
        return book.find(name) ? book.find(name)->userId : 0;
    }

    AccountBook book;
    AccountActions actions;
    Clock::time_point now = Clock::now();
};

}  // namespace

TEST_F(AccountActionsTest, CodePicturesAreUsedOnceAndExpire) {
    const auto [session, code] = picture();
    ASSERT_EQ(4u, code.size());
    EXPECT_TRUE(
        run("doaction=prereg&MobilePhone=13800138000&checkStr=" + code, session).reply.result);
    const AccountActions::Answer again =
        run("doaction=prereg&MobilePhone=13800138000&checkStr=" + code, session);
    EXPECT_FALSE(again.reply.result);
    EXPECT_FALSE(again.sms);

    const auto [wrongSession, wrongCode] = picture();
    // Picks a code that is certain to differ from the drawn one.
    const std::string other = wrongCode == "1111" ? "2222" : "1111";
    EXPECT_FALSE(run("doaction=prereg&MobilePhone=13800138000&checkStr=" + other, wrongSession)
                     .reply.result);
    // A wrong guess spends the picture, so the right code sent afterwards is refused too.
    EXPECT_FALSE(run("doaction=prereg&MobilePhone=13800138000&checkStr=" + wrongCode, wrongSession)
                     .reply.result);  // one try per picture

    const auto [oldSession, oldCode] = picture();
    // 601 s later the untouched picture's code gets the expiry reply rather than a plain failure.
    now += std::chrono::seconds(601);
    EXPECT_EQ(
        "验证码已过期，请点击图片刷新！",
        run("doaction=prereg&MobilePhone=13800138000&checkStr=" + oldCode, oldSession).reply.info);

    // A new picture ends the session it replaces.
    const auto [first, firstCode] = picture();
    // A getcode sent within an existing session answers with a different session, and the old
    // session's code no longer works.
    const AccountActions::Answer replaced = run("doaction=getcode&rand=2", first);
    EXPECT_NE(first, replaced.newSession);
    EXPECT_FALSE(
        run("doaction=prereg&MobilePhone=13800138000&checkStr=" + firstCode, first).reply.result);
}

TEST_F(AccountActionsTest, SmsCodesAllowFiveWrongTriesAndBelongToTheirNumber) {
    const auto [session, code] = picture();
    const AccountActions::Answer pre =
        run("doaction=prereg&MobilePhone=13800138000&checkStr=" + code, session);
    ASSERT_TRUE(pre.sms);
    EXPECT_EQ("prereg", pre.sms->action);
    const std::string right = pre.sms->code;
    const std::string wrong = right == "0000" ? "1111" : "0000";
    const auto reg = [this](const std::string& phone, const std::string& sms) {
        return run(
            "nickname=nick&doaction=reg&password=secret1&faceid=1&gender=0&"
            "username=player09&captcha=" +
            sms + "&MobilePhone=" + phone);
    };
    // The real code sent with another number is treated as invalid: a code belongs to the number
    // it was sent to.
    EXPECT_EQ("短信验证码已失效，请重新获取！", reg("13900139000", right).reply.info);
    // Four wrong tries each get the wrong-code reply and leave the code usable, so the fifth try,
    // with the right code, registers.
    for (int i = 0; i < 4; ++i) EXPECT_EQ("短信验证码错误！", reg(kPhone, wrong).reply.info);
    EXPECT_TRUE(reg(kPhone, right).reply.result);
    EXPECT_FALSE(reg(kPhone, right).reply.result);  // used up (and the name is taken now)

    const auto [session2, code2] = picture();
    const AccountActions::Answer pre2 =
        run("doaction=prereg&MobilePhone=13700137000&checkStr=" + code2, session2);
    ASSERT_TRUE(pre2.sms);
    const std::string wrong2 = pre2.sms->code == "0000" ? "1111" : "0000";
    const auto reg2 = [&](const std::string& sms) {
        return run(
            "nickname=nick&doaction=reg&password=secret1&faceid=1&gender=0&"
            "username=player10&captcha=" +
            sms + "&MobilePhone=13700137000");
    };
    // Five wrong tries exhaust this code, and afterwards even the right one gets the invalid-code
    // reply.
    for (int i = 0; i < 5; ++i) reg2(wrong2);
    EXPECT_EQ("短信验证码已失效，请重新获取！", reg2(pre2.sms->code).reply.info);
}

TEST_F(AccountActionsTest, RegistrationChecksEveryFieldBeforeUsingTheCode) {
    registered("player01");
    const auto [session, code] = picture();
    const AccountActions::Answer pre =
        run("doaction=prereg&MobilePhone=13700137000&checkStr=" + code, session);
    ASSERT_TRUE(pre.sms);
    const std::string sms = pre.sms->code;
    struct Case {
        std::string account, nickname, password, phone, faceid;
        const char* info;
    };
    // Each case breaks one rule of an otherwise valid request and expects its own reply: "abcd"
    // has four characters where "abcde" passes, "12345" five where "secret1" passes, and
    // "1370013700" ten digits where eleven pass. player01 and kPhone are already taken by the
    // first registration, and the last account is 32 characters long.
    const Case refused[] = {
        {"abcd", "nick", "secret1", "13700137000", "1", "帐号至少5位，请重新输入！"},
        {"abcde", "abcde", "secret1", "13700137000", "1", "帐号和昵称不能相同！"},
        {"abcde", "nick", "12345", "13700137000", "1", "密码至少6位，请重新输入！"},
        {"abcde", "nick", "密码😀😀", "13700137000", "1", "密码过长或含有无法使用的字符！"},
        {"abcde", "", "secret1", "13700137000", "1", "昵称不能为空、过长或含有无法使用的字符！"},
        {"abcde", "nick", "secret1", "1370013700", "1", "手机号码错误，请重新输入！"},
        {"abcde", "nick", "secret1", "13700137000", "-1", "请求格式错误！"},
        {"player01", "nick", "secret1", "13700137000", "1", "该帐号已被注册，请更换帐号！"},
        {"abcde", "nick", "secret1", kPhone, "1", "该手机号码已被绑定，请更换号码！"},
        {std::string(32, 'a'), "nick", "secret1", "13700137000", "1",
         "帐号含有无法使用的字符或过长，请重新输入！"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.info);
        const AccountActions::Answer answer =
            run("nickname=" + c.nickname + "&doaction=reg&password=" + c.password +
                "&faceid=" + c.faceid + "&gender=0&username=" + c.account + "&captcha=" + sms +
                "&MobilePhone=" + c.phone);
        EXPECT_FALSE(answer.reply.result);
        EXPECT_EQ(c.info, answer.reply.info);
        // The action is echoed as "reg" even when the request is refused.
        EXPECT_EQ("reg", answer.reply.action);
    }
    // None of them used the code up: a two-character Chinese account registers with it.
    const AccountActions::Answer accepted =
        run("nickname=nick&doaction=reg&password=secret1&faceid=2&gender=1&username=张三&captcha=" +
            sms + "&MobilePhone=13700137000");
    ASSERT_TRUE(accepted.reply.result) << accepted.reply.info;
    ASSERT_TRUE(book.find("张三"));
    // A new account starts with 10000 coins.
    EXPECT_EQ(10000, book.find("张三")->coins);
}

TEST_F(AccountActionsTest, BindingRewardsTheFirstNumberOfAnAccountOnly) {
    servers::Account loner;
    loner.account = "loner";
    loner.nickname = "nick";
    // It starts with 1000 coins, so the binding reward shows up as 1500.
    loner.coins = 1000;
    ASSERT_EQ(AccountBook::AddResult::Added, book.add(loner, "secret1"));
    const std::string user = std::to_string(book.find("loner")->userId);
    // Binding takes two steps with the same user and password: prebindingmb checks the picture
    // code and sends an SMS, then bindingmb submits that SMS code as authcode.
    const auto bind = [&](const std::string& phone) {
        const auto [session, code] = picture();
        const AccountActions::Answer pre =
            run("userid=" + user + "&doaction=prebindingmb&password=secret1&phonenum=" + phone +
                    "&checkStr=" + code,
                session);
        EXPECT_TRUE(pre.sms) << pre.reply.info;
        return run("userid=" + user + "&doaction=bindingmb&password=secret1&phonenum=" + phone +
                   "&authcode=" + (pre.sms ? pre.sms->code : ""));
    };
    const AccountActions::Answer first = bind("13600136000");
    ASSERT_TRUE(first.reply.result) << first.reply.info;
    // The first number bound pays a reward of 500, taking the account from 1000 to 1500.
    EXPECT_EQ(500, first.reply.coin);
    EXPECT_EQ(1500, book.find("loner")->coins);
    const AccountActions::Answer second = bind("13500135000");
    ASSERT_TRUE(second.reply.result);
    // A second binding succeeds and replaces the number but pays nothing.
    EXPECT_EQ(0, second.reply.coin);
    EXPECT_EQ(1500, book.find("loner")->coins);
    EXPECT_EQ("13500135000", book.find("loner")->telephone);

    // Another account's number, and a wrong password.
    registered("player02", "13400134000");
    const auto [session, code] = picture();
    EXPECT_EQ("该手机号码已被绑定，请更换号码！",
              run("userid=" + user + "&doaction=prebindingmb&password=secret1&phonenum=" +
                      "13400134000&checkStr=" + code,
                  session)
                  .reply.info);
    // The password check answers before the made-up authcode is looked at.
    EXPECT_EQ("用户名或密码错误！",
              run("userid=" + user +
                  "&doaction=bindingmb&password=secret2&phonenum=" + "13500135000&authcode=0000")
                  .reply.info);
}

TEST_F(AccountActionsTest, DeviceResetNeedsTheSerialOfTheAccountsLastLogon) {
    registered("player03");
    // The serial text is built from two numbers; the sign-in below records it as the account's
    // last device.
    const std::string serial = servers::machineSerialText(0x0123456, 0x789ABCD);
    ASSERT_TRUE(book.signIn("player03", servers::md5Hex("secret1"), serial));
    // The first three serials get the device-info error (the second is one character short, the
    // third contains G). The fourth is well formed but built from a different second number, so it
    // gets the not-usual-device reply.
    const std::pair<std::string, const char*> cases[] = {
        {std::string(32, '0'), "设备信息错误，无法重置密码！"},
        {serial.substr(1), "设备信息错误，无法重置密码！"},
        {std::string(31, 'G') + "0", "设备信息错误，无法重置密码！"},
        {servers::machineSerialText(0x0123456, 0x789ABCE),
         "本设备不是该帐号的常用设备，请通过手机短信找回密码！"},
    };
    for (const auto& [sent, info] : cases) {
        SCOPED_TRACE(sent);
        const AccountActions::Answer answer = run(
            "account=player03&doaction=machinereset_password&newpassword=secret2&machineserial=" +
            sent);
        EXPECT_FALSE(answer.reply.result);
        EXPECT_EQ(info, answer.reply.info);
    }
    EXPECT_EQ("帐号不存在！",
              run("account=nobody1&doaction=machinereset_password&newpassword=secret2&"
                  "machineserial=" +
                  serial)
                  .reply.info);
    EXPECT_TRUE(run("account=player03&doaction=machinereset_password&newpassword=secret2&"
                    "machineserial=" +
                    serial)
                    .reply.result);
    // The matching serial reset the password: a sign-in with the new password's md5 now succeeds.
    EXPECT_TRUE(book.signIn("player03", servers::md5Hex("secret2")));

    // An account that never signed in has no device to reset from.
    registered("player04", "13900139000");
    EXPECT_EQ("本设备不是该帐号的常用设备，请通过手机短信找回密码！",
              run("account=player04&doaction=machinereset_password&newpassword=secret2&"
                  "machineserial=" +
                  serial)
                  .reply.info);
}

TEST_F(AccountActionsTest, StoreOrdersCheckTheirReceiptAndCreditOnce) {
    const std::uint32_t id = registered("player05");
    const std::string user = std::to_string(id);
    const AccountActions::Answer ordered =
        run("userid=" + user + "&doaction=order&money=12&score=12000&pid=62&KindID=218");
    ASSERT_TRUE(ordered.reply.result);
    ASSERT_EQ(2u, ordered.reply.infoObject.size());
    EXPECT_EQ("orderid", ordered.reply.infoObject[0].first);
    const std::string order = ordered.reply.infoObject[0].second;
    // The first order number issued is 100001.
    EXPECT_EQ("100001", order);
    EXPECT_EQ(std::make_pair(std::string("pid"), std::string("62")), ordered.reply.infoObject[1]);

    const auto receipt = [](const std::string& environment, const std::string& transaction,
                            const std::string& product) {
        // A receipt is base64 of quoted key = value lines for environment, transaction-id and
        // product-id.
        return base64("\"environment\" = \"" + environment + "\";\n\"transaction-id\" = \"" +
                      transaction + "\";\n\"product-id\" = \"" + product + "\";\n");
    };
    const auto report = [&](const std::string& pid, const std::string& money,
                            const std::string& orderId, const std::string& sandbox,
                            const std::string& transaction, const std::string& data) {
        // The form key is spelled "sandox" as it stands; dataUsed carries the receipt and
        // identifier the transaction.
        return run("pid=" + pid + "&userid=" + user + "&money=" + money +
                   "&score=12000&orderid=" + orderId + "&doaction=orderStatus&sandox=" + sandbox +
                   "&identifier=" + transaction + "&dataUsed=" + data);
    };
    const std::string good = receipt("Sandbox", "T-1", "p62");
    struct Case {
        const char* what;
        AccountActions::Answer answer;
        const char* info;
    };
    // Every report runs while this array is built, before the good one, and each must leave the
    // order unpaid. Here pid 1002 and money 12 are what match the order, and flag 1 goes only with
    // a Sandbox environment: a Production receipt under flag 1 is refused.
    const Case refused[] = {
        {"another product", report("1003", "12", order, "1", "T-1", good), "订单信息不符！"},
        {"another price", report("1002", "18", order, "1", "T-1", good), "订单信息不符！"},
        {"no such order", report("1002", "12", "999", "1", "T-1", good), "订单不存在！"},
        {"sandbox flag off", report("1002", "12", order, "0", "T-1", good), "购买凭证环境不符！"},
        {"production receipt flagged sandbox",
         report("1002", "12", order, "1", "T-1", receipt("Production", "T-1", "p62")),
         "购买凭证环境不符！"},
        {"receipt of another transaction", report("1002", "12", order, "1", "T-2", good),
         "购买凭证与订单不符！"},
        {"receipt of another product",
         report("1002", "12", order, "1", "T-1", receipt("Sandbox", "T-1", "p63")),
         "购买凭证与订单不符！"},
        {"not base64", report("1002", "12", order, "1", "T-1", "%%%%"), "购买凭证无效！"},
        {"empty receipt", report("1002", "12", order, "1", "T-1", ""), "购买凭证无效！"},
        {"flag neither 0 nor 1", report("1002", "12", order, "2", "T-1", good), "请求格式错误！"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.answer.reply.result);
        EXPECT_EQ(c.info, c.answer.reply.info);
    }
    // No refused report credited anything, so the balance is still the 10000 from registration.
    EXPECT_EQ(10000, book.find("player05")->coins);

    const AccountActions::Answer paid = report("1002", "12", order, "1", "T-1", good);
    ASSERT_TRUE(paid.reply.result) << paid.reply.info;
    // The good report credits the score: 10000 + 12000 = 22000.
    EXPECT_EQ(22000, book.find("player05")->coins);
    // The same report again (its reply was lost): success, credited once.
    EXPECT_TRUE(report("1002", "12", order, "1", "T-1", good).reply.result);
    EXPECT_EQ(22000, book.find("player05")->coins);
    // A different transaction on an already paid order gets the paid-order reply.
    EXPECT_EQ("订单已支付！",
              report("1002", "12", order, "1", "T-3", receipt("Sandbox", "T-3", "p62")).reply.info);

    // A receipt of one byte (no fields to compare) still counts, once.
    const AccountActions::Answer second =
        run("userid=" + user + "&doaction=order&money=12&score=12000&pid=62&KindID=218");
    const std::string secondOrder = second.reply.infoObject[0].second;
    // Transaction T-1's receipt was already spent on the first order, so it cannot pay the second.
    EXPECT_EQ("购买凭证已使用！", report("1002", "12", secondOrder, "1", "T-1", good).reply.info);
    EXPECT_TRUE(report("1002", "12", secondOrder, "0", "T-4", base64("x")).reply.result);

    // Refused orders: score 120000 with money 12, pid 65 (not a store product), kind 219, id
    // 4294967295 (the largest 32-bit value, with no account), 4294967296 (beyond 32 bits, which
    // also gets the no-user reply), and a body missing KindID, which is a format error.
    const std::pair<std::string, const char*> badOrders[] = {
        {"userid=" + user + "&doaction=order&money=12&score=120000&pid=62&KindID=218",
         "商品信息错误！"},
        {"userid=" + user + "&doaction=order&money=6&score=60000&pid=65&KindID=218",
         "商品信息错误！"},
        {"userid=" + user + "&doaction=order&money=12&score=12000&pid=62&KindID=219",
         "游戏类型错误！"},
        {"userid=4294967295&doaction=order&money=12&score=12000&pid=62&KindID=218", "用户不存在！"},
        {"userid=4294967296&doaction=order&money=12&score=12000&pid=62&KindID=218", "用户不存在！"},
        {"userid=" + user + "&doaction=order&money=12&score=12000&pid=62", "请求格式错误！"},
    };
    for (const auto& [body, info] : badOrders) {
        SCOPED_TRACE(body);
        const AccountActions::Answer answer = run(body);
        EXPECT_FALSE(answer.reply.result);
        EXPECT_EQ(info, answer.reply.info);
        // On failure info is plain text, never an object.
        EXPECT_FALSE(answer.reply.infoIsObject);
    }
}

TEST_F(AccountActionsTest, PaymentOrdersCarryTheirFieldsAndConfirmOnce) {
    const std::uint32_t id = registered("player06");
    const std::string user = std::to_string(id);
    const AccountActions::Answer ordered =
        run("doaction=wxorder&userid=" + user + "&money=50&KindID=218");
    ASSERT_TRUE(ordered.reply.result) << ordered.reply.info;
    std::map<std::string, std::string> info(ordered.reply.infoObject.begin(),
                                            ordered.reply.infoObject.end());
    for (const char* member :
         {"appid", "partnerid", "prepayid", "package", "noncestr", "timestamp", "sign", "orderid"})
        EXPECT_FALSE(info[member].empty()) << member;
    EXPECT_EQ(8u, info.size());
    EXPECT_EQ("Sign=WXPay", info["package"]);
    EXPECT_EQ(64u, info["sign"].size());
    EXPECT_NE(std::string::npos, std::string("0123456789").find(info["timestamp"][0]));
    EXPECT_EQ(info["orderid"].find_first_not_of("0123456789"), std::string::npos);

    const std::string confirm =
        "doaction=wxorderStatus&userid=" + user + "&orderid=" + info["orderid"];
    // Confirming credits 50000 coins for money 50 on top of the 10000 from registration; the
    // second confirm also succeeds but credits nothing.
    EXPECT_TRUE(run(confirm).reply.result);
    EXPECT_EQ(10000 + 50000, book.find("player06")->coins);
    EXPECT_TRUE(run(confirm).reply.result);
    EXPECT_EQ(10000 + 50000, book.find("player06")->coins);
    EXPECT_EQ("订单不存在！",
              run("doaction=wxorderStatus&userid=" + user + "&orderid=1").reply.info);
    EXPECT_EQ("充值金额错误！",
              run("doaction=wxorder&userid=" + user + "&money=30&KindID=218").reply.info);
}

TEST_F(AccountActionsTest, DemoCodesAreFixed) {
    AccountRules demo;
    // demoCodes makes this second AccountActions, on the same book, draw fixed codes: picture 1234
    // and SMS 0000.
    demo.demoCodes = true;
    AccountActions fixed(book, demo);
    const AccountActions::Answer picture =
        fixed.perform(*HttpForm::parse("doaction=getcode"), "", now);
    EXPECT_EQ("1234", fixed.lastCaptcha());
    const AccountActions::Answer pre =
        fixed.perform(*HttpForm::parse("doaction=prereg&MobilePhone=13800138000&checkStr=1234"),
                      picture.newSession, now);
    ASSERT_TRUE(pre.sms);
    EXPECT_EQ("0000", pre.sms->code);
}
