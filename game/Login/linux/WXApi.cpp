/*
 * Simulates a payment SDK in process. registerApp stores the app id. sendReq records a PayReq,
 * marks it pending and can ask the player through a two-button alert. respond turns the answer
 * into a "<appid>://pay/?…" URL and hands it to the application's entry. The application passes
 * that URL back to handleOpenURL, which parses it into a PayResp for its delegate. All of this
 * shares one static State, which reset replaces wholesale.
 */
#include "game/Login/linux/WXApi.h"

#include <cstdlib>
#include <utility>

#include "engine/log/Log.h"
#include "game/Login/AccountRequests.h"
#include "game/Login/Native.h"
#include "game/Login/linux/Native_natv.h"

namespace {

constexpr const char* kConfirmTitle = "微信支付（模拟）";
constexpr const char* kConfirmCancel = "取消";
constexpr const char* kConfirmPay = "支付";
constexpr const char* kCancelledText = "用户取消";
constexpr const char* kPayHost = "pay";

// handled keeps every URL given to handleOpenURL, readable or not. payments keeps copies of every
// accepted request. pending is true from sendReq until the first respond.
struct State {
    std::string appId;
    std::string description;
    std::vector<PayReq> payments;
    std::vector<std::string> handled;
    WXApi::OpenURLEntry entry;
    bool confirmWithAlert = true;
    bool pending = false;
};

State& state() {
    static State value;
    return value;
}

// The confirmation alert's listener: the player's answer ends the pending payment.
class ConfirmationListener : public AlertViewDelegate {
  public:
    virtual ~ConfirmationListener() = default;
    // Any button other than kPayButton, including any other index, counts as the player
    // cancelling.
    void alertButtonClicked(int buttonIndex) override {
        if (buttonIndex == WXApi::kPayButton) {
            WXApi::respond(WXApi::kSuccess, "");
        } else {
            WXApi::respond(WXApi::kErrorUserCancel, kCancelledText);
        }
    }
};

// Never destroyed: a store destroyed late in the process's end still finds it.
ConfirmationListener& confirmationListener() {
    // Deliberately leaked so no static destructor runs on it at process exit.
    static ConfirmationListener* listener = new ConfirmationListener();
    return *listener;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A query value decoded ("+" is a space, "%XX" a byte); false for a broken escape.
bool decodeValue(const std::string& text, std::string* value) {
    value->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            *value += ' ';
        } else if (text[i] == '%') {
            // An escape needs two more characters. For example "a%2" fails, while "a%2Bb+c"
            // decodes to "a+b c".
            if (i + 2 >= text.size()) return false;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return false;
            *value += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            *value += text[i];
        }
    }
    return true;
}

// The payment answer of a URL: "<appid>://pay/?...&ret=<code>&errStr=<text>&returnKey=...".
bool readPayAnswer(const std::string& url, const std::string& appId, PayResp* response,
                   bool* isPayment) {
    *isPayment = false;
    const std::string prefix = appId + "://" + kPayHost;
    // Returns true with isPayment false for an address that is not a payment answer, or when no
    // app is registered. False means a payment answer that cannot be read.
    if (appId.empty() || url.compare(0, prefix.size(), prefix) != 0) return true;
    *isPayment = true;
    const std::size_t mark = url.find('?', prefix.size());
    if (mark == std::string::npos) return false;
    bool haveCode = false;
    std::size_t start = mark + 1;
    while (start <= url.size()) {
        std::size_t end = url.find('&', start);
        if (end == std::string::npos) end = url.size();
        const std::string pair = url.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        const std::string name = pair.substr(0, equals);
        std::string value;
        if (equals != std::string::npos && !decodeValue(pair.substr(equals + 1), &value))
            return false;
        if (name == "ret") {
            char* stop = nullptr;
            const long code = std::strtol(value.c_str(), &stop, 10);
            // The code must be a whole decimal number in -1000..1000. A pair "ret" with no '=' has
            // an empty value and fails.
            if (value.empty() || stop == nullptr || *stop != '\0' || code < -1000 || code > 1000)
                return false;
            response->errCode = static_cast<int>(code);
            haveCode = true;
        } else if (name == "errStr") {
            response->errStr = value;
        } else if (name == "returnKey") {
            response->returnKey = value;
        }
        start = end + 1;
    }
    return haveCode;
}

}  // namespace

bool WXApi::registerApp(const std::string& appId, const std::string& description) {
    if (appId.empty()) return false;
    state().appId = appId;
    state().description = description;
    return true;
}

bool WXApi::sendReq(BaseReq* request) {
    auto* payment = dynamic_cast<PayReq*>(request);
    // Only payment requests are accepted, and only after registerApp.
    if (payment == nullptr || state().appId.empty()) return false;
    state().payments.push_back(*payment);
    state().pending = true;
    if (state().confirmWithAlert) {
        // Any alert already up is cancelled first, so the listener answers only this payment.
        Native::cancelAlert();
        const std::string message = "确认支付订单 " + payment->prepayId + "？";
        Native::createAlert(kConfirmTitle, message.c_str(), kConfirmCancel);
        Native_natv::sharedInstance()->addAlertButton(kConfirmPay);
        Native::showAlert(&confirmationListener());
    }
    return true;
}

bool WXApi::handleOpenURL(const std::string& url, WXApiDelegate* handler) {
    state().handled.push_back(url);
    PayResp response;
    bool isPayment = false;
    if (!readPayAnswer(url, state().appId, &response, &isPayment)) {
        engine::log("WXApi: a payment answer that cannot be read (%zu characters); dropped",
                    url.size());
        return false;
    }
    if (!isPayment) return false;
    if (handler) handler->onResp(&response);
    return true;
}

void WXApi::setApplicationOpenURL(OpenURLEntry entry) { state().entry = std::move(entry); }

void WXApi::setConfirmWithAlert(bool confirm) { state().confirmWithAlert = confirm; }

void WXApi::respond(int errCode, const std::string& errStr) {
    // Answers after the first for one payment are ignored, so the alert and a direct respond
    // cannot deliver twice. Pending is cleared even when no entry exists and the answer is lost.
    if (!state().pending) return;
    state().pending = false;
    // The text is URL-encoded here and decoded again by readPayAnswer, so it survives the round
    // trip through handleOpenURL.
    const std::string url = state().appId + "://" + kPayHost +
                            "/?returnKey=&ret=" + std::to_string(errCode) +
                            "&errStr=" + urlEncode(errStr);
    if (!state().entry) {
        engine::log("WXApi: no application entry to return the payment's answer to; dropped");
        return;
    }
    state().entry(url);
}

bool WXApi::hasPendingPayment() { return state().pending; }

const std::string& WXApi::registeredAppId() { return state().appId; }

const std::string& WXApi::registeredDescription() { return state().description; }

const std::vector<PayReq>& WXApi::sentPayments() { return state().payments; }

const std::vector<std::string>& WXApi::handledURLs() { return state().handled; }

void WXApi::clearHandledURLs() { state().handled.clear(); }

// Also restores confirmWithAlert to true and drops the application entry.
void WXApi::reset() { state() = State(); }
