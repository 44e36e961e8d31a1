#include "tests/support/StandardOutputCapture.h"

#include <unistd.h>

namespace test_support {

StandardOutputCapture::StandardOutputCapture() : _file(std::tmpfile()), _saved(-1) {
    std::fflush(stdout);
    if (!_file) return;
    _saved = dup(STDOUT_FILENO);
    dup2(fileno(_file), STDOUT_FILENO);
}

StandardOutputCapture::~StandardOutputCapture() {
    std::fflush(stdout);
    if (_saved >= 0) {
        dup2(_saved, STDOUT_FILENO);
        ::close(_saved);
    }
    if (_file) std::fclose(_file);
}

std::string StandardOutputCapture::text() {
    std::fflush(stdout);
    if (!_file) return std::string();
    std::string captured;
    char chunk[512];
    std::size_t got;
    std::rewind(_file);
    while ((got = std::fread(chunk, 1, sizeof chunk, _file)) > 0) captured.append(chunk, got);
    // Descriptor 1 shares this file's offset: leave it at the end for later writes.
    std::fseek(_file, 0, SEEK_END);
    return captured;
}

}  // namespace test_support
