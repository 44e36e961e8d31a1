/*
 * Formats printf-style text into a std::string through a heap buffer of kMaxFormattedLength bytes,
 * and cuts any output that does not fit; format wraps formatWithArgs.
 */
#include "engine/core/StringUtils.h"

#include <cstdio>
#include <memory>
#include <new>

namespace engine {
namespace StringUtils {

std::string format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result;
    // The flag is not read: on failure result stays empty, and that empty string is what format
    // returns.
    formatWithArgs(format, args, result);
    va_end(args);
    return result;
}

bool formatWithArgs(const char* format, va_list args, std::string& result) {
    if (!format) return false;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kMaxFormattedLength]);
    if (!buffer) return false;
    int written = vsnprintf(buffer.get(), kMaxFormattedLength, format, args);
    if (written < 0) return false;
    // vsnprintf returns the length the full text would need, so a 200000-character text keeps only
    // kMaxFormattedLength - 1 bytes.
    size_t length = static_cast<size_t>(written) < kMaxFormattedLength
                        ? static_cast<size_t>(written)
                        : kMaxFormattedLength - 1;
    result.assign(buffer.get(), length);
    return true;
}

}  // namespace StringUtils
}  // namespace engine
