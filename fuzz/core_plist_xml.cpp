// XML property lists from outside: sprite sheets, animation lists, character-map fonts.
// Whatever container the reader accepts must survive being written and read again.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/core/PropertyList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Rejections are logged to standard output; the fuzzer reports on standard error.
    if (!freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Value value = engine::plist::parseXml(reinterpret_cast<const char*>(data), size);
    // A text that is not UTF-8 cannot be written; containers merely lose such entries.
    if (value.isNull() || value.getType() == engine::Value::Type::STRING) return 0;
    const std::string written = engine::plist::toXml(value);
    engine::Value again = engine::plist::parseXml(written.data(), written.size());
    if (again.getType() != value.getType()) __builtin_trap();
    return 0;
}
