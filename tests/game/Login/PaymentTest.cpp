// The messaging-service payment: the amounts, the order, the payment request the SDK's
// stand-in receives, its answer back through the application's open-URL entry, the
// confirmation and its tips, what the log never shows, and a hall that goes while a purchase
// report, a payment and a page are under way.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/Store.h"
#include "game/Login/Tips.h"
#include "game/Login/WXPayWrapper.h"
#include "game/Login/linux/Native_natv.h"
#include "game/Login/linux/UIWebViewBridge.h"
#include "game/Login/linux/WXApi.h"
#include "game/Net/GlobalUserData.h"
#include "tests/game/Login/StoreTestSupport.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using account_test::answer;
using account_test::replyWith;
using account_test::SentRequest;
using account_test::tipText;

constexpr const char* kOrderInfo =
    R"("appid":"wx1a2b3c4d","partnerid":"1900000109","prepayid":"wx201410272009395522657a690389",)"
    R"("package":"Sign=WXPay","noncestr":"5K8264ILTKCH16CQ","sign":"C380BEC2BFD727A4B6845133519F3AD6",)"
    R"("orderid":"20000001")";

std::string orderReply(const std::string& timestamp) {
    return std::string(R"({"action":"wxorder","result":true,"info":{)") + kOrderInfo +
           R"(,"timestamp":")" + timestamp + R"("}})";
}

class PaymentTest : public store_test::StoreTest {
  protected:
    // The messaging payment chosen, then the amount of item `tag`.
    void choose(int tag) {
        press(&LoginLayer::onPayMentItemClicked, 54);
        press(&LoginLayer::onPayMentItemClicked, tag);
    }
    // An amount ordered and its order answered: the SDK holds the payment.
    void order(int tag = 73, const std::string& timestamp = "1412000000") {
        choose(tag);
        answer(last(WXPayWrapper::kRequestPayTag), replyWith(orderReply(timestamp)).get());
    }
};

TEST_F(PaymentTest, AnAmountOrdersOnlyInTheMessagingMode) {
    const int amounts[] = {10, 20, 50, 100, 500, 1000};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(amounts[i]);
        sender->clear();
        choose(71 + i);
        EXPECT_FALSE(shown("wxPayMentPanel"));
        const SentRequest sent = last(WXPayWrapper::kRequestPayTag);
        EXPECT_EQ(sent.body(),
                  "doaction=wxorder&userid=42&money=" + std::to_string(amounts[i]) + "&KindID=218");
        EXPECT_TRUE(sent.immediate);
        EXPECT_EQ(sent.timeoutSeconds, 3);
        EXPECT_EQ(WXPayWrapper::getInstance()->tipHost(), hall);
    }
    // In another mode (the bank page's) the amounts do nothing.
    sender->clear();
    press(&LoginLayer::onPayMentItemClicked, 52);
    press(&LoginLayer::onPayMentItemClicked, 73);
    EXPECT_TRUE(sender->tagged(WXPayWrapper::kRequestPayTag).empty());
}

TEST_F(PaymentTest, TheOrdersFieldsReachTheSdkAndTheTimeStampIsReadAsANumber) {
    order();
    EXPECT_EQ(WXApi::registeredAppId(), "wx1a2b3c4d");
    EXPECT_EQ(WXApi::registeredDescription(), "kravo");
    ASSERT_EQ(WXApi::sentPayments().size(), 1u);
    const PayReq& sent = WXApi::sentPayments()[0];
    EXPECT_EQ(sent.partnerId, "1900000109");
    EXPECT_EQ(sent.prepayId, "wx201410272009395522657a690389");
    EXPECT_EQ(sent.nonceStr, "5K8264ILTKCH16CQ");
    EXPECT_EQ(sent.timeStamp, 1412000000u);
    EXPECT_EQ(sent.package, "Sign=WXPay");
    EXPECT_EQ(sent.sign, "C380BEC2BFD727A4B6845133519F3AD6");
    EXPECT_EQ(WXPayWrapper::getInstance()->orderId(), "20000001");
    EXPECT_TRUE(WXApi::hasPendingPayment());

    const struct {
        const char* text;
        int value;
    } stamps[] = {{"abc", 0}, {"", 0}, {"  42abc", 42}, {"-7", -7}, {"99999999999", 2147483647}};
    for (const auto& s : stamps) EXPECT_EQ(WXPayWrapper::timeStampOf(s.text), s.value) << s.text;
    order(73, "abc");
    EXPECT_EQ(WXApi::sentPayments().back().timeStamp, 0u);

    // A refused order or one without its fields goes no further.
    const std::size_t sentBefore = WXApi::sentPayments().size();
    for (const char* reply :
         {R"({"action":"wxorder","result":false,"info":"金额错误"})",
          R"({"action":"wxorder","result":true,"info":{"appid":"wx1"}})", "not json"}) {
        choose(73);
        answer(last(WXPayWrapper::kRequestPayTag), replyWith(reply).get());
    }
    choose(73);
    answer(last(WXPayWrapper::kRequestPayTag), account_test::failedTransfer().get());
    EXPECT_EQ(WXApi::sentPayments().size(), sentBefore);
}

TEST_F(PaymentTest, APaidAnswerComesBackThroughTheOpenUrlEntryAndConfirmsTheOrder) {
    order();
    sender->clear();
    WXApi::respond(WXApi::kSuccess, "");
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_EQ(openedUrls[0].rfind("wx1a2b3c4d://pay/?", 0), 0u) << openedUrls[0];
    EXPECT_EQ(alertTitle(), "支付结果");
    EXPECT_EQ(alertMessage(), "支付结果：成功！");
    const SentRequest confirm = last(WXPayWrapper::kRequestPayResultTag);
    EXPECT_EQ(confirm.body(), "doaction=wxorderStatus&userid=42&orderid=20000001");
    EXPECT_TRUE(confirm.immediate);
    Native_natv::sharedInstance()->alertViewClickedButtonAtIndex(0);
    EXPECT_EQ(alertTitle(), "");

    // Confirmed under either action: "充值成功" for 5.0 s. Refused: the number to call.
    const struct {
        const char* reply;
        const char* tip;
    } cases[] = {
        {R"({"action":"wxorderStatus","result":true,"info":"充值成功"})", "充值成功"},
        {R"({"action":"orderStatus","result":true,"info":"充值成功"})", "充值成功"},
        {R"({"action":"wxorderStatus","result":false,"info":"订单不存在！"})",
         "充值失败，请拨打400-000-0000客服电话咨询"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        ::removeTip(hall);
        answer(confirm, replyWith(c.reply).get());
        EXPECT_EQ(tipText(hall), c.tip);
        advance(4.9f);
        EXPECT_EQ(tipText(hall), c.tip);
        advance(0.2f);
        EXPECT_EQ(tipText(hall), "(no tip)");
    }
}

TEST_F(PaymentTest, AConfirmationUnderTheResultAlertWaitsForItAndTheCoinsShowAtOnce) {
    order();
    sender->clear();
    WXApi::respond(WXApi::kSuccess, "");
    ASSERT_EQ(alertTitle(), "支付结果");
    const SentRequest confirm = last(WXPayWrapper::kRequestPayResultTag);
    // The account interface confirms before the player has closed the alert.
    answer(confirm,
           replyWith(R"({"action":"wxorderStatus","result":true,"info":{"Score":"60000"}})").get());
    EXPECT_EQ(GlobalUserData::Instance()->m_lScore, 60000);
    ASSERT_NE(hall->coinLabel(), nullptr);
    EXPECT_EQ(hall->coinLabel()->getString(), "60000");
    // The tip waits under no alert: it shows once the alert is closed, for its whole time.
    EXPECT_EQ(tipText(hall), "(no tip)");
    advance(6.0f);
    EXPECT_EQ(tipText(hall), "(no tip)");
    Native_natv::sharedInstance()->alertViewClickedButtonAtIndex(0);
    EXPECT_EQ(alertTitle(), "");
    EXPECT_EQ(tipText(hall), "充值成功");
    advance(4.9f);
    EXPECT_EQ(tipText(hall), "充值成功");
    advance(0.2f);
    EXPECT_EQ(tipText(hall), "(no tip)");

    // A result alert that another alert replaced holds nothing back; a reply of another
    // player's payment leaves this player's coins alone.
    order();
    sender->clear();
    WXApi::respond(WXApi::kSuccess, "");
    const SentRequest second = last(WXPayWrapper::kRequestPayResultTag);
    Native_natv::sharedInstance()->cancelAlertView();
    GlobalUserData::Instance()->m_dwUserID = 43;
    answer(
        second,
        replyWith(R"({"action":"wxorderStatus","result":true,"info":{"Score":"110000"}})").get());
    EXPECT_EQ(tipText(hall), "充值成功");
    EXPECT_EQ(GlobalUserData::Instance()->m_lScore, 60000);
}

TEST_F(PaymentTest, AFailedPaymentShowsItsCodeAndConfirmsNothing) {
    const struct {
        int code;
        const char* text;
        const char* message;
    } cases[] = {
        {WXApi::kErrorUserCancel, "用户取消", "支付结果：失败！retcode = -2, retstr = 用户取消"},
        {WXApi::kErrorCommon, "签名错误 & 其他",
         "支付结果：失败！retcode = -1, retstr = 签名错误 & 其他"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        order();
        sender->clear();
        WXApi::respond(c.code, c.text);
        EXPECT_EQ(alertTitle(), "支付结果");
        EXPECT_EQ(alertMessage(), c.message);
        EXPECT_TRUE(sender->tagged(WXPayWrapper::kRequestPayResultTag).empty());
    }
    // URLs that are not this application's payment answer are not handled; a broken one is
    // dropped.
    for (const char* url :
         {"https://example.com/", "wx9999://pay/?ret=0", "wx1a2b3c4d://pay/?ret=x",
          "wx1a2b3c4d://pay/?ret=0&errStr=%G1", "wx1a2b3c4d://pay"}) {
        EXPECT_FALSE(WXApi::handleOpenURL(url, nullptr)) << url;
    }
}

TEST_F(PaymentTest, TheLogShowsNeitherTheSignatureNorThePassword) {
    test_support::StandardOutputCapture log;
    order();
    WXApi::respond(WXApi::kSuccess, "");
    const std::string text = log.text();
    EXPECT_NE(text.find("doaction=wxorder&userid=42&money=50&KindID=218"), std::string::npos)
        << text;
    EXPECT_NE(text.find("prepayid=wx201410272009395522657a690389"), std::string::npos) << text;
    EXPECT_EQ(text.find("C380BEC2BFD727A4B6845133519F3AD6"), std::string::npos) << text;
    EXPECT_EQ(text.find(store_test::kPassword), std::string::npos) << text;
}

TEST_F(PaymentTest, AHallThatGoesLeavesNothingBehindThatReachesIt) {
    // Under way: a purchase report, a payment order, a products request, a page.
    press(&LoginLayer::onMainItemClicked, 33);
    settle();
    press(&LoginLayer::onPayMentItemClicked, 62);
    answer(
        last("order"),
        replyWith(R"({"action":"order","result":true,"info":{"orderid":"1","pid":"62"}})").get());
    settle();
    const SentRequest report = last("orderStatus");
    choose(73);
    const SentRequest payment = last(WXPayWrapper::kRequestPayTag);
    press(&LoginLayer::onMainItemClicked, 23);
    press(&LoginLayer::onMainItemClicked, 27);
    ASSERT_EQ(UIWebViewBridge::liveCount(), 1);

    // Another scene takes the hall's place, and the hall is gone.
    test_support::runSceneNow(engine::Scene::create());
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(UIWebViewBridge::liveCount(), 0);
    EXPECT_TRUE(Native_natv::sharedInstance()->webViews().empty());
    EXPECT_EQ(engine::extension::Store::sharedStore()->getTransactionObserver(), nullptr);
    EXPECT_EQ(WXPayWrapper::getInstance()->tipHost(), nullptr);
    hall = nullptr;

    // Their answers reach nothing that is gone (the sanitizers watch).
    answer(report,
           replyWith(R"({"action":"orderStatus","result":true,"info":{"Score":"1"}})").get());
    answer(payment, replyWith(orderReply("1")).get());
    WXApi::respond(WXApi::kSuccess, "");
    answer(last(WXPayWrapper::kRequestPayResultTag),
           replyWith(R"({"action":"wxorderStatus","result":true,"info":"充值成功"})").get());
    settle();
    // The purchase whose report was not heard stays for the next start.
    EXPECT_EQ(store->unfinished().size(), 1u);
}

}  // namespace
