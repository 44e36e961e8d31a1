#pragma once
// The one place the engine meets libcurl. Everything else in the network layer sees these
// plain types: a transfer with its options, where its body goes, and a group of transfers run
// together without blocking. Every transfer is set up the same safe way: http and https only
// (also when following a redirect), a bounded number of redirects, the peer's certificate and
// host name always verified, a connect time-out, a low-speed time-out and, where the caller
// asks for one, a bound on the whole transfer.

#include "engine/network/HttpResponseHead.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace network {

// Sets up libcurl for the process. Call on the main thread before the first transfer (the
// HTTP client and the downloader do so when they are made); later calls do nothing.
void initCurlOnce();

// Redirects followed before a request fails.
constexpr long kMaxRedirects = 8;

struct TransferOptions {
    std::string url;
    // "GET", "POST", "PUT", "DELETE"; empty means GET.
    std::string method;
    // Sent as given: each line "Name:value" with the value exactly as the caller wrote it.
    std::vector<std::string> headerLines;
    // Sent as the body when set.
    const std::vector<char>* body = nullptr;
    long connectTimeoutSeconds = 30;
    // The transfer fails when less than one byte per second arrives for this long.
    long lowSpeedSeconds = 30;
    // The whole transfer (connecting, redirects, every byte of the body) fails with a
    // time-out when it has not ended after this long; 0 sets no bound. A server that trickles
    // just fast enough to pass the low-speed check is stopped only by this.
    long totalTimeoutMilliseconds = 0;
    // A DER certificate file that becomes the only trust anchor when set.
    std::string pinnedCertificateFile;
    // A PEM file of trusted certificates used instead of the system's when set.
    std::string trustedCertificatesFile;
    // Asks for the body from this byte on (a Range request) when above zero.
    int64_t resumeFrom = 0;
    // Set from another thread to end the transfer early.
    const std::atomic<bool>* abort = nullptr;
    // Gives the transfer a cookie jar of its own, for its redirect hops: a cookie set by one
    // hop goes with the later hops it matches (a login that sets its session and redirects).
    // cookieLines (the cookie file's line layout) start it, and go only where they match.
    bool carryCookies = false;
    std::vector<std::string> cookieLines;
};

// One response a transfer received: the URL that gave it and its head. A transfer that
// followed redirects has one for each hop, the final response last.
struct ResponseHop {
    std::string url;
    ResponseHead head;
};

// Where a transfer's body goes.
class TransferSink {
  public:
    virtual ~TransferSink() = default;
    // A new response began (after a redirect, say): what the last one delivered is void.
    virtual void restart() {}
    // Body bytes of the current response; false ends the transfer with errorText().
    virtual bool write(const ResponseHead& head, const char* data, size_t size) = 0;
    // Why write refused.
    virtual std::string errorText() const { return "The transfer was stopped"; }
    // Bytes so far and in all (0 when unknown).
    virtual void progress(int64_t /*now*/, int64_t /*total*/) {}
};

// A sink that keeps the body in memory, up to a limit.
class MemorySink : public TransferSink {
  public:
    explicit MemorySink(size_t limit) : _limit(limit) {}
    void restart() override { _body.clear(); }
    bool write(const ResponseHead& head, const char* data, size_t size) override;
    std::string errorText() const override;
    std::vector<char>& body() { return _body; }

  private:
    size_t _limit;
    std::vector<char> _body;
};

// Free libcurl's objects; the holders below are the only owners.
struct FreeEasyHandle {
    void operator()(void* handle) const;
};
struct FreeHeaderList {
    void operator()(void* list) const;
};
struct FreeMultiHandle {
    void operator()(void* multi) const;
};
using EasyHandle = std::unique_ptr<void, FreeEasyHandle>;
using HeaderList = std::unique_ptr<void, FreeHeaderList>;
using MultiHandle = std::unique_ptr<void, FreeMultiHandle>;

// One request with one easy handle. Move-only; the handle goes with the object.
class CurlTransfer {
  public:
    CurlTransfer(const TransferOptions& options, TransferSink* sink);
    ~CurlTransfer();
    CurlTransfer(CurlTransfer&& other) noexcept = default;
    CurlTransfer& operator=(CurlTransfer&& other) noexcept;
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // False when the handle could not be made or an option was refused (setupError() says
    // why); such a transfer cannot run.
    bool valid() const;
    const std::string& setupError() const { return _setupError; }

    // Runs the whole transfer on the calling thread. True when a response arrived (any
    // status); false with errorText() otherwise.
    bool perform();

    // The head of the final response.
    const ResponseHead& head() const;
    // Every complete response in the order received (interim 1xx ones left out).
    const std::vector<ResponseHop>& hops() const;
    const std::string& errorText() const { return _errorText; }
    // The library's code for the last failure; 0 without one.
    int errorCode() const { return _errorCode; }

    // Used by CurlMulti: the handle, and the result of a transfer it ran.
    void* handle() const { return _handle.get(); }
    bool finish(int code);

    struct State;

  private:
    // The handle's callbacks point into the state, and its options at the header list: it
    // is declared last so that it goes first.
    std::unique_ptr<State> _state;
    HeaderList _headerList;
    EasyHandle _handle;
    std::string _setupError;
    std::string _errorText;
    int _errorCode = 0;
};

// Transfers run together on one thread, none of them blocking it.
class CurlMulti {
  public:
    CurlMulti();
    ~CurlMulti();
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    // Starts a transfer (not owned; it must stay put until it finishes or is removed).
    bool add(CurlTransfer& transfer);
    // Ends a transfer early; nothing is reported for it.
    void remove(CurlTransfer& transfer);

    // Moves every transfer along as far as it can go without waiting; returns those that
    // ended, each with the result of CurlTransfer::finish already taken.
    std::vector<CurlTransfer*> perform();
    // Waits up to `milliseconds` for something to do.
    void wait(int milliseconds);

  private:
    void* multi() const;

    MultiHandle _multi;
    // Not owned: each stays put until it finishes or is removed.
    std::vector<CurlTransfer*> _running;
};

}  // namespace network
}  // namespace engine
