#pragma once
// A reference-counted text object. Factories (create, createWithFormat, clone) return
// autoreleased objects; the game also keeps string objects as plain members and locals,
// constructed and destroyed directly. Main thread only, like every Ref.

#include <cstdarg>
#include <string>

#include "engine/core/Clonable.h"
#include "engine/core/Ref.h"

namespace engine {

class DataVisitor;

class __String : public Ref, public Clonable {
  public:
    __String() = default;
    explicit __String(const char* text);
    explicit __String(const std::string& text);
    __String(const __String& other);
    ~__String() override = default;

    // Copies the other object's text (count and id stay this object's own).
    __String& operator=(const __String& other);

    // A new autoreleased object holding a copy of text.
    static __String* create(const std::string& text);

    // A new autoreleased object holding the printf-style formatting of the arguments (at most
    // StringUtils::kMaxFormattedLength - 1 characters); empty when it cannot be formatted.
    static __String* createWithFormat(const char* format, ...)
        __attribute__((format(printf, 1, 2)));

    // Replaces the text with the formatting of the arguments. False, text unchanged, when the
    // format buffer cannot be allocated or the format cannot be applied.
    bool initWithFormatAndValist(const char* format, va_list args)
        __attribute__((format(printf, 2, 0)));

    // The text, terminated.
    const char* getCString() const { return _string.c_str(); }

    // strcmp of the text with text (null counts as empty): negative, 0 or positive.
    int compare(const char* text) const;

    // True when object is a string object whose text has the same length and bytes.
    virtual bool isEqual(const Ref* object) const;

    virtual void acceptVisitor(DataVisitor& visitor) const;

    // A new autoreleased object with a copy of the text.
    __String* clone() const override;

  private:
    std::string _string;
};

}  // namespace engine
