/*
 * Implements a reference-counted text object over a std::string. The constructors and assignment
 * copy text in. The factories create with new and hand the object to autorelease. Comparison,
 * equality, visiting and cloning read the stored text.
 */
#include "engine/core/__String.h"

#include <cstring>

#include "engine/core/DataVisitor.h"
#include "engine/core/StringUtils.h"

namespace engine {

// std::string cannot be built from a null pointer, so a null text becomes the empty text.
__String::__String(const char* text) : _string(text ? text : "") {}

__String::__String(const std::string& text) : _string(text) {}

__String::__String(const __String& other) : Ref(other), Clonable(other), _string(other._string) {}

__String& __String::operator=(const __String& other) {
    // Only the text is copied; the self check skips a needless copy onto itself.
    if (this != &other) _string = other._string;
    return *this;
}

__String* __String::create(const std::string& text) {
    auto* object = new __String(text);
    object->autorelease();
    return object;
}

__String* __String::createWithFormat(const char* format, ...) {
    auto* object = new __String();
    va_list args;
    va_start(args, format);
    // A text that cannot be formatted leaves the new object empty.
    object->initWithFormatAndValist(format, args);
    va_end(args);
    object->autorelease();
    return object;
}

bool __String::initWithFormatAndValist(const char* format, va_list args) {
    return StringUtils::formatWithArgs(format, args, _string);
}

// A null argument compares as empty, so compare(nullptr) on an empty object returns 0.
int __String::compare(const char* text) const { return strcmp(_string.c_str(), text ? text : ""); }

bool __String::isEqual(const Ref* object) const {
    // The cast yields null for a null object or one of another type, and both compare unequal.
    const auto* other = dynamic_cast<const __String*>(object);
    return other && other->_string == _string;
}

void __String::acceptVisitor(DataVisitor& visitor) const { visitor.visit(this); }

// Going through create makes the copy autoreleased, like every factory result.
__String* __String::clone() const { return create(_string); }

}  // namespace engine
