/*
 * Handles the account server's form requests. perform dispatches on the doaction field to
 * registration, profile changes, password resets and two purchase flows, each giving an
 * AccountReply. Captcha sessions and SMS codes are kept in two maps that expire by time and are
 * trimmed to configured counts. A pre-step (captcha check, then sendSms) must come before the step
 * that checks the SMS code under the same key. Accounts are read and changed only through the
 * AccountBook held by reference, while store and payment orders live in memory, keyed by generated
 * ids, and each credits coins once.
 */
#include "servers/AccountActions.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <limits>
#include <utility>

#include "servers/AccountCaptcha.h"
#include "servers/AccountRandom.h"
#include "servers/AccountReceipt.h"
#include "servers/ServerText.h"

namespace servers {

namespace {

using Clock = AccountActions::Clock;

// Length of the captcha and SMS codes from newCode, such as "0427"; demo codes do not use it.
constexpr std::size_t kCodeDigits = 4;
constexpr std::size_t kTelephoneDigits = 11;
// machineResetPassword accepts a serial of exactly this many hex digits.
constexpr std::size_t kMachineSerialDigits = 32;
constexpr std::size_t kMinAccountBytes = 5;
constexpr std::size_t kMinPasswordBytes = 6;
// passwordProblem counts the minimum in the input's UTF-8 bytes but this maximum after conversion
// to GB2312.
constexpr std::size_t kMaxPasswordBytes = 32;  // in GB2312
constexpr std::size_t kMaxNicknameBytes = 31;  // in GBK, so the logon's reply holds it whole
constexpr std::size_t kMaxIdentifierBytes = 64;
constexpr std::size_t kSessionBytes = 16;
// A store report carries the order's pid plus this offset: an order for pid 61 must be reported
// with pid 1001.
constexpr int kStorePidOffset = 940;
// These bounds let the parsed face and gender be cast to uint16 and uint8 without wrapping.
constexpr int kMaxFace = 0xFFFF;
constexpr int kMaxGender = 0xFF;
constexpr std::uint32_t kFirstPaymentOrder = 20000000;

// One store product: its pid, its price as the client sends it in "money", and the coins it
// grants.
struct StoreProductRow {
    int pid;
    int money;
    int score;
};
// As the hall offers them: 60000 for the first row, the amount equal to the price times 1000
// for the others.
constexpr StoreProductRow kStoreProducts[] = {
    {61, 6, 60000}, {62, 12, 12000}, {63, 18, 18000}, {64, 25, 25000}};
// The only money values paymentOrder accepts; any other value, even within range, gets
// kAmountWrong.
constexpr int kPaymentAmounts[] = {10, 20, 50, 100, 500, 1000};

// The server's texts.
constexpr const char* kBadRequest = "请求格式错误！";
constexpr const char* kUnknownAction = "未知的操作！";
constexpr const char* kCaptchaExpired = "验证码已过期，请点击图片刷新！";
constexpr const char* kCaptchaWrong = "验证码错误，请重新输入！";
constexpr const char* kSmsExpired = "短信验证码已失效，请重新获取！";
constexpr const char* kSmsWrong = "短信验证码错误！";
constexpr const char* kSmsSent = "短信验证码已发送，请注意查收！";
constexpr const char* kTelephoneWrong = "手机号码错误，请重新输入！";
constexpr const char* kTelephoneTaken = "该手机号码已被绑定，请更换号码！";
constexpr const char* kAccountShort = "帐号至少5位，请重新输入！";
constexpr const char* kAccountInvalid = "帐号含有无法使用的字符或过长，请重新输入！";
constexpr const char* kAccountTaken = "该帐号已被注册，请更换帐号！";
constexpr const char* kAccountUnknown = "帐号不存在！";
constexpr const char* kNicknameInvalid = "昵称不能为空、过长或含有无法使用的字符！";
constexpr const char* kNicknameIsAccount = "帐号和昵称不能相同！";
constexpr const char* kPasswordShort = "密码至少6位，请重新输入！";
constexpr const char* kPasswordInvalid = "密码过长或含有无法使用的字符！";
constexpr const char* kSignInWrong = "用户名或密码错误！";
constexpr const char* kOldPasswordWrong = "原密码错误，请重新输入！";
constexpr const char* kFaceWrong = "头像编号错误！";
constexpr const char* kAvatarChanged = "头像修改成功";
constexpr const char* kPasswordChanged = "密码修改成功！";
constexpr const char* kPhoneBound = "手机绑定成功！";
constexpr const char* kNoPhoneBound = "该帐号未绑定手机，无法通过短信找回密码！";
constexpr const char* kSerialWrong = "设备信息错误，无法重置密码！";
constexpr const char* kNotUsualDevice = "本设备不是该帐号的常用设备，请通过手机短信找回密码！";
constexpr const char* kPasswordReset = "密码重置成功，请使用新密码登录！";
constexpr const char* kUserUnknown = "用户不存在！";
constexpr const char* kGameKindWrong = "游戏类型错误！";
constexpr const char* kProductWrong = "商品信息错误！";
constexpr const char* kOrderUnknown = "订单不存在！";
constexpr const char* kOrderMismatch = "订单信息不符！";
constexpr const char* kOrderPaid = "订单已支付！";
constexpr const char* kReceiptInvalid = "购买凭证无效！";
constexpr const char* kReceiptEnvironment = "购买凭证环境不符！";
constexpr const char* kReceiptMismatch = "购买凭证与订单不符！";
constexpr const char* kReceiptUsed = "购买凭证已使用！";
constexpr const char* kAmountWrong = "充值金额错误！";

// An empty text is false, so an empty field fails every numeric check built on this.
bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number from `low` to `high` with no sign, blank or other character.
std::optional<std::int64_t> numberIn(const std::string& text, std::int64_t low, std::int64_t high) {
    // At most 18 digits keeps stoll below the int64 limit, so it cannot throw; leading zeros pass
    // ("0042" reads as 42), while "+5", " 5" and "-1" fail.
    if (!allDigits(text) || text.size() > 18) return std::nullopt;
    const std::int64_t value = std::stoll(text);
    if (value < low || value > high) return std::nullopt;
    return value;
}

// User ids run from 1 to the uint32 maximum; "0" is refused.
std::optional<std::uint32_t> userIdOf(const std::string& text) {
    const std::optional<std::int64_t> value =
        numberIn(text, 1, std::numeric_limits<std::uint32_t>::max());
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

// Exactly 11 ASCII digits; no prefix or other format is checked.
bool validTelephone(const std::string& text) {
    return text.size() == kTelephoneDigits && allDigits(text);
}

// The number as shown to its owner: its first four and last three digits around four stars.
std::string maskedTelephone(const std::string& telephone) {
    // A shorter number shows only stars; "12345678901" becomes "1234****901".
    if (telephone.size() < kTelephoneDigits) return "****";
    return telephone.substr(0, 4) + "****" + telephone.substr(telephone.size() - 3);
}

// Why a new password is refused; empty when it is accepted.
std::string passwordProblem(const std::string& password) {
    // The length is first checked in UTF-8 bytes; text that cannot become GB2312, is too long once
    // converted or holds a NUL byte is refused.
    if (password.size() < kMinPasswordBytes) return kPasswordShort;
    const std::optional<std::string> bytes = utf8ToGb2312(password);
    if (!bytes || bytes->size() > kMaxPasswordBytes || bytes->find('\0') != std::string::npos)
        return kPasswordInvalid;
    return {};
}

bool sameText(const std::string& a, const std::string& b) {
    // Different lengths fail at once; for equal lengths CRYPTO_memcmp takes the same time wherever
    // the bytes differ, so a code's matching prefix does not show in the timing.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

const StoreProductRow* storeRow(int pid) {
    // A linear search over the four rows; an unknown pid gives null.
    for (const StoreProductRow& row : kStoreProducts)
        if (row.pid == pid) return &row;
    return nullptr;
}

std::string upperHex(const unsigned char* bytes, unsigned length) {
    // Two characters per byte, high nibble first: 0x3A gives "3A".
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

// The payment's signature: HMAC-SHA-256 with the server's key over the fields in the order of
// their names, as "name=value" joined by '&'.
std::string paymentSignature(const std::string& key,
                             const std::vector<std::pair<std::string, std::string>>& fields) {
    // Pairs sort by name, then value; paymentOrder's fields come out as appid, noncestr, package,
    // partnerid, prepayid, timestamp.
    std::vector<std::pair<std::string, std::string>> sorted = fields;
    std::sort(sorted.begin(), sorted.end());
    std::string text;
    for (const auto& [name, value] : sorted) {
        if (!text.empty()) text += '&';
        text += name + "=" + value;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    // When HMAC fails the signature is empty, and paymentOrder sends it as it is.
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &length))
        return {};
    return upperHex(digest, length);
}

// Checks presence only; a field given with an empty value still counts.
bool hasAll(const HttpForm& form, std::initializer_list<const char*> names) {
    return std::all_of(names.begin(), names.end(),
                       [&form](const char* name) { return form.has(name); });
}

// Drops the entries whose time has passed, then the earliest to expire while more than
// `keep` are left.
template <typename Map>
void trim(Map& map, Clock::time_point now, std::size_t keep) {
    // Every expired entry goes first; erase hands back the next iterator, so the loop never steps
    // over an entry.
    for (auto it = map.begin(); it != map.end();)
        it = it->second.expires <= now ? map.erase(it) : std::next(it);
    // Only then, while the map is over `keep`, each round scans the whole map and drops the entry
    // with the soonest expiry.
    while (map.size() > keep) {
        auto earliest = std::min_element(map.begin(), map.end(), [](const auto& a, const auto& b) {
            return a.second.expires < b.second.expires;
        });
        map.erase(earliest);
    }
}

}  // namespace

// Each AccountActions object makes its own payment app id, partner id and signing key at
// construction; they last as long as the object does.
AccountActions::AccountActions(AccountBook& accounts, AccountRules rules)
    : _accounts(accounts),
      _rules(std::move(rules)),
      _paymentAppId("wx" + randomHex(8)),
      _paymentPartnerId("19" + randomDigits(8)),
      _paymentKey(randomHex(16)) {}

std::string AccountActions::newCode(const char* demo) const {
    // With demoCodes set, every captcha and SMS code is the given fixed text instead of random
    // digits.
    return _rules.demoCodes ? demo : randomDigits(kCodeDigits);
}

AccountActions::Answer AccountActions::perform(const HttpForm& form, const std::string& session,
                                               Clock::time_point now) {
    const std::string action = form.value("doaction");
    Answer answer;
    // getcode answers with a picture and a session, not a text reply, and returns before the
    // action name is stamped.
    if (action == "getcode") return getCode(session, now);
    if (action == "prereg") {
        // The pre-steps also receive the Answer so that the SMS made by sendSms travels in
        // answer->sms beside the reply.
        answer.reply = preRegister(form, session, now, &answer);
    } else if (action == "reg") {
        answer.reply = registerAccount(form, now);
    } else if (action == "changeavatar") {
        answer.reply = changeAvatar(form);
    } else if (action == "change_password") {
        answer.reply = changePassword(form);
    } else if (action == "prebindingmb") {
        answer.reply = preBindPhone(form, session, now, &answer);
    } else if (action == "bindingmb") {
        answer.reply = bindPhone(form, now);
    } else if (action == "machinereset_password") {
        answer.reply = machineResetPassword(form);
    } else if (action == "prerest_password") {
        answer.reply = preResetPassword(form, session, now, &answer);
    } else if (action == "rest_password") {
        answer.reply = resetPassword(form, now);
    } else if (action == "order") {
        answer.reply = order(form);
    } else if (action == "orderStatus") {
        answer.reply = orderStatus(form);
    } else if (action == "wxorder") {
        answer.reply = paymentOrder(form);
    } else if (action == "wxorderStatus") {
        answer.reply = paymentOrderStatus(form);
    } else {
        // An unknown action still gets a reply, a failure naming the action it was given.
        answer.reply = AccountReply::text(action, false, kUnknownAction);
    }
    // Stamps the action on every reply except getcode's.
    answer.reply.action = action;
    return answer;
}

// ---- verification codes ----

AccountActions::Answer AccountActions::getCode(const std::string& session, Clock::time_point now) {
    Answer answer;
    const std::string code = newCode(kDemoCaptcha);
    answer.png = drawCaptchaPng(code);
    // If drawing fails the answer has no picture and no new session, and the caller's old session
    // is left in place.
    if (answer.png.empty()) return answer;
    // A new picture opens a new session; the one it replaces ends.
    _sessions.erase(session);
    // Trimming to maxSessions - 1 leaves room for the session added below, so the map never holds
    // more than maxSessions.
    trim(_sessions, now, _rules.maxSessions - 1);
    // The caller must give this id back to the client; checkCaptcha finds the code only under it.
    answer.newSession = randomHex(kSessionBytes);
    _sessions[answer.newSession] = Session{code, now + _rules.codeLifetime};
    _lastCaptcha = code;
    return answer;
}

std::string AccountActions::checkCaptcha(const std::string& session, const std::string& code,
                                         Clock::time_point now) {
    const auto found = _sessions.find(session);
    // A missing session and an expired one both give kCaptchaExpired; an expired one is removed on
    // the way.
    if (found == _sessions.end() || found->second.expires <= now) {
        if (found != _sessions.end()) _sessions.erase(found);
        return kCaptchaExpired;
    }
    const bool right = sameText(found->second.code, code);
    // The session is dropped whether the answer was right or wrong, so each picture allows one try
    // and a wrong answer needs a new getcode.
    _sessions.erase(found);
    return right ? std::string() : kCaptchaWrong;
}

SentSms AccountActions::sendSms(const std::string& key, const std::string& telephone,
                                const std::string& action, Clock::time_point now) {
    // Trimmed before the insert, so the map holds at most maxCodes entries.
    trim(_smsCodes, now, _rules.maxCodes - 1);
    const std::string code = newCode(kDemoSmsCode);
    // Replaces any earlier code under the same key, resetting its lifetime and wrongLeft to
    // wrongCodeLimit.
    _smsCodes[key] = SmsCode{telephone, code, now + _rules.codeLifetime, _rules.wrongCodeLimit};
    return SentSms{telephone, code, action};
}

std::string AccountActions::checkSms(const std::string& key, const std::string& telephone,
                                     const std::string& code, Clock::time_point now) {
    const auto found = _smsCodes.find(key);
    // A different telephone also answers kSmsExpired but leaves the code in place; only a passed
    // lifetime removes it.
    if (found == _smsCodes.end() || found->second.expires <= now ||
        found->second.telephone != telephone) {
        if (found != _smsCodes.end() && found->second.expires <= now) _smsCodes.erase(found);
        return kSmsExpired;
    }
    if (!sameText(found->second.code, code)) {
        // With wrongCodeLimit 3, the third wrong code removes the entry and the fourth try gets
        // kSmsExpired.
        if (--found->second.wrongLeft <= 0) _smsCodes.erase(found);
        return kSmsWrong;
    }
    // A right code is used up, so it cannot pass twice.
    _smsCodes.erase(found);
    return {};
}

// ---- registration ----

AccountReply AccountActions::preRegister(const Fields& form, const std::string& session,
                                         Clock::time_point now, Answer* answer) {
    if (!hasAll(form, {"MobilePhone", "checkStr"}))
        return AccountReply::text("", false, kBadRequest);
    // The captcha is checked before the telephone, so a bad or taken number still uses up the
    // captcha.
    const std::string problem = checkCaptcha(session, form.value("checkStr"), now);
    if (!problem.empty()) return AccountReply::text("", false, problem);
    const std::string telephone = form.value("MobilePhone");
    if (!validTelephone(telephone)) return AccountReply::text("", false, kTelephoneWrong);
    if (_accounts.findByTelephone(telephone)) return AccountReply::text("", false, kTelephoneTaken);
    // The key holds the number, so a second prereg for the same number replaces the first code.
    answer->sms = sendSms("reg:" + telephone, telephone, "prereg", now);
    return AccountReply::text("", true, kSmsSent);
}

AccountReply AccountActions::registerAccount(const Fields& form, Clock::time_point now) {
    if (!hasAll(form,
                {"nickname", "password", "faceid", "gender", "username", "captcha", "MobilePhone"}))
        return AccountReply::text("", false, kBadRequest);
    const std::string name = form.value("username");
    const std::string nickname = form.value("nickname");
    const std::string password = form.value("password");
    const std::string telephone = form.value("MobilePhone");
    const std::optional<std::int64_t> face = numberIn(form.value("faceid"), 0, kMaxFace);
    const std::optional<std::int64_t> gender = numberIn(form.value("gender"), 0, kMaxGender);
    const std::optional<std::string> nicknameBytes = utf8ToGbk(nickname);
    // All values are parsed above but checked here in a fixed order; the first failure decides the
    // reply.
    if (!face || !gender) return AccountReply::text("", false, kBadRequest);
    if (!validTelephone(telephone)) return AccountReply::text("", false, kTelephoneWrong);
    if (name.size() < kMinAccountBytes) return AccountReply::text("", false, kAccountShort);
    const std::optional<std::string> nameBytes = utf8ToGb2312(name);
    if (!nameBytes || nameBytes->size() > AccountBook::kMaxAccountBytes ||
        nameBytes->find('\0') != std::string::npos)
        return AccountReply::text("", false, kAccountInvalid);
    if (!nicknameBytes || nicknameBytes->empty() || nicknameBytes->size() > kMaxNicknameBytes ||
        nicknameBytes->find('\0') != std::string::npos)
        return AccountReply::text("", false, kNicknameInvalid);
    // Compared as given in UTF-8, before any conversion.
    if (nickname == name) return AccountReply::text("", false, kNicknameIsAccount);
    const std::string passwordWhy = passwordProblem(password);
    if (!passwordWhy.empty()) return AccountReply::text("", false, passwordWhy);
    if (_accounts.find(name)) return AccountReply::text("", false, kAccountTaken);
    if (_accounts.findByTelephone(telephone)) return AccountReply::text("", false, kTelephoneTaken);
    // The SMS code is checked after every other rule, so a refusal above leaves the code unused
    // for a corrected retry.
    const std::string codeWhy = checkSms("reg:" + telephone, telephone, form.value("captcha"), now);
    if (!codeWhy.empty()) return AccountReply::text("", false, codeWhy);

    Account account;
    account.account = name;
    account.nickname = nickname;
    account.telephone = telephone;
    account.face = static_cast<std::uint16_t>(*face);
    account.gender = static_cast<std::uint8_t>(*gender);
    account.coins = _rules.newAccountCoins;
    // NameTaken gets the same text as the earlier check; any other result that is not Added is
    // reported as an invalid account.
    switch (_accounts.add(account, password)) {
        case AccountBook::AddResult::Added:
            break;
        case AccountBook::AddResult::NameTaken:
            return AccountReply::text("", false, kAccountTaken);
        default:
            return AccountReply::text("", false, kAccountInvalid);
    }
    // Read back so the reply carries the user id and other values that add filled in.
    const std::optional<Account> added = _accounts.find(name);
    if (!added) return AccountReply::text("", false, kAccountInvalid);
    return AccountReply::object("", true,
                                {{"Nickname", added->nickname},
                                 {"Accounts", added->account},
                                 {"UserID", std::to_string(added->userId)},
                                 {"FaceID", std::to_string(added->face)},
                                 {"Gender", std::to_string(added->gender)},
                                 {"Score", std::to_string(added->coins)},
                                 {"InsureScore", std::to_string(added->insure)}});
}

// ---- the signed-in user's changes ----

AccountReply AccountActions::changeAvatar(const Fields& form) {
    if (!hasAll(form, {"userid", "password", "faceid"}))
        return AccountReply::text("", false, kBadRequest);
    const std::optional<std::uint32_t> userId = userIdOf(form.value("userid"));
    // A user id that does not parse and a wrong password give the same kSignInWrong.
    if (!userId || !_accounts.authenticate(*userId, form.value("password")))
        return AccountReply::text("", false, kSignInWrong);
    const std::optional<std::int64_t> face = numberIn(form.value("faceid"), 0, kMaxFace);
    if (!face) return AccountReply::text("", false, kFaceWrong);
    _accounts.edit(*userId,
                   [&face](Account& account) { account.face = static_cast<std::uint16_t>(*face); });
    return AccountReply::text("", true, kAvatarChanged);
}

AccountReply AccountActions::changePassword(const Fields& form) {
    if (!hasAll(form, {"userid", "password", "newpassword"}))
        return AccountReply::text("", false, kBadRequest);
    const std::optional<std::uint32_t> userId = userIdOf(form.value("userid"));
    // The authenticated account gives the account name that setPassword needs.
    const std::optional<Account> account =
        userId ? _accounts.authenticate(*userId, form.value("password")) : std::nullopt;
    if (!account) return AccountReply::text("", false, kOldPasswordWrong);
    const std::string newPassword = form.value("newpassword");
    const std::string why = passwordProblem(newPassword);
    if (!why.empty()) return AccountReply::text("", false, why);
    if (!_accounts.setPassword(account->account, newPassword))
        return AccountReply::text("", false, kPasswordInvalid);
    return AccountReply::text("", true, kPasswordChanged);
}

AccountReply AccountActions::preBindPhone(const Fields& form, const std::string& session,
                                          Clock::time_point now, Answer* answer) {
    if (!hasAll(form, {"userid", "password", "phonenum", "checkStr"}))
        return AccountReply::text("", false, kBadRequest);
    // The captcha is checked before the sign-in, so a wrong password still uses up the captcha.
    const std::string problem = checkCaptcha(session, form.value("checkStr"), now);
    if (!problem.empty()) return AccountReply::text("", false, problem);
    const std::optional<std::uint32_t> userId = userIdOf(form.value("userid"));
    if (!userId || !_accounts.authenticate(*userId, form.value("password")))
        return AccountReply::text("", false, kSignInWrong);
    const std::string telephone = form.value("phonenum");
    if (!validTelephone(telephone)) return AccountReply::text("", false, kTelephoneWrong);
    const std::optional<Account> holder = _accounts.findByTelephone(telephone);
    // A number already held by the same user may be sent again; one held by another user is
    // refused.
    if (holder && holder->userId != *userId) return AccountReply::text("", false, kTelephoneTaken);
    // The key holds the user id, and checkSms also requires the same number, so bindPhone must
    // name the number the code was sent to.
    answer->sms = sendSms("bind:" + std::to_string(*userId), telephone, "prebindingmb", now);
    return AccountReply::text("", true, kSmsSent);
}

AccountReply AccountActions::bindPhone(const Fields& form, Clock::time_point now) {
    if (!hasAll(form, {"userid", "password", "phonenum", "authcode"}))
        return AccountReply::text("", false, kBadRequest);
    const std::optional<std::uint32_t> userId = userIdOf(form.value("userid"));
    if (!userId || !_accounts.authenticate(*userId, form.value("password")))
        return AccountReply::text("", false, kSignInWrong);
    const std::string telephone = form.value("phonenum");
    if (!validTelephone(telephone)) return AccountReply::text("", false, kTelephoneWrong);
    const std::optional<Account> holder = _accounts.findByTelephone(telephone);
    // Checked again because the number may have been bound to another user since the pre-step.
    if (holder && holder->userId != *userId) return AccountReply::text("", false, kTelephoneTaken);
    const std::string why =
        checkSms("bind:" + std::to_string(*userId), telephone, form.value("authcode"), now);
    if (!why.empty()) return AccountReply::text("", false, why);
    std::int64_t reward = 0;
    _accounts.edit(*userId, [&](Account& account) {
        // The reward comes with the first number an account binds.
        reward = account.telephone.empty() ? _rules.bindingReward : 0;
        account.telephone = telephone;
        account.coins += reward;
    });
    AccountReply reply = AccountReply::text("", true, kPhoneBound);
    // The reply's coin is the reward actually granted: 0 when the account already had a number.
    reply.coin = reward;
    return reply;
}

// ---- password resets ----

AccountReply AccountActions::machineResetPassword(const Fields& form) {
    if (!hasAll(form, {"account", "newpassword", "machineserial"}))
        return AccountReply::text("", false, kBadRequest);
    const std::optional<Account> account = _accounts.find(form.value("account"));
    if (!account) return AccountReply::text("", false, kAccountUnknown);
    const std::string serial = form.value("machineserial");
    const bool wellFormed =
        serial.size() == kMachineSerialDigits &&
        std::all_of(serial.begin(), serial.end(),
                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }) &&
        serial != std::string(kMachineSerialDigits, '0');
    if (!wellFormed) return AccountReply::text("", false, kSerialWrong);
    // An account with no recorded serial cannot use this path; the comparison is exact, so the
    // same digits in another letter case do not match.
    if (account->machineSerial.empty() || !sameText(account->machineSerial, serial))
        return AccountReply::text("", false, kNotUsualDevice);
    const std::string newPassword = form.value("newpassword");
    const std::string why = passwordProblem(newPassword);
    if (!why.empty()) return AccountReply::text("", false, why);
    if (!_accounts.setPassword(account->account, newPassword))
        return AccountReply::text("", false, kPasswordInvalid);
    return AccountReply::text("", true, kPasswordReset);
}

AccountReply AccountActions::preResetPassword(const Fields& form, const std::string& session,
                                              Clock::time_point now, Answer* answer) {
    if (!hasAll(form, {"account", "checkStr"})) return AccountReply::text("", false, kBadRequest);
    const std::string problem = checkCaptcha(session, form.value("checkStr"), now);
    if (!problem.empty()) return AccountReply::text("", false, problem);
    const std::optional<Account> account = _accounts.find(form.value("account"));
    if (!account) return AccountReply::text("", false, kAccountUnknown);
    if (account->telephone.empty()) return AccountReply::text("", false, kNoPhoneBound);
    // The code goes to the number on the account, which the reply shows only masked.
    answer->sms = sendSms("reset:" + account->account, account->telephone, "prerest_password", now);
    return AccountReply::text(
        "", true, "短信验证码已发送至" + maskedTelephone(account->telephone) + "，请注意查收！");
}

AccountReply AccountActions::resetPassword(const Fields& form, Clock::time_point now) {
    if (!hasAll(form, {"account", "authcode", "newpassword"}))
        return AccountReply::text("", false, kBadRequest);
    const std::optional<Account> account = _accounts.find(form.value("account"));
    if (!account) return AccountReply::text("", false, kAccountUnknown);
    const std::string newPassword = form.value("newpassword");
    // The new password is checked before the code, so a refused password leaves the code usable.
    const std::string why = passwordProblem(newPassword);
    if (!why.empty()) return AccountReply::text("", false, why);
    const std::string codeWhy =
        checkSms("reset:" + account->account, account->telephone, form.value("authcode"), now);
    if (!codeWhy.empty()) return AccountReply::text("", false, codeWhy);
    if (!_accounts.setPassword(account->account, newPassword))
        return AccountReply::text("", false, kPasswordInvalid);
    return AccountReply::text("", true, kPasswordReset);
}

// ---- the store ----

AccountReply AccountActions::order(const Fields& form) {
    if (!hasAll(form, {"userid", "money", "score", "pid", "KindID"}))
        return AccountReply::text("", false, kBadRequest);
    const std::optional<std::uint32_t> userId = userIdOf(form.value("userid"));
    if (!userId || !_accounts.findByUserId(*userId))
        return AccountReply::text("", false, kUserUnknown);
    // KindID must equal kGameKind exactly.
    if (numberIn(form.value("KindID"), kGameKind, kGameKind) == std::nullopt)
        return AccountReply::text("", false, kGameKindWrong);
    // The pid is bounded before the int cast; storeRow then decides whether it names a product.
    const std::optional<std::int64_t> pid = numberIn(form.value("pid"), 0, 1000);
    const StoreProductRow* row = pid ? storeRow(static_cast<int>(*pid)) : nullptr;
    // The client must send the row's exact price and coins: pid 62 needs money 12 and score 12000.
    if (!row || numberIn(form.value("money"), row->money, row->money) == std::nullopt ||
        numberIn(form.value("score"), row->score, row->score) == std::nullopt)
        return AccountReply::text("", false, kProductWrong);
    // At the limit one stored order is dropped before the new one is added; a later report for a
    // dropped order gets kOrderUnknown.
    if (_storeOrders.size() >= _rules.maxOrders) _storeOrders.erase(_storeOrders.begin());
    const std::int32_t id = _nextOrderId++;
    // An empty transaction marks the order as not yet paid.
    _storeOrders[id] = StoreOrder{*userId, row->pid, row->money, row->score, {}};
    return AccountReply::object(
        "", true, {{"orderid", std::to_string(id)}, {"pid", std::to_string(row->pid)}});
}

AccountReply AccountActions::orderStatus(const Fields& form) {
    if (!hasAll(form,
                {"pid", "userid", "money", "score", "orderid", "sandox", "identifier", "dataUsed"}))
        return AccountReply::text("", false, kBadRequest);
    const std::optional<std::uint32_t> userId = userIdOf(form.value("userid"));
    const std::optional<std::int64_t> orderId =
        numberIn(form.value("orderid"), 0, std::numeric_limits<std::int32_t>::max());
    const auto found =
        orderId ? _storeOrders.find(static_cast<std::int32_t>(*orderId)) : _storeOrders.end();
    // An order of another user is answered as unknown, the same as a missing one.
    if (!userId || found == _storeOrders.end() || found->second.userId != *userId)
        return AccountReply::text("", false, kOrderUnknown);
    StoreOrder& paid = found->second;
    if (numberIn(form.value("pid"), paid.pid + kStorePidOffset, paid.pid + kStorePidOffset) ==
            std::nullopt ||
        numberIn(form.value("money"), paid.money, paid.money) == std::nullopt ||
        numberIn(form.value("score"), paid.score, paid.score) == std::nullopt)
        return AccountReply::text("", false, kOrderMismatch);
    // "sandox" must be 0 or 1 and must agree with the receipt's own environment.
    const std::optional<std::int64_t> sandbox = numberIn(form.value("sandox"), 0, 1);
    const std::string transaction = form.value("identifier");
    if (!sandbox || transaction.empty() || transaction.size() > kMaxIdentifierBytes)
        return AccountReply::text("", false, kBadRequest);
    const std::optional<std::string> receipt = decodeBase64(form.value("dataUsed"));
    if (!receipt || receipt->empty()) return AccountReply::text("", false, kReceiptInvalid);
    if ((*sandbox == 1) != isSandboxReceipt(*receipt))
        return AccountReply::text("", false, kReceiptEnvironment);
    // Each receipt field is compared only when the receipt has it, and the product only when a
    // product name is configured for the row.
    const std::optional<std::string> receiptTransaction = receiptField(*receipt, "transaction-id");
    const std::optional<std::string> receiptProduct = receiptField(*receipt, "product-id");
    // Rows 61 to 64 index the configured products 0 to 3.
    const std::string& product = _rules.storeProducts[static_cast<std::size_t>(paid.pid - 61)];
    if ((receiptTransaction && *receiptTransaction != transaction) ||
        (receiptProduct && !product.empty() && *receiptProduct != product))
        return AccountReply::text("", false, kReceiptMismatch);

    // A report that comes again (its reply was lost) succeeds without crediting twice.
    const bool again = paid.transaction == transaction;
    // A different transaction on a paid order is refused, as is a transaction already credited to
    // any order.
    if (!again) {
        if (!paid.transaction.empty()) return AccountReply::text("", false, kOrderPaid);
        if (_paidTransactions.count(transaction))
            return AccountReply::text("", false, kReceiptUsed);
    }
    // A repeated report credits 0 but still answers with the current balance.
    const std::int64_t credit = again ? 0 : paid.score;
    const std::optional<Account> account =
        _accounts.edit(*userId, [credit](Account& a) { a.coins += credit; });
    if (!account) return AccountReply::text("", false, kUserUnknown);
    // Recorded only after edit found the user, so a report refused with kUserUnknown can be sent
    // again.
    paid.transaction = transaction;
    _paidTransactions.insert(transaction);
    return AccountReply::object("", true,
                                {{"Score", std::to_string(account->coins)},
                                 {"InsureScore", std::to_string(account->insure)}});
}

// ---- the messaging-service payment ----

AccountReply AccountActions::paymentOrder(const Fields& form) {
    if (!hasAll(form, {"userid", "money", "KindID"}))
        return AccountReply::text("", false, kBadRequest);
    const std::optional<std::uint32_t> userId = userIdOf(form.value("userid"));
    if (!userId || !_accounts.findByUserId(*userId))
        return AccountReply::text("", false, kUserUnknown);
    if (numberIn(form.value("KindID"), kGameKind, kGameKind) == std::nullopt)
        return AccountReply::text("", false, kGameKindWrong);
    // The range check comes first, then membership in kPaymentAmounts: 30 passes the range but
    // fails membership.
    const std::optional<std::int64_t> money = numberIn(form.value("money"), 1, 1000000);
    if (!money || std::find(std::begin(kPaymentAmounts), std::end(kPaymentAmounts), *money) ==
                      std::end(kPaymentAmounts))
        return AccountReply::text("", false, kAmountWrong);
    // Bounded the same way as store orders; an order dropped here later gets kOrderUnknown.
    if (_paymentOrders.size() >= _rules.maxOrders) _paymentOrders.erase(_paymentOrders.begin());
    // Ids are decimal strings offset by kFirstPaymentOrder: a counter value of 5 gives "20000005".
    const std::string orderId = std::to_string(kFirstPaymentOrder + _nextPaymentOrder++);
    _paymentOrders[orderId] = PaymentOrder{*userId, static_cast<int>(*money), false};

    // prepayid and noncestr are fresh random values for each order; the timestamp is in seconds.
    std::vector<std::pair<std::string, std::string>> fields = {
        {"appid", _paymentAppId},
        {"partnerid", _paymentPartnerId},
        {"prepayid", "wx" + randomHex(14)},
        {"package", "Sign=WXPay"},
        {"noncestr", randomHex(16)},
        {"timestamp", std::to_string(static_cast<long long>(std::time(nullptr)))},
    };
    const std::string sign = paymentSignature(_paymentKey, fields);
    // sign and orderid are appended after signing, so neither is part of the signed text.
    fields.emplace_back("sign", sign);
    fields.emplace_back("orderid", orderId);
    return AccountReply::object("", true, std::move(fields));
}

AccountReply AccountActions::paymentOrderStatus(const Fields& form) {
    if (!hasAll(form, {"userid", "orderid"})) return AccountReply::text("", false, kBadRequest);
    const std::optional<std::uint32_t> userId = userIdOf(form.value("userid"));
    // The order id is matched as an exact string, so "020000005" does not find "20000005".
    const auto found = _paymentOrders.find(form.value("orderid"));
    if (!userId || found == _paymentOrders.end() || found->second.userId != *userId)
        return AccountReply::text("", false, kOrderUnknown);
    PaymentOrder& payment = found->second;
    // The first status request credits money times kCoinsPerYuan; later ones credit 0 but still
    // succeed.
    const std::int64_t credit = payment.confirmed ? 0 : payment.money * kCoinsPerYuan;
    const std::optional<Account> account =
        _accounts.edit(*userId, [credit](Account& a) { a.coins += credit; });
    if (!account) return AccountReply::text("", false, kUserUnknown);
    // Set only after edit found the user, so a failed request leaves the payment still to be
    // credited.
    payment.confirmed = true;
    // The coins after the payment, as a store report's reply gives them, for the hall to show.
    return AccountReply::object("", true,
                                {{"Score", std::to_string(account->coins)},
                                 {"InsureScore", std::to_string(account->insure)}});
}

}  // namespace servers
