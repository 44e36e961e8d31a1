/*
 * Checks that readRegularFile returns the bytes only for a regular file no larger than the cap,
 * and gives every other path a status and a problem text instead. One table of cases covers a file
 * at the cap, an empty file, one byte over, a missing path, a directory, a FIFO, a link to it and
 * /dev/zero. The whole table runs inside test_support::expectWithinSeconds with kWatchdogSeconds,
 * because reading a pipe or an endless device could block.
 */
#include "engine/core/RegularFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/ScratchDirectory.h"
#include "tests/support/WithinSeconds.h"

namespace {

using engine::readRegularFile;
using engine::RegularFileStatus;

// Eight bytes puts the boundary on both sides: the 8-byte file fits exactly and the 9-byte file is
// one over.
constexpr std::size_t kCap = 8;

TEST(RegularFile, OnlyARegularFileWithinTheCapIsRead) {
    test_support::ScratchDirectory scratch;
    const std::string fits = scratch.write("fits", "12345678");
    const std::string empty = scratch.write("empty", "");
    const std::string large = scratch.write("large", "123456789");
    const std::string pipe = scratch.path("pipe");
    // A FIFO with no writer: a blocking open for reading would wait for a writer, so the reader
    // must turn it down without opening it for a read.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string link = scratch.path("link-to-pipe");
    // The link to the FIFO is expected as NotRegular too, so going through a link must not make
    // the pipe readable.
    ASSERT_EQ(symlink(pipe.c_str(), link.c_str()), 0);

    struct Case {
        std::string path;
        RegularFileStatus status;
        std::string bytes;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {fits, RegularFileStatus::Read, "12345678", ""},
        {empty, RegularFileStatus::Read, "", ""},
        {large, RegularFileStatus::TooLarge, "", "larger than 8 bytes"},
        {scratch.path("missing"), RegularFileStatus::Missing, "", "No such file or directory"},
        {scratch.path(), RegularFileStatus::NotRegular, "", "not a regular file"},
        // Neither a pipe without a writer nor an endless device holds the reader.
        {pipe, RegularFileStatus::NotRegular, "", "not a regular file"},
        {link, RegularFileStatus::NotRegular, "", "not a regular file"},
        {"/dev/zero", RegularFileStatus::NotRegular, "", "not a regular file"},
    };
    test_support::expectWithinSeconds(test_support::kWatchdogSeconds, [&] {
        bool ok = true;
        for (const Case& c : cases) {
            const engine::RegularFileContents contents = readRegularFile(c.path, kCap);
            // A case passes only if all four agree; read() must be true exactly for the Read
            // status, which includes the empty file.
            const bool right = contents.status == c.status && contents.bytes == c.bytes &&
                               contents.problem == c.problem &&
                               contents.read() == (c.status == RegularFileStatus::Read);
            // Each wrong case is printed with its problem text and the loop goes on, so one run
            // reports every failing path.
            if (!right)
                std::fprintf(stderr, "wrong for %s: %s\n", c.path.c_str(),
                             contents.problem.c_str());
            ok = ok && right;
        }
        return ok;
    });
}

}  // namespace
