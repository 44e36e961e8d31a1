// The slow-link switch's write: the same bytes arrive, in the pieces it promises. A socket pair
// of packets (SOCK_SEQPACKET) keeps every send(2) a record of its own, so the test reads the
// writes exactly as they were made, without depending on when the reader runs.

#include "servers/SlowLink.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using servers::SlowLink;

namespace {

// Two connected ends; closed at the end of the test.
struct RecordPair {
    RecordPair() { EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends)); }
    ~RecordPair() {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    // The records written so far, each as one send put it.
    std::vector<std::vector<std::uint8_t>> records() const {
        std::vector<std::vector<std::uint8_t>> found;
        std::uint8_t buffer[8192];
        for (;;) {
            const ssize_t got = ::recv(ends[1], buffer, sizeof buffer, MSG_DONTWAIT);
            if (got <= 0) return found;
            found.emplace_back(buffer, buffer + got);
        }
    }
    int ends[2] = {-1, -1};
};

std::vector<std::uint8_t> packetOf(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

// The writes' deadline is only a watchdog: each test's verdict is the bytes and pieces that
// arrive (or the write's failure on a closed peer), never how long the write took.
std::chrono::steady_clock::time_point writeWatchdog() {
    return std::chrono::steady_clock::now() + std::chrono::minutes(1);
}

}  // namespace

TEST(SlowLink, ASlowWriteDeliversTheSameBytesInPiecesCutAtVaryingPlaces) {
    RecordPair pair;
    std::vector<std::size_t> firstCuts;
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{8}, std::size_t{9}, std::size_t{100}, std::size_t{4096}}) {
        SCOPED_TRACE(size);
        for (int packet = 0; packet < 4; ++packet) {
            const std::vector<std::uint8_t> bytes = packetOf(size);
            ASSERT_TRUE(SlowLink::writeAll(pair.ends[0], bytes.data(), bytes.size(),
                                           writeWatchdog(), true));
            const std::vector<std::vector<std::uint8_t>> records = pair.records();
            std::vector<std::uint8_t> joined;
            for (const std::vector<std::uint8_t>& record : records)
                joined.insert(joined.end(), record.begin(), record.end());
            EXPECT_EQ(bytes, joined);
            if (size > 1) {
                EXPECT_GE(records.size(), 2u) << "one piece of " << size << " bytes";
            }
            EXPECT_LE(records.size(), 3u);
            if (size == 100) firstCuts.push_back(records.front().size());
        }
    }
    // Packet after packet, the first cut falls elsewhere.
    std::sort(firstCuts.begin(), firstCuts.end());
    EXPECT_GT(std::unique(firstCuts.begin(), firstCuts.end()) - firstCuts.begin(), 1);
}

TEST(SlowLink, APlainWriteIsOneSendAndTheSwitchIsOffUnlessSetToOne) {
    RecordPair pair;
    const std::vector<std::uint8_t> bytes = packetOf(300);
    ASSERT_TRUE(
        SlowLink::writeAll(pair.ends[0], bytes.data(), bytes.size(), writeWatchdog(), false));
    EXPECT_EQ((std::vector<std::vector<std::uint8_t>>{bytes}), pair.records());
    // The suites run under the switch too; the test only checks what the environment says.
    const char* value = std::getenv(SlowLink::kVariable);
    EXPECT_EQ(value && std::string(value) == "1", SlowLink::isOn());
}

TEST(SlowLink, AWriteToAClosedPeerFails) {
    RecordPair pair;
    ::close(pair.ends[1]);
    pair.ends[1] = -1;
    const std::vector<std::uint8_t> bytes = packetOf(50);
    for (const bool slow : {false, true})
        EXPECT_FALSE(
            SlowLink::writeAll(pair.ends[0], bytes.data(), bytes.size(), writeWatchdog(), slow));
}
