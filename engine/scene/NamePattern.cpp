#include "engine/scene/NamePattern.h"

// GCC 12 reports libstdc++'s own regex builder as maybe-uninitialized once it is inlined;
// a known false positive, kept to this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>

namespace engine {

struct NamePattern::Expression {
    std::regex regex;
};

NamePattern::NamePattern() = default;

NamePattern::~NamePattern() = default;

bool NamePattern::assign(const std::string& text) {
    _expression.reset();
    auto expression = std::make_unique<Expression>();
    try {
        expression->regex.assign(text, std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        return false;
    }
    _expression = std::move(expression);
    return true;
}

bool NamePattern::matches(const std::string& name) const {
    if (!_expression) return false;
    try {
        return std::regex_match(name, _expression->regex);
    } catch (const std::regex_error&) {
        // A pathological pattern can exhaust the matcher's budget on a long name.
        return false;
    }
}

}  // namespace engine
