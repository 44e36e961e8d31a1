#pragma once
// The order a store payment pays for, written into the payment's application data when it is
// bought and read back from it when the store delivers the transaction, so that a purchase's
// report names its own product, order and player however late and however often it comes; and
// the strict reading of the whole numbers the shop takes from the account interface's replies.
//
// Plain functions of their arguments; safe on any thread.

#include <cstdint>
#include <optional>
#include <string>

// The shop's store products: the items 61 to 64.
constexpr int kFirstStoreProduct = 61;
constexpr int kLastStoreProduct = 64;
// The application data of a payment begins with this: "order:<pid>:<orderid>:<userid>".
constexpr const char* kOrderDataPrefix = "order:";

struct PaidOrder {
    int pid = 0;
    int orderId = 0;
    std::uint32_t userId = 0;
};

// The application data that names `order`.
std::string orderData(const PaidOrder& order);

// The order named by a payment's application data: the prefix, a product of the shop, an order
// id of 0 to INT32_MAX and a user id (parseUserId), each field whole. Nothing for anything else.
std::optional<PaidOrder> paidOrderOf(const std::string& data);

// The decimal number of [min, max] that is the whole text (at most 19 characters); nothing for
// an empty text, one with anything after the digits, or a value out of range.
std::optional<long long> wholeNumber(const std::string& text, long long min, long long max);
