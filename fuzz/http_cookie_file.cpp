// The cookie file as the HTTP client reads it at start, and Set-Cookie values as servers send
// them: any bytes read as a cookie file, written back and read again, and taken as one
// Set-Cookie header from a name and from an address. What is written must read back to the
// records that were kept, no written line may carry a tab, CR or LF inside a field, and an
// address's cookie is its own (never a domain cookie, never for another host).

#include "engine/network/HttpCookie.h"

#include <cstddef>
#include <cstdint>
#include <string>

using engine::network::HttpCookie;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int64_t now = 1'800'000'000;

    HttpCookie store;
    store.readFromText(text);
    const std::string written = store.writeToText();
    HttpCookie again;
    again.readFromText(written);
    if (again.getCookies().size() > store.getCookies().size()) __builtin_trap();
    for (const auto& cookie : again.getCookies()) {
        for (const std::string* field :
             {&cookie.domain, &cookie.path, &cookie.name, &cookie.value, &cookie.expires}) {
            if (field->find_first_of("\t\r\n") != std::string::npos) __builtin_trap();
        }
    }
    if (again.writeToText() != written) __builtin_trap();
    for (const char* url : {"http://example.com/", "https://a.b.example.com/x/y?q=example.com"}) {
        store.findCookieForUrl(url, now);
    }

    const struct {
        const char* url;
        const char* address;  // the host when it is an address
    } origins[] = {{"https://www.example.com/dir/page", nullptr},
                   {"http://127.0.0.1/dir/page", "127.0.0.1"}};
    for (const auto& origin : origins) {
        HttpCookie::Cookie parsed;
        if (HttpCookie::parseSetCookie(text, origin.url, now, parsed)) {
            store.updateOrAddCookie(parsed, now);
            if (parsed.name.find_first_of("\t\r\n") != std::string::npos) __builtin_trap();
            if (origin.address && (parsed.tailmatch || parsed.domain != origin.address)) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
