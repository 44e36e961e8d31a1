#include "tests/support/StandardOutputCapture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace test_support {

namespace {

// An unnamed temporary file in the temporary directory ($TMPDIR, as std::tmpfile would not
// honour), gone when closed. Opened for appending: every write lands at the end whatever another
// thread's or text()'s reading does, so no line overwrites an earlier one.
std::FILE* anonymousFile() {
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "ddz-output-XXXXXX").string();
    if (error) return nullptr;
    const int fd = mkostemp(pattern.data(), O_APPEND);
    if (fd < 0) return nullptr;
    unlink(pattern.c_str());
    std::FILE* file = fdopen(fd, "a+b");
    if (!file) ::close(fd);
    return file;
}

}  // namespace

StandardOutputCapture::StandardOutputCapture(Stream stream)
    : _stream(stream == Stream::error ? stderr : stdout),
      _descriptor(stream == Stream::error ? STDERR_FILENO : STDOUT_FILENO),
      _file(anonymousFile()),
      _saved(-1) {
    std::fflush(_stream);
    if (!_file) return;
    _saved = dup(_descriptor);
    dup2(fileno(_file), _descriptor);
}

StandardOutputCapture::~StandardOutputCapture() {
    // GoogleTest prints a failed expectation's message to standard output at once: when the
    // test has failed, what was captured (those messages among it) is passed on, not lost.
    const std::string captured = ::testing::Test::HasFailure() ? text() : std::string();
    std::fflush(_stream);
    if (_saved >= 0) {
        dup2(_saved, _descriptor);
        ::close(_saved);
    }
    if (_file) std::fclose(_file);
    if (!captured.empty()) {
        std::fwrite(captured.data(), 1, captured.size(), _stream);
        std::fflush(_stream);
    }
}

std::string StandardOutputCapture::text() {
    std::fflush(_stream);
    if (!_file) return std::string();
    // Read by position: the file's offset, which the captured descriptor shares with writers on
    // other threads, is left alone.
    std::string captured;
    char chunk[512];
    ssize_t got;
    while ((got = pread(fileno(_file), chunk, sizeof chunk, static_cast<off_t>(captured.size()))) >
           0)
        captured.append(chunk, static_cast<std::size_t>(got));
    return captured;
}

std::vector<std::string> StandardOutputCapture::lines() {
    const std::string captured = text();
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < captured.size()) {
        const std::size_t newline = captured.find('\n', start);
        const std::size_t end = newline == std::string::npos ? captured.size() : newline + 1;
        result.push_back(captured.substr(start, end - start));
        start = end;
    }
    return result;
}

}  // namespace test_support
