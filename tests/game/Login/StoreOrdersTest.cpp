// The order a store payment carries in its application data, and the whole numbers the shop
// reads from the account interface's replies: every kind of text they can be handed.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "game/Login/StoreOrders.h"

namespace {

constexpr std::optional<long long> kNone = std::nullopt;

TEST(StoreOrders, WholeNumberTakesOnlyADecimalTextWithinItsRange) {
    const struct {
        const char* text;
        long long min;
        long long max;
        std::optional<long long> expected;
    } cases[] = {
        // Normal values and both bounds.
        {"0", 0, 10, 0},
        {"7", 0, 10, 7},
        {"10", 0, 10, 10},
        {"0007", 0, 10, 7},
        {"-5", -10, 10, -5},
        {"-10", -10, 10, -10},
        {"2147483647", 0, INT32_MAX, INT32_MAX},
        {"-2147483648", INT32_MIN, INT32_MAX, INT32_MIN},
        {"9223372036854775807", LLONG_MIN, LLONG_MAX, LLONG_MAX},
        // Out of the range.
        {"11", 0, 10, kNone},
        {"-1", 0, 10, kNone},
        {"2147483648", 0, INT32_MAX, kNone},
        {"-2147483649", INT32_MIN, INT32_MAX, kNone},
        // Empty and malformed.
        {"", 0, 10, kNone},
        {"-", -10, 10, kNone},
        {"abc", 0, 10, kNone},
        {"12ab", 0, 100, kNone},
        {"1.5", 0, 10, kNone},
        {"5 ", 0, 10, kNone},
        {"5\n", 0, 10, kNone},
        {"0x10", 0, 100, kNone},
        {"1e3", 0, 10000, kNone},
        // Overflow: beyond what a long long holds, and longer than any long long's digits.
        {"9223372036854775808", LLONG_MIN, LLONG_MAX, kNone},
        {"9999999999999999999", LLONG_MIN, LLONG_MAX, kNone},
        {"-9223372036854775809", LLONG_MIN, LLONG_MAX, kNone},
        {"12345678901234567890", LLONG_MIN, LLONG_MAX, kNone},
        {"00000000000000000001", 0, 10, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wholeNumber(c.text, c.min, c.max), c.expected);
    }
}

TEST(StoreOrders, OrderDataNamesTheOrderAndReadsBackAsIt) {
    const PaidOrder orders[] = {
        {kFirstStoreProduct, 0, 0},
        {62, 100001, 1001},
        {kLastStoreProduct, INT32_MAX, UINT32_MAX},
    };
    EXPECT_EQ(orderData({61, 100001, 1001}), "order:61:100001:1001");
    for (const PaidOrder& order : orders) {
        const std::string data = orderData(order);
        SCOPED_TRACE(data);
        const std::optional<PaidOrder> read = paidOrderOf(data);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->pid, order.pid);
        EXPECT_EQ(read->orderId, order.orderId);
        EXPECT_EQ(read->userId, order.userId);
    }
}

TEST(StoreOrders, ApplicationDataThatNamesNoWholeOrderIsRefused) {
    const char* const refused[] = {
        // Empty, or no order at all.
        "",
        "order:",
        "order::",
        "order:::",
        "61:5:7",
        // Another prefix.
        "Order:61:5:7",
        "xorder:61:5:7",
        " order:61:5:7",
        // A field missing, empty, or one too many.
        "order:61",
        "order:61:5",
        "order:61:5:",
        "order::5:7",
        "order:61::7",
        "order:61:5:7:8",
        // A product that is not the shop's.
        "order:60:5:7",
        "order:65:5:7",
        "order:-61:5:7",
        // Malformed numbers.
        "order:6l:5:7",
        "order:61:5x:7",
        "order:61:5:7 ",
        "order:61:5: 7",
        "order:61:5:+7",
        "order:61:5:7\n",
        "order:61:-1:7",
        // Overflow of the order id and of the user id.
        "order:61:2147483648:7",
        "order:61:99999999999999999999:7",
        "order:61:5:4294967296",
        "order:61:5:99999999999999999999",
    };
    for (const char* data : refused) {
        SCOPED_TRACE(data);
        EXPECT_FALSE(paidOrderOf(data).has_value());
    }
}

}  // namespace
