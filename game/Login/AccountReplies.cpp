/*
 * Reads one account reply. The bytes are first checked for nesting depth, then parsed by RapidJSON
 * with UTF-8 validation, then copied member by member into an AccountReplyFields whose optionals
 * stay empty for any member that is absent or of another type. infoMember then looks names up in
 * the copied object.
 */
#include "game/Login/AccountReplies.h"

#include <rapidjson/document.h>

#include <utility>

#include "engine/core/JsonDepth.h"

const std::string* AccountReplyFields::infoMember(const std::string& name) const {
    // Also null when "info" came as a text or was missing.
    if (!infoObject) return nullptr;
    const auto found = infoObject->find(name);
    return found == infoObject->end() ? nullptr : &found->second;
}

std::optional<AccountReplyFields> parseAccountReply(const char* data, std::size_t size) {
    // The depth check runs before parsing, so input nested too deep is refused without reaching
    // RapidJSON's parser.
    if (data == nullptr || !engine::jsonNestsWithin(data, size)) return std::nullopt;
    rapidjson::Document document;
    document.Parse<rapidjson::kParseValidateEncodingFlag>(data, size);
    if (document.HasParseError() || !document.IsObject()) return std::nullopt;
    const auto action = document.FindMember("action");
    if (action == document.MemberEnd() || !action->value.IsString()) return std::nullopt;

    AccountReplyFields reply;
    reply.action.assign(action->value.GetString(), action->value.GetStringLength());
    const auto result = document.FindMember("result");
    if (result != document.MemberEnd() && result->value.IsBool()) {
        reply.result = result->value.GetBool();
    }
    const auto info = document.FindMember("info");
    if (info != document.MemberEnd() && info->value.IsString()) {
        reply.infoText.emplace(info->value.GetString(), info->value.GetStringLength());
    } else if (info != document.MemberEnd() && info->value.IsObject()) {
        std::map<std::string, std::string> members;
        for (const auto& member : info->value.GetObject()) {
            if (!member.value.IsString()) continue;
            // For a name that repeats, emplace keeps the first string value and ignores the later
            // one.
            members.emplace(std::string(member.name.GetString(), member.name.GetStringLength()),
                            std::string(member.value.GetString(), member.value.GetStringLength()));
        }
        reply.infoObject = std::move(members);
    }
    const auto coin = document.FindMember("coin");
    // A fractional number, or one outside the 64-bit range, leaves coin empty.
    if (coin != document.MemberEnd() && coin->value.IsInt64()) {
        reply.coin = coin->value.GetInt64();
    }
    return reply;
}
