/*
 * Opens a path as a regular file without waiting on it, and reads it under a byte cap.
 * openRegularFile opens, checks the type on the descriptor and switches to blocking mode,
 * reporting any failure through status and the optional problem text. readRegularFile calls it
 * with its own result fields, then reads chunks until end of file, an error or passing the cap,
 * and keeps the bytes only when the status is still Read.
 */
#include "engine/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// Each read asks for this many bytes, so the total can pass maxBytes by up to one chunk before the
// cap check stops the loop.
constexpr std::size_t kReadChunkBytes = 64 * 1024;

void fail(RegularFileStatus reason, const std::string& words, RegularFileStatus* status,
          std::string* problem) {
    *status = reason;
    // problem is optional, but status must point somewhere.
    if (problem) *problem = words;
}

}  // namespace

int openRegularFile(const std::string& path, RegularFileStatus* status, std::string* problem) {
    // O_NONBLOCK lets the open of a named pipe return at once instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Only ENOENT counts as Missing; a denied permission, for one, gives Unreadable.
        fail(error == ENOENT ? RegularFileStatus::Missing : RegularFileStatus::Unreadable,
             std::strerror(error), status, problem);
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        fail(RegularFileStatus::Unreadable, std::strerror(errno), status, problem);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        fail(RegularFileStatus::NotRegular, "not a regular file", status, problem);
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never wait anyway; blocking mode keeps the C streams over the
    // descriptor from reporting a spurious EAGAIN.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        fail(RegularFileStatus::Unreadable, std::strerror(errno), status, problem);
        ::close(fd);
        return -1;
    }
    *status = RegularFileStatus::Read;
    if (problem) problem->clear();
    return fd;
}

RegularFileContents readRegularFile(const std::string& path, std::size_t maxBytes) {
    RegularFileContents contents;
    const int fd = openRegularFile(path, &contents.status, &contents.problem);
    if (fd < 0) return contents;
    std::string bytes;
    char chunk[kReadChunkBytes];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            contents.status = RegularFileStatus::Unreadable;
            contents.problem = std::strerror(errno);
            break;
        }
        if (got == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        // The test is strictly greater: with maxBytes 4096, a 4096-byte file is Read, and a
        // 4097-byte one is TooLarge.
        if (bytes.size() > maxBytes) {
            contents.status = RegularFileStatus::TooLarge;
            contents.problem = "larger than " + std::to_string(maxBytes) + " bytes";
            break;
        }
    }
    ::close(fd);
    // On an error or TooLarge, contents.bytes stays empty.
    if (contents.read()) contents.bytes = std::move(bytes);
    return contents;
}

}  // namespace engine
