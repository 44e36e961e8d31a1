#pragma once
// Small text steps shared by the HTTP head and cookie parsers.

#include <string_view>

namespace engine {
namespace network {

// The text without the spaces and tabs HTTP allows around a field value or cookie piece.
inline std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace network
}  // namespace engine
