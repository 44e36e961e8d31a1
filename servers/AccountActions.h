#pragma once
// AccountActions: what the account interface does for each "doaction" of a form posted to
// /api/, over the shared AccountBook: the code pictures and their sessions, the SMS codes,
// registration, avatar and password changes, telephone binding, the three password resets,
// the store's orders and their receipts, and the messaging-service payment's orders.
//
// Verification codes: "getcode" draws four digits into a picture and opens a session named by
// the cookie kSessionCookie; "prereg", "prebindingmb" and "prerest_password" compare their
// "checkStr" with the code of the session their cookie names, once (right or wrong, the code
// is used up, and the client fetches a new picture), and then "send" a four-digit SMS code
// (SentSms) for the action that follows: "reg" for the number, "bindingmb" for the user and
// the number, "rest_password" for the account and its bound number. An SMS code allows
// AccountRules::wrongCodeLimit wrong tries; codes and sessions last AccountRules::
// codeLifetime.
//
// Orders: "order" takes the product rows 61 to 64 (6/60000, 12/12000, 18/18000, 25/25000)
// for game kind 218 and answers the order id and product as decimal texts; "orderStatus"
// (product + 940) checks the order, the "sandox" flag against the receipt's environment and
// the receipt against the transaction and the product's store identifier, then credits the
// coins once: the same report again succeeds without crediting twice. "wxorder" takes the
// amounts 10, 20, 50, 100, 500 and 1000 and answers the payment's eight fields, signed with a
// key of this server; "wxorderStatus" credits kCoinsPerYuan per unit of the amount, once.
//
// Not thread-safe: AccountServer calls it under its own lock (the book has its own).

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "servers/AccountBook.h"
#include "servers/AccountReply.h"
#include "servers/HttpForm.h"

namespace servers {

struct AccountRules {
    // Every code picture shows kDemoCaptcha and every SMS code is kDemoSmsCode (local runs).
    bool demoCodes = false;
    std::chrono::seconds codeLifetime{600};
    std::size_t maxSessions = 256;
    std::size_t maxCodes = 1024;
    std::size_t maxOrders = 4096;
    int wrongCodeLimit = 5;
    std::int64_t newAccountCoins = 10000;
    // Coins for binding a telephone number to an account that had none.
    std::int64_t bindingReward = 500;
    // The store identifiers of the products 61 to 64; a receipt naming another product for
    // the order is refused. Empty: not checked.
    std::array<std::string, 4> storeProducts;
};

// An SMS code as it would have been sent.
struct SentSms {
    std::string telephone;
    std::string code;
    std::string action;  // the action that asked for it ("prereg", ...)
};

class AccountActions {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr const char* kSessionCookie = "ddzsid";
    static constexpr const char* kDemoCaptcha = "1234";
    static constexpr const char* kDemoSmsCode = "0000";
    static constexpr int kGameKind = 218;
    static constexpr std::int64_t kCoinsPerYuan = 1000;
    static constexpr std::int32_t kFirstOrderId = 100001;

    struct Answer {
        AccountReply reply;      // the JSON reply (every action but "getcode")
        std::string png;         // "getcode": the picture; empty when it could not be drawn
        std::string newSession;  // "getcode": the session the cookie names from now on
        std::optional<SentSms> sms;
    };

    AccountActions(AccountBook& accounts, AccountRules rules);

    // One request: its "doaction", its fields and the session its cookie names (empty when
    // none).
    Answer perform(const HttpForm& form, const std::string& session, Clock::time_point now);

    // The code of the picture drawn last; empty before the first.
    const std::string& lastCaptcha() const { return _lastCaptcha; }
    std::size_t sessionCount() const { return _sessions.size(); }

  private:
    struct Session {
        std::string code;
        Clock::time_point expires;
    };
    struct SmsCode {
        std::string telephone;
        std::string code;
        Clock::time_point expires;
        int wrongLeft = 0;
    };
    struct StoreOrder {
        std::uint32_t userId = 0;
        int pid = 0;
        int money = 0;
        int score = 0;
        std::string transaction;  // the transaction that paid it; empty while unpaid
    };
    struct PaymentOrder {
        std::uint32_t userId = 0;
        int money = 0;
        bool confirmed = false;
    };
    using Fields = HttpForm;

    Answer getCode(const std::string& session, Clock::time_point now);
    AccountReply preRegister(const Fields& form, const std::string& session, Clock::time_point now,
                             Answer* answer);
    AccountReply registerAccount(const Fields& form, Clock::time_point now);
    AccountReply changeAvatar(const Fields& form);
    AccountReply changePassword(const Fields& form);
    AccountReply preBindPhone(const Fields& form, const std::string& session, Clock::time_point now,
                              Answer* answer);
    AccountReply bindPhone(const Fields& form, Clock::time_point now);
    AccountReply machineResetPassword(const Fields& form);
    AccountReply preResetPassword(const Fields& form, const std::string& session,
                                  Clock::time_point now, Answer* answer);
    AccountReply resetPassword(const Fields& form, Clock::time_point now);
    AccountReply order(const Fields& form);
    AccountReply orderStatus(const Fields& form);
    AccountReply paymentOrder(const Fields& form);
    AccountReply paymentOrderStatus(const Fields& form);

    // Empty when the session's code is `code` (the code is used up either way), else the
    // refusal's text.
    std::string checkCaptcha(const std::string& session, const std::string& code,
                             Clock::time_point now);
    SentSms sendSms(const std::string& key, const std::string& telephone, const std::string& action,
                    Clock::time_point now);
    // Empty when `code` is the SMS code kept under `key` for that number (it is used up),
    // else the refusal's text.
    std::string checkSms(const std::string& key, const std::string& telephone,
                         const std::string& code, Clock::time_point now);
    std::string newCode(const char* demo) const;

    AccountBook& _accounts;
    const AccountRules _rules;
    std::map<std::string, Session> _sessions;
    std::map<std::string, SmsCode> _smsCodes;
    std::map<std::int32_t, StoreOrder> _storeOrders;
    std::set<std::string> _paidTransactions;
    std::map<std::string, PaymentOrder> _paymentOrders;
    std::int32_t _nextOrderId = kFirstOrderId;
    std::uint32_t _nextPaymentOrder = 1;
    std::string _lastCaptcha;
    // The payment's fixed fields and signing key, made for this server.
    const std::string _paymentAppId;
    const std::string _paymentPartnerId;
    const std::string _paymentKey;
};

}  // namespace servers
