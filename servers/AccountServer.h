#pragma once
// AccountServer: the local account interface of the operator, over HTTPS on 127.0.0.1 (a port
// of the system's choice). At start it makes a certificate authority of its own (its
// certificate written as DER into Options::certificateDirectory, for the client to pin with
// HttpClient::setSSLVerification) and a server certificate for 127.0.0.1 and localhost.
//
// It serves:
//   POST /api/            the account actions (AccountActions): a form body, a JSON reply,
//                         or for "doaction=getcode" a PNG and a new session cookie
//                         "ddzsid=<random>; Path=/api/; Secure; HttpOnly";
//   POST /verifyReceipt, POST /sandbox/verifyReceipt
//                         the store's local receipt verification (AccountReceipt.h);
//   GET  /mobile/…, /main/…
//                         the operator's pages (WebPages.h).
// Anything else gets 404, and the wrong method 405.
//
// Tests script any action ("verifyReceipt" for the verification) with an
// AccountScriptedReply. Every request is recorded (requests()), decoded, up to
// Options::maxRecords, and logged in one line that shows secrets only by their length: the
// passwords, the codes, the machine serial and the session, and the receipt by its length
// and first characters; telephone numbers appear masked. The SMS codes sent are kept
// (sentSms()) and handed to the listener, which ddz-local-servers prints.
//
// Threads: start() and stop() belong to the owner's thread; the server answers on a thread
// per connection, and every other public call may come from any thread. _mutex guards the
// actions' state, the scripts and the records; the book has its own lock, taken inside ours.
// The SMS listener runs on a connection thread, outside the lock.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "game/Settings/SystemSettings.h"
#include "servers/AccountActions.h"
#include "servers/AccountBook.h"
#include "servers/AccountScript.h"
#include "servers/HttpServer.h"
#include "servers/ServerClock.h"

namespace servers {

// One request as the server read it.
struct AccountRequestRecord {
    std::string method;
    std::string path;    // without the query
    std::string action;  // "doaction" of /api/, "verifyReceipt", or empty for a page
    // The form's fields (for a page: the query's), decoded, in order; empty when the form
    // was malformed.
    std::vector<std::pair<std::string, std::string>> fields;
    std::string body;     // as it came
    std::string session;  // the session cookie it carried; empty when none
    bool scripted = false;

    // The value of that field; empty when there is none.
    std::string field(const std::string& name) const;
    bool hasField(const std::string& name) const;
};

class AccountServer {
  public:
    struct Options {
        // Where the authority's certificate ("account-ca.der", "account-ca.pem") and the
        // server's go.
        std::string certificateDirectory;
        AccountRules rules;
        // Shown on the customer-service page.
        std::string servicePhone;
        std::size_t maxRecords = 1000;
        std::size_t maxConnections = 64;
        std::size_t maxBodyBytes = 64 * 1024;
        // The time the codes' expiry is read from; outlives the server; the steady clock when
        // null. (Scripted reply delays stay in real time: they test the client's time-outs.)
        ServerClock* clock = nullptr;
    };

    static constexpr const char* kApiPath = "/api/";
    static constexpr const char* kVerifyPath = "/verifyReceipt";
    static constexpr const char* kSandboxVerifyPath = "/sandbox/verifyReceipt";
    // The script key of the receipt verification.
    static constexpr const char* kVerifyAction = "verifyReceipt";

    AccountServer(AccountBook& accounts, Options options);
    ~AccountServer();  // stop()

    AccountServer(const AccountServer&) = delete;
    AccountServer& operator=(const AccountServer&) = delete;

    // Makes the certificates and starts serving; false, after a log line, when it cannot.
    bool start() EXCLUDES(_mutex);
    // Ends every connection and stops serving. Safe to call twice.
    void stop();

    std::uint16_t port() const { return _port; }
    // "https://127.0.0.1:<port>/api/".
    std::string endpoint() const;
    // The authority's certificate, DER, its whole path; empty before start().
    const std::string& caFile() const { return _caFile; }
    // The two web bases, without a slash at the end.
    std::string mobileBase() const;
    std::string mainBase() const;
    std::string verifyUrl(bool sandbox) const;
    // Writes the endpoint, the certificate, the web bases, the store's products (from the
    // rules) and the verification addresses into the settings.
    void describeIn(SystemSettings& settings) const;

    // The next requests of `action` (their "doaction") follow the script.
    void script(const std::string& action, AccountScriptedReply reply) EXCLUDES(_mutex);
    void clearScripts() EXCLUDES(_mutex);

    std::vector<AccountRequestRecord> requests() const EXCLUDES(_mutex);
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
        EXCLUDES(_mutex);

    // The code of the picture drawn last; empty before the first.
    std::string lastCaptcha() const EXCLUDES(_mutex);
    std::vector<SentSms> sentSms() const EXCLUDES(_mutex);
    // The code sent last to that number.
    std::optional<std::string> lastSmsCode(const std::string& telephone) const EXCLUDES(_mutex);
    // Called for every SMS code sent (before start()).
    void setSmsListener(std::function<void(const SentSms&)> listener);

  private:
    HttpReply handle(const RecordedRequest& request) EXCLUDES(_mutex);
    HttpReply handleAction(const RecordedRequest& request) EXCLUDES(_mutex);
    HttpReply handleVerify(const RecordedRequest& request) EXCLUDES(_mutex);
    HttpReply handlePage(const RecordedRequest& request) EXCLUDES(_mutex);
    // The script for the action, used once; none when the action is not scripted.
    std::optional<AccountScriptedReply> takeScriptLocked(const std::string& action)
        REQUIRES(_mutex);
    void recordLocked(AccountRequestRecord record) REQUIRES(_mutex);
    std::string base(const char* path) const;

    const Options _options;
    const ServerClock& _clock;
    std::unique_ptr<HttpsAuthority> _authority;  // made by start()
    std::unique_ptr<HttpServer> _http;           // made by start(), ended by stop()
    std::uint16_t _port = 0;
    std::string _caFile;
    std::function<void(const SentSms&)> _smsListener;

    mutable engine::Mutex _mutex;
    mutable std::condition_variable _recorded;  // with _mutex
    AccountActions _actions GUARDED_BY(_mutex);
    std::map<std::string, AccountScriptedReply> _scripts GUARDED_BY(_mutex);
    std::vector<AccountRequestRecord> _records GUARDED_BY(_mutex);
    std::size_t _recordCount GUARDED_BY(_mutex) = 0;
    std::vector<SentSms> _sentSms GUARDED_BY(_mutex);
};

}  // namespace servers
