// The hall's shop against a scripted sandbox store, with the account requests recorded: the
// payment panel and the products, the order, the purchase and its report, finishing only
// after the report is accepted, delivery again at the next start, failures, and what the log
// never shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/Store.h"
#include "game/Login/Tips.h"
#include "game/Login/linux/FakeStore.h"
#include "game/Login/linux/Store_natv.h"
#include "game/Net/GlobalUserData.h"
#include "tests/game/Login/StoreTestSupport.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using account_test::answer;
using account_test::replyWith;
using account_test::SentRequest;
using account_test::tipText;
using engine::extension::Store;
using Outcome = FakeStore::Outcome;

// The tag of the main item that opens the shop; the first test shows that items 23 and 26 open
// only the payment panel.
constexpr int kShopItem = 33;

// The bytes of base64 text as sent in a form (its '+', '/', '=' escaped), line feeds skipped.
std::string decodeSent(const std::string& sent) {
    // Each "%XX" becomes the byte its two hex digits give, and other characters are copied. A '%'
    // with fewer than two characters after it is copied as it is. The result then goes through
    // decodeBase64, which skips line feeds and '=', so "QQ%3D%3D" becomes "QQ==" and then "A".
    std::string text;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent[i] == '%' && i + 2 < sent.size()) {
            text += static_cast<char>(std::stoi(sent.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            text += sent[i];
        }
    }
    return store_test::decodeBase64(text);
}

// Both numbers go in as JSON strings, so orderReply(100007, 63) carries "orderid":"100007" and
// "pid":"63".
std::string orderReply(int orderId, int pid) {
    return R"({"action":"order","result":true,"info":{"orderid":")" + std::to_string(orderId) +
           R"(","pid":")" + std::to_string(pid) + R"("}})";
}

// The Score of 32000 is what the purchase test expects in GlobalUserData and on the coin label
// once this reply is read.
constexpr const char* kReportAccepted =
    R"({"action":"orderStatus","result":true,"info":{"Score":"32000","InsureScore":"0"}})";

// Each test runs on StoreTest's hall, fake store and recording sender, which are built fresh for
// every test.
class StoreHallTest : public store_test::StoreTest {
  protected:
    // The ring and the shop's tips are read on the hall's grandparent, while the tips of orders
    // and reports are read on the hall itself.
    engine::Node* scene() const { return hall->getParent()->getParent(); }

    // Opens the shop: the payment panel, and the products loaded over it.
    void openShop() {
        // The first test shows what this does: the press puts up the payment panel with a ring,
        // and settling lets the products load so the products panel replaces it.
        press(&LoginLayer::onMainItemClicked, kShopItem);
        settle();
    }
    // Orders product `pid`, answers the order with `orderId` and lets the store end the
    // payment as scripted. The report sent, if any.
    void buy(int pid, int orderId) {
        // The order is answered with the pid that was pressed, and settling lets the fake store
        // play its scripted outcome. The report, if any, is then the last "orderStatus" request.
        press(&LoginLayer::onPayMentItemClicked, pid);
        answer(last("order"), replyWith(orderReply(orderId, pid)).get());
        settle();
    }
};

TEST_F(StoreHallTest, TheShopLoadsTheProductsUnderARingAndShowsThemInThePaymentPanelsPlace) {
    // The payment panel (充值) offers the ways to pay and asks nothing of the store.
    for (const int item : {23, 26}) {
        SCOPED_TRACE(item);
        press(&LoginLayer::onMainItemClicked, item);
        settle();
        EXPECT_TRUE(shown("PayMentPanel"));
        EXPECT_FALSE(shown("iosPayMentPanel"));
        EXPECT_EQ(tipText(scene()), "(no tip)");
        press(&LoginLayer::onCloseRegClicked, LoginLayer::kClosePaymentPanel);
        EXPECT_FALSE(shown("PayMentPanel"));
    }

    // Before settling, the press shows the payment panel under a ring; the products come only
    // after settle().
    press(&LoginLayer::onMainItemClicked, kShopItem);
    EXPECT_TRUE(shown("PayMentPanel"));
    EXPECT_EQ(tipText(scene()), "(ring)");
    EXPECT_FALSE(shown("iosPayMentPanel"));
    // Opening it again meanwhile asks nothing more of the store.
    press(&LoginLayer::onMainItemClicked, kShopItem);
    settle();
    EXPECT_EQ(tipText(scene()), "(no tip)");
    EXPECT_TRUE(shown("iosPayMentPanel"));
    // One panel: closing the products leaves the hall, no payment panel under them.
    EXPECT_FALSE(shown("PayMentPanel"));
    EXPECT_EQ(alertTitle(), "");
    for (const char* product : store_test::kProducts)
        EXPECT_TRUE(Store::sharedStore()->isProductLoaded(product));

    // A store that cannot answer: the alert "ERROR" with its text, and the ring goes.
    press(&LoginLayer::onCloseRegClicked, LoginLayer::kCloseIosPaymentPanel);
    EXPECT_FALSE(shown("PayMentPanel"));
    // Product requests are set to fail here, so the next press of the shop item ends in the
    // store's alert and not in the products panel.
    store->failProductsRequests(5, "无法连接到 App Store");
    press(&LoginLayer::onMainItemClicked, kShopItem);
    settle();
    EXPECT_EQ(alertTitle(), "ERROR");
    EXPECT_EQ(alertMessage(), "无法连接到 App Store");
    EXPECT_EQ(tipText(scene()), "(no tip)");
    EXPECT_FALSE(shown("iosPayMentPanel"));
}

// A table of what each product item sends. The score is not always the money times a thousand: 61
// sends 60000 for 6, while 62 sends 12000 for 12.
TEST_F(StoreHallTest, AProductItemOrdersItsRowOfTheTable) {
    openShop();
    const struct {
        int pid;
        const char* money;
        const char* score;
    } rows[] = {{61, "6", "60000"}, {62, "12", "12000"}, {63, "18", "18000"}, {64, "25", "25000"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pid);
        // Clearing the sender makes last("order") the request of this row alone.
        sender->clear();
        press(&LoginLayer::onPayMentItemClicked, row.pid);
        // Pressing a product closes the products panel before any reply comes.
        EXPECT_FALSE(shown("iosPayMentPanel"));
        EXPECT_EQ(tipText(hall), "正在连接服务器，请稍后...");
        const SentRequest order = last("order");
        EXPECT_EQ(order.fields(), (account_test::Fields{{"userid", "42"},
                                                        {"doaction", "order"},
                                                        {"money", row.money},
                                                        {"score", row.score},
                                                        {"pid", std::to_string(row.pid)},
                                                        {"KindID", "218"}}));
        EXPECT_EQ(order.timeoutSeconds, 3);
        EXPECT_FALSE(order.immediate);
    }
    // The order's tip goes after 5.0 s.
    advance(4.9f);
    EXPECT_NE(tipText(hall), "(no tip)");
    advance(0.2f);
    EXPECT_EQ(tipText(hall), "(no tip)");
}

TEST_F(StoreHallTest, AnOrderReplyBuysItsProductOrNothing) {
    openShop();
    // Product 65 has no identifier: the store refuses it and nothing is shown.
    press(&LoginLayer::onPayMentItemClicked, 62);
    // The reply names 65 although 62 was pressed; the hall keeps the reply's product and order, as
    // the next two checks show.
    answer(last("order"), replyWith(orderReply(100001, 65)).get());
    settle();
    EXPECT_EQ(hall->productNumber(), 65);
    EXPECT_EQ(hall->orderId(), 100001);
    EXPECT_TRUE(store->payments().empty());
    EXPECT_EQ(alertTitle(), "");
    // No report is sent, because no payment was started.
    EXPECT_TRUE(sender->tagged("orderStatus").empty());

    // A refused order shows its text and buys nothing.
    press(&LoginLayer::onPayMentItemClicked, 62);
    answer(last("order"),
           replyWith(R"({"action":"order","result":false,"info":"商品不存在！"})").get());
    settle();
    EXPECT_EQ(tipText(hall), "商品不存在！");
    EXPECT_TRUE(store->payments().empty());

    // An order reply without its order is not read.
    press(&LoginLayer::onPayMentItemClicked, 62);
    answer(last("order"),
           replyWith(R"({"action":"order","result":true,"info":{"pid":"62"}})").get());
    // The tip checked here is the hall's message for a reply it cannot read.
    EXPECT_EQ(tipText(hall), "登录失败，用户名不存在或者密码错误！");
    EXPECT_TRUE(store->payments().empty());
}

TEST_F(StoreHallTest, APurchaseIsReportedWithItsOwnOrderAndFinishedOnlyOnceAccepted) {
    openShop();
    // Starting from 20000 shows that the accepted report's Score replaces the balance.
    GlobalUserData::Instance()->m_lScore = 20000;
    // With this outcome the payments are held until releaseHeld, so both orders are placed before
    // either report is sent.
    store->script(Outcome{Outcome::Kind::Approve, 0, "", true});
    // Two orders before either payment ends: each report names its own.
    press(&LoginLayer::onPayMentItemClicked, 63);
    answer(last("order"), replyWith(orderReply(100007, 63)).get());
    press(&LoginLayer::onPayMentItemClicked, 62);
    answer(last("order"), replyWith(orderReply(100008, 62)).get());
    settle();
    ASSERT_EQ(store->payments().size(), 2u);
    // The application data is "order:" followed by the pid, the order id and the user id 42, all
    // joined by colons.
    EXPECT_EQ(store->payments()[0].applicationUsername, "order:63:100007:42");
    store->releaseHeld();
    ASSERT_EQ(sender->tagged("orderStatus").size(), 2u);
    const SentRequest report = sender->tagged("orderStatus")[0];
    const std::vector<StoreBackendTransaction> paid = store->unfinished();
    ASSERT_EQ(paid.size(), 2u);
    // In the report, pid is not the shop's number: 63 is reported as "1003", and 62 as "1002"
    // below. dataUsed is compared with itself here because its content is checked through
    // decodeSent on the next line.
    EXPECT_EQ(report.fields(), (account_test::Fields{{"pid", "1003"},
                                                     {"userid", "42"},
                                                     {"money", "18"},
                                                     {"score", "18000"},
                                                     {"orderid", "100007"},
                                                     {"doaction", "orderStatus"},
                                                     {"sandox", "1"},
                                                     {"identifier", paid[0].identifier},
                                                     {"dataUsed", report.field("dataUsed")}}));
    EXPECT_EQ(decodeSent(report.field("dataUsed")), paid[0].receipt);
    EXPECT_EQ(report.timeoutSeconds, 15);
    EXPECT_EQ(sender->tagged("orderStatus")[1].field("orderid"), "100008");
    EXPECT_EQ(sender->tagged("orderStatus")[1].field("pid"), "1002");

    // Not finished until the account interface accepts the report.
    EXPECT_EQ(store->unfinished().size(), 2u);
    answer(report, replyWith(kReportAccepted).get());
    EXPECT_EQ(tipText(hall), "购买成功！");
    EXPECT_EQ(GlobalUserData::Instance()->m_lScore, 32000);
    EXPECT_EQ(hall->coinLabel()->getString(), "32000");
    // Only the answered report's payment is finished; the second one stays held until its own
    // reply.
    ASSERT_EQ(store->unfinished().size(), 1u);
    EXPECT_EQ(store->unfinished()[0].identifier, paid[1].identifier);
    EXPECT_EQ(Store::sharedStore()->heldTransactions().size(), 1u);
}

TEST_F(StoreHallTest, AReportThatFailsIsDeliveredAgainAtTheNextStart) {
    openShop();
    buy(64, 100009);
    const SentRequest first = last("orderStatus");
    // A refused report shows its text, and a transfer that fails shows the network tip. After
    // both, the purchase is still unfinished.
    answer(first,
           replyWith(R"({"action":"orderStatus","result":false,"info":"订单信息不符！"})").get());
    EXPECT_EQ(tipText(hall), "订单信息不符！");
    answer(last("orderStatus"), account_test::failedTransfer().get());
    EXPECT_EQ(tipText(hall), "无法连接网络，请稍后再试...");
    ASSERT_EQ(store->unfinished().size(), 1u);

    // The next start: a new store on the same file and a new hall.
    sender->clear();
    // Both shared stores are purged, and installStore builds a new FakeStore on the same
    // queuePath, so the new hall is handed the purchase that was left unfinished.
    engine::extension::Store::purgeSharedStore();
    Store_natv::purgeSharedStore();
    store = installStore();
    hall = startHall();
    ASSERT_NE(hall, nullptr);
    const SentRequest again = last("orderStatus");
    // The report sent again is field for field the first one, including its order id and receipt.
    EXPECT_EQ(again.fields(), first.fields());
    answer(again, replyWith(kReportAccepted).get());
    EXPECT_TRUE(store->unfinished().empty());
}

TEST_F(StoreHallTest, AReportsReplyThatCannotBeReadIsLoggedAndKeepsThePurchaseUnfinished) {
    const struct {
        const char* body;
        const char* logLine;
    } cases[] = {
        {"<html>", "LoginLayer: an account reply that is not a JSON object with an action"},
        {R"({"action":"orderStatus","info":{"Score":"1"}})",
         "LoginLayer: a purchase report's reply without a member it needs; dropped"},
        {R"({"action":"orderStatus","result":false})",
         "LoginLayer: a purchase report's reply without a member it needs; dropped"},
        {R"({"action":"noSuchAction","result":true})",
         "LoginLayer: an account reply to \"noSuchAction\" of an unknown action"},
    };
    openShop();
    std::size_t bought = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Each case buys anew with its own order id: 100020, then 100021, and so on. None of them
        // is finished, so the count of unfinished purchases grows by one with each case.
        buy(61, 100020 + static_cast<int>(bought++));
        // The capture starts after the purchase, so only the handling of the reply is searched.
        test_support::StandardOutputCapture log;
        answer(last("orderStatus"), replyWith(c.body).get());
        EXPECT_NE(log.text().find(c.logLine), std::string::npos) << log.text();
        EXPECT_EQ(tipText(hall), "登录失败，用户名不存在或者密码错误！");
        EXPECT_EQ(store->unfinished().size(), bought);
    }
}

// sandox is "1" only when the receipt begins exactly with the Sandbox line. A leading space, or a
// Production line first, gives "0". The one-, two- and four-byte receipts check that short
// receipts are encoded and sent whole.
TEST_F(StoreHallTest, TheSandboxFlagTestsTheReceiptsStartAndShortReceiptsAreSentWhole) {
    const struct {
        std::string receipt;
        const char* sandox;
    } cases[] = {
        {"\"environment\" = \"Sandbox\";\n\"transaction-id\" = \"1\";", "1"},
        {"\"environment\" = \"Production\";\n\"environment\" = \"Sandbox\";", "0"},
        {" \"environment\" = \"Sandbox\";", "0"},
        {"a", "0"},
        {"ab", "0"},
        {"abcd", "0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        StoreBackendTransaction left;
        // The identifiers run "2000000000000010" to "2000000000000015", so no two are alike.
        left.identifier = "20000000000000" + std::to_string(10 + n++);
        left.productIdentifier = store_test::kProducts[1];
        left.state = StoreBackendState::Purchased;
        left.receipt = c.receipt;
        left.applicationUsername = "order:62:100010:42";
        store->addUnfinished(left);
    }
    // The unfinished purchases are handed to the hall as the observer, and the check below expects
    // one report for each, in the order they were added.
    Store::sharedStore()->postInitWithTransactionObserver(hall);
    settle();
    const std::vector<SentRequest> reports = sender->tagged("orderStatus");
    ASSERT_EQ(reports.size(), std::size(cases));
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(cases[i].receipt);
        EXPECT_EQ(reports[i].field("sandox"), cases[i].sandox);
        EXPECT_EQ(decodeSent(reports[i].field("dataUsed")), cases[i].receipt);
    }
}

TEST_F(StoreHallTest, AFailedOrCancelledPaymentShowsPurchaseFailedAndIsFinished) {
    const struct {
        Outcome outcome;
        const char* message;
    } cases[] = {
        {Outcome{Outcome::Kind::Fail, 0, "无法付款", false}, "无法付款"},
        {Outcome{Outcome::Kind::Cancel, 0, "", false}, FakeStore::kCancelledText},
    };
    openShop();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        store->script(c.outcome);
        // A ring is put up before buying, so the check can see that the failure removes it.
        showTip(scene(), "", kTipKindLoadingRing);
        buy(61, 100011);
        EXPECT_EQ(alertTitle(), "购买失败");
        EXPECT_EQ(alertMessage(), c.message);
        EXPECT_EQ(tipText(scene()), "(no tip)");
        // A failed or cancelled payment is finished at once and never reported.
        EXPECT_TRUE(store->unfinished().empty());
        EXPECT_TRUE(sender->tagged("orderStatus").empty());
    }
}

TEST_F(StoreHallTest, APurchaseWithoutAnOrderIsKeptForLater) {
    StoreBackendTransaction left;
    left.identifier = "3000000000000001";
    left.productIdentifier = store_test::kProducts[0];
    left.state = StoreBackendState::Purchased;
    left.receipt = "\"environment\" = \"Sandbox\";";
    // The pid 65 is not one of the shop's, so the order cannot be read: nothing is reported and
    // the purchase stays unfinished.
    left.applicationUsername = "order:65:1:42";
    store->addUnfinished(left);
    Store::sharedStore()->postInitWithTransactionObserver(hall);
    settle();
    EXPECT_TRUE(sender->tagged("orderStatus").empty());
    EXPECT_EQ(store->unfinished().size(), 1u);
}

TEST_F(StoreHallTest, TheLogShowsNoReceiptWholeNorAnyPassword) {
    openShop();
    test_support::StandardOutputCapture log;
    buy(62, 100012);
    answer(last("orderStatus"), replyWith(kReportAccepted).get());
    const std::string text = log.text();
    const std::string receipt = FakeStore::receiptFor("x", "y", 1, 0);
    EXPECT_NE(text.find("购买成功"), std::string::npos) << text;
    EXPECT_EQ(text.find("transaction-id"), std::string::npos) << text;
    EXPECT_EQ(text.find("Sandbox"), std::string::npos) << text;
    // The first 24 characters of the encoded receipt as it was sent must not appear anywhere in
    // the log.
    EXPECT_EQ(text.find(last("orderStatus").field("dataUsed").substr(0, 24)), std::string::npos)
        << text;
    EXPECT_EQ(text.find(store_test::kPassword), std::string::npos) << text;
}

}  // namespace
