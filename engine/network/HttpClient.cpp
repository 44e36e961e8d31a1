#include "engine/network/HttpClient.h"

#include "engine/core/DirectorServices.h"
#include "engine/core/FileUtils.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Scheduler.h"
#include "engine/log/Log.h"
#include "engine/network/CurlSession.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <utility>

namespace engine {
namespace network {

// What one request needs on the performing thread, copied from the request on the main
// thread so that thread never reads a reference-counted object.
struct TransferPlan {
    std::string url;
    std::string method;
    std::vector<std::string> headerLines;
    std::vector<char> body;
    bool sendsBody = false;
    // The connect time-out when the request was handed over: a later setting (made for the
    // next request) does not shorten or lengthen one already waiting in the queue.
    long timeoutSeconds = 30;
    // Set when the request cannot be sent as it stands; it then fails with this text.
    std::string refusal;
};

namespace {

HttpClient* g_client = nullptr;

int64_t secondsNow() { return static_cast<int64_t>(std::time(nullptr)); }

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Header texts to the lines handed to the transport: the name is what precedes the first
// colon and the value everything after it, unchanged (a leading blank stays); a text without
// a colon is both name and value. A later field of the same name replaces an earlier one.
// False when a text holds a CR or LF, which would let it add lines of its own.
bool convertHeaders(const std::vector<std::string>& texts, std::vector<std::string>& lines,
                    std::string& refusal) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const std::string& text : texts) {
        if (text.find_first_of("\r\n") != std::string::npos) {
            refusal = "The request header \"" + text.substr(0, text.find_first_of("\r\n")) +
                      "\" contains a line break";
            return false;
        }
        size_t colon = text.find(':');
        std::string name = colon == std::string::npos ? text : text.substr(0, colon);
        std::string value = colon == std::string::npos ? text : text.substr(colon + 1);
        auto same = std::find_if(fields.begin(), fields.end(), [&](const auto& field) {
            return sameNameIgnoringCase(field.first, name);
        });
        if (same != fields.end()) {
            same->second = std::move(value);
        } else {
            fields.emplace_back(std::move(name), std::move(value));
        }
    }
    for (const auto& field : fields) {
        if (field.first.empty()) {
            continue;
        }
        // "Name;" is how the transport sends a field with an empty value ("Name:" would
        // remove the field instead).
        lines.push_back(field.second.empty() ? field.first + ";"
                                             : field.first + ":" + field.second);
    }
    return true;
}

void removeHeaderLines(std::vector<std::string>& lines, const std::string& name) {
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const std::string& line) {
                                   size_t end = line.find_first_of(":;");
                                   return sameNameIgnoringCase(line.substr(0, end), name);
                               }),
                lines.end());
}

void setHeaderLine(std::vector<std::string>& lines, const std::string& name,
                   const std::string& value) {
    removeHeaderLines(lines, name);
    lines.push_back(name + ":" + value);
}

}  // namespace

HttpClient::Job::Job() = default;
HttpClient::Job::Job(Job&&) noexcept = default;
HttpClient::Job& HttpClient::Job::operator=(Job&&) noexcept = default;
HttpClient::Job::~Job() = default;

HttpClient* HttpClient::getInstance() {
    if (!g_client) {
        g_client = new (std::nothrow) HttpClient();
    }
    return g_client;
}

void HttpClient::destroyInstance() {
    delete g_client;
    g_client = nullptr;
}

HttpClient::HttpClient() : _liveness(std::make_shared<Liveness>()) {
    initCurlOnce();
    _liveness->client = this;
    {
        MutexLock lock(_schedulerMutex);
        _scheduler = DirectorServices::get().getScheduler();
    }
    _terminateObserver = NotificationCenter::getInstance().addObserver(
        kApplicationWillTerminate, this, [this](const Notification&) { saveCookies(); });
}

HttpClient::~HttpClient() {
    NotificationCenter::getInstance().removeObserver(_terminateObserver);
    _stopping = true;
    {
        MutexLock lock(_requestMutex);
        _stopWorker = true;
    }
    _sleepCondition.notify_all();
    if (_worker.joinable()) {
        _worker.join();
    }
    for (Immediate& immediate : _immediates) {
        immediate.thread.join();
    }
    // Callbacks already handed over find the client gone and only release their objects.
    _liveness->client = nullptr;

    // The threads have ended: what the queues still hold is released here, on the main thread.
    std::deque<Job> leftovers;
    {
        MutexLock lock(_requestMutex);
        leftovers.swap(_requestQueue);
    }
    {
        MutexLock lock(_responseMutex);
        for (Job& job : _responseQueue) {
            leftovers.push_back(std::move(job));
        }
        _responseQueue.clear();
    }
    leftovers.clear();

    saveCookies();
    MutexLock lock(_schedulerMutex);
    _scheduler = nullptr;
}

HttpClient::Job HttpClient::makeJob(HttpRequest* request) {
    Job job;
    job.request = request;
    job.response = RefPtr<HttpResponse>::adopt(new HttpResponse(request));
    auto plan = std::make_unique<TransferPlan>();
    plan->url = request->getUrl();
    plan->method = methodName(request->getRequestType());
    plan->timeoutSeconds = getTimeoutForConnect();
    if (convertHeaders(request->getHeaders(), plan->headerLines, plan->refusal)) {
        if (request->getRequestType() == HttpRequest::Type::PUT) {
            setHeaderLine(plan->headerLines, "Content-Type", " application/x-www-form-urlencoded");
        }
        if (request->getRequestType() == HttpRequest::Type::POST ||
            request->getRequestType() == HttpRequest::Type::PUT) {
            plan->sendsBody = true;
            plan->body = request->getRequestData();
        }
    }
    job.plan = std::move(plan);
    return job;
}

void HttpClient::send(HttpRequest* request) {
    if (!request) {
        return;
    }
    lazyInitThread();
    Job job = makeJob(request);
    {
        MutexLock lock(_requestMutex);
        _requestQueue.push_back(std::move(job));
    }
    _sleepCondition.notify_one();
}

void HttpClient::sendImmediate(HttpRequest* request) {
    if (!request) {
        return;
    }
    // Threads that have ended are joined here, so they do not pile up.
    _immediates.erase(std::remove_if(_immediates.begin(), _immediates.end(),
                                     [](Immediate& immediate) {
                                         if (!immediate.done->load()) {
                                             return false;
                                         }
                                         immediate.thread.join();
                                         return true;
                                     }),
                      _immediates.end());
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, job = makeJob(request), done]() mutable {
        networkThreadAlone(std::move(job));
        done->store(true);
    });
    _immediates.push_back(Immediate{std::move(thread), std::move(done)});
}

void HttpClient::lazyInitThread() {
    if (!_worker.joinable()) {
        _worker = std::thread([this] { networkThread(); });
    }
}

void HttpClient::networkThread() {
    while (true) {
        Job job;
        {
            MutexLock lock(_requestMutex);
            while (_requestQueue.empty() && !_stopWorker) {
                lock.wait(_sleepCondition);
            }
            if (_stopWorker) {
                return;
            }
            job = std::move(_requestQueue.front());
            _requestQueue.pop_front();
        }
        processTask(*job.plan, job.response.get());
        {
            MutexLock lock(_responseMutex);
            _responseQueue.push_back(std::move(job));
        }
        std::weak_ptr<Liveness> liveness = _liveness;
        postToMainThread([liveness] {
            auto alive = liveness.lock();
            if (alive && alive->client) {
                alive->client->dispatchResponseCallbacks();
            }
        });
    }
}

void HttpClient::networkThreadAlone(Job job) {
    processTask(*job.plan, job.response.get());
    // The function owns the request and response until the callback has run; the release
    // happens wherever the main thread drops the function (after running it, or when its
    // queue is cleared).
    auto delivery = std::make_shared<Job>(std::move(job));
    std::shared_ptr<Liveness> liveness = _liveness;
    postToMainThread([liveness, delivery = std::move(delivery)]() {
        if (liveness->client) {
            callBack(liveness->client, delivery->response.get());
        }
    });
}

void HttpClient::postToMainThread(std::function<void()> function) {
    MutexLock lock(_schedulerMutex);
    if (_scheduler) {
        _scheduler->performFunctionInEngineThread(std::move(function));
    } else {
        MainThreadQueue::getInstance().post(std::move(function));
    }
}

void HttpClient::dispatchResponseCallbacks() {
    Job job;
    {
        MutexLock lock(_responseMutex);
        if (_responseQueue.empty()) {
            return;
        }
        job = std::move(_responseQueue.front());
        _responseQueue.pop_front();
    }
    callBack(this, job.response.get());
}

void HttpClient::callBack(HttpClient* client, HttpResponse* response) {
    HttpRequest* request = response->getHttpRequest();
    if (request->getCallback()) {
        request->getCallback()(client, response);
    } else if (request->getTarget() && request->getSelector()) {
        (request->getTarget()->*request->getSelector())(client, response);
    }
}

void HttpClient::processTask(const TransferPlan& plan, HttpResponse* response) {
    auto fail = [&](const std::string& text) {
        response->setResponseCode(-1);
        response->setSucceed(false);
        response->setErrorBuffer(text);
    };
    if (!plan.refusal.empty()) {
        fail(plan.refusal);
        return;
    }

    TransferOptions options;
    options.url = plan.url;
    options.method = plan.method;
    options.headerLines = plan.headerLines;
    if (plan.sendsBody) {
        options.body = &plan.body;
    }
    // The time-out bounds the whole request, not only the connection and a stall: a server
    // that trickles its reply would otherwise hold the queue behind it for as long as it likes.
    options.connectTimeoutSeconds = plan.timeoutSeconds;
    options.lowSpeedSeconds = plan.timeoutSeconds;
    options.totalTimeoutMilliseconds = plan.timeoutSeconds * 1000;
    options.pinnedCertificateFile = getSSLVerification();
    options.abort = &_stopping;

    {
        MutexLock lock(_cookieMutex);
        if (!_cookieFilename.empty() && _cookie) {
            // The stored cookie goes through the transfer's own jar rather than a header, so
            // that a redirect to another host does not carry it and a new value set on the
            // way replaces it for the later hops.
            options.carryCookies = true;
            if (const HttpCookie::Cookie* cookie =
                    _cookie->findCookieForUrl(plan.url, secondsNow())) {
                const std::string line = HttpCookie::toFileLine(*cookie);
                if (!line.empty()) {
                    removeHeaderLines(options.headerLines, "Cookie");
                    options.cookieLines.push_back(line);
                }
            }
        }
    }

    MemorySink sink(kMaxResponseBodyBytes);
    CurlTransfer transfer(options, &sink);
    if (!transfer.perform()) {
        fail(transfer.errorText());
        return;
    }

    const ResponseHead& head = transfer.head();
    {
        // Every hop's cookies count (a login that sets its session and then redirects), each
        // judged by the URL that set it.
        MutexLock lock(_cookieMutex);
        if (!_cookieFilename.empty() && _cookie) {
            for (const ResponseHop& hop : transfer.hops()) {
                const std::string& url = hop.url.empty() ? plan.url : hop.url;
                for (const auto& field : hop.head.fields) {
                    if (!sameNameIgnoringCase(field.first, "Set-Cookie")) {
                        continue;
                    }
                    HttpCookie::Cookie cookie;
                    if (HttpCookie::parseSetCookie(field.second, url, secondsNow(), cookie)) {
                        _cookie->updateOrAddCookie(cookie, secondsNow());
                    } else {
                        // The host alone: a URL's query or a cookie's value may hold secrets.
                        UrlParts parts;
                        parseUrl(url, parts);
                        engine::log("HttpClient: refused a malformed or foreign cookie from %s",
                                    parts.host.c_str());
                    }
                }
            }
        }
    }
    response->setResponseCode(head.code);
    response->setResponseHeader(formatHeaderText(head));
    response->setResponseData(std::move(sink.body()));
    if (head.code < 200 || head.code > 299) {
        response->setErrorBuffer("Bad HTTP Response Code");
    }
    response->setSucceed(true);
}

void HttpClient::setTimeoutForConnect(int seconds) {
    MutexLock lock(_timeoutMutex);
    _timeoutForConnect = std::max(seconds, 1);
}

int HttpClient::getTimeoutForConnect() const {
    MutexLock lock(_timeoutMutex);
    return _timeoutForConnect;
}

void HttpClient::enableCookies(const char* cookieFile) {
    MutexLock lock(_cookieMutex);
    if (cookieFile) {
        _cookieFilename = FileUtils::getInstance()->fullPathForFilename(cookieFile);
    } else {
        _cookieFilename = FileUtils::getInstance()->getWritablePath() + kCookieFileName;
    }
    if (!_cookie) {
        _cookie = std::make_unique<HttpCookie>();
    }
    _cookie->setCookieFileName(_cookieFilename);
    _cookie->readFile();
}

std::string HttpClient::getCookieFilename() const {
    MutexLock lock(_cookieMutex);
    return _cookieFilename;
}

void HttpClient::setSSLVerification(const std::string& certificateFile) {
    MutexLock lock(_certificateMutex);
    _sslCaFilename = certificateFile;
}

std::string HttpClient::getSSLVerification() const {
    MutexLock lock(_certificateMutex);
    return _sslCaFilename;
}

bool HttpClient::saveCookies() {
    MutexLock lock(_cookieMutex);
    if (_cookieFilename.empty() || !_cookie) {
        return false;
    }
    return _cookie->writeFile();
}

}  // namespace network
}  // namespace engine
