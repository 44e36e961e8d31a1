#pragma once
// printf-style formatting into text, through a heap buffer of fixed size.

#include <cstdarg>
#include <cstddef>
#include <string>

namespace engine {
namespace StringUtils {

// The largest formatted text is one byte less than this (the terminator); longer output is
// cut. The buffer comes from the heap on each call, never from the stack.
constexpr size_t kMaxFormattedLength = 100 * 1024;

// printf-style formatting. The empty text when the buffer cannot be allocated or the format
// cannot be applied.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same over an argument list. Fails (false, result untouched) only when the buffer
// cannot be allocated or the format cannot be applied.
bool formatWithArgs(const char* format, va_list args, std::string& result)
    __attribute__((format(printf, 1, 0)));

}  // namespace StringUtils
}  // namespace engine
