/*
 * Checks three helpers: nextPOT's rounding up to a power of two, atof's truncation and input
 * length limit, and getTimeInMilliseconds against the system clock.
 */
#include "engine/core/Utils.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <string>
#include <vector>

namespace {

TEST(Utils, NextPotTable) {
    struct Case {
        uint32_t in, expected;
    };
    // 0 stays 0, powers of two return themselves, and anything above 0x80000000 gives 0, since no
    // larger power of two fits in 32 bits.
    const std::vector<Case> cases = {
        {0, 0},           {1, 1},       {2, 2},       {3, 4},
        {5, 8},           {1024, 1024}, {1025, 2048}, {0x80000000u, 0x80000000u},
        {0x80000001u, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::utils::nextPOT(c.in), c.expected) << c.in;
    }
}

TEST(Utils, AtofKeepsSevenDigitsAfterThePoint) {
    struct Case {
        const char* text;
        double expected;
    };
    // 0.12345678 gives 0.1234567, not 0.1234568, so digits past the seventh are cut, not rounded;
    // empty text, letters and a null pointer all read as 0.
    const std::vector<Case> cases = {
        {"1.123456789", 1.1234567},
        {"0.12345678", 0.1234567},
        {"  -2.5", -2.5},
        {"12", 12.0},
        {"3e2", 300.0},
        {"1.5abc", 1.5},
        {"abc", 0.0},
        {"", 0.0},
        {nullptr, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(engine::utils::atof(c.text), c.expected) << (c.text ? c.text : "null");
    }
}

TEST(Utils, AtofReadsAtMost255Characters) {
    std::string longNumber(300, '1');
    // 300 ones read the same as 255 ones, so the characters past the limit are ignored.
    EXPECT_DOUBLE_EQ(engine::utils::atof(longNumber.c_str()), std::stod(std::string(255, '1')));
    // A point too far in for its cut to fit in the buffer keeps every digit that was read.
    std::string late = std::string(247, '0') + "1.2345";
    EXPECT_DOUBLE_EQ(engine::utils::atof(late.c_str()), 1.2345);
}

TEST(Utils, TimeInMillisecondsFollowsTheWallClock) {
    struct timeval before;
    gettimeofday(&before, nullptr);
    const int64_t now = engine::utils::getTimeInMilliseconds();
    struct timeval after;
    gettimeofday(&after, nullptr);
    // The result must fall between two wall-clock readings taken around the call, each truncated
    // to whole milliseconds.
    EXPECT_GE(now, static_cast<int64_t>(before.tv_sec) * 1000 + before.tv_usec / 1000);
    EXPECT_LE(now, static_cast<int64_t>(after.tv_sec) * 1000 + after.tv_usec / 1000);
}

}  // namespace
