/*
 * Makes a local certificate authority and the server identities it signs, with OpenSSL. The
 * constructor creates a P-256 key and a self-signed authority certificate, then writes the
 * certificate as DER and PEM files. issue() creates a fresh key and a server certificate for the
 * given names, signed by that authority, and writes it as DER. ServerIdentity shares the key and
 * certificate and installs them into a TLS context. Failures do not throw; they leave a
 * certificate empty, which valid() reports.
 */
#include "servers/HttpsAuthority.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace servers {

namespace {

constexpr long kSecondsPerDay = 24 * 3600;
// Certificates start an hour back, so a clock a little behind still accepts them.
constexpr long kBackdateSeconds = 3600;
// The authority takes serial 1 and servers take 101, 102 and on in order of issue, so no server
// shares the authority's serial.
constexpr long kAuthoritySerial = 1;
constexpr long kFirstServerSerial = 101;

struct X509Deleter {
    void operator()(X509* x) const { X509_free(x); }
};
struct KeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// The context names issuer and subject, so "keyid:always" can take the issuer's key identifier and
// "hash" can hash the subject's public key.
bool addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension) return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

bool addNameEntry(X509_NAME* name, const char* field, const std::string& value) {
    return X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1,
                                      0) == 1;
}

// "IP:127.0.0.1,DNS:localhost" for the names.
std::string alternativeNames(const std::vector<std::string>& names) {
    std::string alternatives;
    for (const std::string& name : names) {
        in_addr address{};
        if (!alternatives.empty()) alternatives += ",";
        alternatives += (inet_pton(AF_INET, name.c_str(), &address) == 1 ? "IP:" : "DNS:") + name;
    }
    return alternatives;
}

// A certificate for `key`, named `commonName`, signed by issuerKey (itself when issuer is
// null): an authority's, or a server's for `names`.
X509Ptr makeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer,
                        EVP_PKEY* issuerKey, long serial, bool authority,
                        const std::vector<std::string>& names) {
    X509Ptr certificate(X509_new());
    if (!certificate) return nullptr;
    X509* x = certificate.get();
    X509_NAME* subject = X509_get_subject_name(x);
    // X509 version 2 is the zero-based value for version 3, which the extensions below need. The
    // certificate is valid from kBackdateSeconds ago until kValidDays days ahead.
    bool ok = X509_set_version(x, 2) == 1 && ASN1_INTEGER_set(X509_get_serialNumber(x), serial) &&
              X509_gmtime_adj(X509_getm_notBefore(x), -kBackdateSeconds) &&
              X509_gmtime_adj(X509_getm_notAfter(x), HttpsAuthority::kValidDays * kSecondsPerDay) &&
              X509_set_pubkey(x, key) == 1 && addNameEntry(subject, "O", "DDZ local servers") &&
              addNameEntry(subject, "CN", commonName);
    // Self-signed when there is no issuer: the issuer name is the certificate's own subject and
    // the signature below uses key.
    X509* signer = issuer ? issuer : x;
    ok = ok && X509_set_issuer_name(x, X509_get_subject_name(signer)) == 1;
    if (authority) {
        ok = ok && addExtension(x, signer, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && addExtension(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && addExtension(x, signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && addExtension(x, signer, NID_key_usage, "critical,digitalSignature");
        ok = ok && addExtension(x, signer, NID_ext_key_usage, "serverAuth");
        const std::string alternatives = alternativeNames(names);
        if (!alternatives.empty())
            ok = ok && addExtension(x, signer, NID_subject_alt_name, alternatives);
    }
    ok = ok && addExtension(x, signer, NID_subject_key_identifier, "hash");
    // Only an issued certificate names its issuer's key, through the authority's subject key
    // identifier.
    if (issuer) ok = ok && addExtension(x, signer, NID_authority_key_identifier, "keyid:always");
    // Any failed step returns null, and the unique_ptr frees the partial certificate.
    if (!ok || X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256()) <= 0) return nullptr;
    return certificate;
}

bool writeDer(X509* certificate, const std::string& path) {
    unsigned char* der = nullptr;
    // With der null, i2d_X509 allocates the buffer, which OPENSSL_free releases on every path past
    // this check.
    const int length = i2d_X509(certificate, &der);
    if (length <= 0) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file &&
              std::fwrite(der, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
    // fclose's result counts, since buffered bytes are written at the close.
    if (file) ok = std::fclose(file) == 0 && ok;
    OPENSSL_free(der);
    return ok;
}

bool writePem(X509* certificate, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = PEM_write_X509(file, certificate) == 1;
    return std::fclose(file) == 0 && ok;
}

std::string joinPath(const std::string& directory, const std::string& file) {
    // Example: ("certs", "a.der") gives "certs/a.der"; an empty directory gives "a.der".
    if (directory.empty() || directory.back() == '/') return directory + file;
    return directory + "/" + file;
}

}  // namespace

struct ServerIdentity::Keys {
    X509Ptr certificate;
    KeyPtr key;
    std::string derFile;
};

// The key and the certificate must both be present; issue() leaves the certificate empty when
// signing or writing fails.
bool ServerIdentity::valid() const { return _keys && _keys->certificate && _keys->key; }

// Expects a Keys object, which every identity from issue() holds.
const std::string& ServerIdentity::certificateDerFile() const { return _keys->derFile; }

// The certificate goes in before the key; false when the identity is not valid or either call
// fails.
bool ServerIdentity::installInto(SSL_CTX* context) const {
    return valid() && SSL_CTX_use_certificate(context, _keys->certificate.get()) == 1 &&
           SSL_CTX_use_PrivateKey(context, _keys->key.get()) == 1;
}

struct HttpsAuthority::Impl {
    X509Ptr certificate;
    KeyPtr key;
    std::string name;
};

HttpsAuthority::HttpsAuthority(const std::string& directory, const std::string& name)
    : _impl(std::make_unique<Impl>()), _directory(directory) {
    _impl->name = name;
    // On a key failure the certificate stays empty and valid() is false.
    _impl->key.reset(EVP_EC_gen("P-256"));
    if (!_impl->key) return;
    _impl->certificate = makeCertificate(_impl->key.get(), "DDZ local authority " + name, nullptr,
                                         nullptr, kAuthoritySerial, true, {});
    if (!_impl->certificate) return;
    // Example: name "test" in "certs" gives "certs/test-ca.der" and "certs/test-ca.pem".
    _derFile = joinPath(directory, name + "-ca.der");
    _pemFile = joinPath(directory, name + "-ca.pem");
    if (!writeDer(_impl->certificate.get(), _derFile) ||
        !writePem(_impl->certificate.get(), _pemFile)) {
        // An authority whose files could not be written counts as not valid, so it issues no valid
        // identity.
        _impl->certificate.reset();
    }
}

HttpsAuthority::~HttpsAuthority() = default;

bool HttpsAuthority::valid() const { return _impl->certificate != nullptr; }

ServerIdentity HttpsAuthority::issue(const std::vector<std::string>& names) {
    auto keys = std::make_shared<ServerIdentity::Keys>();
    // An identity still comes back, with empty Keys; HttpServer then does not listen.
    if (!valid()) return ServerIdentity(std::move(keys));
    keys->key.reset(EVP_EC_gen("P-256"));
    if (!keys->key) return ServerIdentity(std::move(keys));
    // The first issue gets serial 101 and the file "<name>-server1.der". The counter moves on even
    // when signing below fails, so numbers stay unique.
    const long serial = kFirstServerSerial + _issued++;
    keys->certificate =
        makeCertificate(keys->key.get(), names.empty() ? "server" : names.front(),
                        _impl->certificate.get(), _impl->key.get(), serial, false, names);
    keys->derFile =
        joinPath(_directory, _impl->name + "-server" + std::to_string(_issued) + ".der");
    // A certificate that could not be written is dropped, so the identity is not valid.
    if (keys->certificate && !writeDer(keys->certificate.get(), keys->derFile))
        keys->certificate.reset();
    return ServerIdentity(std::move(keys));
}

}  // namespace servers
