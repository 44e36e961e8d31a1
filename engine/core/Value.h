#pragma once
// The engine's tagged variant: nothing, a scalar (byte, integer, float, double, boolean), a
// text, or a container of further values. Trees of values carry the loosely typed data of
// property lists, the engine configuration, sprite sheets and scene files.
//
// A value owns its text or container: copies are deep, moves hand the payload over and leave
// the source NONE. The as... conversions follow fixed rules so that a number stored as text
// reads back as a number and a flag stored as text reads back as a flag:
//   - text to integer or byte: leading white space, an optional sign and the digits that
//     follow (0 without digits); the byte keeps the low 8 bits;
//   - text to float or double: utils::atof (at most 7 digits after the point count);
//   - text to boolean: false exactly for "0" and "false";
//   - float and double to integer or byte: truncated toward zero, saturating at the 32-bit
//     limits (NaN gives 0);
//   - to text: a FLOAT with 7 digits after the point, a DOUBLE with 16, a BYTE as the one
//     character, a BOOLEAN as "true" or "false";
//   - containers and NONE convert to 0, false and the empty text.
// No locks: a value and its tree are used by one thread at a time.

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

// Empty containers for readers that must return one by reference where the data has none.
extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

class Value {
  public:
    enum class Type : unsigned int {
        NONE = 0,
        BYTE,
        INTEGER,
        FLOAT,
        DOUBLE,
        BOOLEAN,
        STRING,
        VECTOR,
        MAP,
        INT_KEY_MAP,
    };

    // The shared NONE value.
    static const Value Null;

    Value();
    explicit Value(unsigned char v);
    explicit Value(int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    // A null pointer gives the empty text.
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(std::string&& v);
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    // Each of these first releases the payload when the kind changes.
    Value& operator=(unsigned char v);
    Value& operator=(int v);
    Value& operator=(float v);
    Value& operator=(double v);
    Value& operator=(bool v);
    Value& operator=(const char* v);
    Value& operator=(const std::string& v);
    Value& operator=(std::string&& v);
    Value& operator=(const ValueVector& v);
    Value& operator=(ValueVector&& v);
    Value& operator=(const ValueMap& v);
    Value& operator=(ValueMap&& v);

    // Same kind and equal payload (containers compared element by element).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    unsigned char asByte() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // The held container. Only for a value of that kind: test getType first (asserted).
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    // A multi-line dump of the whole tree: "\n", then scalars as asString and a line end,
    // containers bracketed with one tab of indentation per level.
    std::string getDescription() const;

    // Releases the text or container and becomes NONE.
    void clear();

  private:
    // Becomes an empty value of the given kind unless it already is of that kind.
    void reset(Type type);
    // Deep copy into a value that shares nothing with other.
    void copyFrom(const Value& other);
    void appendDescription(std::string& out, int depth) const;

    union Payload;
    // Becomes a scalar of the given kind holding v.
    template <typename Scalar>
    Value& setScalar(Type type, Scalar Payload::*member, Scalar v);
    // Becomes a text or container of the given kind holding v's contents; v is taken before
    // anything here changes, so it may lie inside this value's own tree.
    template <typename Owned>
    Value& setOwned(Type type, Owned* Payload::*member, Owned&& v);

    union Payload {
        unsigned char byteVal;
        int intVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;           // owned
        ValueVector* vectorVal;        // owned
        ValueMap* mapVal;              // owned
        ValueMapIntKey* intKeyMapVal;  // owned
    };

    Payload _field;
    Type _type;
};

}  // namespace engine
