#pragma once
// The head of an HTTP response as it arrives line by line: the status code of the latest
// status line and its header fields in the order received, and the header text handed to
// callers. Plain text in, plain values out, so the parser can be tried on any bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
namespace network {

struct ResponseHead {
    // 0 until a status line arrived.
    int64_t code = 0;
    std::vector<std::pair<std::string, std::string>> fields;
};

// Takes one header line with or without its line ending. A status line ("HTTP/1.1 302 Found")
// starts a new head: the fields of an earlier response (a redirect's, an interim 100's) are
// dropped. Returns true for such a line. Lines that are neither a status line nor a
// "Name: value" field are ignored; a line beginning with a blank continues the last field.
bool feedResponseHeaderLine(ResponseHead& head, std::string_view line);

// Our text for a status code: "OK" for 200, the usual reason phrase for known codes, and a
// class name ("Client Error", ...) for unknown ones.
std::string reasonPhrase(int64_t code);

// "HTTP/1.1 <code> <text>" then one "Name: value" line per field, joined by line feeds,
// without a line feed at the end.
std::string formatHeaderText(const ResponseHead& head);

// The value of the first field of that name (compared without regard to case); empty when
// none.
std::string headerValue(const ResponseHead& head, std::string_view name);

}  // namespace network
}  // namespace engine
