// The head of an HTTP response as the transport hands it over, line by line: any bytes cut at
// line feeds and fed to the parser, then turned into the header text callers get. The text
// must keep one field per line (no CR, no line feed inside a field) whatever the server sent.

#include "engine/network/HttpResponseHead.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using engine::network::ResponseHead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    ResponseHead head;
    while (!input.empty()) {
        size_t end = input.find('\n');
        std::string_view line =
            input.substr(0, end == std::string_view::npos ? input.size() : end + 1);
        engine::network::feedResponseHeaderLine(head, line);
        input.remove_prefix(line.size());
    }
    const std::string text = engine::network::formatHeaderText(head);
    if (text.find('\r') != std::string::npos || text.empty() || text.back() == '\n')
        __builtin_trap();
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (lines != head.fields.size() + 1) __builtin_trap();
    engine::network::headerValue(head, "set-cookie");
    return 0;
}
