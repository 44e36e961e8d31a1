// The account interface's replies as the hall reads them: any bytes. A reply is either
// refused or read with an action; what is read is kept only with its type, so "result" is a
// boolean, "coin" an integer, and "info" a text or an object of texts, never both.

#include "game/Login/AccountReplies.h"

#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<AccountReplyFields> reply =
        parseAccountReply(reinterpret_cast<const char*>(data), size);
    if (!reply) return 0;
    if (reply->infoText && reply->infoObject) __builtin_trap();
    if (reply->infoObject) {
        for (const auto& member : *reply->infoObject) {
            if (reply->infoMember(member.first) != &member.second) __builtin_trap();
        }
    }
    return 0;
}
