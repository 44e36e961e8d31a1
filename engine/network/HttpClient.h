#pragma once
// The process's HTTP client. Callers hand it requests either queued (`send`: one worker
// thread performs them one after another, in order) or immediate (`sendImmediate`: a thread
// of their own, in parallel with the rest). Every callback runs on the main thread, handed
// over through the scheduler (or the platform's main-thread queue before a director exists).
//
// Threads and ownership: requests and responses are reference counted and their counts are
// main-thread only. `send` and `sendImmediate` (main thread) retain the request, create its
// response and copy what the transfer needs into a job; the job moves (never copies) through a
// queue guarded by a mutex to the performing thread, which fills the response's plain fields
// and moves the job back, so the counts are touched on the main thread alone, and every
// release happens there after the callback. Destroying the client (main thread)
// stops the transfers under way, waits for its threads and drops callbacks not yet run.
//
// Cookies (off until enableCookies): one cookie per domain, sent back under the usual rules
// and kept in a cookie file, which is written at the program's orderly end
// (kApplicationWillTerminate) and when the client is destroyed.

#include "engine/core/RefPtr.h"
#include "engine/core/ThreadSafety.h"
#include "engine/network/HttpCookie.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class Scheduler;

namespace network {

class HttpRequest;
class HttpResponse;
struct TransferPlan;

class HttpClient {
  public:
    // Bodies beyond this many bytes fail the request.
    static constexpr size_t kMaxResponseBodyBytes = 16u * 1024u * 1024u;
    // The cookie file's name in the writable directory.
    static constexpr const char* kCookieFileName = "cookieFile.txt";

    // The process-wide client, made on the first call (main thread).
    static HttpClient* getInstance();
    // Ends the process-wide client (main thread); the next getInstance makes a new one.
    static void destroyInstance();

    // Main thread. Callbacks go through the director's scheduler when there is one, else
    // through the platform's main-thread queue.
    HttpClient();
    virtual ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Main thread. Queues the request for the worker (started on first use); null is ignored.
    void send(HttpRequest* request);
    // Main thread. Performs the request on a thread of its own; null is ignored.
    void sendImmediate(HttpRequest* request);

    // Seconds a request may take in all (connecting, redirects and the whole body), for every
    // request handed over from now on (values below 1 count as 1); a request keeps the value
    // it was sent with. A request that runs out fails with the transport's time-out text.
    void setTimeoutForConnect(int seconds) EXCLUDES(_timeoutMutex);
    int getTimeoutForConnect() const EXCLUDES(_timeoutMutex);

    // Main thread. Turns cookies on: `cookieFile` is resolved through the file utility; null
    // names "cookieFile.txt" in the writable directory. Reads the file.
    void enableCookies(const char* cookieFile) EXCLUDES(_cookieMutex);
    std::string getCookieFilename() const EXCLUDES(_cookieMutex);

    // A DER certificate file that becomes the only trust anchor for https requests performed
    // from now on; empty goes back to the system's trust store. Verification stays on either
    // way.
    void setSSLVerification(const std::string& certificateFile) EXCLUDES(_certificateMutex);
    std::string getSSLVerification() const EXCLUDES(_certificateMutex);

    // Writes the cookie file now when cookies are on; false when it could not be written.
    bool saveCookies() EXCLUDES(_cookieMutex);

  private:
    // One request on its way. Moved between threads, never copied: the references it holds
    // are taken and given back on the main thread. The response goes before the request.
    struct Job {
        Job();
        Job(Job&&) noexcept;
        Job& operator=(Job&&) noexcept;
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;
        ~Job();

        RefPtr<HttpRequest> request;
        RefPtr<HttpResponse> response;
        std::unique_ptr<TransferPlan> plan;
    };
    // What outlives the client in callbacks already handed to the main thread.
    struct Liveness {
        HttpClient* client = nullptr;  // main thread only; cleared by the destructor
    };

    Job makeJob(HttpRequest* request);
    void lazyInitThread();
    void networkThread() EXCLUDES(_requestMutex, _responseMutex);
    void networkThreadAlone(Job job);
    void processTask(const TransferPlan& plan, HttpResponse* response);
    void dispatchResponseCallbacks() EXCLUDES(_responseMutex);
    void postToMainThread(std::function<void()> function) EXCLUDES(_schedulerMutex);
    static void callBack(HttpClient* client, HttpResponse* response);

    mutable Mutex _timeoutMutex;
    int _timeoutForConnect GUARDED_BY(_timeoutMutex) = 30;

    mutable Mutex _schedulerMutex;
    RefPtr<Scheduler> _scheduler GUARDED_BY(_schedulerMutex);  // retained

    mutable Mutex _requestMutex;
    std::deque<Job> _requestQueue GUARDED_BY(_requestMutex);
    bool _stopWorker GUARDED_BY(_requestMutex) = false;
    std::condition_variable _sleepCondition;

    mutable Mutex _responseMutex;
    std::deque<Job> _responseQueue GUARDED_BY(_responseMutex);

    mutable Mutex _cookieMutex;
    std::string _cookieFilename GUARDED_BY(_cookieMutex);
    std::unique_ptr<HttpCookie> _cookie GUARDED_BY(_cookieMutex);

    mutable Mutex _certificateMutex;
    std::string _sslCaFilename GUARDED_BY(_certificateMutex);

    // Set by the destructor: transfers under way end at once.
    std::atomic<bool> _stopping{false};

    // Main thread only.
    std::thread _worker;
    struct Immediate {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Immediate> _immediates;
    std::shared_ptr<Liveness> _liveness;
    uint64_t _terminateObserver = 0;
};

}  // namespace network
}  // namespace engine
