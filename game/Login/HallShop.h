#pragma once
// The hall's shop: the payment panel's items and their ways to pay (the web payment pages, the
// messaging-service payment through WXPayWrapper, the app store through
// engine::extension::Store), the store's products, the order, the purchase and its report.
// The hall layer owns one and forwards to it the shop's callbacks of the scene file and the
// store's calls to the layer as its transaction observer and products-request delegate; the
// shop shows its panels and tips on that layer.
//
// The store's products are requested each time the payment panel opens, with the loading
// ring on the scene; once they are loaded the products panel shows over the payment panel.
//
// A purchase carries its own product number, order id and user id in the payment's
// application data (StoreOrders.h), so its report names the order it paid for, whenever and
// however often the store delivers it. A purchased transaction is finished only once the
// account interface has accepted its report; until then the store keeps it (across runs) and
// delivers it again when the hall next registers as its observer. Receipts are logged by
// length and a short prefix only.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/RefPtr.h"
#include "game/Login/Store.h"

class LoginLayer;
struct AccountReplyFields;
namespace engine {
class __Array;
class Ref;
}  // namespace engine

// The purchase a report's reply answers: the transaction to finish once the report is
// accepted, and the player whose coins the reply carries.
struct PurchaseReport {
    engine::RefPtr<engine::extension::StorePaymentTransaction> transaction;
    std::uint32_t userId = 0;
};

class HallShop {
  public:
    // Payment modes of the shop items 54, 52 and 53.
    static constexpr int kPayModeMessaging = 2;
    static constexpr int kPayModeBank = 3;
    static constexpr int kPayModeAlipay = 4;

    explicit HallShop(LoginLayer& hall);
    HallShop(const HallShop&) = delete;
    HallShop& operator=(const HallShop&) = delete;

    // A shop item of the payment panel: a product (61 to 64) is ordered, a messaging amount
    // (71 to 76) paid, a way to pay (51 to 54) opened; other tags do nothing.
    void onItemClicked(engine::Ref* sender);
    // The payment panel, and the store's products requested for the products panel.
    void showPaymentPanel();
    void requestProducts();
    // Buys product `pid` (61 to 64) of the order orderId() through the store.
    void purchaseProduct(int pid);

    // A reply to the shop's requests ("order", "orderStatus"); `report` is the purchase a
    // report's reply answers, null for any other reply. False when the reply lacks a member it
    // needs (or has it of another type); the caller logs and shows that.
    bool applyReply(const AccountReplyFields& reply, const PurchaseReport* report);

    // The store's calls to the layer.
    void transactionCompleted(engine::extension::StorePaymentTransaction* transaction);
    void transactionFailed(engine::extension::StorePaymentTransaction* transaction);
    void transactionRestored(engine::extension::StorePaymentTransaction* transaction);
    void requestProductsCompleted(engine::__Array* products, engine::__Array* invalidProductIds);
    void requestProductsFailed(int errorCode, const std::string& message);

    // The product number and the order id of the last "order" reply, and the payment mode.
    int productNumber() const { return _productNumber; }
    int orderId() const { return _orderId; }
    int paymentMode() const { return _paymentMode; }

  private:
    void orderProduct(int pid);
    void payWithMessaging(int tag);
    bool onOrderReply(const AccountReplyFields& reply);
    bool onOrderStatusReply(const AccountReplyFields& reply, std::uint32_t reportedUser);
    // Reports a purchased transaction with its own product and order.
    void reportPurchase(engine::extension::StorePaymentTransaction* transaction);
    // The grandparent's tip (the scene's), where the products request shows its ring.
    void removeSceneTip();

    LoginLayer& _hall;
    int _productNumber = 0;
    int _orderId = 0;
    int _paymentMode = 0;
    // A products request of this shop is under way.
    bool _productsRequested = false;
};
