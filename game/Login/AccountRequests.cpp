/*
 * Builds the account interface's form-encoded POST requests and routes them out. Each builder
 * appends its pairs to a FormBody in a fixed order, and post wraps that text into an HttpRequest
 * tagged with the action name. sendAccountRequest then hands it to the sender set by
 * setAccountSender. While no sender is set, it goes to the shared HttpClient after the client is
 * given the installed certificate file and the time-out. The sender lives in one function-local
 * static shared by every call.
 */
#include "game/Login/AccountRequests.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#include "engine/core/RefPtr.h"
#include "engine/network/HttpClient.h"
#include "game/Login/AccountInterface.h"

namespace {

using engine::network::HttpClient;
using engine::network::HttpRequest;

// Starts empty; while it tests false, sends go through HttpClient.
AccountSender& currentSender() {
    static AccountSender sender;
    return sender;
}

void sendThroughHttpClient(HttpRequest* request, int timeoutSeconds, bool immediate) {
    HttpClient* client = HttpClient::getInstance();
    // Without a client the request is not sent and this returns quietly.
    if (client == nullptr) return;
    // The client takes both for the requests handed over from now on.
    client->setSSLVerification(accountCaFile());
    client->setTimeoutForConnect(timeoutSeconds);
    if (immediate) {
        client->sendImmediate(request);
    } else {
        client->send(request);
    }
}

// A form body: name=value pairs joined by "&", in the order they are added, every value
// encoded.
class FormBody {
  public:
    // Names go in as given; only values are encoded. Example: text("a", "x y") then text("b",
    // "1&2") gives a=x+y&b=1%262.
    FormBody& text(const char* name, const std::string& value) {
        if (!_body.empty()) _body += '&';
        _body += name;
        _body += '=';
        _body += urlEncode(value);
        return *this;
    }
    template <class Number>
    FormBody& number(const char* name, Number value) {
        return text(name, std::to_string(value));
    }
    // Appends the pair last in each builder that calls it, with a new accountRand value each time.
    FormBody& rand() { return number("rand", accountRand()); }
    const std::string& str() const { return _body; }

  private:
    std::string _body;
};

enum class Send { Queued, Immediate };

// The builders' common steps: the request, its body, its tag, the time-out and the send.
void post(const AccountCallback& callback, const std::string& url, const char* action,
          const FormBody& body, int timeoutSeconds = kAccountRequestSeconds,
          Send send = Send::Queued) {
    // With nothrow new, a failed allocation leaves the RefPtr empty and the request is dropped
    // without sending. adopt takes the new object's initial reference, which is released when post
    // returns.
    const auto request = engine::RefPtr<HttpRequest>::adopt(new (std::nothrow) HttpRequest());
    if (!request) return;
    request->setUrl(url);
    request->setRequestType(HttpRequest::Type::POST);
    request->setResponseCallback(callback);
    request->setRequestData(body.str().data(), body.str().size());
    // Each builder passes as tag the same text it sends as doaction.
    request->setTag(action);
    sendAccountRequest(request.get(), timeoutSeconds, send == Send::Immediate);
}

}  // namespace

// Only the space and seven reserved characters change; every other byte, including letters, '-'
// and bytes above 0x7F, passes through as is. Example: '/' is 0x2F, so kHex[2] and kHex[15] give
// %2F, and "a b" becomes a+b.
std::string urlEncode(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            case ' ':
                encoded += '+';
                break;
            case '#':
            case '%':
            case '&':
            // A plain '+' in a form body stands for a space, so a literal '+' has to go as %2B.
            case '+':
            case '/':
            case '=':
            case '?':
                encoded += '%';
                encoded += kHex[byte >> 4];
                encoded += kHex[byte & 0x0F];
                break;
            default:
                encoded += c;
                break;
        }
    }
    return encoded;
}

// Digits only: no sign, no space and no empty text, though leading zeros pass ("007" gives 7). The
// 64-bit sum is tested after every digit, so "4294967295" is accepted and "4294967296" is refused
// at its last digit without the sum itself overflowing.
std::optional<std::uint32_t> parseUserId(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The result is never negative and stays below kAccountRandLimit, since std::rand never returns a
// negative value.
int accountRand() { return std::rand() % kAccountRandLimit; }

void setAccountSender(AccountSender sender) { currentSender() = std::move(sender); }

void sendAccountRequest(HttpRequest* request, int timeoutSeconds, bool immediate) {
    if (request == nullptr) return;
    // A set sender replaces the HttpClient path whole, so this code applies neither the
    // certificate file nor the connect time-out.
    if (currentSender()) {
        currentSender()(request, timeoutSeconds, immediate);
    } else {
        sendThroughHttpClient(request, timeoutSeconds, immediate);
    }
}

// ---- The builders ------------------------------------------------------------------------------

void requestReg(const AccountCallback& callback, const std::string& url, const std::string& account,
                const std::string& nickname, const std::string& password, unsigned faceId,
                unsigned gender, const std::string& phone, const std::string& smsCode) {
    // Pairs go out in this order, rand last; the account name is sent under username.
    FormBody body;
    body.text("nickname", nickname)
        .text("doaction", "reg")
        .text("password", password)
        .number("faceid", faceId)
        .number("gender", gender)
        .text("username", account)
        .text("captcha", smsCode)
        .text("MobilePhone", phone)
        .rand();
    post(callback, url, "reg", body);
}

void requestPreReg(const AccountCallback& callback, const std::string& url,
                   const std::string& phone, const std::string& imageCode) {
    FormBody body;
    body.text("doaction", "prereg").text("MobilePhone", phone).text("checkStr", imageCode).rand();
    // The only builder here that sends immediately instead of queuing.
    post(callback, url, "prereg", body, kAccountRequestSeconds, Send::Immediate);
}

void requestChangeAvatar(const AccountCallback& callback, const std::string& url,
                         const std::string& userIdText, const std::string& password,
                         unsigned faceId) {
    FormBody body;
    body.text("doaction", "changeavatar")
        .text("userid", userIdText)
        .text("password", password)
        .number("faceid", faceId)
        .rand();
    post(callback, url, "changeavatar", body);
}

void requestChangePassword(const AccountCallback& callback, const std::string& url,
                           const std::string& userIdText, const std::string& newPassword,
                           const std::string& oldPassword) {
    FormBody body;
    // The old password goes under password and the new one under newpassword.
    body.text("userid", userIdText)
        .text("doaction", "change_password")
        .text("password", oldPassword)
        .text("newpassword", newPassword)
        .rand();
    post(callback, url, "change_password", body);
}

void requestPreBindingMB(const AccountCallback& callback, const std::string& url,
                         const std::string& userIdText, const std::string& password,
                         const std::string& phone, const std::string& imageCode) {
    FormBody body;
    body.text("userid", userIdText)
        .text("doaction", "prebindingmb")
        .text("password", password)
        .text("phonenum", phone)
        .text("checkStr", imageCode)
        .rand();
    post(callback, url, "prebindingmb", body);
}

void requestBindingMB(const AccountCallback& callback, const std::string& url,
                      const std::string& userIdText, const std::string& password,
                      const std::string& phone, const std::string& smsCode) {
    FormBody body;
    // Same pairs as requestPreBindingMB except the code, which travels as authcode instead of
    // checkStr.
    body.text("userid", userIdText)
        .text("doaction", "bindingmb")
        .text("password", password)
        .text("phonenum", phone)
        .text("authcode", smsCode)
        .rand();
    post(callback, url, "bindingmb", body);
}

void requestMachineResetPassword(const AccountCallback& callback, const std::string& url,
                                 const std::string& account, const std::string& newPassword,
                                 const std::string& machineSerial) {
    FormBody body;
    // Identifies the user by account name and machine serial, with no code pair.
    body.text("account", account)
        .text("doaction", "machinereset_password")
        .text("newpassword", newPassword)
        .text("machineserial", machineSerial)
        .rand();
    post(callback, url, "machinereset_password", body);
}

void requestPreResetPassword(const AccountCallback& callback, const std::string& url,
                             const std::string& account, const std::string& imageCode) {
    FormBody body;
    body.text("account", account)
        .text("doaction", "prerest_password")
        .text("checkStr", imageCode)
        .rand();
    post(callback, url, "prerest_password", body);
}

void requestResetPassword(const AccountCallback& callback, const std::string& url,
                          const std::string& account, const std::string& newPassword,
                          const std::string& smsCode) {
    FormBody body;
    body.text("account", account)
        .text("doaction", "rest_password")
        .text("authcode", smsCode)
        .text("newpassword", newPassword)
        .rand();
    post(callback, url, "rest_password", body);
}

void requestOrder(const AccountCallback& callback, const std::string& url, std::uint32_t userId,
                  int money, int score, int pid, int kindId) {
    FormBody body;
    // The order builders add no rand pair, and userId goes as a number rather than as text.
    body.number("userid", userId)
        .text("doaction", "order")
        .number("money", money)
        .number("score", score)
        .number("pid", pid)
        .number("KindID", kindId);
    post(callback, url, "order", body);
}

void requestOrderStatus(const AccountCallback& callback, const std::string& url, int pid,
                        std::uint32_t userId, int money, int score, int orderId, bool sandbox,
                        const std::string& identifier, const std::string& receipt) {
    FormBody body;
    // sandbox goes as 1 or 0 under the key sandox. The receipt text is encoded, so any '+', '/' or
    // '=' in it becomes %2B, %2F or %3D.
    body.number("pid", pid)
        .number("userid", userId)
        .number("money", money)
        .number("score", score)
        .number("orderid", orderId)
        .text("doaction", "orderStatus")
        .number("sandox", sandbox ? 1 : 0)
        .text("identifier", identifier)
        .text("dataUsed", receipt);
    // Waits kOrderStatusRequestSeconds instead of the default kAccountRequestSeconds.
    post(callback, url, "orderStatus", body, kOrderStatusRequestSeconds);
}
