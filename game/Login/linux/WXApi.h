#pragma once
// The messaging service's SDK on this platform: a stand-in of our own with the calls the
// payment bridge makes and the SDK's request and response objects.
//
// A payment (sendReq with a PayReq of a registered application) "switches to the messaging
// application": the player confirms it through a native alert ("取消" or "支付"), or a test
// ends it with respond(). Its answer then comes back as the messaging application would send
// it, as a URL opening this application, "<appid>://pay/?returnKey=&ret=<code>&errStr=<text>",
// through the application's open-URL entry (setApplicationOpenURL; the application installs
// it at launch), which hands it to handleOpenURL with the SDK's response handler.
//
// handleOpenURL answers a payment URL of the registered application with a PayResp to the
// handler's onResp and returns true; it returns false for every other URL (recorded all the
// same), and drops a malformed one with one log line.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- The SDK's objects -------------------------------------------------------------------------

struct BaseReq {
    virtual ~BaseReq() = default;
    int type = 0;
    std::string openID;
};

struct PayReq : BaseReq {
    std::string partnerId;
    std::string prepayId;
    std::string nonceStr;
    std::uint32_t timeStamp = 0;
    std::string package;
    std::string sign;
};

// Requests the messaging application sends this one.
struct GetMessageFromWXReq : BaseReq {};
struct ShowMessageFromWXReq : BaseReq {};
struct LaunchFromWXReq : BaseReq {};

struct BaseResp {
    virtual ~BaseResp() = default;
    int errCode = 0;
    std::string errStr;
    int type = 0;
};

struct PayResp : BaseResp {
    std::string returnKey;
};
struct SendMessageToWXResp : BaseResp {};
struct SendAuthResp : BaseResp {};
struct AddCardToWXCardPackageResp : BaseResp {};

// The SDK's response handler.
class WXApiDelegate {
  public:
    virtual void onReq(BaseReq* request) = 0;
    virtual void onResp(BaseResp* response) = 0;

  protected:
    ~WXApiDelegate() = default;
};

class WXApi {
  public:
    // The codes of a payment's answer: paid, failed, cancelled by the player.
    static constexpr int kSuccess = 0;
    static constexpr int kErrorCommon = -1;
    static constexpr int kErrorUserCancel = -2;
    // The confirmation alert's buttons.
    static constexpr int kCancelButton = 0;
    static constexpr int kPayButton = 1;

    // ---- The SDK's calls ----------------------------------------------------------------------
    // Registers this application with the messaging service under `appId`; false for an
    // empty id.
    static bool registerApp(const std::string& appId, const std::string& description);
    // Sends a request to the messaging application; false without a registered application
    // or for a request it does not take (only payments here).
    static bool sendReq(BaseReq* request);
    static bool handleOpenURL(const std::string& url, WXApiDelegate* handler);

    // ---- The stand-in's own -------------------------------------------------------------------
    using OpenURLEntry = std::function<bool(const std::string& url)>;
    // The application's entry for URLs that open it (empty: none; answers are dropped).
    static void setApplicationOpenURL(OpenURLEntry entry);
    // Whether a payment waits for the player's alert (the default) or for respond().
    static void setConfirmWithAlert(bool confirm);
    // The messaging application ends the pending payment with this code and text.
    static void respond(int errCode, const std::string& errStr);
    static bool hasPendingPayment();

    // What the SDK was given (tests): the registered application, the payments sent, the
    // URLs handed to handleOpenURL.
    static const std::string& registeredAppId();
    static const std::string& registeredDescription();
    static const std::vector<PayReq>& sentPayments();
    static const std::vector<std::string>& handledURLs();
    static void clearHandledURLs();
    // Forgets everything above, the pending payment and the application's entry; confirmation
    // by alert again.
    static void reset();
};
