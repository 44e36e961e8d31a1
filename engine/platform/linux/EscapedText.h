#pragma once
// Outside text made safe for a log line: a damaged profile or a stray environment variable may
// hold control bytes that a terminal would obey (escape sequences, carriage returns). Bytes
// outside printable ASCII, and the backslash itself, are written as \xNN, so the line shows
// what was there and nothing more.

#include <cstdio>
#include <string>

namespace engine {

inline std::string escapeForLog(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out;
}

}  // namespace engine
