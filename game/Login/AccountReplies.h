#pragma once
// The replies of the account web interface as read from their JSON text: one object with the
// "action" it answers (a string), "result" (a boolean), "info" (a text for the user, or an
// object of string members on some successes) and "coin" (an integer, on a binding's
// success). Each member is kept only when it has its type, so the hall can tell a reply that
// lacks what it reads from one that carries it.
//
// Engine-free (RapidJSON, the standard library and core's header-only depth count); safe on
// any thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct AccountReplyFields {
    std::string action;
    std::optional<bool> result;
    // "info" as a text, or as an object: then its members that are strings (others are left
    // out).
    std::optional<std::string> infoText;
    std::optional<std::map<std::string, std::string>> infoObject;
    std::optional<std::int64_t> coin;

    // A string member of the "info" object; null when there is no such member.
    const std::string* infoMember(const std::string& name) const;
};

// Nothing when the bytes are not one JSON object of valid UTF-8 whose "action" is a string, or
// nest deeper than engine::kMaxJsonNesting levels.
std::optional<AccountReplyFields> parseAccountReply(const char* data, std::size_t size);
