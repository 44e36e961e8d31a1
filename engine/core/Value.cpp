/*
 * Implements the tagged variant as a union whose text and container members are heap objects the
 * value owns, with the kind held in _type. Every constructor starts from the zeroed NONE state and
 * then goes through an assignment operator. Assignments go through reset, which keeps the payload
 * when the kind is unchanged and otherwise releases it through clear and allocates an empty one.
 * Copies go through copyFrom into a fresh value, and moves take the union bits and zero the
 * source. The as... readers convert through truncateToInt, textToInt, narrowToFloat and
 * utils::atof.
 */
#include "engine/core/Value.h"

#include <cassert>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <utility>

#include "engine/core/Utils.h"

namespace engine {

// Shared empty containers and the NONE value, so readers can return a reference to the same
// objects.
const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;
const Value Value::Null;

namespace {

// Digits after the point that asString prints: DOUBLE 1.5 becomes "1.5000000000000000".
constexpr int kFloatTextDigits = 7;
constexpr int kDoubleTextDigits = 16;
// Hash maps of values grow before they hold more entries than buckets.
constexpr float kMapMaxLoadFactor = 1.0f;

// Truncation toward zero that stays defined outside the int range: saturates at the limits,
// NaN gives 0.
int truncateToInt(double v) {
    // Example: 2.9 gives 2, -2.9 gives -2 and 1e10 gives INT_MAX. The limits are tested in double,
    // where both are exact, before any cast, because casting an out-of-range double to int is
    // undefined.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// atoi's reading (white space, sign, digits), saturating instead of overflowing.
int textToInt(const std::string& text) {
    // strtol skips leading white space and stops at the first non-digit, so " -42abc" gives -42
    // and "abc" gives 0. "9999999999" ends as INT_MAX, either through these tests or through
    // strtol's own saturation where long is 32 bits.
    long v = strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Narrowing keeps its IEEE meaning for doubles beyond the float range: they become infinite
// rather than undefined.
float narrowToFloat(double v) {
    // Compared in double because a value such as 1e40 has no float to cast to, so it becomes
    // +infinity. NaN fails both tests and is cast as it is.
    if (v > static_cast<double>(FLT_MAX)) return std::numeric_limits<float>::infinity();
    if (v < -static_cast<double>(FLT_MAX)) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

template <typename Number>
std::string fixedText(Number v, int digits) {
    std::ostringstream out;
    // The classic locale keeps the point a '.' and adds no digit grouping whatever the global
    // locale is, so printed numbers read back through utils::atof.
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(digits) << v;
    return out.str();
}

// These overloads let the generic map printer in appendDescription write string keys as they are
// and int keys as decimal text.
const std::string& keyText(const std::string& key) { return key; }
std::string keyText(int key) { return std::to_string(key); }

}  // namespace

// Every other constructor delegates here first, because the assignment operators they call read
// _type and may clear the payload, so both must already be NONE.
Value::Value() : _type(Type::NONE) { memset(&_field, 0, sizeof(_field)); }

Value::Value(unsigned char v) : Value() { *this = v; }
Value::Value(int v) : Value() { *this = v; }
Value::Value(float v) : Value() { *this = v; }
Value::Value(double v) : Value() { *this = v; }
Value::Value(bool v) : Value() { *this = v; }
Value::Value(const char* v) : Value() { *this = v; }
Value::Value(const std::string& v) : Value() { *this = v; }
Value::Value(std::string&& v) : Value() { *this = std::move(v); }
Value::Value(const ValueVector& v) : Value() { *this = v; }
Value::Value(ValueVector&& v) : Value() { *this = std::move(v); }
Value::Value(const ValueMap& v) : Value() { *this = v; }
Value::Value(ValueMap&& v) : Value() { *this = std::move(v); }

Value::Value(const Value& other) : Value() { copyFrom(other); }

// Takes the union bits as they are, then zeroes the source so that its destructor frees nothing;
// the pointer now belongs to this value.
Value::Value(Value&& other) noexcept : _field(other._field), _type(other._type) {
    memset(&other._field, 0, sizeof(other._field));
    other._type = Type::NONE;
}

Value::~Value() { clear(); }

Value& Value::operator=(const Value& other) {
    if (this == &other) return *this;
    // Copy first, then take the copy: other may live inside this value's own tree, which
    // changing this value would destroy.
    Value copy;
    copy.copyFrom(other);
    return *this = std::move(copy);
}

void Value::copyFrom(const Value& other) {
    // Both callers pass a fresh NONE value, so reset allocates an empty text or container of
    // other's kind for the cases below to fill. Nested values are copied through their own copy
    // constructor.
    reset(other._type);
    switch (other._type) {
        case Type::STRING:
            *_field.strVal = *other._field.strVal;
            break;
        case Type::VECTOR:
            *_field.vectorVal = *other._field.vectorVal;
            break;
        case Type::MAP:
            // The load factor is set before the entries arrive, so the copy grows by the same rule
            // as the source.
            _field.mapVal->max_load_factor(other._field.mapVal->max_load_factor());
            *_field.mapVal = *other._field.mapVal;
            break;
        case Type::INT_KEY_MAP:
            _field.intKeyMapVal->max_load_factor(other._field.intKeyMapVal->max_load_factor());
            *_field.intKeyMapVal = *other._field.intKeyMapVal;
            break;
        default:
            // Scalars and NONE own nothing: the payload bits are the whole value.
            _field = other._field;
            break;
    }
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    // Take other's payload before releasing our own: other may live inside this value's own
    // tree, which the release destroys.
    Value taken(std::move(other));
    // The old payload is released only after taken holds other's, and after the swaps taken is
    // NONE. Example: v = std::move(v.asValueMap()["k"]) takes the child first and then deletes the
    // map that held it.
    clear();
    std::swap(_field, taken._field);
    std::swap(_type, taken._type);
    return *this;
}

template <typename Scalar>
Value& Value::setScalar(Type type, Scalar Payload::*member, Scalar v) {
    // When the kind already matches, reset does nothing and the member is overwritten. Otherwise
    // the old payload is released first, so turning a STRING into an INTEGER frees the string.
    reset(type);
    _field.*member = v;
    return *this;
}

Value& Value::operator=(unsigned char v) { return setScalar(Type::BYTE, &Payload::byteVal, v); }
Value& Value::operator=(int v) { return setScalar(Type::INTEGER, &Payload::intVal, v); }
Value& Value::operator=(float v) { return setScalar(Type::FLOAT, &Payload::floatVal, v); }
Value& Value::operator=(double v) { return setScalar(Type::DOUBLE, &Payload::doubleVal, v); }
Value& Value::operator=(bool v) { return setScalar(Type::BOOLEAN, &Payload::boolVal, v); }

Value& Value::operator=(const char* v) { return *this = std::string(v ? v : ""); }

// The container and text assignments copy before changing this value: the source may lie
// inside this value's own tree.

Value& Value::operator=(const std::string& v) { return *this = std::string(v); }

template <typename Owned>
Value& Value::setOwned(Type type, Owned* Payload::*member, Owned&& v) {
    // v is moved out before reset runs. When the kind is unchanged, reset keeps the existing
    // object and the contents are move-assigned into it.
    Owned taken(std::move(v));
    reset(type);
    *(_field.*member) = std::move(taken);
    return *this;
}

Value& Value::operator=(std::string&& v) {
    return setOwned(Type::STRING, &Payload::strVal, std::move(v));
}

Value& Value::operator=(const ValueVector& v) {
    // Assigning this value's own vector skips the copy. Any other vector, including one nested
    // deeper in this tree, is copied first and then moved in through setOwned.
    if (_type == Type::VECTOR && _field.vectorVal == &v) return *this;
    return *this = ValueVector(v);
}

Value& Value::operator=(ValueVector&& v) {
    return setOwned(Type::VECTOR, &Payload::vectorVal, std::move(v));
}

Value& Value::operator=(const ValueMap& v) {
    if (_type == Type::MAP && _field.mapVal == &v) return *this;
    return *this = ValueMap(v);
}

Value& Value::operator=(ValueMap&& v) {
    // Moving this value's own map into itself changes nothing.
    if (_type == Type::MAP && _field.mapVal == &v) return *this;
    setOwned(Type::MAP, &Payload::mapVal, std::move(v));
    // Set after the move, so a map taken from elsewhere follows the same growth rule as maps made
    // by reset.
    _field.mapVal->max_load_factor(kMapMaxLoadFactor);
    return *this;
}

bool Value::operator==(const Value& other) const {
    // Identity is checked first, so a FLOAT or DOUBLE holding NaN equals itself but not a separate
    // NaN value, since NaN compares unequal in the switch.
    if (this == &other) return true;
    if (_type != other._type) return false;
    switch (_type) {
        case Type::NONE:
            return true;
        case Type::BYTE:
            return _field.byteVal == other._field.byteVal;
        case Type::INTEGER:
            return _field.intVal == other._field.intVal;
        case Type::FLOAT:
            return _field.floatVal == other._field.floatVal;
        case Type::DOUBLE:
            return _field.doubleVal == other._field.doubleVal;
        case Type::BOOLEAN:
            return _field.boolVal == other._field.boolVal;
        case Type::STRING:
            return *_field.strVal == *other._field.strVal;
        case Type::VECTOR:
            // Vectors compare in order and maps by their keys and values, each element through
            // this operator.
            return *_field.vectorVal == *other._field.vectorVal;
        case Type::MAP:
            return *_field.mapVal == *other._field.mapVal;
        case Type::INT_KEY_MAP:
            return *_field.intKeyMapVal == *other._field.intKeyMapVal;
    }
    // Reached only for a _type outside the enumerators.
    return false;
}

unsigned char Value::asByte() const {
    // Every kind goes through the integer reading and keeps its low 8 bits.
    if (_type == Type::BYTE) return _field.byteVal;
    // Example: INTEGER 300 gives 44, -1 gives 255, DOUBLE 3.9 gives 3 and the text "260" gives 4.
    return static_cast<unsigned char>(static_cast<unsigned int>(asInt()) & 0xFFu);
}

int Value::asInt() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return _field.intVal;
        case Type::FLOAT:
            return truncateToInt(_field.floatVal);
        case Type::DOUBLE:
            return truncateToInt(_field.doubleVal);
        case Type::BOOLEAN:
            return _field.boolVal ? 1 : 0;
        case Type::STRING:
            return textToInt(*_field.strVal);
        default:
            return 0;
    }
}

float Value::asFloat() const {
    switch (_type) {
        case Type::FLOAT:
            return _field.floatVal;
        default:
            // Every other kind goes through the double reading, so DOUBLE 1e40 and the text "1e40"
            // both give +infinity.
            return narrowToFloat(asDouble());
    }
}

double Value::asDouble() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return _field.intVal;
        case Type::FLOAT:
            return _field.floatVal;
        case Type::DOUBLE:
            return _field.doubleVal;
        case Type::BOOLEAN:
            return _field.boolVal ? 1.0 : 0.0;
        case Type::STRING:
            // utils::atof reads "0.123456789" as 0.1234567.
            return utils::atof(_field.strVal->c_str());
        default:
            return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal != 0;
        case Type::INTEGER:
            return _field.intVal != 0;
        case Type::FLOAT:
            return _field.floatVal != 0.0f;
        case Type::DOUBLE:
            return _field.doubleVal != 0.0;
        case Type::BOOLEAN:
            return _field.boolVal;
        case Type::STRING:
            // Only these two exact texts are false, so the empty text, "FALSE" and "0.0" are all
            // true.
            return *_field.strVal != "0" && *_field.strVal != "false";
        default:
            return false;
    }
}

std::string Value::asString() const {
    switch (_type) {
        case Type::BYTE:
            // The result is one character holding the byte's value, so BYTE 0 gives a
            // one-character text holding NUL rather than the empty text.
            return std::string(1, static_cast<char>(_field.byteVal));
        case Type::INTEGER:
            return std::to_string(_field.intVal);
        case Type::FLOAT:
            // Example: FLOAT 0.1f prints as "0.1000000" and 2.5f as "2.5000000".
            return fixedText(_field.floatVal, kFloatTextDigits);
        case Type::DOUBLE:
            return fixedText(_field.doubleVal, kDoubleTextDigits);
        case Type::BOOLEAN:
            return _field.boolVal ? "true" : "false";
        case Type::STRING:
            return *_field.strVal;
        default:
            return std::string();
    }
}

// The writable accessors share the const ones' checks; the value itself is not const.
ValueVector& Value::asValueVector() {
    return const_cast<ValueVector&>(static_cast<const Value&>(*this).asValueVector());
}

const ValueVector& Value::asValueVector() const {
    assert(_type == Type::VECTOR);
    return *_field.vectorVal;
}

ValueMap& Value::asValueMap() {
    return const_cast<ValueMap&>(static_cast<const Value&>(*this).asValueMap());
}

const ValueMap& Value::asValueMap() const {
    assert(_type == Type::MAP);
    return *_field.mapVal;
}

ValueMapIntKey& Value::asIntKeyMap() {
    return const_cast<ValueMapIntKey&>(static_cast<const Value&>(*this).asIntKeyMap());
}

const ValueMapIntKey& Value::asIntKeyMap() const {
    assert(_type == Type::INT_KEY_MAP);
    return *_field.intKeyMapVal;
}

std::string Value::getDescription() const {
    std::string out = "\n";
    appendDescription(out, 0);
    return out;
}

void Value::appendDescription(std::string& out, int depth) const {
    // indent places this container's brackets and innerIndent its entries one tab deeper. The
    // lambda serves both map kinds and prints their keys through keyText.
    const std::string indent(static_cast<size_t>(depth), '\t');
    const std::string innerIndent = indent + '\t';
    auto appendEntries = [&](const auto& map) {
        for (const auto& entry : map) {
            out += innerIndent + keyText(entry.first) + ": ";
            entry.second.appendDescription(out, depth + 1);
        }
    };
    switch (_type) {
        case Type::VECTOR: {
            // A nested container starts on its own line after the parent's "key: " prefix.
            // Example: the vector [1, [2]] at depth 0 gives "[\n\t0: 1\n\t1: \n\t[\n\t\t0:
            // 2\n\t]\n]\n".
            if (depth > 0) out += '\n';
            out += indent + "[\n";
            int index = 0;
            for (const Value& element : *_field.vectorVal) {
                out += innerIndent + std::to_string(index++) + ": ";
                element.appendDescription(out, depth + 1);
            }
            out += indent + "]\n";
            break;
        }
        case Type::MAP:
        case Type::INT_KEY_MAP:
            if (depth > 0) out += '\n';
            out += indent + "{\n";
            // Map entries print in the hash map's iteration order, which is not sorted.
            if (_type == Type::MAP)
                appendEntries(*_field.mapVal);
            else
                appendEntries(*_field.intKeyMapVal);
            out += indent + "}\n";
            break;
        default:
            // Scalars, texts and NONE print through asString, so NONE gives an empty line.
            out += asString() + '\n';
            break;
    }
}

void Value::clear() {
    // Only the heap-held kinds own memory; scalars and NONE have nothing to release.
    switch (_type) {
        case Type::STRING:
            delete _field.strVal;
            break;
        case Type::VECTOR:
            delete _field.vectorVal;
            break;
        case Type::MAP:
            delete _field.mapVal;
            break;
        case Type::INT_KEY_MAP:
            delete _field.intKeyMapVal;
            break;
        default:
            break;
    }
    // Zeroing the union and returning to NONE stops the destructor and later assignments from
    // releasing the pointer a second time.
    memset(&_field, 0, sizeof(_field));
    _type = Type::NONE;
}

void Value::reset(Type type) {
    // For the same kind the existing payload is kept, so a STRING given a new text reuses its
    // std::string object, which the caller then overwrites.
    if (_type == type) return;
    clear();
    switch (type) {
        case Type::STRING:
            _field.strVal = new std::string();
            break;
        case Type::VECTOR:
            _field.vectorVal = new ValueVector();
            break;
        case Type::MAP:
            _field.mapVal = new ValueMap();
            // copyFrom replaces this with the source map's factor right afterwards.
            _field.mapVal->max_load_factor(kMapMaxLoadFactor);
            break;
        case Type::INT_KEY_MAP:
            _field.intKeyMapVal = new ValueMapIntKey();
            _field.intKeyMapVal->max_load_factor(kMapMaxLoadFactor);
            break;
        default:
            break;
    }
    // The type is set last. If an allocation above throws, the value stays NONE with a zeroed
    // payload.
    _type = type;
}

}  // namespace engine
