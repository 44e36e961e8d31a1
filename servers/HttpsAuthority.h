#pragma once
// HttpsAuthority: a certificate authority made on the spot for the local HTTPS servers and the
// HTTP client's tests. Its key lives in memory only; its certificate is written into a
// directory as DER (the form HttpClient::setSSLVerification pins) and PEM, so the client is
// made to trust it and verification stays on. It issues server certificates (ServerIdentity)
// for loopback names and addresses.
//
// Used from one thread; an identity, once issued, may be shared by any number of servers.

#include <openssl/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace servers {

// A server's certificate and key, issued by an HttpsAuthority.
class ServerIdentity {
  public:
    struct Keys;
    explicit ServerIdentity(std::shared_ptr<Keys> keys) : _keys(std::move(keys)) {}
    const std::shared_ptr<Keys>& keys() const { return _keys; }
    // False when the authority could not issue it.
    bool valid() const;
    // The certificate alone, DER, written beside the authority's files.
    const std::string& certificateDerFile() const;
    // Makes a TLS server context present this certificate with its key; false when it
    // cannot (or the identity is not valid).
    bool installInto(SSL_CTX* context) const;

  private:
    std::shared_ptr<Keys> _keys;
};

class HttpsAuthority {
  public:
    // Days a certificate of this authority stays valid (from an hour before it was made).
    static constexpr int kValidDays = 30;

    // Makes the authority and writes its certificate to `directory`/`name`-ca.der and
    // `name`-ca.pem; see valid().
    HttpsAuthority(const std::string& directory, const std::string& name);
    ~HttpsAuthority();
    HttpsAuthority(const HttpsAuthority&) = delete;
    HttpsAuthority& operator=(const HttpsAuthority&) = delete;

    // False when the key, the certificate or one of its files could not be made.
    bool valid() const;
    const std::string& derFile() const { return _derFile; }
    const std::string& pemFile() const { return _pemFile; }

    // A server certificate for the names ("localhost", "127.0.0.1": IP addresses become IP
    // entries), signed by this authority; its DER is written as `name`-server<N>.der.
    ServerIdentity issue(const std::vector<std::string>& names);

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _directory;
    std::string _derFile;
    std::string _pemFile;
    int _issued = 0;
};

}  // namespace servers
