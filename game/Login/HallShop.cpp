/*
 * Runs the hall's shop for the LoginLayer it references: item taps, the account server's order
 * replies and the store's transaction callbacks. A store product goes through three steps.
 * orderProduct() asks the account server for an order; onOrderReply() keeps the order number and
 * starts the store purchase; transactionCompleted() reports the paid receipt with
 * requestOrderStatus(). applyReply() routes that reply to onOrderStatusReply() and then finishes
 * the transaction. Messaging-service payments go through WXPayWrapper instead, allowed only after
 * _paymentMode is set to messaging. _productsRequested lets one products request run at a time.
 */
#include "game/Login/HallShop.h"

#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/__Array.h"
#include "engine/core/__String.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "game/Login/AccountInterface.h"
#include "game/Login/AccountReplies.h"
#include "game/Login/AccountRequests.h"
#include "game/Login/InstalledSettings.h"
#include "game/Login/LoginLayer.h"
#include "game/Login/Native.h"
#include "game/Login/StoreOrders.h"
#include "game/Login/StoreProduct.h"
#include "game/Login/StoreReceipts.h"
#include "game/Login/Tips.h"
#include "game/Login/WXPayWrapper.h"
#include "game/Net/GlobalUserData.h"

namespace {

using engine::extension::Store;
using engine::extension::StorePaymentTransaction;

// The shop items.
constexpr int kMessagePayItem = 51;
constexpr int kBankPayItem = 52;
constexpr int kAlipayItem = 53;
constexpr int kMessagingItem = 54;
constexpr int kFirstAmountItem = 71;
constexpr int kLastAmountItem = 76;

// The products 61 to 64: price ("money") and coins ("score"), sent as they are.
constexpr int kProductMoney[] = {6, 12, 18, 25};
// Indexed by pid minus kFirstStoreProduct: pid 62 is row 1, sending money 12 and score 12000.
constexpr int kProductScore[] = {60000, 12000, 18000, 25000};
// The report names the product number plus this.
constexpr int kReportPidOffset = 940;
// The messaging-service amounts of the items 71 to 76.
constexpr int kMessagingAmounts[] = {10, 20, 50, 100, 500, 1000};

constexpr const char* kConnectingText = "正在连接服务器，请稍后...";
constexpr float kOrderTipSeconds = 5.0f;
constexpr const char* kPurchasedText = "购买成功！";
constexpr const char* kPurchaseFailedTitle = "购买失败";

// The store identifier of product `pid` (61 to 64) in the settings; empty for any other.
std::string productIdentifier(int pid) {
    // Null settings or a pid outside 61 to 64 give an empty identifier. Pid 63 reads
    // storeProducts[2].
    const SystemSettings* settings = installedSystemSettings();
    if (settings == nullptr || pid < kFirstStoreProduct || pid > kLastStoreProduct)
        return std::string();
    return settings->storeProducts[static_cast<std::size_t>(pid - kFirstStoreProduct)];
}

// The receipt's bytes as text, exactly its length.
std::string receiptText(const StorePaymentTransaction* transaction) {
    const unsigned char* data = transaction->getReceiptData();
    const int length = transaction->getReceiptDataLength();
    // Exactly length bytes are copied, so zero bytes inside the receipt are kept; null data or a
    // non-positive length give empty text.
    if (data == nullptr || length <= 0) return std::string();
    return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
}

// The scene the hall is on: the products request's ring is the scene's tip.
engine::Node* sceneOf(LoginLayer& hall) {
    // The hall's grandparent is taken as the scene. A hall with no parent gives null, and callers
    // then skip the tip.
    return hall.getParent() ? hall.getParent()->getParent() : nullptr;
}

void nativeAlert(const char* title, const std::string& message) {
    // Any alert still pending is cancelled before the new one is created.
    Native::cancelAlert();
    Native::createAlert(title, message.c_str(), "OK");
    Native::showAlert(nullptr);
}

}  // namespace

HallShop::HallShop(LoginLayer& hall) : _hall(hall) {}

// ---- The shop items ----------------------------------------------------------------------------

void HallShop::onItemClicked(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // Only Node senders carry a tag; anything else is ignored.
    if (node == nullptr) return;
    const int tag = node->getTag();
    // Product tags 61 to 64 and amount tags 71 to 76 are tested before the switch; neither range
    // overlaps the items 51 to 54.
    if (tag >= kFirstStoreProduct && tag <= kLastStoreProduct) return orderProduct(tag);
    if (tag >= kFirstAmountItem && tag <= kLastAmountItem) return payWithMessaging(tag);
    switch (tag) {
        case kMessagePayItem:
            // The message-pay page leaves _paymentMode as it was.
            _hall.openPaymentPage("msgpay");
            break;
        case kBankPayItem:
            _paymentMode = kPayModeBank;
            _hall.openPaymentPage("bankpay");
            break;
        case kAlipayItem:
            _paymentMode = kPayModeAlipay;
            _hall.openPaymentPage("alipay");
            break;
        case kMessagingItem:
            // Amount items 71 to 76 act only after this has set the messaging mode; the general
            // panel is hidden first so one panel shows.
            _paymentMode = kPayModeMessaging;
            if (_hall.isShown(_hall._paymentPanel.get()))
                _hall.hidePanel(_hall._paymentPanel.get());
            _hall.showPanel(_hall._wxPaymentPanel.get());
            break;
        default:
            break;
    }
}

void HallShop::showPaymentPanel() { _hall.showPanel(_hall._paymentPanel.get()); }

void HallShop::requestProducts() {
    // A second call while a request is pending does nothing. Both store callbacks clear the flag;
    // a missing-settings return leaves it clear, so the next call tries again.
    if (_productsRequested) return;
    const SystemSettings* settings = installedSystemSettings();
    if (settings == nullptr) {
        engine::log("LoginLayer: no settings name the store's products");
        return;
    }
    std::vector<std::string> identifiers;
    for (const std::string& identifier : settings->storeProducts) {
        // Blank slots in the settings are not asked of the store.
        if (!identifier.empty()) identifiers.push_back(identifier);
    }
    if (engine::Node* scene = sceneOf(_hall)) showTip(scene, "", kTipKindLoadingRing);
    _productsRequested = true;
    Store::sharedStore()->requestProductData(identifiers, &_hall);
}

void HallShop::removeSceneTip() {
    if (engine::Node* scene = sceneOf(_hall)) removeTip(scene);
}

void HallShop::orderProduct(int pid) {
    engine::log("buy %d", pid);
    _hall.hidePanel(_hall._iosPaymentPanel.get());
    _hall.showTimedTip(kConnectingText, kTipKindInputCheck, kOrderTipSeconds);
    // pid is 61 to 64 here, because onItemClicked calls this only for tags in that range, so row
    // is 0 to 3.
    const int row = pid - kFirstStoreProduct;
    requestOrder(_hall.accountReplyCallback(), accountEndpoint(),
                 GlobalUserData::Instance()->m_dwUserID, kProductMoney[row], kProductScore[row],
                 pid, LoginLayer::kGameKind);
}

void HallShop::payWithMessaging(int tag) {
    if (_paymentMode != kPayModeMessaging) return;
    WXPayWrapper* wrapper = WXPayWrapper::getInstance();
    // The coins of a confirmed payment are the paying player's: shown only while that player
    // is signed in.
    const std::uint32_t payer = GlobalUserData::Instance()->m_dwUserID;
    LoginLayer* hall = &_hall;
    wrapper->setTipHost(hall, [hall, payer](const std::string& score) {
        if (payer == GlobalUserData::Instance()->m_dwUserID) hall->updateUserInfo("score", score);
    });
    wrapper->requestPay(accountEndpoint(), GlobalUserData::Instance()->m_dwUserID,
                        kMessagingAmounts[tag - kFirstAmountItem], LoginLayer::kGameKind);
    _hall.hidePanel(_hall._wxPaymentPanel.get());
}

void HallShop::purchaseProduct(int pid) {
    // The product number and the order number from the last "order" reply go with the purchase;
    // reportPurchase later looks for the order in the transaction's application user name.
    _productNumber = pid;
    const std::string identifier = productIdentifier(pid);
    const PaidOrder order{pid, _orderId, GlobalUserData::Instance()->m_dwUserID};
    // An unknown product's empty identifier is refused by the store: nothing happens, and the
    // order's tip goes after its time.
    Store::sharedStore()->purchase(identifier.c_str(), orderData(order));
}

// ---- The store's replies -----------------------------------------------------------------------

bool HallShop::applyReply(const AccountReplyFields& reply, const PurchaseReport* report) {
    // Every action other than "order" is treated as the purchase report's reply.
    if (reply.action == "order") return onOrderReply(reply);
    // A purchase report's reply credits the user who ordered; without a report, the signed-in
    // user.
    const std::uint32_t user = report ? report->userId : GlobalUserData::Instance()->m_dwUserID;
    if (!onOrderStatusReply(reply, user)) return false;
    // Accepted: the store may forget it. Refused: delivered again at the next start.
    if (report && *reply.result) Store::sharedStore()->finishTransaction(report->transaction.get());
    return true;
}

bool HallShop::onOrderReply(const AccountReplyFields& reply) {
    // A refused order carries a text and no order: it is shown, and nothing is bought.
    if (reply.result && !*reply.result) {
        if (!reply.infoText) return false;
        _hall.showReplyTip(*reply.infoText);
        return true;
    }
    const std::string* orderText = reply.infoMember("orderid");
    const std::string* pidText = reply.infoMember("pid");
    if (orderText == nullptr || pidText == nullptr) return false;
    // orderid must read as a whole number from 0 to INT32_MAX, while pid may be any 32-bit value.
    const auto orderId = wholeNumber(*orderText, 0, INT32_MAX);
    const auto pid = wholeNumber(*pidText, INT32_MIN, INT32_MAX);
    if (!orderId || !pid) return false;
    _orderId = static_cast<int>(*orderId);
    // The product to buy is the one the reply names, not the tapped item.
    _productNumber = static_cast<int>(*pid);
    removeSceneTip();
    purchaseProduct(_productNumber);
    return true;
}

bool HallShop::onOrderStatusReply(const AccountReplyFields& reply, std::uint32_t reportedUser) {
    if (!reply.result) return false;
    if (!*reply.result) {
        if (!reply.infoText) return false;
        engine::log("pay err ! %s", reply.infoText->c_str());
        _hall.showReplyTip(*reply.infoText);
        return true;
    }
    _hall.showReplyTip(kPurchasedText);
    // The coins are the reporting player's: shown only while that player is signed in.
    const std::string* score = reply.infoMember("Score");
    // InsureScore is updated only together with Score, and only for the reporting user.
    if (score && reportedUser == GlobalUserData::Instance()->m_dwUserID) {
        _hall.updateUserInfo("score", *score);
        if (const std::string* insure = reply.infoMember("InsureScore"))
            _hall.updateUserInfo("insurescore", *insure);
    }
    return true;
}

// ---- The store's observer ----------------------------------------------------------------------

void HallShop::transactionCompleted(StorePaymentTransaction* transaction) {
    if (transaction == nullptr) return;
    const std::string receipt = receiptText(transaction);
    const bool sandbox = isSandboxReceipt(receipt);
    if (!sandbox) {
        // For a receipt not judged sandbox, the marker's position is logged, or -1 when it is
        // absent.
        const std::size_t at = receipt.find(kSandboxReceiptMarker);
        engine::log("%d", at == std::string::npos ? -1 : static_cast<int>(at));
    }
    engine::log("购买成功");
    engine::log("TransactionIdentifier: %s", transaction->getTransactionIdentifier().c_str());
    engine::log("transaction->getReceiptData():%s,%d,%d,%d", receiptLogNote(receipt).c_str(),
                transaction->getReceiptDataLength(), transaction->getReceiptVerifyStatus(),
                transaction->getReceiptVerifyMode());
    // Every state other than purchased removes the tip and finishes the transaction with nothing
    // reported.
    if (transaction->getTransactionState() != StorePaymentTransaction::kStatePurchased) {
        removeTip(&_hall);
        Store::sharedStore()->finishTransaction(transaction);
        return;
    }
    reportPurchase(transaction);
}

void HallShop::reportPurchase(StorePaymentTransaction* transaction) {
    const std::string encoded =
        receiptBase64(transaction->getReceiptData(), transaction->getReceiptDataLength());
    if (encoded.empty()) {
        // Nothing to report, now or ever.
        removeTip(&_hall);
        engine::log("购买失败！");
        Store::sharedStore()->finishTransaction(transaction);
        return;
    }
    const std::optional<PaidOrder> order = paidOrderOf(transaction->getApplicationUsername());
    if (!order) {
        // Kept unfinished: the store delivers it again, and it is never lost.
        removeTip(&_hall);
        engine::log("LoginLayer: the purchase %s names no order; kept for a later report",
                    transaction->getTransactionIdentifier().c_str());
        return;
    }
    const int row = order->pid - kFirstStoreProduct;
    // The report carries the transaction and the ordering user, so applyReply can finish it once
    // the server accepts.
    const PurchaseReport report{transaction, order->userId};
    requestOrderStatus(_hall.purchaseReportCallback(report), accountEndpoint(),
                       order->pid + kReportPidOffset, order->userId, kProductMoney[row],
                       kProductScore[row], order->orderId,
                       isSandboxReceipt(receiptText(transaction)),
                       transaction->getTransactionIdentifier(), encoded);
}

void HallShop::transactionFailed(StorePaymentTransaction* transaction) {
    if (transaction == nullptr) return;
    nativeAlert(kPurchaseFailedTitle, transaction->getErrorDescription());
    // Finishing the failed transaction stops the store from delivering it again.
    removeSceneTip();
    Store::sharedStore()->finishTransaction(transaction);
}

void HallShop::transactionRestored(StorePaymentTransaction* transaction) {
    if (transaction == nullptr) return;
    nativeAlert("TRANSACTION RESTORED", "Transaction restored. Check console output.");
    const StorePaymentTransaction* origin = transaction->getOriginTransaction();
    std::printf("\nTransactionIdentifier: %s\nOriginTransactionIdentifier: %s\n\n",
                transaction->getTransactionIdentifier().c_str(),
                origin ? origin->getTransactionIdentifier().c_str() : "");
    std::fflush(stdout);
    // A restored transaction is only shown and logged, then finished; no coins are reported for
    // it.
    Store::sharedStore()->finishTransaction(transaction);
}

void HallShop::requestProductsCompleted(engine::__Array* products,
                                        engine::__Array* invalidProductIds) {
    // The flag is cleared first, so the panels shown below may start a new request.
    _productsRequested = false;
    // Null products count as none; the panel still opens.
    const ssize_t count = products ? products->count() : 0;
    for (ssize_t i = 0; i < count; ++i) {
        const auto* product =
            dynamic_cast<engine::extension::StoreProduct*>(products->getObjectAtIndex(i));
        if (product == nullptr) continue;
        engine::log("PRODUCT ID: %s", product->getProductIdentifier().c_str());
        engine::log(" localizedTitle: %s", product->getLocalizedTitle().c_str());
        engine::log(" localizedDescription: %s", product->getLocalizedDescription().c_str());
        engine::log(" priceLocale: %s", product->getPriceLocale().c_str());
        engine::log(" price: %0.2f", static_cast<double>(product->getPrice()));
    }
    if (invalidProductIds && invalidProductIds->count() > 0) {
        engine::log("FOUND INVALID PRODUCTS ID");
        for (ssize_t i = 0; i < invalidProductIds->count(); ++i) {
            if (const auto* id =
                    dynamic_cast<engine::__String*>(invalidProductIds->getObjectAtIndex(i)))
                engine::log(" %s", id->getCString());
        }
    }
    removeSceneTip();
    // The products take the payment panel's place: one panel, one close button, and closing
    // it leaves the hall.
    if (_hall.isShown(_hall._paymentPanel.get())) _hall.hidePanel(_hall._paymentPanel.get());
    _hall.showPanel(_hall._iosPaymentPanel.get());
}

void HallShop::requestProductsFailed(int errorCode, const std::string& message) {
    // Clearing the flag lets the next requestProducts() try again.
    _productsRequested = false;
    engine::log("LoginLayer: the store's products could not be loaded (%d)", errorCode);
    nativeAlert("ERROR", message);
    // The products request's ring would otherwise stay on the scene.
    removeSceneTip();
}
