#pragma once
// The client's cookie store: the cookies of earlier responses, one per domain, kept in a
// Netscape-layout cookie file between runs.
//
// Domains are kept normalised (lower case, no leading dot) whether they come from a response
// or from the file, so a cookie read back after a restart and the same cookie set again by a
// server are one record. A host-only cookie (tail-match false) goes back only to its own host;
// a domain cookie also to its subdomains. An IP address has no subdomains: a response from one
// sets host-only cookies for itself alone, and no address lies under a domain record. A cookie goes
// only to a URL whose path lies under its path, over https when it is secure, and never after it
// expired.
//
// No lock of its own: the client serialises every use.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
namespace network {

// The parts of an absolute http(s) URL the cookie rules look at.
struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // lower case, without brackets for IPv6
    std::string path;    // "/" when the URL has none; without query and fragment
};

// False for anything that is not "scheme://host[:port][/path][?query][#fragment]".
bool parseUrl(std::string_view url, UrlParts& parts);

class HttpCookie {
  public:
    struct Cookie {
        std::string domain;
        bool tailmatch = false;
        std::string path;
        bool secure = false;
        std::string name;
        std::string value;
        // Decimal seconds since 1970; "0" for a session cookie.
        std::string expires;
    };

    void setCookieFileName(const std::string& fileName) { _cookieFileName = fileName; }
    const std::string& getCookieFileName() const { return _cookieFileName; }

    // Replaces the records with the file's; a missing or empty file leaves them as they are.
    void readFile();
    // Replaces the records with those read from `text` (the file's layout); empty text leaves
    // them as they are.
    void readFromText(const std::string& text);

    // Writes every record to the file, replacing it in one step (a new file beside it renamed
    // over it), readable by the owner only. False when it could not be written; the old file
    // then stays as it was.
    bool writeFile() const;
    // The file's text for the records; records whose fields hold a tab, CR or LF are left out,
    // since they would break the line layout.
    std::string writeToText() const;

    // One record as a line of the file, without its line end; empty when a field holds a tab,
    // CR or LF, or the domain would make the line a comment.
    static std::string toFileLine(const Cookie& cookie);

    // The first record that may be sent with a request to `url` at `now` (seconds since 1970).
    const Cookie* findCookieForUrl(const std::string& url, int64_t now) const;

    // Stores a copy, replacing the record of the same domain. An expired cookie removes it.
    void updateOrAddCookie(const Cookie& cookie, int64_t now);

    // A cookie from a Set-Cookie value received for `url`; false when the header is malformed
    // or names a domain the URL's host does not belong to (for an address host: any domain but
    // the address itself). A Max-Age beyond the clock's range gives the largest expiry.
    static bool parseSetCookie(std::string_view header, const std::string& url, int64_t now,
                               Cookie& cookie);

    const std::vector<Cookie>& getCookies() const { return _cookies; }

  private:
    std::string _cookieFileName;
    std::vector<Cookie> _cookies;
};

}  // namespace network
}  // namespace engine
