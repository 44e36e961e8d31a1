#pragma once
// WXApiManager: the messaging SDK's response handler and the payment bridge's way into the
// SDK. pay() registers the application with the payment's application id, sends the payment
// request and logs its fields (never the signature). The payment's answer (onResp) shows the
// native alert "支付结果": on success it asks the account interface to confirm the order
// (WXPayWrapper::requestPayResult with the order id of the last "wxorder" reply); on any
// other code it shows the code and the SDK's text, and confirms nothing. The other responses
// and the messaging application's requests go to the delegate, when one is set.
//
// One instance, made once on first use, never destroyed. Main thread only.

#include <string>

#include "game/Login/Native.h"
#include "game/Login/linux/WXApi.h"

// Told of what the manager does not handle itself; every method is optional.
class WXApiManagerDelegate {
  public:
    virtual void managerDidRecvMessageResponse(SendMessageToWXResp* /*response*/) {}
    virtual void managerDidRecvAuthResponse(SendAuthResp* /*response*/) {}
    virtual void managerDidRecvAddCardResponse(AddCardToWXCardPackageResp* /*response*/) {}
    virtual void managerDidRecvGetMessageReq(GetMessageFromWXReq* /*request*/) {}
    virtual void managerDidRecvShowMessageReq(ShowMessageFromWXReq* /*request*/) {}
    virtual void managerDidRecvLaunchFromWXReq(LaunchFromWXReq* /*request*/) {}

  protected:
    ~WXApiManagerDelegate() = default;
};

class WXApiManager : public WXApiDelegate, public AlertViewDelegate {
  public:
    static constexpr const char* kAppDescription = "kravo";
    static constexpr const char* kResultTitle = "支付结果";

    static WXApiManager* getInstance();

    // Returns an empty text, as the SDK's bridge does.
    std::string pay(const std::string& appId, const std::string& partnerId,
                    const std::string& prepayId, const std::string& nonceStr, long timeStamp,
                    const std::string& package, const std::string& sign);

    void onResp(BaseResp* response) override;
    void onReq(BaseReq* request) override;
    // The result alert's button: an outcome of the payment that waited for it shows now.
    void alertButtonClicked(int buttonIndex) override;
    // Whether the payment's result alert is still on the screen (another alert may have
    // taken its place without its button being pressed).
    bool isResultAlertShown() const;

    WXApiManagerDelegate* delegate() const { return _delegate; }
    void setDelegate(WXApiManagerDelegate* delegate) { _delegate = delegate; }

  private:
    WXApiManager() = default;
    ~WXApiManager() = default;

    WXApiManagerDelegate* _delegate = nullptr;  // not owned
    bool _resultAlertShown = false;
};
