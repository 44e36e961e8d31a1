/*
 * Builds and serializes AccountReply. text and object fill one form of "info", and toJson writes
 * action, result, info and an optional coin in that order with rapidjson.
 */
#include "servers/AccountReply.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace servers {

AccountReply AccountReply::text(std::string action, bool result, std::string info) {
    AccountReply reply;
    reply.action = std::move(action);
    reply.result = result;
    reply.info = std::move(info);
    return reply;
}

AccountReply AccountReply::object(std::string action, bool result,
                                  std::vector<std::pair<std::string, std::string>> info) {
    AccountReply reply;
    reply.action = std::move(action);
    reply.result = result;
    reply.infoObject = std::move(info);
    // The flag, not the list, makes toJson use infoObject, so an empty list still writes {}.
    reply.infoIsObject = true;
    return reply;
}

std::string AccountReply::toJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    const auto string = [&out](const std::string& value) {
        out.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    };
    out.StartObject();
    out.Key("action");
    string(action);
    out.Key("result");
    out.Bool(result);
    out.Key("info");
    // infoJson takes precedence over both other forms. It is copied into the output unchecked, so
    // it must already be one valid JSON object value.
    if (!infoJson.empty()) {
        out.RawValue(infoJson.data(), infoJson.size(), rapidjson::kObjectType);
    } else if (infoIsObject) {
        out.StartObject();
        for (const auto& [name, value] : infoObject) {
            out.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
            string(value);
        }
        out.EndObject();
    } else {
        string(info);
    }
    // An unset coin is left out entirely rather than written as null.
    if (coin) {
        out.Key("coin");
        out.Int64(*coin);
    }
    out.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace servers
