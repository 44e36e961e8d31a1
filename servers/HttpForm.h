#pragma once
// HttpForm: the fields of a form body or a query ("name=value&name=value"), decoded, and the
// few other pieces of a request the local web servers read: a cookie's value and text made
// safe for a page.
//
// Decoding turns '+' into a space and every "%XX" (two hexadecimal digits, either case) into
// its byte, so a value the client encoded and the same value sent raw read back alike where
// the raw one holds none of the form's own characters ('&', '=', '+', '%'). A '%' that is not
// followed by two hexadecimal digits stays as it is.
//
// Plain functions of their arguments; safe from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace servers {

class HttpForm {
  public:
    // The fields of `text` in order; nothing when a field has an empty name or a name comes
    // twice (a raw '&' in a value makes a field of its own, which must not pass for another).
    // An empty text is a form without fields.
    static std::optional<HttpForm> parse(std::string_view text);

    bool has(const std::string& name) const;
    // The value of that field; empty when there is none.
    std::string value(const std::string& name) const;
    const std::vector<std::pair<std::string, std::string>>& fields() const { return _fields; }

  private:
    std::vector<std::pair<std::string, std::string>> _fields;
};

// '+' as a space and every %XX as its byte (see above).
std::string formDecode(std::string_view text);

// The value of the cookie `name` in a Cookie header ("a=1; b=2"); empty when it is not there.
std::string cookieValue(std::string_view cookieHeader, std::string_view name);

// The text with &, <, >, " and ' written as character references, for a page.
std::string htmlEscape(std::string_view text);

}  // namespace servers
