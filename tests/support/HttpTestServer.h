#pragma once
// A loopback HTTP/1.1 server for the HTTP client and downloader tests, plain or over TLS, with
// certificates made when a test starts (TestCertificateAuthority): the client is made to trust
// the test authority, never to skip verification.
//
// Each path is scripted with a reply (status, headers, body, a delay, ranges, a trickled or
// endless body) or a misbehaviour (closing without a reply, or accepting and never answering);
// unknown paths get 404. Every
// request is recorded, and the server counts how many connections are open at once. One reply
// per connection ("Connection: close").
//
// Threads: an accepting thread and one thread per connection; every public function may be
// called from the test's thread at any time. Destruction cuts silent and delayed connections.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// A server's certificate and key, issued by a TestCertificateAuthority.
class ServerIdentity {
  public:
    struct Keys;
    explicit ServerIdentity(std::shared_ptr<Keys> keys) : _keys(std::move(keys)) {}
    const std::shared_ptr<Keys>& keys() const { return _keys; }
    // The certificate alone, DER, written beside the authority's files.
    const std::string& certificateDerFile() const;

  private:
    std::shared_ptr<Keys> _keys;
};

// A certificate authority made for one test, its certificate written into `directory` as DER
// (for pinning) and PEM.
class TestCertificateAuthority {
  public:
    TestCertificateAuthority(const std::string& directory, const std::string& name);
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    bool valid() const;
    const std::string& derFile() const { return _derFile; }
    const std::string& pemFile() const { return _pemFile; }

    // A server certificate for the names ("localhost", "127.0.0.1": IP addresses become IP
    // entries), signed by this authority.
    ServerIdentity issue(const std::vector<std::string>& names);

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _directory;
    std::string _derFile;
    std::string _pemFile;
    int _issued = 0;
};

struct HttpReply {
    enum class Behaviour {
        Reply,
        // Reads the request and closes the connection without a byte of reply.
        CloseWithoutReply,
        // Accepts and reads, then never answers (until the server stops).
        Silent,
    };
    int status = 200;
    // Empty: the usual text for the status.
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Waited before replying.
    std::chrono::milliseconds delay{0};
    Behaviour behaviour = Behaviour::Reply;
    // A request with "Range: bytes=N-" gets 206 with the body from N on.
    bool honourRanges = false;
    // Sent as the first part of the body, then the connection is cut (for resume tests).
    size_t cutAfterBytes = 0;
    // A slow server: the body goes out `trickleBytes` at a time with this pause before each
    // piece (the head goes at once).
    std::chrono::milliseconds tricklePause{0};
    size_t trickleBytes = 1;
    // An endless reply: no Content-Length, and the body sent over and over until the client
    // hangs up or the server stops.
    bool endless = false;
};

struct RecordedRequest {
    std::string method;
    std::string target;  // as sent: path and query
    // Name and value, the value without the blanks that follow the colon.
    std::vector<std::pair<std::string, std::string>> headers;
    // The header lines exactly as they arrived, without CRLF.
    std::vector<std::string> rawHeaderLines;
    std::string body;
    // The value of the first header of that name (any case); empty when none.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

class HttpTestServer {
  public:
    // Plain HTTP.
    HttpTestServer();
    // HTTPS with that identity.
    explicit HttpTestServer(const ServerIdentity& identity);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool isListening() const;
    std::uint16_t port() const;
    // "http(s)://<host>:<port><path>".
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;

    // The reply for requests to `path` (the target without its query).
    void route(const std::string& path, HttpReply reply);
    // Computes the reply for every request instead of the routes.
    void setHandler(std::function<HttpReply(const RecordedRequest&)> handler);

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    // Waits until at least `count` requests arrived; false at the time-out.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;
    // The most connections open at one time so far. A connection stops counting once its
    // reply is on its way, when the client may already be free to connect again.
    int maxConcurrentConnections() const;
    int openConnections() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace test_support
