/*
 * Writes an order as the prefix followed by three colon-separated decimal fields, and reads such
 * text back strictly. Each field must be a whole number within its range; paidOrderOf splits the
 * text at the first two colons after the prefix.
 */
#include "game/Login/StoreOrders.h"

#include <cerrno>
#include <cstdlib>

#include "game/Login/AccountRequests.h"

namespace {

// More digits than any long long has: refused before strtoll clamps it.
constexpr std::size_t kMaxNumberLength = 19;

}  // namespace

std::string orderData(const PaidOrder& order) {
    // For example, pid 61, order 5 and user 7 give "order:61:5:7".
    return kOrderDataPrefix + std::to_string(order.pid) + ":" + std::to_string(order.orderId) +
           ":" + std::to_string(order.userId);
}

std::optional<long long> wholeNumber(const std::string& text, long long min, long long max) {
    if (text.empty() || text.size() > kMaxNumberLength) return std::nullopt;
    char* end = nullptr;
    // Cleared first, because strtoll sets errno only on failure.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Beyond a long long, strtoll answers its nearest limit: that is no number of the text.
    if (errno == ERANGE) return std::nullopt;
    // *end must be the terminator, so trailing characters, as in "12a", are refused.
    if (end == nullptr || *end != '\0' || value < min || value > max) return std::nullopt;
    return value;
}

std::optional<PaidOrder> paidOrderOf(const std::string& data) {
    const std::string prefix = kOrderDataPrefix;
    // A text shorter than the prefix compares unequal and is refused.
    if (data.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const std::size_t first = data.find(':', prefix.size());
    // If the first colon is missing, second stays npos and the text is refused.
    const std::size_t second = first == std::string::npos ? first : data.find(':', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const auto pid = wholeNumber(data.substr(prefix.size(), first - prefix.size()),
                                 kFirstStoreProduct, kLastStoreProduct);
    const auto orderId = wholeNumber(data.substr(first + 1, second - first - 1), 0, INT32_MAX);
    // Everything after the second colon is the user field. For "order:62:10:99", pid is 62, the
    // order is 10 and parseUserId gets "99".
    const auto userId = parseUserId(data.substr(second + 1));
    if (!pid || !orderId || !userId) return std::nullopt;
    // The casts cannot overflow: pid is bounded to 61..64 and the order id to 0..INT32_MAX.
    return PaidOrder{static_cast<int>(*pid), static_cast<int>(*orderId), *userId};
}
