#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/StandardOutputCapture.h"

// The log takes its buffers from the non-throwing array allocation. Replacing it here lets a
// test see how large a buffer a call asked for; the memory itself comes from the ordinary
// array allocation, so the log's release of it stays matched.
namespace {
std::atomic<bool> g_watchBuffers{false};
std::atomic<std::size_t> g_largestBuffer{0};
}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (g_watchBuffers.load()) {
        std::size_t largest = g_largestBuffer.load();
        while (size > largest && !g_largestBuffer.compare_exchange_weak(largest, size)) {
        }
    }
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

std::vector<std::string> g_forwarded;
void recordForwarded(const char* text) { g_forwarded.emplace_back(text); }

std::string captureLog(const std::function<void()>& body) {
    test_support::StandardOutputCapture capture;
    body();
    return capture.text();
}

TEST(Log, WritesFormattedLineWithNewline) {
    struct Case {
        std::function<void()> call;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {[] { engine::log("value %d of %s", 7, "hand"); }, "value 7 of hand\n"},
        {[] { engine::log("%s", ""); }, "\n"},
        {[] { engine::log("already ends\n"); }, "already ends\n\n"},
        {[] { engine::log("牌型错误 %d", 3); }, "牌型错误 3\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(captureLog(c.call), c.expected);
}

TEST(Log, CutsLongMessagesAt16380Characters) {
    const std::string longText(20000, 'x');
    const std::string out = captureLog([&] { engine::log("%s", longText.c_str()); });
    ASSERT_EQ(out.size(), 16381u);
    EXPECT_EQ(out, std::string(16380, 'x') + "\n");
}

TEST(Log, EncodingErrorDropsTheLineAfterOneTry) {
    // A wide character the C locale cannot encode makes formatting fail outright; a bigger
    // buffer would fail the same way, so the line is dropped without growing the buffer.
    g_forwarded.clear();
    engine::setLogConsoleHook(recordForwarded);
    g_largestBuffer = 0;
    g_watchBuffers = true;
    const std::string out = captureLog([] { engine::log("card %ls", L"\u00e9"); });
    g_watchBuffers = false;
    engine::setLogConsoleHook(nullptr);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(g_forwarded.empty());
    EXPECT_EQ(g_largestBuffer.load(), static_cast<std::size_t>(engine::kMaxLogLength));
}

TEST(Log, ForwardsToConsoleHookOnlyWhileInstalled) {
    g_forwarded.clear();
    captureLog([] { engine::log("before"); });
    engine::setLogConsoleHook(recordForwarded);
    captureLog([] { engine::log("during %d", 1); });
    engine::setLogConsoleHook(nullptr);
    captureLog([] { engine::log("after"); });
    EXPECT_EQ(g_forwarded, std::vector<std::string>{"during 1\n"});
}

TEST(Log, CallableFromManyThreadsAtOnce) {
    const std::string out = captureLog([] {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([] {
                for (int i = 0; i < 50; ++i) engine::log("line");
            });
        for (auto& t : threads) t.join();
    });
    size_t lines = 0;
    for (char c : out) lines += c == '\n';
    EXPECT_EQ(lines, 200u);
}

}  // namespace
