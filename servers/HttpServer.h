#pragma once
// HttpServer: a loopback HTTP/1.1 server, plain or over TLS with an identity from an
// HttpsAuthority. The local account interface (AccountServer) answers through its handler;
// the HTTP client's and the downloader's tests script it path by path.
//
// Each path is scripted with a reply (status, headers, body, a delay, ranges, a trickled body,
// one of unannounced length or an endless one) or a misbehaviour (closing without a reply, or
// accepting and never answering); unknown paths get 404. A handler, when set, computes every reply
// instead. Requests are recorded (unless Options::recordRequests is off), and the server counts how
// many connections are open at once. One reply per connection ("Connection: close"). A request that
// breaks the format (a bad request line or Content-Length, a head beyond 64 KiB, a body beyond
// Options::maxBodyBytes) gets one log line and its connection is closed.
//
// Threads: an accepting thread and one thread per connection (finished ones are joined as new
// ones come); every public function may be called from any thread at any time, and the
// handler runs on the connection threads, several at once. Destruction cuts silent and
// delayed connections and joins every thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "servers/HttpsAuthority.h"

namespace servers {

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
    // False: no Content-Length, and the body ends when the server closes the connection (as an
    // endless reply that does end; a client cannot tell the two apart before the close).
    bool announceLength = true;
};

struct RecordedRequest {
    std::string method;
    std::string target;  // as sent: path and query
    // Name and value, the value without the blanks that follow the colon.
    std::vector<std::pair<std::string, std::string>> headers;
    // The header lines exactly as they arrived, without CRLF.
    std::vector<std::string> rawHeaderLines;
    std::string body;
    // The target without its query.
    std::string path() const { return target.substr(0, target.find('?')); }
    // The value of the first header of that name (any case); empty when none.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

class HttpServer {
  public:
    struct Options {
        // The longest request body taken; a longer one is refused with 413.
        std::size_t maxBodyBytes = 16u * 1024u * 1024u;
        // Connections served at once; one more is closed at once, with a log line.
        std::size_t maxConnections = 256;
        // Keep every request for requests(); a server that keeps records of its own (and
        // would rather not keep bodies) turns it off. Counting goes on either way.
        bool recordRequests = true;
    };

    // Plain HTTP.
    HttpServer();
    explicit HttpServer(Options options);
    // HTTPS with that identity; not listening when the identity is not valid.
    explicit HttpServer(const ServerIdentity& identity);
    HttpServer(const ServerIdentity& identity, Options options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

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

}  // namespace servers
