/*
 * Pins the behaviour of Value over its kinds (none, byte, integer, float, double, boolean, string,
 * vector and map): how each kind converts through every accessor, which kind each constructor and
 * assignment sets, how out-of-range numbers clamp or narrow, and how copies, moves and assignment
 * from inside its own tree behave. It also checks map indexing, the shared empty constants and the
 * tab-indented description dump.
 */
#include "engine/core/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using Type = engine::Value::Type;

// One row of expected results per accessor; asFloat has no column because it is checked against
// asDouble narrowed to float.
struct Conversion {
    const char* name;
    Value value;
    unsigned char asByte;
    int asInt;
    double asDouble;
    bool asBool;
    std::string asString;
};

TEST(Value, ConvertsEveryKindByTheConversionTable) {
    // asByte keeps the low eight bits of the integer result: 300 gives 44 (300 - 256), -7 gives
    // 249, -1.7 truncates to -1 and gives 255, and 258.9 truncates to 258 and gives 2. Text reads
    // its leading number, so "12abc" gives 12 and "  -42" gives -42 and byte 214.
    const Conversion cases[] = {
        {"none", Value(), 0, 0, 0.0, false, ""},
        {"byte 65", Value(static_cast<unsigned char>(65)), 65, 65, 65.0, true, "A"},
        {"byte 0", Value(static_cast<unsigned char>(0)), 0, 0, 0.0, false, std::string(1, '\0')},
        {"byte 200", Value(static_cast<unsigned char>(200)), 200, 200, 200.0, true, "\xC8"},
        {"integer -7", Value(-7), 249, -7, -7.0, true, "-7"},
        {"integer 300", Value(300), 44, 300, 300.0, true, "300"},
        {"integer 0", Value(0), 0, 0, 0.0, false, "0"},
        {"float 1.5", Value(1.5f), 1, 1, 1.5, true, "1.5000000"},
        {"float -1.7", Value(-1.7f), 255, -1, static_cast<double>(-1.7f), true, "-1.7000000"},
        {"float 0", Value(0.0f), 0, 0, 0.0, false, "0.0000000"},
        {"double 0.5", Value(0.5), 0, 0, 0.5, true, "0.5000000000000000"},
        {"double 2.99", Value(2.99), 2, 2, 2.99, true, "2.9900000000000002"},
        {"double 258.9", Value(258.9), 2, 258, 258.9, true, "258.8999999999999773"},
        {"boolean true", Value(true), 1, 1, 1.0, true, "true"},
        {"boolean false", Value(false), 0, 0, 0.0, false, "false"},
        {"text 12abc", Value("12abc"), 12, 12, 12.0, true, "12abc"},
        {"text abc", Value("abc"), 0, 0, 0.0, true, "abc"},
        {"text 300", Value("300"), 44, 300, 300.0, true, "300"},
        {"text  -42 with blanks", Value("  -42"), 214, -42, -42.0, true, "  -42"},
        {"text 0", Value("0"), 0, 0, 0.0, false, "0"},
        {"text false", Value("false"), 0, 0, 0.0, false, "false"},
        {"text FALSE", Value("FALSE"), 0, 0, 0.0, true, "FALSE"},
        {"text no", Value("no"), 0, 0, 0.0, true, "no"},
        {"text 00", Value("00"), 0, 0, 0.0, true, "00"},
        {"empty text", Value(""), 0, 0, 0.0, true, ""},
        {"null pointer", Value(static_cast<const char*>(nullptr)), 0, 0, 0.0, true, ""},
        {"std::string 2.5", Value(std::string("2.5")), 2, 2, 2.5, true, "2.5"},
        {"vector", Value(ValueVector{Value(1)}), 0, 0, 0.0, false, ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), 0, 0, 0.0, false, ""},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asByte(), c.asByte);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
        // Text is false only when it is exactly "0" or "false"; "FALSE", "no", "00", empty text
        // and a null pointer are true, while none, vector and map are false.
        EXPECT_EQ(c.value.asBool(), c.asBool);
        // A byte becomes a one-character string, even when it is zero; floats print seven decimals
        // and doubles sixteen, so 2.99 and 258.9 show their binary error.
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(Value, ConstructorsSetTheirKind) {
    const std::pair<Value, Type> cases[] = {
        {Value(), Type::NONE},
        {Value(static_cast<unsigned char>(1)), Type::BYTE},
        {Value(1), Type::INTEGER},
        {Value(1.0f), Type::FLOAT},
        {Value(1.0), Type::DOUBLE},
        {Value(true), Type::BOOLEAN},
        {Value("x"), Type::STRING},
        {Value(static_cast<const char*>(nullptr)), Type::STRING},
        {Value(std::string("x")), Type::STRING},
        {Value(ValueVector()), Type::VECTOR},
        {Value(ValueMap()), Type::MAP},
    };
    for (const auto& [value, type] : cases) EXPECT_EQ(value.getType(), type);
    // This check fixes the number of INT_KEY_MAP, so inserting a kind before it fails the test.
    EXPECT_EQ(static_cast<unsigned int>(Type::INT_KEY_MAP), 9u);
}

TEST(Value, TextReadsAtMostSevenDigitsAfterThePoint) {
    // Text keeps seven digits after the point and drops the rest: "3.14159265" reads as 3.1415926,
    // and "-0.99999999" stays -0.9999999 instead of rounding to -1.
    EXPECT_EQ(Value("3.14159265").asFloat(), 3.1415926f);
    EXPECT_DOUBLE_EQ(Value("1.123456789").asDouble(), 1.1234567);
    EXPECT_DOUBLE_EQ(Value("-0.99999999").asDouble(), -0.9999999);
}

TEST(Value, FloatToIntegerSaturatesOutsideTheIntegerRange) {
    // Numbers beyond int range, infinities included, clamp to INT_MAX or INT_MIN, NaN gives 0, the
    // exact limits pass unchanged, and long numeric text clamps the same way.
    const std::pair<Value, int> cases[] = {
        {Value(3e9f), INT_MAX},
        {Value(-3e9f), INT_MIN},
        {Value(1e300), INT_MAX},
        {Value(-1e300), INT_MIN},
        {Value(std::numeric_limits<double>::infinity()), INT_MAX},
        {Value(-std::numeric_limits<float>::infinity()), INT_MIN},
        {Value(std::numeric_limits<double>::quiet_NaN()), 0},
        {Value(2147483647.0), INT_MAX},
        {Value(-2147483648.0), INT_MIN},
        {Value("99999999999"), INT_MAX},
        {Value("-99999999999"), INT_MIN},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.asString());
        EXPECT_EQ(value.asInt(), expected);
        // asByte is the low byte of the clamped integer: 255 for INT_MAX, 0 for INT_MIN.
        EXPECT_EQ(value.asByte(), static_cast<unsigned char>(expected & 0xFF));
    }
}

TEST(Value, DoubleBeyondTheFloatRangeNarrowsToInfinity) {
    // Doubles beyond the float range become infinity of the same sign, and so does text; 1e30 fits
    // and converts normally.
    EXPECT_EQ(Value(1e300).asFloat(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Value(-1e300).asFloat(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(Value("1e39").asFloat(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Value(1e30).asFloat(), 1e30f);
}

TEST(Value, MovedFromValueIsNone) {
    Value source(ValueMap{{"k", Value("v")}});
    Value moved(std::move(source));
    // A moved-from Value is left as NONE and answers like an empty one; move assignment leaves its
    // source the same way.
    EXPECT_EQ(source.getType(), Type::NONE);
    EXPECT_EQ(source.asInt(), 0);
    EXPECT_FALSE(source.asBool());
    EXPECT_EQ(source.asString(), "");
    EXPECT_EQ(moved.asValueMap().at("k").asString(), "v");

    Value target("old");
    target = std::move(moved);
    EXPECT_EQ(moved.getType(), Type::NONE);
    EXPECT_EQ(target.getType(), Type::MAP);
}

TEST(Value, CopiesAreDeep) {
    Value map(ValueMap{{"list", Value(ValueVector{Value(1), Value(2)})}});
    Value copy(map);
    // Changes made through the copy's nested vector and map must not reach the original, so
    // containers are copied all the way down.
    copy.asValueMap()["list"].asValueVector()[0] = 9;
    copy.asValueMap()["added"] = Value(true);
    EXPECT_EQ(map.asValueMap().size(), 1u);
    EXPECT_EQ(map.asValueMap().at("list").asValueVector()[0].asInt(), 1);

    Value assigned;
    assigned = map;
    assigned.asValueMap().clear();
    EXPECT_EQ(map.asValueMap().size(), 1u);
    // Equality compares whole trees, so a freshly built tree with the same contents equals map.
    EXPECT_EQ(map, Value(ValueMap{{"list", Value(ValueVector{Value(1), Value(2)})}}));
}

TEST(Value, AssigningAPartOfItsOwnTreeKeepsThatPart) {
    Value tree(ValueVector{Value(ValueVector{Value("inner")})});
    // The source is an element inside tree itself, so assignment must take the new contents before
    // the old tree is destroyed, or it would read from freed storage.
    tree = tree.asValueVector()[0];
    ASSERT_EQ(tree.getType(), Type::VECTOR);
    EXPECT_EQ(tree.asValueVector()[0].asString(), "inner");

    tree = tree.asValueVector()[0];
    EXPECT_EQ(tree.asString(), "inner");

    Value self("same");
    const Value& alias = self;
    // Assigning a Value to itself through a reference leaves it unchanged.
    self = alias;
    EXPECT_EQ(self.asString(), "same");

    Value outer(ValueMap{{"m", Value(ValueMap{{"x", Value(1)}})}});
    // The right side here is a ValueMap inside outer rather than a Value, and the same rule holds.
    outer = outer.asValueMap()["m"].asValueMap();
    EXPECT_EQ(outer.asValueMap().at("x").asInt(), 1);
}

TEST(Value, MoveAssigningAPartOfItsOwnTreeKeepsThatPart) {
    Value tree(ValueVector{Value(ValueVector{Value("inner")}), Value(2)});
    // Moving from a child keeps only that child: the sibling 2 is gone, so the size is 1.
    tree = std::move(tree.asValueVector()[0]);
    ASSERT_EQ(tree.getType(), Type::VECTOR);
    ASSERT_EQ(tree.asValueVector().size(), 1u);
    EXPECT_EQ(tree.asValueVector()[0].asString(), "inner");

    tree = std::move(tree.asValueVector()[0]);
    EXPECT_EQ(tree.asString(), "inner");

    Value root(ValueMap{{"root", Value(ValueMap{{"x", Value(1)}})}});
    root = std::move(root.asValueMap()["root"]);
    ASSERT_EQ(root.getType(), Type::MAP);
    EXPECT_EQ(root.asValueMap().at("x").asInt(), 1);
}

TEST(Value, MoveAssigningAContainerFromItsOwnTreeKeepsItsContents) {
    Value tree(ValueVector{Value(ValueVector{Value("inner")}), Value(2)});
    // Moving a container out of a nested Value, or out of tree itself, must still leave its
    // elements in the result.
    tree = std::move(tree.asValueVector()[0].asValueVector());
    ASSERT_EQ(tree.getType(), Type::VECTOR);
    ASSERT_EQ(tree.asValueVector().size(), 1u);
    EXPECT_EQ(tree.asValueVector()[0].asString(), "inner");

    tree = std::move(tree.asValueVector());
    ASSERT_EQ(tree.asValueVector().size(), 1u);
    EXPECT_EQ(tree.asValueVector()[0].asString(), "inner");

    Value root(ValueMap{{"root", Value(ValueMap{{"x", Value(1)}})}});
    root = std::move(root.asValueMap()["root"].asValueMap());
    ASSERT_EQ(root.getType(), Type::MAP);
    EXPECT_EQ(root.asValueMap().at("x").asInt(), 1);
    // The moved-in map keeps a maximum load factor of 1.0.
    EXPECT_EQ(root.asValueMap().max_load_factor(), 1.0f);
}

TEST(Value, TypedAssignmentReplacesTheKind) {
    Value value(ValueMap{{"a", Value(1)}});
    // Assigning a typed value replaces the kind and discards the old map; clear() brings the value
    // back to null.
    value = 2.5f;
    EXPECT_EQ(value.getType(), Type::FLOAT);
    EXPECT_EQ(value.asFloat(), 2.5f);
    value = static_cast<unsigned char>(3);
    EXPECT_EQ(value.getType(), Type::BYTE);
    value = true;
    EXPECT_EQ(value.getType(), Type::BOOLEAN);
    value = "text";
    EXPECT_EQ(value.getType(), Type::STRING);
    value = ValueVector{Value(1)};
    EXPECT_EQ(value.getType(), Type::VECTOR);
    value.clear();
    EXPECT_TRUE(value.isNull());
}

TEST(Value, MapIndexingAddsNoneUnderAnAbsentKey) {
    ValueMap map;
    // operator[] on a ValueMap inserts a NONE entry under a missing key, so the size grows to 1.
    EXPECT_EQ(map["absent"].getType(), Type::NONE);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.max_load_factor(), 1.0f);
}

TEST(Value, SharedEmptyConstants) {
    // The shared null Value and the shared empty vector and maps must stay empty.
    EXPECT_TRUE(Value::Null.isNull());
    EXPECT_TRUE(engine::ValueVectorNull.empty());
    EXPECT_TRUE(engine::ValueMapNull.empty());
    EXPECT_TRUE(engine::ValueMapIntKeyNull.empty());
}

TEST(Value, DescriptionDumpsTheTreeWithTabIndentation) {
    // Every dump starts and ends with a newline; containers open and close on their own lines,
    // each child is written as index or key, a colon and its value, one tab deeper per level, and
    // a nested container starts on the line after its label.
    const std::pair<Value, std::string> cases[] = {
        {Value(), "\n\n"},
        {Value(7), "\n7\n"},
        {Value(ValueVector()), "\n[\n]\n"},
        {Value(ValueMap{{"a", Value(1)}}), "\n{\n\ta: 1\n}\n"},
        {Value(ValueVector{Value(ValueVector())}), "\n[\n\t0: \n\t[\n\t]\n]\n"},
        {Value(ValueVector{Value("x"), Value(ValueMap{{"k", Value(true)}})}),
         "\n[\n\t0: x\n\t1: \n\t{\n\t\tk: true\n\t}\n]\n"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(value.getDescription(), expected);
}

}  // namespace
