/*
 * Bridges the game's payment calls to the messaging SDK and turns the SDK's answers into on-screen
 * results. pay() registers the application and sends a PayReq, logging each outcome. The SDK later
 * hands the payment's answer to onResp. On success, onResp asks WXPayWrapper to confirm the order
 * with the account endpoint and the signed-in user's id. It then shows a result alert with this
 * manager as its listener, and alertButtonClicked clears the shown flag and tells WXPayWrapper the
 * alert closed. Other responses and the messaging application's requests pass to the delegate, if
 * one is set.
 */
#include "game/Login/linux/WXApiManager.h"

#include <cstdio>

#include "engine/log/Log.h"
#include "game/Login/AccountInterface.h"
#include "game/Login/WXPayWrapper.h"
#include "game/Login/linux/Native_natv.h"
#include "game/Net/GlobalUserData.h"

WXApiManager* WXApiManager::getInstance() {
    // Made once, kept for the whole process (the SDK holds it as its handler).
    static WXApiManager* instance = new WXApiManager();
    return instance;
}

std::string WXApiManager::pay(const std::string& appId, const std::string& partnerId,
                              const std::string& prepayId, const std::string& nonceStr,
                              long timeStamp, const std::string& package, const std::string& sign) {
    // A failed registration is only logged as 0; the request is still built and sent, and sendReq
    // reports its own result.
    const bool registered = WXApi::registerApp(appId, kAppDescription);
    engine::log("%d", registered ? 1 : 0);
    PayReq request;
    request.partnerId = partnerId;
    request.prepayId = prepayId;
    request.nonceStr = nonceStr;
    // Narrowed to the request's 32-bit field, so a value outside 0..2^32-1 wraps; the log below
    // prints the narrowed value.
    request.timeStamp = static_cast<std::uint32_t>(timeStamp);
    request.package = package;
    request.sign = sign;
    const bool sent = WXApi::sendReq(&request);
    engine::log("%d", sent ? 1 : 0);
    // The sign field is left out of this log.
    engine::log("\npartid=%s\nprepayid=%s\nnoncestr=%s\ntimestamp=%ld\npackage=%s",
                request.partnerId.c_str(), request.prepayId.c_str(), request.nonceStr.c_str(),
                static_cast<long>(request.timeStamp), request.package.c_str());
    // The payment's answer arrives later through onResp, not through this return value.
    return std::string();
}

void WXApiManager::onResp(BaseResp* response) {
    if (response == nullptr) return;
    // Each non-payment response type goes to its own delegate method and stops here; with no
    // delegate it is dropped.
    if (auto* message = dynamic_cast<SendMessageToWXResp*>(response)) {
        if (_delegate) _delegate->managerDidRecvMessageResponse(message);
        return;
    }
    if (auto* auth = dynamic_cast<SendAuthResp*>(response)) {
        if (_delegate) _delegate->managerDidRecvAuthResponse(auth);
        return;
    }
    if (auto* card = dynamic_cast<AddCardToWXCardPackageResp*>(response)) {
        if (_delegate) _delegate->managerDidRecvAddCardResponse(card);
        return;
    }
    // Only a PayResp goes on; any other response type is ignored.
    if (dynamic_cast<PayResp*>(response) == nullptr) return;

    std::string message;
    // Only kSuccess confirms the order; kErrorCommon, kErrorUserCancel and any other code take the
    // failure branch.
    if (response->errCode == WXApi::kSuccess) {
        engine::log("支付成功－PaySuccess，retcode = %d", response->errCode);
        WXPayWrapper* wrapper = WXPayWrapper::getInstance();
        // The success alert below is shown without waiting for this confirmation to answer.
        wrapper->requestPayResult(accountEndpoint(), GlobalUserData::Instance()->m_dwUserID,
                                  wrapper->orderId());
        message = "支付结果：成功！";
    } else {
        // snprintf cuts an overlong errStr, so the message never exceeds 511 bytes plus its
        // terminator.
        char text[512];
        std::snprintf(text, sizeof text, "支付结果：失败！retcode = %d, retstr = %s",
                      response->errCode, response->errStr.c_str());
        message = text;
        engine::log("错误，retcode = %d, retstr = %s", response->errCode, response->errStr.c_str());
    }
    // Another alert up (a store's, say) would otherwise keep the screen and this listener.
    Native::cancelAlert();
    Native::createAlert(kResultTitle, message.c_str(), "OK");
    Native::showAlert(this);
    // Set after showAlert so that isResultAlertShown and alertButtonClicked can track this alert.
    _resultAlertShown = true;
}

void WXApiManager::alertButtonClicked(int /*buttonIndex*/) {
    // The button index is ignored: the result alert has a single "OK" button.
    _resultAlertShown = false;
    WXPayWrapper::getInstance()->resultAlertClosed();
}

bool WXApiManager::isResultAlertShown() const {
    if (!_resultAlertShown) return false;
    // Without a native layer or a current alert the answer is false, even while the flag is still
    // set.
    const Native_natv* native = Native_natv::instanceIfAny();
    const Native_natv::Alert* alert = native ? native->alert() : nullptr;
    return alert != nullptr && alert->title == kResultTitle;
}

void WXApiManager::onReq(BaseReq* request) {
    // With no delegate, requests are dropped entirely; a request of any other type is ignored.
    if (request == nullptr || _delegate == nullptr) return;
    if (auto* get = dynamic_cast<GetMessageFromWXReq*>(request)) {
        _delegate->managerDidRecvGetMessageReq(get);
    } else if (auto* show = dynamic_cast<ShowMessageFromWXReq*>(request)) {
        _delegate->managerDidRecvShowMessageReq(show);
    } else if (auto* launch = dynamic_cast<LaunchFromWXReq*>(request)) {
        _delegate->managerDidRecvLaunchFromWXReq(launch);
    }
}
