#pragma once
// The account web interface's requests: the form-value encoder and one builder per action.
//
// Each builder composes the action's form body (its fields in a fixed order, every value
// passed through urlEncode, so that an "&" or "=" typed into a box stays inside its field, and
// "rand", a number from 0 to 99999, on the nine account actions), makes a POST request to the
// account endpoint tagged with the action's name, and hands it on with its own time-out: 3 s,
// 15 s for "orderStatus" (a request keeps the time-out it was sent with, however long it waits
// in the queue). "prereg" runs on a thread of its own; the others join the HTTP client's queue.
// The callback runs on the main thread with the response.
//
// Callers pass values as typed; the builders encode them. Bodies are std::string, so no value
// is ever cut or written past a buffer.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/network/HttpRequest.h"

namespace engine {
namespace network {
class HttpResponse;
}
}  // namespace engine

// The callback of an account request: the client and the response, on the main thread.
using AccountCallback = engine::network::HttpRequest::Callback;

// Seconds an account request may take in all; the purchase report's.
constexpr int kAccountRequestSeconds = 3;
constexpr int kOrderStatusRequestSeconds = 15;
// "rand" is below this.
constexpr int kAccountRandLimit = 100000;

// The form encoding of a value: a space becomes "+"; "#", "%", "&", "+", "/", "=" and "?"
// become "%23", "%25", "%26", "%2B", "%2F", "%3D" and "%3F"; every other byte (letters,
// digits, other punctuation, control bytes and UTF-8 above 0x7F) is copied unchanged.
std::string urlEncode(const std::string& value);

// A user id in the decimal text the user record keeps: digits only, at most 4294967295.
// Nothing for any other text (empty, a sign, blanks, letters, too large).
std::optional<std::uint32_t> parseUserId(const std::string& text);

// A fresh "rand" value, 0 to kAccountRandLimit - 1 (the standard generator).
int accountRand();

// ---- The builders (callback, endpoint, then the action's values) ------------------------------

// "reg": username = account, captcha = the SMS code, MobilePhone = the telephone number.
void requestReg(const AccountCallback& callback, const std::string& url, const std::string& account,
                const std::string& nickname, const std::string& password, unsigned faceId,
                unsigned gender, const std::string& phone, const std::string& smsCode);
// "prereg": the registration's SMS code; checkStr = the code in the picture. Immediate.
void requestPreReg(const AccountCallback& callback, const std::string& url,
                   const std::string& phone, const std::string& imageCode);
void requestChangeAvatar(const AccountCallback& callback, const std::string& url,
                         const std::string& userIdText, const std::string& password,
                         unsigned faceId);
// password = the old password as typed, newpassword = the new one.
void requestChangePassword(const AccountCallback& callback, const std::string& url,
                           const std::string& userIdText, const std::string& newPassword,
                           const std::string& oldPassword);
void requestPreBindingMB(const AccountCallback& callback, const std::string& url,
                         const std::string& userIdText, const std::string& password,
                         const std::string& phone, const std::string& imageCode);
// authcode = the SMS code.
void requestBindingMB(const AccountCallback& callback, const std::string& url,
                      const std::string& userIdText, const std::string& password,
                      const std::string& phone, const std::string& smsCode);
// The machine serial (32 characters) authorises the reset: it is never logged.
void requestMachineResetPassword(const AccountCallback& callback, const std::string& url,
                                 const std::string& account, const std::string& newPassword,
                                 const std::string& machineSerial);
void requestPreResetPassword(const AccountCallback& callback, const std::string& url,
                             const std::string& account, const std::string& imageCode);
// authcode = the SMS code.
void requestResetPassword(const AccountCallback& callback, const std::string& url,
                          const std::string& account, const std::string& newPassword,
                          const std::string& smsCode);
// "order" (no "rand"): price, amount of in-game currency, product number 61 to 64, game kind.
void requestOrder(const AccountCallback& callback, const std::string& url, std::uint32_t userId,
                  int money, int score, int pid, int kindId);
// "orderStatus" (no "rand", 15 s): pid is the product number plus 940 (1001 to 1004) as
// sent; orderid from the "order" reply; "sandox" (spelt so on the wire) 1 or 0; the store's
// transaction identifier and the base64 receipt.
void requestOrderStatus(const AccountCallback& callback, const std::string& url, int pid,
                        std::uint32_t userId, int money, int score, int orderId, bool sandbox,
                        const std::string& identifier, const std::string& receipt);

// ---- Where the requests go ----------------------------------------------------------------------

// Hands a request on with its time-out, queued or on a thread of its own. The default is the
// process's HttpClient, trusting the account interface's certificate (AccountInterface.h);
// tests record the requests instead. The sender retains what it keeps.
using AccountSender =
    std::function<void(engine::network::HttpRequest* request, int timeoutSeconds, bool immediate)>;
// Replaces the sender; an empty function restores the default.
void setAccountSender(AccountSender sender);
// Sends through the current sender. The builders and the code pictures use it.
void sendAccountRequest(engine::network::HttpRequest* request, int timeoutSeconds, bool immediate);
