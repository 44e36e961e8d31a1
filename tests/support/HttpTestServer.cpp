/*
 * Runs a loopback HTTP or HTTPS server for tests and makes the certificates a client needs to
 * trust it. TestCertificateAuthority creates a self-signed P-256 authority and writes it as DER
 * and PEM files, then issues server identities whose certificates it signs; an HttpTestServer
 * built from such an identity speaks TLS, and one built without speaks plain HTTP. An accept
 * thread polls the listening socket and starts one thread per connection. Each connection thread
 * reads a single request, records it, picks a reply from the handler or the route table, sends it
 * and closes. Impl's mutex guards routes, handler, recorded requests and connection counts, and
 * its condition variable wakes waiting tests and delayed replies when a request arrives, a
 * connection ends or the server stops.
 */
#include "tests/support/HttpTestServer.h"

#include "servers/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace test_support {

namespace {

// These deleters let the unique_ptr aliases below release certificates and keys with the matching
// OpenSSL free call.
struct X509Deleter {
    void operator()(X509* x) const { X509_free(x); }
};
struct KeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// Builds one X.509v3 extension from its text form and appends it to certificate. The context names
// issuer as signer, so values such as keyid:always can read the issuer's key identifier. Returns
// false when OpenSSL rejects the value or the append fails, and frees the local extension either
// way.
bool addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension) {
        return false;
    }
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate for `key`, named `commonName`, signed by issuerKey (itself when issuer is null).
X509Ptr makeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer,
                        EVP_PKEY* issuerKey, long serial, bool authority,
                        const std::vector<std::string>& names) {
    X509Ptr certificate(X509_new());
    if (!certificate) {
        return nullptr;
    }
    X509* x = certificate.get();
    // Version value 2 means X.509 v3, which is needed for the extensions added below.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    // The certificate is valid from an hour ago until two days ahead.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 2 * 24 * 3600);
    X509_set_pubkey(x, key);
    X509_NAME* subject = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("DDZ tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    // With no issuer the certificate signs itself and its issuer name is its own subject; this is
    // how the authority is made.
    X509* signer = issuer ? issuer : x;
    X509_set_issuer_name(x, X509_get_subject_name(signer));
    bool ok = true;
    // An authority may sign certificates and CRLs. A server certificate is limited to digital
    // signatures and server authentication, and carries the names it answers to.
    if (authority) {
        ok = ok && addExtension(x, signer, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && addExtension(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && addExtension(x, signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && addExtension(x, signer, NID_key_usage, "critical,digitalSignature");
        ok = ok && addExtension(x, signer, NID_ext_key_usage, "serverAuth");
        std::string alternatives;
        for (const std::string& name : names) {
            in_addr address{};
            if (!alternatives.empty()) alternatives += ",";
            alternatives +=
                (inet_pton(AF_INET, name.c_str(), &address) == 1 ? "IP:" : "DNS:") + name;
        }
        if (!alternatives.empty()) {
            ok = ok && addExtension(x, signer, NID_subject_alt_name, alternatives);
        }
    }
    ok = ok && addExtension(x, signer, NID_subject_key_identifier, "hash");
    // Only an issued certificate names its authority's key; a self-signed one has no separate
    // issuer key.
    if (issuer) {
        ok = ok && addExtension(x, signer, NID_authority_key_identifier, "keyid:always");
    }
    // Signs with SHA-256 using issuerKey, or the certificate's own key when self-signed. Any
    // failed step yields null rather than a half-built certificate.
    if (!ok || X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256()) <= 0) {
        return nullptr;
    }
    return certificate;
}

// i2d_X509 allocates the DER buffer, which is freed after the write. Returns true only when the
// whole encoding was written and the file closed without error.
bool writeDer(X509* certificate, const std::string& path) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    if (length <= 0) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file &&
              std::fwrite(der, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
    // fclose runs even after a short write, so the handle is always released.
    if (file) ok = std::fclose(file) == 0 && ok;
    OPENSSL_free(der);
    return ok;
}

// Writes the PEM form; true only if both the write and the close succeed.
bool writePem(X509* certificate, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = PEM_write_X509(file, certificate) == 1;
    return std::fclose(file) == 0 && ok;
}

// The unsigned char cast keeps tolower defined for bytes above 127.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Gives the reason phrase for the status line when a reply sets none; any code not listed here
// gets "Status".
std::string standardReason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 416:
            return "Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

// ---- certificates ----

struct ServerIdentity::Keys {
    // Holds the issued certificate, its private key and the DER file it was written to. All are
    // reached through the shared_ptr handed to ServerIdentity.
    X509Ptr certificate;
    KeyPtr key;
    std::string derFile;
};

// Empty when issuing failed before a file name was chosen.
const std::string& ServerIdentity::certificateDerFile() const { return _keys->derFile; }

struct TestCertificateAuthority::Impl {
    X509Ptr certificate;
    KeyPtr key;
    std::string name;
};

// Any failure leaves certificate null, and valid() reports that. Failing to write either file also
// drops the certificate, so a valid authority has both files written. For example, directory d and
// name web give d/web-ca.der and d/web-ca.pem.
TestCertificateAuthority::TestCertificateAuthority(const std::string& directory,
                                                   const std::string& name)
    : _impl(std::make_unique<Impl>()), _directory(directory) {
    _impl->name = name;
    _impl->key.reset(EVP_EC_gen("P-256"));
    if (!_impl->key) return;
    _impl->certificate = makeCertificate(_impl->key.get(), "DDZ test authority " + name, nullptr,
                                         nullptr, 1, true, {});
    if (!_impl->certificate) return;
    _derFile = directory + "/" + name + "-ca.der";
    _pemFile = directory + "/" + name + "-ca.pem";
    if (!writeDer(_impl->certificate.get(), _derFile) ||
        !writePem(_impl->certificate.get(), _pemFile)) {
        _impl->certificate.reset();
    }
}

TestCertificateAuthority::~TestCertificateAuthority() = default;

bool TestCertificateAuthority::valid() const { return _impl->certificate != nullptr; }

// Issues a new key and a certificate signed by this authority, with serial 100 plus the running
// count (the first is 101) and the file directory/name-serverN.der. The common name is the first
// name, or "server" when names is empty. If the key or the authority is missing, the identity has
// no certificate, and the TLS server constructor then leaves the server not listening.
ServerIdentity TestCertificateAuthority::issue(const std::vector<std::string>& names) {
    auto keys = std::make_shared<ServerIdentity::Keys>();
    keys->key.reset(EVP_EC_gen("P-256"));
    if (keys->key && valid()) {
        // _issued keeps serials and file names distinct between identities of one authority.
        ++_issued;
        keys->certificate = makeCertificate(
            keys->key.get(), names.empty() ? "server" : names.front(), _impl->certificate.get(),
            _impl->key.get(), 100 + _issued, false, names);
        keys->derFile =
            _directory + "/" + _impl->name + "-server" + std::to_string(_issued) + ".der";
        if (keys->certificate) writeDer(keys->certificate.get(), keys->derFile);
    }
    return ServerIdentity(std::move(keys));
}

// ---- requests ----

std::string RecordedRequest::header(const std::string& name) const {
    // Header names match case-insensitively and the first match wins. A missing header gives an
    // empty string, the same as an empty value.
    const std::string wanted = lower(name);
    for (const auto& field : headers) {
        if (lower(field.first) == wanted) return field.second;
    }
    return {};
}

// Tells a missing header apart from one that is present but empty, which header() cannot do.
bool RecordedRequest::hasHeader(const std::string& name) const {
    const std::string wanted = lower(name);
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& field) { return lower(field.first) == wanted; });
}

// ---- the server ----

struct HttpTestServer::Impl {
    // Stays -1 until start() binds and listens; isListening() tests it.
    int listenFd = -1;
    std::uint16_t port = 0;
    // Set only for HTTPS; each connection makes its SSL object from it.
    SSL_CTX* tls = nullptr;
    std::thread acceptor;

    // Guards every field below, and is mutable so that const queries can lock it.
    mutable std::mutex mutex;
    // Notified on each recorded request, each connection end and on stopping. Every waiter
    // rechecks its own condition.
    mutable std::condition_variable changed;
    bool stopping = false;
    std::map<std::string, HttpReply> routes;
    std::function<HttpReply(const RecordedRequest&)> handler;
    std::vector<RecordedRequest> recorded;
    // Sockets of live connections, shut down by the destructor so that blocked reads return.
    std::set<int> openFds;
    // open counts connections that have not yet started sending a reply (see stopCounting).
    // maxOpen is the peak of open.
    int open = 0;
    int maxOpen = 0;
    // One thread per accepted connection. They are joined only in the destructor, so finished
    // threads stay in the list.
    std::vector<std::thread> connections;

    // Stops in an order that lets every thread exit. First it sets stopping and shuts client
    // sockets under the lock, then wakes sleepers and shuts the listener so poll returns. It then
    // joins the acceptor so no thread can be added, and finally joins the connection threads.
    ~Impl() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            for (int fd : openFds) ::shutdown(fd, SHUT_RDWR);
        }
        changed.notify_all();
        if (listenFd >= 0) ::shutdown(listenFd, SHUT_RDWR);
        if (acceptor.joinable()) acceptor.join();
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The list is swapped out so the joins run without the lock, which ending threads need
            // to finish serve().
            threads.swap(connections);
        }
        for (auto& thread : threads) thread.join();
        // The listener is closed only after the acceptor has been joined, so it never polls a
        // closed descriptor.
        if (listenFd >= 0) ::close(listenFd);
        if (tls) SSL_CTX_free(tls);
    }

    bool isStopping() const {
        std::lock_guard<std::mutex> lock(mutex);
        return stopping;
    }

    // Waits for the time or the server's end; false when the server is ending.
    bool sleepFor(std::chrono::milliseconds time) const {
        std::unique_lock<std::mutex> lock(mutex);
        // wait_for returns the predicate's value, which is true when stopping, so the result is
        // inverted. Spurious wakeups keep waiting for the remaining time.
        return !changed.wait_for(lock, time, [this] { return stopping; });
    }

    void acceptLoop() {
        while (true) {
            pollfd waiting{listenFd, POLLIN, 0};
            // The 100 ms poll timeout means stopping is seen within about that time even when no
            // client connects. Failed polls and accepts simply retry.
            const int ready = ::poll(&waiting, 1, 100);
            if (isStopping()) return;
            if (ready <= 0) continue;
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> lock(mutex);
            // Rechecked under the lock: a socket accepted after the destructor shut down openFds
            // would never be shut down, so it is closed instead of served.
            if (stopping) {
                ::close(fd);
                return;
            }
            openFds.insert(fd);
            // The connection counts as open from here until stopCounting or the end of serve().
            ++open;
            maxOpen = std::max(maxOpen, open);
            connections.emplace_back([this, fd] { serve(fd); });
        }
    }

    // One connection's byte stream, over TLS when ssl is set. read returns the byte count, 0 at
    // plain EOF, or -1, and any TLS end or error also gives -1. write loops over partial writes;
    // MSG_NOSIGNAL keeps plain sends from raising SIGPIPE.
    struct Stream {
        int fd;
        SSL* ssl = nullptr;
        long read(char* buffer, size_t size) {
            if (ssl) {
                const int n = SSL_read(ssl, buffer, static_cast<int>(size));
                return n > 0 ? n : -1;
            }
            return ::recv(fd, buffer, size, 0);
        }
        bool write(const std::string& data) {
            size_t done = 0;
            while (done < data.size()) {
                long n =
                    ssl ? SSL_write(ssl, data.data() + done, static_cast<int>(data.size() - done))
                        : ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
                if (n <= 0) return false;
                done += static_cast<size_t>(n);
            }
            return true;
        }
    };

    // Reads one request; false when the peer went away or sent something else.
    static bool readRequest(Stream& stream, RecordedRequest& request) {
        std::string data;
        char buffer[4096];
        size_t headEnd;
        // Reads until the blank line that ends the head. It gives up when the peer closes, a read
        // errs or times out, or over 1 MiB arrives without that line.
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            const long n = stream.read(buffer, sizeof buffer);
            if (n <= 0 || data.size() > (1u << 20)) return false;
            data.append(buffer, static_cast<size_t>(n));
        }
        std::string head = data.substr(0, headEnd);
        // Bytes read past the head are the start of the body.
        std::string rest = data.substr(headEnd + 4);
        size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        size_t first = requestLine.find(' ');
        size_t second = requestLine.find(' ', first + 1);
        // The request line needs two spaces. For example, "GET /a?b=1 HTTP/1.1" gives method GET
        // and target /a?b=1.
        if (first == std::string::npos || second == std::string::npos) return false;
        request.method = requestLine.substr(0, first);
        request.target = requestLine.substr(first + 1, second - first - 1);
        // Header lines start after the request line. Without a CRLF the head is only that line and
        // has no headers.
        size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (position < head.size()) {
            size_t end = head.find("\r\n", position);
            if (end == std::string::npos) end = head.size();
            std::string line = head.substr(position, end - position);
            position = end + 2;
            // Every line is kept raw; lines without a colon get no parsed field. Only leading
            // spaces are trimmed from values.
            request.rawHeaderLines.push_back(line);
            size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            request.headers.emplace_back(line.substr(0, colon), value);
        }
        const std::string lengthText = request.header("Content-Length");
        // Body length comes only from Content-Length; without it the request body is empty.
        const size_t length = lengthText.empty() ? 0 : std::stoul(lengthText);
        while (rest.size() < length) {
            const long n = stream.read(buffer, sizeof buffer);
            if (n <= 0) return false;
            rest.append(buffer, static_cast<size_t>(n));
        }
        // Bytes beyond the length are dropped, since each connection serves exactly one request.
        request.body = rest.substr(0, length);
        return true;
    }

    // Records the request and then picks its reply. The handler is used when set, otherwise the
    // route for the path with the query cut off (/a?b=1 uses route /a), otherwise a 404 with body
    // "no such page".
    HttpReply replyFor(const RecordedRequest& request) {
        std::function<HttpReply(const RecordedRequest&)> computed;
        const std::string path = request.target.substr(0, request.target.find('?'));
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Recorded before the reply is chosen or sent, so waitForRequests can return while a
            // delayed reply is still pending.
            recorded.push_back(request);
            changed.notify_all();
            // The handler is copied under the lock, so a concurrent setHandler cannot replace it
            // while it runs.
            computed = handler;
            auto it = routes.find(path);
            if (!computed && it != routes.end()) return it->second;
        }
        // Outside the lock: a handler may ask the server what it recorded.
        if (computed) return computed(request);
        HttpReply missing;
        missing.status = 404;
        missing.body = "no such page";
        return missing;
    }

    // Runs on its own thread for one connection: TLS handshake if needed, one request, one reply,
    // then close.
    void serve(int fd) {
        Stream stream{fd};
        // Reads time out after 10 seconds, so a client that sends nothing does not hold its thread
        // longer than that.
        timeval timeout{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        bool ready = true;
        if (tls) {
            stream.ssl = SSL_new(tls);
            ready = stream.ssl && SSL_set_fd(stream.ssl, fd) == 1 && SSL_accept(stream.ssl) == 1;
        }
        RecordedRequest request;
        bool counted = true;
        // A failed handshake or an unreadable request gets no reply and is not recorded.
        if (ready && readRequest(stream, request)) {
            HttpReply reply = replyFor(request);
            respond(stream, request, reply, counted);
        }
        if (stream.ssl) {
            SSL_shutdown(stream.ssl);
            SSL_free(stream.ssl);
        }
        // The fd leaves openFds under the lock before it is closed, so the destructor never shuts
        // down a reused descriptor number.
        std::lock_guard<std::mutex> lock(mutex);
        openFds.erase(fd);
        ::close(fd);
        // open drops here only when respond did not already uncount this connection.
        if (counted) --open;
        changed.notify_all();
    }

    // A connection stops counting as open once its reply is on its way: the client may read
    // it whole and connect again before this thread has closed its side.
    void stopCounting(bool& counted) {
        std::lock_guard<std::mutex> lock(mutex);
        // counted makes the decrement happen once per connection, whether here or in serve().
        if (!counted) return;
        counted = false;
        --open;
    }

    // Applies the reply's options in this order: optional delay, close without replying, stay
    // silent until the server stops, then the status line and headers. The body is then sent
    // whole, cut short, omitted for HEAD, or handed to sendBody.
    void respond(Stream& stream, const RecordedRequest& request, const HttpReply& reply,
                 bool& counted) {
        // A delay cut short by the server stopping sends nothing.
        if (reply.delay.count() > 0 && !sleepFor(reply.delay)) return;
        if (reply.behaviour == HttpReply::Behaviour::CloseWithoutReply) return;
        if (reply.behaviour == HttpReply::Behaviour::Silent) {
            std::unique_lock<std::mutex> lock(mutex);
            // Silent keeps the connection open with nothing sent until the server is destroyed.
            changed.wait(lock, [this] { return stopping; });
            return;
        }
        int status = reply.status;
        std::string body = reply.body;
        std::vector<std::pair<std::string, std::string>> headers = reply.headers;
        const std::string range = request.header("Range");
        // A 200 reply with honourRanges answers "bytes=N-" from offset N to the end as a 206. For
        // example, a 10-byte body with Range bytes=4- gives Content-Range bytes 4-9/10 and 6
        // bytes. Only the start is parsed, and an offset at or past the end keeps the full 200
        // reply.
        if (reply.honourRanges && range.compare(0, 6, "bytes=") == 0 && status == 200) {
            const size_t from = std::stoul(range.substr(6));
            if (from < body.size()) {
                headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                          std::to_string(body.size() - 1) + "/" +
                                                          std::to_string(body.size()));
                body = body.substr(from);
                status = 206;
            }
        }
        std::string text = "HTTP/1.1 " + std::to_string(status) + " " +
                           (reply.reason.empty() ? standardReason(status) : reply.reason) + "\r\n";
        for (const auto& field : headers) text += field.first + ": " + field.second + "\r\n";
        // An endless reply has no Content-Length, and every reply says Connection: close, so the
        // client reads until the socket ends.
        if (!reply.endless) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        text += "Connection: close\r\n\r\n";
        // The connection is uncounted before any body bytes go out, because the client may finish
        // reading and reconnect first.
        stopCounting(counted);
        // cutAfterBytes sends only that many body bytes while Content-Length still announces the
        // whole body. For example, a 100-byte body cut at 30 sends 30 bytes and closes.
        if (reply.cutAfterBytes > 0 && reply.cutAfterBytes < body.size()) {
            stream.write(text + body.substr(0, reply.cutAfterBytes));
            return;
        }
        // HEAD gets every header, including the full Content-Length, but no body.
        if (request.method == "HEAD") {
            stream.write(text);
            return;
        }
        if (!reply.endless && reply.tricklePause.count() == 0) {
            stream.write(text + body);
            return;
        }
        if (!stream.write(text)) return;
        // An endless reply with an empty body repeats a single byte, so there is always something
        // to send.
        sendBody(stream, reply, reply.endless && body.empty() ? std::string("x") : body);
    }

    // The body piece by piece, paused as the reply asks, once or (endless) until the client
    // hangs up or the server stops.
    void sendBody(Stream& stream, const HttpReply& reply, const std::string& body) {
        // When trickling, each piece is trickleBytes long (at least 1); otherwise the whole body
        // goes in one write. For example, 10 bytes trickled 4 at a time go out as 4, 4 and 2, each
        // after a pause.
        const size_t piece =
            reply.tricklePause.count() > 0 ? std::max<size_t>(reply.trickleBytes, 1) : body.size();
        // Endless replies repeat the body until a write fails or the server stops.
        do {
            for (size_t at = 0; at < body.size(); at += piece) {
                if (reply.tricklePause.count() > 0 && !sleepFor(reply.tricklePause)) return;
                if (isStopping() || !stream.write(body.substr(at, piece))) return;
            }
        } while (reply.endless);
    }

    void start() {
        // OpenSSL writes with plain write(): a client that hangs up mid-reply must not end
        // the test program with SIGPIPE.
        static const bool ignored = ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
        (void)ignored;
        // bindLoopback picks the port and stores it in port. A failed bind or listen leaves
        // listenFd at -1 and starts no acceptor, which isListening() reports.
        listenFd = servers::bindLoopback(&port);
        if (listenFd >= 0 && ::listen(listenFd, SOMAXCONN) != 0) {
            ::close(listenFd);
            listenFd = -1;
        }
        if (listenFd >= 0) acceptor = std::thread([this] { acceptLoop(); });
    }
};

// Plain HTTP server; it is listening on return unless binding failed.
HttpTestServer::HttpTestServer() : _impl(std::make_unique<Impl>()) { _impl->start(); }

// HTTPS server using the identity's certificate and key. Any failure returns before start(), so
// isListening() is false even though tls may be set.
HttpTestServer::HttpTestServer(const ServerIdentity& identity) : _impl(std::make_unique<Impl>()) {
    const auto& keys = identity.keys();
    _impl->tls = SSL_CTX_new(TLS_server_method());
    if (!_impl->tls || !keys || !keys->certificate ||
        SSL_CTX_use_certificate(_impl->tls, keys->certificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(_impl->tls, keys->key.get()) != 1) {
        return;  // not listening
    }
    _impl->start();
}

HttpTestServer::~HttpTestServer() = default;

bool HttpTestServer::isListening() const { return _impl->listenFd >= 0; }
std::uint16_t HttpTestServer::port() const { return _impl->port; }

std::string HttpTestServer::url(const std::string& path, const std::string& host) const {
    return std::string(_impl->tls ? "https://" : "http://") + host + ":" +
           std::to_string(_impl->port) + path;
}

// Replaces any earlier reply for the same path. Routes are used only while no handler is set.
void HttpTestServer::route(const std::string& path, HttpReply reply) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->routes[path] = std::move(reply);
}

// A handler answers every request ahead of the routes, and runs on connection threads without the
// lock held.
void HttpTestServer::setHandler(std::function<HttpReply(const RecordedRequest&)> handler) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    _impl->handler = std::move(handler);
}

std::vector<RecordedRequest> HttpTestServer::requests() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->recorded;
}

size_t HttpTestServer::requestCount() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->recorded.size();
}

// Waits until at least count requests have been recorded in total, not count new ones. Returns
// false on timeout.
bool HttpTestServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(_impl->mutex);
    return _impl->changed.wait_for(lock, timeout, [&] { return _impl->recorded.size() >= count; });
}

// The peak number of connections counted open at once since construction.
int HttpTestServer::maxConcurrentConnections() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->maxOpen;
}

int HttpTestServer::openConnections() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->open;
}

}  // namespace test_support
