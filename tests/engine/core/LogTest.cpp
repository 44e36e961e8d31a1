/*
 * Checks that engine::log writes each printf-style message to standard output as one line with a
 * newline added, cuts long output, forwards lines to a console hook only while one is installed,
 * and can be called from several threads. captureLog wraps a call in Google Test's standard-output
 * capture and returns what was written, while recordForwarded acts as the hook and copies each
 * text into g_forwarded.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> g_forwarded;
void recordForwarded(const char* text) { g_forwarded.emplace_back(text); }

std::string captureLog(const std::function<void()>& body) {
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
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
    // The third case shows that the newline is added even when the message already ends with one,
    // giving two.
    for (const auto& c : cases) EXPECT_EQ(captureLog(c.call), c.expected);
}

TEST(Log, CutsLongMessagesAt16380Characters) {
    const std::string longText(20000, 'x');
    const std::string out = captureLog([&] { engine::log("%s", longText.c_str()); });
    // 20000 characters go in and 16380 come out, plus the added newline, for 16381.
    ASSERT_EQ(out.size(), 16381u);
    EXPECT_EQ(out, std::string(16380, 'x') + "\n");
}

TEST(Log, ForwardsToConsoleHookOnlyWhileInstalled) {
    g_forwarded.clear();
    captureLog([] { engine::log("before"); });
    engine::setLogConsoleHook(recordForwarded);
    captureLog([] { engine::log("during %d", 1); });
    engine::setLogConsoleHook(nullptr);
    captureLog([] { engine::log("after"); });
    // Only the middle call reaches the hook, and the forwarded text carries the same trailing
    // newline as the printed line.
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
    // 4 threads times 50 calls give 200 newlines; the count shows that no line is lost, not that
    // lines arrive unbroken.
    EXPECT_EQ(lines, 200u);
}

}  // namespace
