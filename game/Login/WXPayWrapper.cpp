/*
 * Runs the messaging-service payment from the engine side. requestPay and requestPayResult post
 * form bodies to the account endpoint, and every reply comes back through the singleton's
 * onHttpRequestCompleted. A "wxorder" reply is checked for all eight prepay members and passed to
 * pay, which keeps the order id and forwards the rest to WXApiManager. A status reply passes coins
 * to the optional listener and shows a success or failure text through showOutcome, which holds
 * the text while the SDK's result alert is up and replays it from resultAlertClosed. Across calls
 * the wrapper keeps the last order id, the unowned tip host with its listener, and one held
 * outcome.
 */
#include "game/Login/WXPayWrapper.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/log/Log.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionInstant.h"
#include "engine/scene/actions/ActionInterval.h"
#include "engine/scene/actions/Sequence.h"
#include "game/Login/AccountReplies.h"
#include "game/Login/AccountRequests.h"
#include "game/Login/InstalledSettings.h"
#include "game/Login/Tips.h"
#include "game/Login/linux/WXApiManager.h"

namespace {

using engine::network::HttpRequest;

// The members of a "wxorder" reply's "info", in the order pay() takes them.
constexpr const char* kOrderMembers[] = {"appid",     "partnerid", "prepayid", "noncestr",
                                         "timestamp", "package",   "sign",     "orderid"};

void post(const std::string& endpoint, const char* tag, const std::string& body) {
    // The request is allocated with nothrow new, so a failed allocation leaves the pointer empty
    // and nothing is sent.
    const auto request = engine::RefPtr<HttpRequest>::adopt(new (std::nothrow) HttpRequest());
    if (!request) return;
    request->setUrl(endpoint);
    request->setRequestType(HttpRequest::Type::POST);
    // The callback reaches the wrapper through getInstance rather than a captured pointer; the
    // singleton is never deleted, so a late reply still has somewhere to land.
    request->setResponseCallback(
        [](engine::network::HttpClient* client, engine::network::HttpResponse* response) {
            WXPayWrapper::getInstance()->onHttpRequestCompleted(client, response);
        });
    request->setRequestData(body.data(), body.size());
    // The tag records which request this was; replies are told apart by their action, not by this
    // tag.
    request->setTag(tag);
    // Body values: the user id, an amount, a game kind, an order id: nothing secret.
    engine::log("%s", body.c_str());
    sendAccountRequest(request.get(), kAccountRequestSeconds, true);
}

}  // namespace

WXPayWrapper* WXPayWrapper::getInstance() {
    static WXPayWrapper* instance = new WXPayWrapper();
    return instance;
}

void WXPayWrapper::requestPay(const std::string& endpoint, std::uint32_t userId, int money,
                              int kindId) {
    // Worked: userId 7, money 30 and kind 2 give "doaction=wxorder&userid=7&money=30&KindID=2".
    post(endpoint, kRequestPayTag,
         "doaction=wxorder&userid=" + urlEncode(std::to_string(userId)) + "&money=" +
             urlEncode(std::to_string(money)) + "&KindID=" + urlEncode(std::to_string(kindId)));
}

void WXPayWrapper::requestPayResult(const std::string& endpoint, std::uint32_t userId,
                                    const std::string& orderId) {
    post(endpoint, kRequestPayResultTag,
         "doaction=wxorderStatus&userid=" + urlEncode(std::to_string(userId)) +
             "&orderid=" + urlEncode(orderId));
}

int WXPayWrapper::timeStampOf(const std::string& text) {
    errno = 0;
    // strtol reads leading decimal digits and gives 0 when there are none, so "abc" becomes 0;
    // "3000000000" is past int and comes out as INT_MAX whether long is 32 or 64 bits wide.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void WXPayWrapper::onHttpRequestCompleted(engine::network::HttpClient* /*client*/,
                                          engine::network::HttpResponse* response) {
    if (response == nullptr) return;
    // A transport failure is only logged: no tip is shown and the kept order id is unchanged.
    if (!response->isSucceed()) {
        engine::log("http request failed!");
        return;
    }
    const std::vector<char>& body = response->responseData();
    const std::optional<AccountReplyFields> reply = parseAccountReply(body.data(), body.size());
    // A reply without a readable "result" is dropped before its action is looked at, so neither
    // branch below sees it.
    if (!reply || !reply->result) {
        engine::log("WXPayWrapper: a payment reply that cannot be read (%zu bytes); dropped",
                    body.size());
        return;
    }
    if (reply->action == "wxorder") {
        // A refused order shows nothing to the player, only this log line.
        if (!*reply->result) {
            engine::log("wxorder requestPay result failed!");
            return;
        }
        engine::log("wxorder requestPay result ok!");
        std::vector<std::string> values;
        // The eight values are collected in kOrderMembers' order, which matches pay's parameters;
        // one missing member drops the whole order, so the SDK is never handed partial fields.
        for (const char* member : kOrderMembers) {
            const std::string* value = reply->infoMember(member);
            if (value == nullptr) {
                engine::log("WXPayWrapper: a payment order without \"%s\"; dropped", member);
                return;
            }
            values.push_back(*value);
        }
        // values[4] is the time stamp, converted here because the SDK call takes an int.
        pay(values[0], values[1], values[2], values[3], timeStampOf(values[4]), values[5],
            values[6], values[7]);
        return;
    }
    // Either action name counts as a confirmation; any other action falls through with no log
    // line.
    if (reply->action == "wxorderStatus" || reply->action == "orderStatus") {
        if (*reply->result) {
            engine::log("wxorderStatus result ok!");
            // Coins go out only when the reply carries "Score" and a listener came with the host;
            // the success text shows either way.
            if (const std::string* score = reply->infoMember("Score")) {
                if (_coins) _coins(*score);
            }
            showOutcome(kPaidText);
        } else {
            engine::log("wxorderStatus result failed!");
            // Without installed settings the phone number is left empty and the failure text still
            // shows.
            const SystemSettings* settings = installedSystemSettings();
            showOutcome(std::string("充值失败，请拨打") +
                        (settings ? settings->servicePhone : std::string()) + "客服电话咨询");
        }
    }
}

void WXPayWrapper::pay(const std::string& appId, const std::string& partnerId,
                       const std::string& prepayId, const std::string& nonceStr, int timeStamp,
                       const std::string& package, const std::string& sign,
                       const std::string& orderId) {
    // The order id is kept before the SDK call, so orderId() already names this order when the
    // confirmation is requested.
    _orderId = orderId;
    WXApiManager::getInstance()->pay(appId, partnerId, prepayId, nonceStr, timeStamp, package,
                                     sign);
}

void WXPayWrapper::showOutcome(const std::string& text) {
    // Without a host the outcome is dropped, not held; only the log lines written above remain.
    if (_tipHost == nullptr) return;
    if (WXApiManager::getInstance()->isResultAlertShown()) {
        // Only one outcome waits: a second one arriving while the alert is up replaces the first.
        _heldOutcome = text;
        return;
    }
    showTip(_tipHost, text, kTipKindServerMessage);
    // This tip goes after its time; a tip shown later in its place keeps its own.
    if (engine::Node* tip = _tipHost->getChildByTag(kTipTag)) {
        // The removal runs on this tip node itself, so a tip that later replaces it is a different
        // node and keeps its own time; after kTipSeconds the node removes itself, with no
        // removeTip call involved.
        tip->runAction(engine::Sequence::create(engine::DelayTime::create(kTipSeconds),
                                                engine::RemoveSelf::create()));
    }
}

void WXPayWrapper::resultAlertClosed() {
    if (_heldOutcome.empty()) return;
    // The moved-from string is cleared because its content after a move is unspecified; if
    // isResultAlertShown still reports true, showOutcome holds the text again rather than showing
    // it.
    const std::string text = std::move(_heldOutcome);
    _heldOutcome.clear();
    showOutcome(text);
}
