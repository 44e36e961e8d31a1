#pragma once
// WXPayWrapper: the engine side of the messaging-service payment. It orders a payment from
// the account interface ("wxorder"), hands the prepay fields of the reply to the messaging
// SDK (WXApiManager::pay) and keeps the reply's order id; once the SDK reports the payment
// made, it asks the account interface to confirm that order ("wxorderStatus") and shows the
// outcome on its tip host for 5.0 s: "充值成功", or "充值失败，请拨打<customer-service
// number>客服电话咨询".
//
// Both requests run on threads of their own and answer on the main thread. The confirmation's
// reply is recognised by the action "wxorderStatus" (the account interface's) or
// "orderStatus". A reply that cannot be read is dropped with one log line; the signature of a
// payment is never logged.
//
// The tip host is not owned: the hall sets itself before each order and clears itself when it
// goes (clearTipHost); without a host the outcomes are only logged. With the host the hall
// gives a coins listener, told the player's coins a confirmation reply carries ("Score").
//
// The payment's result alert lies over the game's view: an outcome that comes while it is up
// waits and shows, for its whole time, once the player has closed it (resultAlertClosed).
//
// One instance, made on first use, never destroyed. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace engine {
class Node;
namespace network {
class HttpClient;
class HttpResponse;
}  // namespace network
}  // namespace engine

class WXPayWrapper {
  public:
    static constexpr const char* kRequestPayTag = "requestPay";
    static constexpr const char* kRequestPayResultTag = "requestPayResult";
    static constexpr float kTipSeconds = 5.0f;
    static constexpr const char* kPaidText = "充值成功";

    static WXPayWrapper* getInstance();

    using CoinsListener = std::function<void(const std::string& score)>;
    void setTipHost(engine::Node* host, CoinsListener coins = nullptr) {
        _tipHost = host;
        _coins = std::move(coins);
    }
    // Forgets the host (and its coins listener and any outcome waiting for it) when it is
    // `host`.
    void clearTipHost(const engine::Node* host) {
        if (_tipHost != host) return;
        _tipHost = nullptr;
        _coins = nullptr;
        _heldOutcome.clear();
    }
    engine::Node* tipHost() const { return _tipHost; }

    // "doaction=wxorder&userid=<id>&money=<amount>&KindID=<kind>".
    void requestPay(const std::string& endpoint, std::uint32_t userId, int money, int kindId);
    // "doaction=wxorderStatus&userid=<id>&orderid=<order>".
    void requestPayResult(const std::string& endpoint, std::uint32_t userId,
                          const std::string& orderId);
    void onHttpRequestCompleted(engine::network::HttpClient* client,
                                engine::network::HttpResponse* response);
    // Keeps the order id and hands the rest to the SDK.
    void pay(const std::string& appId, const std::string& partnerId, const std::string& prepayId,
             const std::string& nonceStr, int timeStamp, const std::string& package,
             const std::string& sign, const std::string& orderId);

    // The result alert was closed: an outcome that waited for it shows now.
    void resultAlertClosed();
    // The outcome text waiting for the result alert to close (empty when none).
    const std::string& heldOutcome() const { return _heldOutcome; }

    // The order id of the last "wxorder" reply.
    const std::string& orderId() const { return _orderId; }

    // A time stamp's text as the C library's atoi reads it (0 for no number), kept within
    // 32 bits.
    static int timeStampOf(const std::string& text);

  private:
    WXPayWrapper() = default;
    void showOutcome(const std::string& text);

    std::string _orderId;
    engine::Node* _tipHost = nullptr;  // not owned
    CoinsListener _coins;
    std::string _heldOutcome;
};
