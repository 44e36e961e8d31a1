#pragma once
// How deep the arrays and objects of a JSON text nest, told before any parser sees the text.
// RapidJSON's default parser calls itself once per level, so a reply or a file of a million
// opening brackets (two megabytes) runs it off the stack; every reader of JSON that comes from
// outside the program asks jsonNestsWithin first and refuses a text that nests deeper.
//
// Header-only and engine-free (the standard library alone), so that the readers that stay out
// of the engine (the settings file of the system) count with the same rule. Safe on any thread.

#include <cstddef>

namespace engine {

// Deeper than anything the program reads (its files and replies nest three or four levels),
// and shallow enough for any parser's stack.
constexpr std::size_t kMaxJsonNesting = 64;

// Whether no array or object of the text lies more than maxDepth levels deep (the top-level
// value is at level 1). Brackets inside strings do not count, escaped quotes included. The
// text need not be valid JSON: a parser stops at its first fault, and up to there it has seen
// the same strings and brackets as this count (standard JSON, without comments).
inline bool jsonNestsWithin(const char* text, std::size_t size,
                            std::size_t maxDepth = kMaxJsonNesting) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

}  // namespace engine
