/*
 * Routes each HTTPS request by path to the account actions, the receipt verification or the web
 * pages, then records and logs it. For actions and verification, a script taken under _mutex can
 * replace the server's own answer. The actions run under that same lock, so they see one request
 * at a time, and their records keep that order. start builds the certificate authority, the server
 * certificate and the HttpServer whose handler calls handle. The address getters and describeIn
 * read the port start obtained.
 */
#include "servers/AccountServer.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "engine/log/Log.h"
#include "servers/AccountReceipt.h"
#include "servers/ServerText.h"
#include "servers/WebPages.h"

namespace servers {

namespace {

constexpr const char* kLoopbackHost = "127.0.0.1";
constexpr const char* kAuthorityName = "account";
constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kHtmlType = "text/html; charset=utf-8";
// Only the newest 128 SMS codes are kept; older ones drop from the front.
constexpr std::size_t kMaxSentSms = 128;
// Log limits: ordinary values are cut to 48 bytes, a receipt is shown by its first 8, and a
// session by its first 4.
constexpr std::size_t kShownValueBytes = 48;
constexpr std::size_t kShownPrefixBytes = 8;
constexpr std::size_t kShownSessionBytes = 4;

// Fields shown in the log by their length only.
const std::set<std::string> kSecretFields = {"password", "newpassword", "machineserial",
                                             "checkStr", "captcha",     "authcode"};
const std::set<std::string> kTelephoneFields = {"MobilePhone", "phonenum"};
const char* const kReceiptField = "dataUsed";

std::string bytesNote(std::size_t size) { return "(" + std::to_string(size) + " bytes)"; }

// How a field's value shows in the log line.
std::string shownValue(const std::string& name, const std::string& value) {
    // Secret fields are checked before every other rule, so only their size reaches the log.
    if (kSecretFields.count(name)) return bytesNote(value.size());
    if (name == kReceiptField)
        return "(" + std::to_string(value.size()) + " bytes, begins \"" +
               printable(value.substr(0, kShownPrefixBytes)) + "\")";
    // A telephone number of 8 bytes or more keeps its first 3 and last 4 bytes, so "13800138000"
    // shows as 138****8000. Shorter ones fall through to the plain rules below.
    if (kTelephoneFields.count(name) && value.size() >= 8)
        return printable(value.substr(0, 3)) + "****" + printable(value.substr(value.size() - 4));
    // For example, a 60-byte value logs its first 48 bytes quoted, then "... (60 bytes)".
    if (value.size() > kShownValueBytes)
        return "\"" + printable(value.substr(0, kShownValueBytes)) + "\"... " +
               bytesNote(value.size());
    return "\"" + printable(value) + "\"";
}

std::string shownSession(const std::string& session) {
    // An absent cookie reads "no session"; otherwise only 4 bytes appear, as in "session abcd...".
    if (session.empty()) return "no session";
    return "session " + printable(session.substr(0, kShownSessionBytes)) + "...";
}

// The request in one line for the log, secrets by their length only.
std::string describe(const AccountRequestRecord& record, bool formRead) {
    std::string line = record.method + " " + printable(record.path);
    if (!record.action.empty()) line += " " + printable(record.action);
    // Only /api/ requests carry a session note; pages and verification lines get none.
    if (record.path == AccountServer::kApiPath) line += " [" + shownSession(record.session) + "]";
    // A body that is not a form is logged by its size alone, since its fields cannot be told
    // secret or not.
    if (!formRead) return line + " " + bytesNote(record.body.size()) + " not a form";
    for (const auto& [name, value] : record.fields) {
        // doaction already appears in the line as record.action, so it is skipped among the
        // fields.
        if (name == "doaction") continue;
        line += " " + printable(name) + "=" + shownValue(name, value);
    }
    return line;
}

HttpReply jsonReply(const std::string& body) {
    HttpReply reply;
    reply.headers = {{"Content-Type", kJsonType}, {"Cache-Control", "no-store"}};
    reply.body = body;
    return reply;
}

// The body is the code itself in plain text, such as "405" for the wrong method.
HttpReply statusReply(int status) {
    HttpReply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    reply.body = std::to_string(status) + "\n";
    return reply;
}

// Keeps the reply's three member names but gives "result" as the text "true" and "info" as the
// number 1.
std::string wrongTypesBody(const std::string& action) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("action");
    out.String(action.data(), static_cast<rapidjson::SizeType>(action.size()));
    out.Key("result");
    out.String("true");
    out.Key("info");
    out.Int(1);
    out.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The HTTP reply a script makes for the action.
HttpReply scriptedReply(const std::string& action, const AccountScriptedReply& script) {
    using Behaviour = AccountScriptedReply::Behaviour;
    HttpReply reply;
    switch (script.behaviour) {
        // Serve yields only the delay. Both callers handle Serve themselves and never send this
        // reply.
        case Behaviour::Serve:
            break;
        case Behaviour::Reply: {
            AccountReply answer = AccountReply::text(action, script.result, script.info);
            answer.infoJson = script.infoJson;
            answer.coin = script.coin;
            reply = jsonReply(answer.toJson());
            break;
        }
        case Behaviour::CloseWithoutReply:
            reply.behaviour = HttpReply::Behaviour::CloseWithoutReply;
            break;
        case Behaviour::Silent:
            reply.behaviour = HttpReply::Behaviour::Silent;
            break;
        case Behaviour::BadJson: {
            // The serialized reply with empty info, cut to its first half, so it opens like a
            // reply but never closes.
            std::string cut = AccountReply::text(action, true, "").toJson();
            cut.resize(cut.size() / 2);
            reply = jsonReply(cut);
            break;
        }
        case Behaviour::WrongMemberTypes:
            reply = jsonReply(wrongTypesBody(action));
            break;
        case Behaviour::RawBody:
            reply.headers = {{"Content-Type", script.contentType}};
            reply.body = script.body;
            break;
    }
    // The delay applies to every behaviour, including a close or silence.
    reply.delay = script.delay;
    return reply;
}

const char* behaviourName(AccountScriptedReply::Behaviour behaviour) {
    using Behaviour = AccountScriptedReply::Behaviour;
    switch (behaviour) {
        case Behaviour::Serve:
            return "served late";
        case Behaviour::Reply:
            return "scripted reply";
        case Behaviour::CloseWithoutReply:
            return "scripted close";
        case Behaviour::Silent:
            return "scripted silence";
        case Behaviour::BadJson:
            return "scripted bad JSON";
        case Behaviour::WrongMemberTypes:
            return "scripted wrong types";
        case Behaviour::RawBody:
            return "scripted body";
    }
    return "scripted";
}

bool startsWith(const std::string& text, const std::string& start) {
    // compare clamps to the text's length, so a text shorter than `start` is a mismatch rather
    // than an error.
    return text.compare(0, start.size(), start) == 0;
}

}  // namespace

std::string AccountRequestRecord::field(const std::string& name) const {
    // The first field of that name wins when a form repeats it. hasField tells an absent field
    // from an empty one.
    for (const auto& entry : fields)
        if (entry.first == name) return entry.second;
    return {};
}

bool AccountRequestRecord::hasField(const std::string& name) const {
    return std::any_of(fields.begin(), fields.end(),
                       [&name](const auto& entry) { return entry.first == name; });
}

// The initializers read _options after it is moved in. This works only because _options is
// declared before _clock and _actions; reordering those members would read it before it exists.
AccountServer::AccountServer(AccountBook& accounts, Options options)
    : _options(std::move(options)),
      _clock(_options.clock ? *_options.clock : ServerClock::steady()),
      _actions(accounts, _options.rules) {}

// stop() comes first because the handler captures `this`. The members it uses (_mutex, scripts,
// records) are declared after _http and would otherwise be destroyed while connections could still
// call handle.
AccountServer::~AccountServer() { stop(); }

bool AccountServer::start() {
    // A second start while serving does nothing and reports success.
    if (_http) return true;
    _authority = std::make_unique<HttpsAuthority>(_options.certificateDirectory, kAuthorityName);
    if (!_authority->valid()) {
        engine::log("account server: cannot make its certificate authority in %s",
                    _options.certificateDirectory.c_str());
        return false;
    }
    const ServerIdentity identity = _authority->issue({kLoopbackHost, "localhost"});
    if (!identity.valid()) {
        engine::log("account server: cannot make its server certificate");
        return false;
    }
    HttpServer::Options transport;
    transport.maxBodyBytes = _options.maxBodyBytes;
    transport.maxConnections = _options.maxConnections;
    // The transport's own recording is off; this class keeps its own records, with decoded fields.
    transport.recordRequests = false;
    auto http = std::make_unique<HttpServer>(identity, transport);
    if (!http->isListening()) {
        engine::log("account server: cannot listen on %s", kLoopbackHost);
        return false;
    }
    http->setHandler([this](const RecordedRequest& request) { return handle(request); });
    // The port is known only once listening; endpoint and the other addresses read it from here.
    _port = http->port();
    // Whole, so the settings name it wherever they are read from.
    char* whole = realpath(_authority->derFile().c_str(), nullptr);
    // realpath returns an allocated string, freed just after. When it fails, the path is kept as
    // the authority gave it.
    _caFile = whole ? whole : _authority->derFile();
    std::free(whole);
    // _http is set last, so a failed start leaves it empty and a later start tries again with a
    // new authority.
    _http = std::move(http);
    return true;
}

// Resetting an already empty _http has no effect, so a second call does nothing. _port and _caFile
// keep their values.
void AccountServer::stop() { _http.reset(); }

std::string AccountServer::base(const char* path) const {
    return std::string("https://") + kLoopbackHost + ":" + std::to_string(_port) + path;
}

std::string AccountServer::endpoint() const { return base(kApiPath); }
std::string AccountServer::mobileBase() const { return base(kMobileBasePath); }
std::string AccountServer::mainBase() const { return base(kMainBasePath); }
std::string AccountServer::verifyUrl(bool sandbox) const {
    return base(sandbox ? kSandboxVerifyPath : kVerifyPath);
}

void AccountServer::describeIn(SystemSettings& settings) const {
    settings.accountEndpoint = endpoint();
    settings.accountCaFile = _caFile;
    settings.webMobileBase = mobileBase();
    settings.webMainBase = mainBase();
    settings.storeProducts = _options.rules.storeProducts;
    settings.storeVerifySandbox = verifyUrl(true);
    settings.storeVerifyProduction = verifyUrl(false);
}

void AccountServer::script(const std::string& action, AccountScriptedReply reply) {
    engine::MutexLock lock(_mutex);
    // A new script for the same action replaces the old one, along with its remaining times.
    _scripts[action] = std::move(reply);
}

void AccountServer::clearScripts() {
    engine::MutexLock lock(_mutex);
    _scripts.clear();
}

std::vector<AccountRequestRecord> AccountServer::requests() const {
    engine::MutexLock lock(_mutex);
    // Returns a copy, so the caller reads it without the lock while requests keep arriving.
    return _records;
}

bool AccountServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    // The deadline is fixed once, so wakeups do not extend the wait, and the loop rechecks the
    // count after each one.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    engine::MutexLock lock(_mutex);
    while (_recordCount < count) {
        // On timeout the count is checked once more, in case the last record arrived with it.
        if (!lock.waitUntil(_recorded, deadline)) return _recordCount >= count;
    }
    return true;
}

std::string AccountServer::lastCaptcha() const {
    engine::MutexLock lock(_mutex);
    return _actions.lastCaptcha();
}

std::vector<SentSms> AccountServer::sentSms() const {
    engine::MutexLock lock(_mutex);
    return _sentSms;
}

std::optional<std::string> AccountServer::lastSmsCode(const std::string& telephone) const {
    engine::MutexLock lock(_mutex);
    // Searched newest first, so a number sent several codes yields the latest.
    for (auto sms = _sentSms.rbegin(); sms != _sentSms.rend(); ++sms)
        if (sms->telephone == telephone) return sms->code;
    return std::nullopt;
}

void AccountServer::setSmsListener(std::function<void(const SentSms&)> listener) {
    // Not locked, while connection threads read it in handleAction; it is meant to be set before
    // start().
    _smsListener = std::move(listener);
}

std::optional<AccountScriptedReply> AccountServer::takeScriptLocked(const std::string& action) {
    const auto found = _scripts.find(action);
    if (found == _scripts.end()) return std::nullopt;
    // The copy is taken before the count drops, so it carries the old value. With times 2, the
    // first use leaves 1 and the second erases the entry. times 0 is never decremented and stays
    // until clearScripts.
    AccountScriptedReply script = found->second;
    if (found->second.times > 0 && --found->second.times == 0) _scripts.erase(found);
    return script;
}

void AccountServer::recordLocked(AccountRequestRecord record) {
    // With maxRecords 0 nothing is kept and _recordCount stays 0, so waitForRequests can only time
    // out for any count above zero.
    if (_options.maxRecords == 0) return;
    // At the cap the oldest record is dropped from the front.
    if (_records.size() >= _options.maxRecords) _records.erase(_records.begin());
    _records.push_back(std::move(record));
    // The count covers every record ever kept, not the current size, so waitForRequests still
    // advances after old records are dropped.
    ++_recordCount;
    _recorded.notify_all();
}

HttpReply AccountServer::handle(const RecordedRequest& request) {
    const std::string path = request.path();
    if (path == kApiPath) {
        if (request.method != "POST") return statusReply(405);
        return handleAction(request);
    }
    if (path == kVerifyPath || path == kSandboxVerifyPath) {
        if (request.method != "POST") return statusReply(405);
        return handleVerify(request);
    }
    // A base matches only with a following slash, so /mobile alone or /mobilex gets 404.
    if (startsWith(path, std::string(kMobileBasePath) + "/") ||
        startsWith(path, std::string(kMainBasePath) + "/")) {
        if (request.method != "GET" && request.method != "HEAD") return statusReply(405);
        return handlePage(request);
    }
    engine::log("account server: no page at %s", printable(path).c_str());
    return statusReply(404);
}

HttpReply AccountServer::handleAction(const RecordedRequest& request) {
    // A body that does not parse as a form is still recorded and looked up in the scripts, under
    // the empty action.
    const std::optional<HttpForm> form = HttpForm::parse(request.body);
    AccountRequestRecord record;
    record.method = request.method;
    record.path = kApiPath;
    record.body = request.body;
    record.session = cookieValue(request.header("Cookie"), AccountActions::kSessionCookie);
    if (form) {
        record.action = form->value("doaction");
        record.fields = form->fields();
    }
    // The log line is built here because record is moved into the records below.
    const std::string line = describe(record, form.has_value());

    std::optional<AccountScriptedReply> script;
    AccountActions::Answer answer;
    {
        engine::MutexLock lock(_mutex);
        script = takeScriptLocked(record.action);
        const bool serve = !script || script->behaviour == AccountScriptedReply::Behaviour::Serve;
        record.scripted = !serve;
        // A request scripted with anything but Serve never reaches the actions, so the accounts,
        // codes and sessions stay as they were.
        if (form && serve) {
            answer = _actions.perform(*form, record.session, _clock.now());
            if (answer.sms) {
                if (_sentSms.size() >= kMaxSentSms) _sentSms.erase(_sentSms.begin());
                _sentSms.push_back(*answer.sms);
            }
        }
        recordLocked(std::move(record));
    }
    // The action is read again from the form because record was moved above.
    const std::string action = form ? form->value("doaction") : std::string();

    if (script && script->behaviour != AccountScriptedReply::Behaviour::Serve) {
        engine::log("account server: %s -> %s", line.c_str(), behaviourName(script->behaviour));
        return scriptedReply(action, *script);
    }
    HttpReply reply;
    if (!form) {
        engine::log("account server: %s -> refused", line.c_str());
        // A body that is not a form gets a failed reply with an empty action and a fixed message.
        reply = jsonReply(AccountReply::text("", false, "请求格式错误！").toJson());
    } else if (action == "getcode") {
        engine::log("account server: %s -> %s", line.c_str(),
                    answer.png.empty() ? "no picture" : "picture");
        // When the actions drew no picture, the reply is a plain 500 with no cookie, and the SMS
        // listener below is not reached.
        if (answer.png.empty()) return statusReply(500);
        // The cookie carries the session the actions just made, limited to /api/, so later actions
        // present it.
        reply.headers = {
            {"Content-Type", "image/png"},
            {"Cache-Control", "no-store"},
            {"Set-Cookie", std::string(AccountActions::kSessionCookie) + "=" + answer.newSession +
                               "; Path=" + kApiPath + "; Secure; HttpOnly"}};
        reply.body = std::move(answer.png);
    } else {
        engine::log("account server: %s -> %s", line.c_str(),
                    answer.reply.result ? "true" : "false");
        reply = jsonReply(answer.reply.toJson());
    }
    if (answer.sms && _smsListener) _smsListener(*answer.sms);
    // Only a Serve script can remain here; its delay postpones the server's own answer.
    if (script) reply.delay = script->delay;
    return reply;
}

HttpReply AccountServer::handleVerify(const RecordedRequest& request) {
    AccountRequestRecord record;
    record.method = request.method;
    record.path = request.path();
    record.action = kVerifyAction;
    record.body = request.body;
    std::optional<AccountScriptedReply> script;
    {
        engine::MutexLock lock(_mutex);
        script = takeScriptLocked(kVerifyAction);
        record.scripted = script && script->behaviour != AccountScriptedReply::Behaviour::Serve;
        // record is copied, not moved, because its method, path and body still build the log line
        // below.
        recordLocked(record);
    }
    const std::string line =
        record.method + " " + record.path + " " + bytesNote(record.body.size());
    if (record.scripted) {
        engine::log("account server: %s -> %s", line.c_str(), behaviourName(script->behaviour));
        return scriptedReply(kVerifyAction, *script);
    }
    HttpReply reply =
        jsonReply(verifyReceiptReply(request.body, record.path == kSandboxVerifyPath));
    // The first 16 characters of the reply are logged, which for a refusal is the whole
    // {"status":21007}.
    engine::log("account server: %s -> %s", line.c_str(), reply.body.substr(0, 16).c_str());
    if (script) reply.delay = script->delay;
    return reply;
}

HttpReply AccountServer::handlePage(const RecordedRequest& request) {
    const std::string path = request.path();
    const std::size_t mark = request.target.find('?');
    // An address that holds a query already gets the client's with a second '?'.
    std::string query = mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
    // Every further '?' becomes '&', so the target /mobile/help?x=1?tel=2 gives x=1&tel=2. A query
    // that does not parse gives an empty form, and the page is still served.
    std::replace(query.begin(), query.end(), '?', '&');
    const HttpForm fields = HttpForm::parse(query).value_or(HttpForm());

    AccountRequestRecord record;
    record.method = request.method;
    record.path = path;
    record.fields = fields.fields();
    record.body = request.body;
    std::string line = describe(record, true);
    {
        engine::MutexLock lock(_mutex);
        recordLocked(std::move(record));
    }
    // Pages are never scripted. They are built outside the lock from the path, the query fields
    // and servicePhone.
    const WebPage page = webPage(path, fields, _options.servicePhone);
    engine::log("account server: %s -> %d", line.c_str(), page.status);
    HttpReply reply;
    reply.status = page.status;
    reply.headers = {{"Content-Type", kHtmlType}};
    reply.body = page.html;
    return reply;
}

}  // namespace servers
