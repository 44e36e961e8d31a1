/*
 * Runs a loopback HTTP/1.1 server. start() binds and listens, and an accepting thread polls the
 * socket and starts one thread per connection. Each connection thread reads a single request,
 * takes its reply from the handler or the routes, writes it (or misbehaves as scripted) and
 * closes. Routes, handler, records, counters, the connection list and the stopping flag all sit
 * behind one mutex, and one condition variable wakes sleeping replies, waiters for requests and
 * silent connections. The accepting thread joins finished connection threads on its next round;
 * the destructor sets stopping, cuts open sockets, joins the acceptor and then every remaining
 * thread.
 */
#include "servers/HttpServer.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <list>
#include <map>
#include <set>
#include <thread>

#include "engine/core/ThreadSafety.h"
#include "engine/log/Log.h"
#include "servers/LoopbackServer.h"

namespace servers {

namespace {

// The head may not be longer than this. Reading gives up once more than this has arrived without
// the blank line, so the buffer reaches at most this plus one 4096-byte read.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
// The accepting thread wakes at least this often, so it notices a stop and joins finished
// connections even when no client connects.
constexpr int kAcceptPollMs = 100;
// A client that sends nothing for this long loses its connection.
constexpr time_t kReceiveTimeoutSeconds = 10;

// Lower-cases byte by byte through unsigned char, since std::tolower on a negative char is
// undefined. Used to compare header names and the Expect value in any case.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The reason phrase for the statuses this server writes. Any other status gets the word "Status"
// unless the reply brings its own reason.
std::string standardReason(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Content Too Large";
        case 416:
            return "Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// A decimal number of at most 18 digits (no sign, no blanks); false for anything else.
bool parseCount(const std::string& text, std::size_t* value) {
    // Eighteen digits are at most 10^18 - 1, below the largest unsigned long long, so std::stoull
    // never throws here. Example: "250" gives 250, while "+5", " 5" and a 19-digit number give
    // false.
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    *value = static_cast<std::size_t>(std::stoull(text));
    return true;
}

// One connection's bytes, through TLS when it has a session.
struct Stream {
    // The connection's socket; a Stream never closes it, serve() does.
    int fd;
    SSL* ssl = nullptr;
    // Returns the byte count, 0 when a plain client closed, or a negative value on error or when
    // the receive time-out runs out. Any failed SSL_read becomes -1, so callers treat every n <= 0
    // as the client gone.
    long read(char* buffer, size_t size) {
        if (ssl) {
            const int n = SSL_read(ssl, buffer, static_cast<int>(size));
            return n > 0 ? n : -1;
        }
        return ::recv(fd, buffer, size, 0);
    }
    // Loops because send and SSL_write may take only part of the data; false at the first failed
    // call. MSG_NOSIGNAL keeps a closed plain socket from raising SIGPIPE.
    bool write(const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            const long n =
                ssl ? SSL_write(ssl, data.data() + done, static_cast<int>(data.size() - done))
                    : ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
};

// Read is a whole request. Gone means the client closed, failed or timed out, and it gets no
// answer. refuse() answers Malformed with 400 and TooLarge with 413.
enum class ReadResult { Read, Gone, Malformed, TooLarge };

// The head's request line and header fields into `request`; false when the line is not
// "METHOD TARGET VERSION".
bool readHead(const std::string& head, RecordedRequest& request) {
    // With no CRLF the whole head is the request line, and the header loop below starts at the end
    // and adds nothing.
    const size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t first = requestLine.find(' ');
    const size_t second = first == std::string::npos ? first : requestLine.find(' ', first + 1);
    // Refuses a line that starts with a blank, has fewer than two blanks, or has an empty target
    // (two blanks side by side); the version after the second blank is not checked. Example: "GET
    // /a?b=1 HTTP/1.1" gives method "GET" and target "/a?b=1".
    if (first == 0 || second == std::string::npos || second == first + 1) return false;
    request.method = requestLine.substr(0, first);
    request.target = requestLine.substr(first + 1, second - first - 1);
    size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (position < head.size()) {
        size_t end = head.find("\r\n", position);
        if (end == std::string::npos) end = head.size();
        const std::string line = head.substr(position, end - position);
        position = end + 2;
        request.rawHeaderLines.push_back(line);
        const size_t colon = line.find(':');
        // A line without a colon stays in rawHeaderLines but adds no header field.
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        // Only spaces right after the colon are dropped, and trailing blanks stay. A value of only
        // spaces becomes empty, since an npos count erases to the end.
        value.erase(0, value.find_first_not_of(' '));
        request.headers.emplace_back(line.substr(0, colon), value);
    }
    return true;
}

// Reads one request. A client that asks to be told before it sends its body
// ("Expect: 100-continue") is told at once.
ReadResult readRequest(Stream& stream, std::size_t maxBodyBytes, RecordedRequest& request) {
    std::string data;
    char buffer[4096];
    size_t headEnd;
    // Reads until the blank line that ends the head. Body bytes may arrive in the same reads and
    // are kept in data.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > kMaxHeadBytes) return ReadResult::TooLarge;
        const long n = stream.read(buffer, sizeof buffer);
        if (n <= 0) return ReadResult::Gone;
        data.append(buffer, static_cast<size_t>(n));
    }
    // The blank line may turn up in data that already passed the limit by one read, so the head's
    // own length is checked again.
    if (headEnd > kMaxHeadBytes) return ReadResult::TooLarge;
    if (!readHead(data.substr(0, headEnd), request)) return ReadResult::Malformed;
    // Body bytes that arrived together with the head.
    std::string rest = data.substr(headEnd + 4);
    size_t length = 0;
    // Without Content-Length the body is taken as empty. A Content-Length that is not plain digits
    // makes the request Malformed.
    if (request.hasHeader("Content-Length") &&
        !parseCount(request.header("Content-Length"), &length))
        return ReadResult::Malformed;
    if (length > maxBodyBytes) return ReadResult::TooLarge;
    // 100 Continue goes out only while body bytes are still missing, so a client that sent its
    // body with the head gets no interim reply. A failed write counts as the client gone.
    if (rest.size() < length && lower(request.header("Expect")) == "100-continue" &&
        !stream.write("HTTP/1.1 100 Continue\r\n\r\n"))
        return ReadResult::Gone;
    while (rest.size() < length) {
        const long n = stream.read(buffer, sizeof buffer);
        if (n <= 0) return ReadResult::Gone;
        rest.append(buffer, static_cast<size_t>(n));
    }
    // Bytes beyond Content-Length are dropped, since each connection serves one request.
    request.body = rest.substr(0, length);
    return ReadResult::Read;
}

}  // namespace

// Names compare in any case and the first match wins, so a repeated header reads as its first
// value.
std::string RecordedRequest::header(const std::string& name) const {
    const std::string wanted = lower(name);
    for (const auto& field : headers) {
        if (lower(field.first) == wanted) return field.second;
    }
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    const std::string wanted = lower(name);
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& field) { return lower(field.first) == wanted; });
}

// The server's state behind the pointer. The constructor creates it, then runs start() unless TLS
// setup failed.
struct HttpServer::Impl {
    // One accepted socket and its thread, owned by the connections list. The thread's pointer to
    // it stays valid because it leaves the list only once done is set, and its thread is joined
    // before it is destroyed.
    struct Connection {
        std::thread thread;
        int fd = -1;
        bool done = false;  // with mutex: the thread has finished its work
    };

    explicit Impl(Options chosen) : options(chosen) {}

    const Options options;
    // Negative when not listening; isListening() reads it.
    int listenFd = -1;
    std::uint16_t port = 0;
    // Non-null only for an HTTPS server; serve() makes a session from it for each connection.
    SSL_CTX* tls = nullptr;
    std::thread acceptor;

    mutable engine::Mutex mutex;
    mutable std::condition_variable changed;
    bool stopping GUARDED_BY(mutex) = false;
    std::map<std::string, HttpReply> routes GUARDED_BY(mutex);
    std::function<HttpReply(const RecordedRequest&)> handler GUARDED_BY(mutex);
    std::vector<RecordedRequest> recorded GUARDED_BY(mutex);
    // Every request read whole, counted even when recording is off.
    size_t requestCount GUARDED_BY(mutex) = 0;
    // Connections still counted as open (see stopCounting); maxOpen is the largest value this has
    // reached.
    int open GUARDED_BY(mutex) = 0;
    int maxOpen GUARDED_BY(mutex) = 0;
    std::list<std::unique_ptr<Connection>> connections GUARDED_BY(mutex);

    // Order matters. stopping is set and unfinished sockets are shut down under the lock, so
    // blocked reads return, and serve(), which closes under the same lock and sets done, never has
    // its closed descriptor touched. The notify wakes delayed, trickling and silent replies. The
    // acceptor is joined before the list is taken, so nothing joins it afterwards.
    ~Impl() {
        {
            engine::MutexLock lock(mutex);
            stopping = true;
            for (const auto& connection : connections)
                if (!connection->done) ::shutdown(connection->fd, SHUT_RDWR);
        }
        changed.notify_all();
        // Makes poll on the listening socket return at once rather than after its time-out.
        if (listenFd >= 0) ::shutdown(listenFd, SHUT_RDWR);
        if (acceptor.joinable()) acceptor.join();
        std::list<std::unique_ptr<Connection>> left;
        {
            engine::MutexLock lock(mutex);
            left.swap(connections);
        }
        for (auto& connection : left) connection->thread.join();
        // Closed only after the acceptor is joined, so its poll and accept never meet a reused
        // descriptor number.
        if (listenFd >= 0) ::close(listenFd);
        if (tls) SSL_CTX_free(tls);
    }

    bool isStopping() const EXCLUDES(mutex) {
        engine::MutexLock lock(mutex);
        return stopping;
    }

    // Waits for the time or the server's end; false when the server is ending.
    bool sleepFor(std::chrono::milliseconds time) const EXCLUDES(mutex) {
        const auto deadline = std::chrono::steady_clock::now() + time;
        engine::MutexLock lock(mutex);
        while (!stopping) {
            // When waitUntil returns false the deadline counts as reached, and the result is
            // whether the server is still running. Other wakes, such as a recorded request's
            // notify, go round the loop again.
            if (!lock.waitUntil(changed, deadline)) return !stopping;
        }
        return false;
    }

    void waitForStop() const EXCLUDES(mutex) {
        engine::MutexLock lock(mutex);
        while (!stopping) lock.wait(changed);
    }

    // Takes the finished connections out of the list, to be joined outside the lock.
    void reapLocked(std::list<std::unique_ptr<Connection>>* finished) REQUIRES(mutex) {
        // next is taken before splice moves the node, after which it would belong to finished.
        for (auto it = connections.begin(); it != connections.end();) {
            auto next = std::next(it);
            if ((*it)->done) finished->splice(finished->end(), connections, it);
            it = next;
        }
    }

    void acceptLoop() EXCLUDES(mutex) {
        while (true) {
            pollfd waiting{listenFd, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, kAcceptPollMs);
            // Checked after every poll, whatever it returned, so a stop is seen within
            // kAcceptPollMs, or at once after the destructor's shutdown of the listening socket.
            if (isStopping()) return;
            std::list<std::unique_ptr<Connection>> finished;
            {
                engine::MutexLock lock(mutex);
                reapLocked(&finished);
            }
            // These threads have already set done, so each join only waits for the thread's last
            // steps.
            for (auto& connection : finished) connection->thread.join();
            // A time-out or a poll error only leads to another round.
            if (ready <= 0) continue;
            // A failed accept is skipped and the loop polls again.
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            engine::MutexLock lock(mutex);
            // Checked under the lock that guards the list: a connection added after the
            // destructor's shutdown pass would not be cut by it.
            if (stopping) {
                ::close(fd);
                return;
            }
            // The list also holds connections that finished since the reap above, and they count
            // towards the limit until the next round. The refused client gets only the closed
            // socket.
            if (connections.size() >= options.maxConnections) {
                engine::log("http server: %zu connections already open; one more closed",
                            connections.size());
                ::close(fd);
                continue;
            }
            ++open;
            maxOpen = std::max(maxOpen, open);
            auto connection = std::make_unique<Connection>();
            connection->fd = fd;
            Connection* served = connection.get();
            connections.push_back(std::move(connection));
            // The thread member is set while the mutex is held, and done can only be set under the
            // same mutex, so the reaper never joins a Connection whose thread is not yet stored.
            served->thread = std::thread([this, served] { serve(served); });
        }
    }

    HttpReply replyFor(const RecordedRequest& request) EXCLUDES(mutex) {
        std::function<HttpReply(const RecordedRequest&)> computed;
        {
            engine::MutexLock lock(mutex);
            // The request is counted, recorded and announced before any reply is chosen, so a test
            // sees it even when the reply is delayed or never comes. A set handler takes
            // precedence over the routes.
            ++requestCount;
            if (options.recordRequests) recorded.push_back(request);
            changed.notify_all();
            computed = handler;
            const auto it = routes.find(request.path());
            // The lookup uses path(), so "/a?x=1" matches a route for "/a", and the route's reply
            // is copied out while the lock is held.
            if (!computed && it != routes.end()) return it->second;
        }
        // Outside the lock: a handler may ask the server what it recorded.
        if (computed) return computed(request);
        HttpReply missing;
        missing.status = 404;
        missing.body = "no such page";
        return missing;
    }

    void refuse(Stream& stream, ReadResult why, bool& counted) {
        const int status = why == ReadResult::TooLarge ? 413 : 400;
        engine::log("http server: refused a request on port %u: %s", port,
                    why == ReadResult::TooLarge
                        ? "its head or body is too large"
                        : "its request line or Content-Length is malformed");
        // The connection stops counting before the refusal is written, as with a normal reply.
        stopCounting(counted);
        stream.write("HTTP/1.1 " + std::to_string(status) + " " + standardReason(status) +
                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }

    void serve(Connection* connection) EXCLUDES(mutex) {
        const int fd = connection->fd;
        Stream stream{fd};
        // The time-out covers every read on the socket, TLS handshake included, so a stalled
        // client frees its thread after at most kReceiveTimeoutSeconds per read.
        timeval timeout{kReceiveTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        bool ready = true;
        if (tls) {
            stream.ssl = SSL_new(tls);
            // A failed handshake leaves ready false: nothing is read and the socket is closed.
            ready = stream.ssl && SSL_set_fd(stream.ssl, fd) == 1 && SSL_accept(stream.ssl) == 1;
        }
        RecordedRequest request;
        bool counted = true;
        if (ready) {
            const ReadResult read = readRequest(stream, options.maxBodyBytes, request);
            if (read == ReadResult::Read) {
                respond(stream, request, replyFor(request), counted);
            } else if (read != ReadResult::Gone) {
                refuse(stream, read, counted);
            }
        }
        // Freed also after a failed handshake, since SSL_new may still have made a session.
        if (stream.ssl) {
            SSL_shutdown(stream.ssl);
            SSL_free(stream.ssl);
        }
        // close and done happen together under the lock. The destructor shuts down only sockets
        // whose connection is not done, so it never acts on a descriptor number another socket may
        // have reused.
        engine::MutexLock lock(mutex);
        ::close(fd);
        connection->done = true;
        // Only connections that never reached a reply or refusal, such as a failed handshake or a
        // client gone, are uncounted here.
        if (counted) --open;
        changed.notify_all();
    }

    // A connection stops counting as open once its reply is on its way: the client may read
    // it whole and connect again before this thread has closed its side.
    void stopCounting(bool& counted) EXCLUDES(mutex) {
        engine::MutexLock lock(mutex);
        // counted is the connection thread's own flag, so open drops at most once per connection,
        // whether here or in serve().
        if (!counted) return;
        counted = false;
        --open;
    }

    // "Range: bytes=N-" on a body longer than N: the body from N on, with its status and
    // Content-Range. Any other range leaves the reply whole.
    static void applyRange(const std::string& range, int& status, std::string& body,
                           std::vector<std::pair<std::string, std::string>>& headers) {
        // An empty range fails the compare, so back() is never reached on an empty string.
        if (range.compare(0, 6, "bytes=") != 0 || range.back() != '-') return;
        size_t from = 0;
        // Example: "bytes=100-" on a 250-byte body gives from 100, Content-Range "bytes
        // 100-249/250", a 150-byte body and status 206. "bytes=300-" or "bytes=0-99" leaves the
        // reply unchanged.
        if (!parseCount(range.substr(6, range.size() - 7), &from) || from >= body.size()) return;
        headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                  std::to_string(body.size() - 1) + "/" +
                                                  std::to_string(body.size()));
        body = body.substr(from);
        status = 206;
    }

    void respond(Stream& stream, const RecordedRequest& request, const HttpReply& reply,
                 bool& counted) {
        // A stop during the delay ends the connection with no reply.
        if (reply.delay.count() > 0 && !sleepFor(reply.delay)) return;
        if (reply.behaviour == HttpReply::Behaviour::CloseWithoutReply) return;
        if (reply.behaviour == HttpReply::Behaviour::Silent) {
            // Nothing is written; the thread stays until the destructor sets stopping.
            waitForStop();
            return;
        }
        int status = reply.status;
        std::string body = reply.body;
        std::vector<std::pair<std::string, std::string>> headers = reply.headers;
        // Ranges apply only to a 200 reply and only when the reply asks for them.
        if (reply.honourRanges && status == 200)
            applyRange(request.header("Range"), status, body, headers);
        std::string text = "HTTP/1.1 " + std::to_string(status) + " " +
                           (reply.reason.empty() ? standardReason(status) : reply.reason) + "\r\n";
        for (const auto& field : headers) text += field.first + ": " + field.second + "\r\n";
        // The length is that of the body after any range, so HEAD and cut replies announce the
        // full length a whole reply would carry.
        if (!reply.endless && reply.announceLength)
            text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        text += "Connection: close\r\n\r\n";
        // Stops counting before the first byte goes out (see stopCounting).
        stopCounting(counted);
        // A cut takes precedence over HEAD, trickling and endless: it sends the head plus the
        // first cutAfterBytes bytes, then closes. Example: cutAfterBytes 100 on a 250-byte body
        // sends 100 bytes against a Content-Length of 250.
        if (reply.cutAfterBytes > 0 && reply.cutAfterBytes < body.size()) {
            stream.write(text + body.substr(0, reply.cutAfterBytes));
            return;
        }
        if (request.method == "HEAD") {
            stream.write(text);
            return;
        }
        // A plain reply goes out in one write, head and body together.
        if (!reply.endless && reply.tricklePause.count() == 0) {
            stream.write(text + body);
            return;
        }
        if (!stream.write(text)) return;
        // An empty endless body becomes "x", since with no bytes the loop in sendBody would go
        // round without writing or checking for a stop.
        sendBody(stream, reply, reply.endless && body.empty() ? std::string("x") : body);
    }

    // The body piece by piece, paused as the reply asks, once or (endless) until the client
    // hangs up or the server stops.
    void sendBody(Stream& stream, const HttpReply& reply, const std::string& body) {
        // Without trickling the whole body is one piece. Example: a 10-byte body with trickleBytes
        // 4 and a 50 ms pause goes out as 4, 4 and 2 bytes, each after a pause; substr clamps the
        // last piece.
        const size_t piece =
            reply.tricklePause.count() > 0 ? std::max<size_t>(reply.trickleBytes, 1) : body.size();
        do {
            for (size_t at = 0; at < body.size(); at += piece) {
                // A stop during a pause ends the reply, and isStopping is also checked before
                // every write, so an endless reply without pauses still ends.
                if (reply.tricklePause.count() > 0 && !sleepFor(reply.tricklePause)) return;
                if (isStopping() || !stream.write(body.substr(at, piece))) return;
            }
        } while (reply.endless);
    }

    void start() {
        // OpenSSL writes with plain write(): a client that hangs up mid-reply must not end
        // the program with SIGPIPE.
        static const bool ignored = ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
        (void)ignored;
        // bindLoopback fills port. A negative descriptor, or a failed listen below, leaves the
        // server not listening.
        listenFd = bindLoopback(&port);
        if (listenFd >= 0 && ::listen(listenFd, SOMAXCONN) != 0) {
            ::close(listenFd);
            listenFd = -1;
        }
        // The acceptor starts only with a listening socket; otherwise it is not joinable and the
        // destructor skips its join.
        if (listenFd >= 0) acceptor = std::thread([this] { acceptLoop(); });
    }
};

HttpServer::HttpServer() : HttpServer(Options{}) {}

HttpServer::HttpServer(Options options) : _impl(std::make_unique<Impl>(options)) { _impl->start(); }

HttpServer::HttpServer(const ServerIdentity& identity) : HttpServer(identity, Options{}) {}

HttpServer::HttpServer(const ServerIdentity& identity, Options options)
    : _impl(std::make_unique<Impl>(options)) {
    // The context is kept even when setup fails, so url() still says https, but start() is skipped
    // and nothing listens. Versions below TLS 1.2 are refused.
    _impl->tls = SSL_CTX_new(TLS_server_method());
    if (!_impl->tls || SSL_CTX_set_min_proto_version(_impl->tls, TLS1_2_VERSION) != 1 ||
        !identity.installInto(_impl->tls)) {
        return;  // not listening
    }
    _impl->start();
}

HttpServer::~HttpServer() = default;

bool HttpServer::isListening() const { return _impl->listenFd >= 0; }
std::uint16_t HttpServer::port() const { return _impl->port; }

// The scheme follows whether a TLS context exists, not whether the server listens.
std::string HttpServer::url(const std::string& path, const std::string& host) const {
    return std::string(_impl->tls ? "https://" : "http://") + host + ":" +
           std::to_string(_impl->port) + path;
}

// Affects requests whose reply is chosen afterwards; a request already past replyFor keeps its
// copy.
void HttpServer::route(const std::string& path, HttpReply reply) {
    engine::MutexLock lock(_impl->mutex);
    _impl->routes[path] = std::move(reply);
}

// replyFor copies the handler under the lock and calls the copy, so a change does not affect a
// running call. An empty function brings the routes back into use.
void HttpServer::setHandler(std::function<HttpReply(const RecordedRequest&)> handler) {
    engine::MutexLock lock(_impl->mutex);
    _impl->handler = std::move(handler);
}

// A copy, so the caller can read it while connections keep recording.
std::vector<RecordedRequest> HttpServer::requests() const {
    engine::MutexLock lock(_impl->mutex);
    return _impl->recorded;
}

size_t HttpServer::requestCount() const {
    engine::MutexLock lock(_impl->mutex);
    return _impl->requestCount;
}

// Woken by each recorded request's notify. When the wait reports the deadline, the count at that
// moment decides the result.
bool HttpServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    engine::MutexLock lock(_impl->mutex);
    while (_impl->requestCount < count) {
        if (!lock.waitUntil(_impl->changed, deadline)) return _impl->requestCount >= count;
    }
    return true;
}

int HttpServer::maxConcurrentConnections() const {
    engine::MutexLock lock(_impl->mutex);
    return _impl->maxOpen;
}

int HttpServer::openConnections() const {
    engine::MutexLock lock(_impl->mutex);
    return _impl->open;
}

}  // namespace servers
