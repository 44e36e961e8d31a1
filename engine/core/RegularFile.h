#pragma once
// Reading a file that a user or another program may have named (through a variable, a setting
// or a link), without ever waiting on it. A plain open of a named pipe waits for a writer for
// ever, and a device may be read without end; so the file is opened without blocking, its type
// is taken from the open descriptor (nothing can swap it between the test and the read), only a
// regular file is read, and the read stops one byte past the caller's cap.
//
// The standard library and POSIX only; safe on any thread.

#include <cstddef>
#include <string>

namespace engine {

enum class RegularFileStatus {
    Read,        // the whole file, at most the cap
    Missing,     // nothing at the path
    NotRegular,  // a directory, a named pipe, a device, a socket
    TooLarge,    // more bytes than the cap
    Unreadable,  // any other failure of open, fstat or read
};

struct RegularFileContents {
    RegularFileStatus status = RegularFileStatus::Unreadable;
    std::string bytes;  // only when read
    // Why it was not read, in words for the caller's log line ("not a regular file", "larger
    // than 4096 bytes", the system's text of the error); empty when read.
    std::string problem;

    bool read() const { return status == RegularFileStatus::Read; }
};

// The descriptor of the regular file at path, open for reading in blocking mode with
// close-on-exec, or -1 with *status (and *problem when given) telling why. The caller closes
// the descriptor.
int openRegularFile(const std::string& path, RegularFileStatus* status,
                    std::string* problem = nullptr);

// The bytes of the regular file at path, at most maxBytes of them.
RegularFileContents readRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace engine
