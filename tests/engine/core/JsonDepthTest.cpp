#include "engine/core/JsonDepth.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::jsonNestsWithin;

std::string nested(std::size_t depth, char open = '[', char close = ']') {
    return std::string(depth, open) + std::string(depth, close);
}

TEST(JsonDepth, CountsArraysAndObjectsButNoBracketInAString) {
    struct Case {
        std::string text;
        std::size_t maxDepth;
        bool within;
    };
    const std::vector<Case> cases = {
        {"", 1, true},
        {"5", 0, true},
        {"[]", 1, true},
        {"[]", 0, false},
        {nested(3), 3, true},
        {nested(4), 3, false},
        {R"({"a":{"b":[1]}})", 3, true},
        {R"({"a":{"b":[{}]}})", 3, false},
        // Siblings do not add up: only the depth at one place counts.
        {"[[],[],[[]]]", 3, true},
        // Brackets in strings and keys are text, also after escaped quotes and backslashes.
        {R"(["[[[[", "]]]]"])", 1, true},
        {R"({"[[[[": "x\"[[[[", "y": "\\"})", 1, true},
        {R"(["\\", [[]]])", 2, false},
        // Unbalanced closers never let a later text nest deeper unnoticed.
        {"]]]]" + nested(4), 3, false},
        // A text cut inside a string counts up to the cut.
        {R"([["[[[[)", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(jsonNestsWithin(c.text.data(), c.text.size(), c.maxDepth), c.within);
    }
}

TEST(JsonDepth, AMillionOpeningBracketsAreRefusedAtTheDefaultLimit) {
    EXPECT_TRUE(
        jsonNestsWithin(nested(engine::kMaxJsonNesting).data(), 2 * engine::kMaxJsonNesting));
    for (const char open : {'[', '{'}) {
        const std::string text(1000000, open);
        EXPECT_FALSE(jsonNestsWithin(text.data(), text.size())) << open;
    }
}

}  // namespace
