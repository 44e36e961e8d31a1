/*
 * Decodes URL-encoded form text into ordered name/value pairs, reads one cookie from a Cookie
 * header, and escapes text for HTML. HttpForm::parse runs formDecode on each field's name and
 * value; cookieValue and htmlEscape stand alone.
 */
#include "servers/HttpForm.h"

#include <algorithm>

namespace servers {

namespace {

// -1 marks a character that is not a hex digit, which makes formDecode keep a bad escape as typed.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string formDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(text[i + 1]) << 4 | hexValue(text[i + 2]));
            // This, plus the loop's ++i, steps past both hex digits.
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

std::optional<HttpForm> HttpForm::parse(std::string_view text) {
    HttpForm form;
    while (!text.empty()) {
        // find returns npos when no '&' is left; min turns that into the end of the text.
        const std::size_t end = std::min(text.find('&'), text.size());
        const std::string_view field = text.substr(0, end);
        // Drops the field and its '&'; the last field has no '&' to drop.
        text.remove_prefix(end == text.size() ? end : end + 1);
        const std::size_t equals = std::min(field.find('='), field.size());
        std::string name = formDecode(field.substr(0, equals));
        // An empty or repeated name rejects the whole form: "a=1&a=2", "=x" and "a&&b" (through
        // its empty middle field) all give nullopt.
        if (name.empty() || form.has(name)) return std::nullopt;
        std::string value =
            equals == field.size() ? std::string() : formDecode(field.substr(equals + 1));
        form._fields.emplace_back(std::move(name), std::move(value));
    }
    return form;
}

bool HttpForm::has(const std::string& name) const {
    return std::any_of(_fields.begin(), _fields.end(),
                       [&name](const auto& field) { return field.first == name; });
}

// A missing name reads as an empty string, the same as a present empty value; has() tells the two
// apart.
std::string HttpForm::value(const std::string& name) const {
    for (const auto& field : _fields)
        if (field.first == name) return field.second;
    return {};
}

std::string cookieValue(std::string_view cookieHeader, std::string_view name) {
    while (!cookieHeader.empty()) {
        const std::size_t end = std::min(cookieHeader.find(';'), cookieHeader.size());
        const std::string_view pair = trimmed(cookieHeader.substr(0, end));
        cookieHeader.remove_prefix(end == cookieHeader.size() ? end : end + 1);
        const std::size_t equals = pair.find('=');
        // Names and values are trimmed of spaces and tabs. The first matching pair wins, and a
        // pair without '=' is skipped.
        if (equals != std::string_view::npos && trimmed(pair.substr(0, equals)) == name)
            return std::string(trimmed(pair.substr(equals + 1)));
    }
    return {};
}

std::string htmlEscape(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace servers
