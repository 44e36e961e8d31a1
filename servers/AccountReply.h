#pragma once
// AccountReply: one JSON reply of the account interface,
//     {"action": "<the request's doaction>", "result": true|false, "info": "…"|{…}}
// with "coin" (an integer) after "info" when set. "info" is a text, an object of texts, or a
// JSON value given as it is (for scripted replies).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace servers {

struct AccountReply {
    std::string action;
    bool result = false;
    std::string info;  // the text, when neither of the next two is set
    std::vector<std::pair<std::string, std::string>> infoObject;
    bool infoIsObject = false;
    std::string infoJson;  // when not empty: the value of "info" exactly as written
    std::optional<std::int64_t> coin;

    static AccountReply text(std::string action, bool result, std::string info);
    static AccountReply object(std::string action, bool result,
                               std::vector<std::pair<std::string, std::string>> info);

    std::string toJson() const;
};

}  // namespace servers
