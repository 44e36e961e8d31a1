/*
 * Parses a response head one line at a time into a ResponseHead, then turns it back into the
 * header text callers see. feedResponseHeaderLine cleans each line and tries it, in this order, as
 * a status line (which restarts the head), as a continuation of the last field, and as a new
 * "Name: value" field; anything else is dropped. formatHeaderText rebuilds the text from the code,
 * reasonPhrase and the kept fields, so callers see a normalised head rather than the bytes
 * received. headerValue looks fields up by name.
 */
#include "engine/network/HttpResponseHead.h"

#include <cctype>

#include "engine/network/HttpText.h"

namespace engine {
namespace network {

namespace {

// Compares byte by byte through tolower. The cast to unsigned char keeps bytes above 127 out of
// tolower's undefined range. Texts of different lengths fail at once.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// "HTTP/<version> <3 digits>[ <text>]"; false for anything else.
bool parseStatusLine(std::string_view line, int64_t& code) {
    if (line.substr(0, 5) != "HTTP/") {
        return false;
    }
    // The first space ends the version, whatever the version is. In "HTTP/1.1 302 Found" it is at
    // 8, so the digits are at 9 to 11; the size check makes sure those three exist.
    size_t space = line.find(' ');
    if (space == std::string_view::npos || line.size() < space + 4) {
        return false;
    }
    int64_t value = 0;
    for (size_t i = space + 1; i < space + 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
            return false;
        }
        value = value * 10 + (line[i] - '0');
    }
    // A fourth character after the code must be a space, so "HTTP/1.1 2000" is refused rather than
    // read as 200, while "HTTP/2 204" with nothing after it passes.
    if (line.size() > space + 4 && line[space + 4] != ' ') {
        return false;
    }
    code = value;
    return true;
}

}  // namespace

bool feedResponseHeaderLine(ResponseHead& head, std::string_view line) {
    // Any number of trailing CR and LF are removed, so "Host: a\r\n" and "Host: a" are the same
    // line.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    // A bare CR inside a line has no place in a header; such a line is not trusted.
    if (line.empty() || line.find_first_of("\r\n") != std::string_view::npos) {
        return false;
    }
    int64_t code = 0;
    if (parseStatusLine(line, code)) {
        head.code = code;
        // Dropping the fields keeps only the final response's head: after a 302 and then a 200,
        // only the 200's fields remain.
        head.fields.clear();
        return true;
    }
    // A continuation never becomes a field of its own and never restarts the head; with no earlier
    // field it is dropped. Folded text joins with one space: "a" then " b" gives "a b".
    if (line.front() == ' ' || line.front() == '\t') {
        if (!head.fields.empty()) {
            std::string_view more = trimBlanks(line);
            if (!more.empty()) {
                std::string& value = head.fields.back().second;
                if (!value.empty()) {
                    value += ' ';
                }
                value.append(more);
            }
        }
        return false;
    }
    size_t colon = line.find(':');
    // A line with no colon, or one that starts with the colon, has no name and adds nothing.
    if (colon == std::string_view::npos || colon == 0) {
        return false;
    }
    std::string_view name = line.substr(0, colon);
    // A name containing a blank, such as "Set Cookie: x", is ignored.
    if (name.find_first_of(" \t") != std::string_view::npos) {
        return false;
    }
    head.fields.emplace_back(std::string(name), std::string(trimBlanks(line.substr(colon + 1))));
    return false;
}

std::string reasonPhrase(int64_t code) {
    switch (code) {
        case 100:
            return "Continue";
        case 101:
            return "Switching Protocols";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 203:
            return "Non-Authoritative Information";
        case 204:
            return "No Content";
        case 205:
            return "Reset Content";
        case 206:
            return "Partial Content";
        case 300:
            return "Multiple Choices";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 402:
            return "Payment Required";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 406:
            return "Not Acceptable";
        case 407:
            return "Proxy Authentication Required";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 411:
            return "Length Required";
        case 412:
            return "Precondition Failed";
        case 413:
            return "Content Too Large";
        case 414:
            return "URI Too Long";
        case 415:
            return "Unsupported Media Type";
        case 416:
            return "Range Not Satisfiable";
        case 417:
            return "Expectation Failed";
        case 422:
            return "Unprocessable Content";
        case 426:
            return "Upgrade Required";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        case 505:
            return "HTTP Version Not Supported";
        default:
            break;
    }
    // Unlisted codes get the class name of their hundred: 418 gives "Client Error", while 0 (no
    // status line yet) and anything from 600 up give "Unknown".
    if (code >= 100 && code < 200) return "Informational";
    if (code >= 200 && code < 300) return "Success";
    if (code >= 300 && code < 400) return "Redirection";
    if (code >= 400 && code < 500) return "Client Error";
    if (code >= 500 && code < 600) return "Server Error";
    return "Unknown";
}

std::string formatHeaderText(const ResponseHead& head) {
    // The version is always written as 1.1, whatever the server sent. With code 200 and one field
    // Content-Type: text/html, the text is "HTTP/1.1 200 OK\nContent-Type: text/html".
    std::string text = "HTTP/1.1 " + std::to_string(head.code) + " " + reasonPhrase(head.code);
    for (const auto& field : head.fields) {
        text += '\n';
        text += field.first;
        text += ": ";
        text += field.second;
    }
    return text;
}

std::string headerValue(const ResponseHead& head, std::string_view name) {
    // Only the first match counts, so later duplicates are never seen. A missing field and a field
    // with an empty value both give empty.
    for (const auto& field : head.fields) {
        if (equalsIgnoringCase(field.first, name)) {
            return field.second;
        }
    }
    return {};
}

}  // namespace network
}  // namespace engine
