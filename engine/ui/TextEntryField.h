#pragma once
// The platform-neutral text field behind an edit box while it edits: the text, a composing
// (marked) run from an input method, the begin / end state machine with its should-begin and
// should-end questions, the change check against a maximum length counted in UTF-16 units,
// the keyboard type acting as a character filter, and a secure mode that hides the text from
// the clipboard. A platform backend draws it and feeds it keys; tests feed it directly.
//
// The caret is always at the end: the field accepts appended text, backspace, return and
// paste, which is all a game login box needs.
//
// Main thread only. The text is never logged.

#include <cstddef>
#include <string>

#include "engine/core/Geometry.h"

namespace engine {
namespace ui {

class TextEntryField;

// What the field asks and tells its owner. Every operation has a neutral default.
class TextEntryListener {
  public:
    virtual ~TextEntryListener() = default;
    virtual bool textEntryShouldBeginEditing(TextEntryField*) { return true; }
    virtual void textEntryDidBeginEditing(TextEntryField*) {}
    virtual bool textEntryShouldEndEditing(TextEntryField*) { return true; }
    virtual void textEntryDidEndEditing(TextEntryField*, const std::string& text) { (void)text; }
    virtual void textEntryChanged(TextEntryField*, const std::string& text) { (void)text; }
    // The composing run changed; the text did not.
    virtual void textEntryMarkedTextChanged(TextEntryField*) {}
};

class TextEntryField {
  public:
    enum class KeyboardType { DEFAULT, EMAIL_ADDRESS, DECIMAL_PAD, PHONE_PAD, URL };

    // The object replacement character, which input methods may leave in the text.
    static constexpr const char* kObjectReplacement = "\xEF\xBF\xBC";

    explicit TextEntryField(TextEntryListener* listener) : _listener(listener) {}

    // ---- Settings -------------------------------------------------------------------------
    void setMultiLine(bool multiLine) { _multiLine = multiLine; }
    bool isMultiLine() const { return _multiLine; }
    // Once secure, always secure: no setting makes a password field show its text again.
    void makeSecure() { _secure = true; }
    bool isSecure() const { return _secure; }
    void setKeyboardType(KeyboardType type) { _keyboardType = type; }
    KeyboardType getKeyboardType() const { return _keyboardType; }
    // Negative: unlimited.
    void setMaxLength(int maxLength) { _maxLength = maxLength; }
    int getMaxLength() const { return _maxLength; }
    // Where the field is shown, in pixels of the drawable with the origin top left; empty
    // until its owner has been drawn.
    void setScreenFrame(const Rect& frame) { _screenFrame = frame; }
    const Rect& getScreenFrame() const { return _screenFrame; }

    // ---- Text -----------------------------------------------------------------------------
    // The committed text with every U+FFFC removed; the composing run is not part of it.
    std::string getText() const;
    // Replaces the text without any change check or notification (the program's own text).
    void setText(const std::string& text);
    const std::string& getMarkedText() const { return _marked; }
    // What the overlay shows: the text (one dot per character when secure), then the
    // composing run.
    std::string displayText() const;
    // What a copy puts on the clipboard: nothing from a secure field.
    std::string copyText() const;

    // ---- Editing --------------------------------------------------------------------------
    bool isEditing() const { return _editing; }
    // Asks should-begin; when allowed, starts editing and reports did-begin. True when the
    // field edits afterwards.
    bool beginEditing();
    // Asks should-end; when allowed, stops editing and reports did-end with the text. True
    // when the field no longer edits afterwards.
    bool endEditing();

    // Typed or committed text. Characters the keyboard type does not allow are dropped; the
    // rest is appended only when the change check accepts it whole. A line break in a
    // single-line field is the return key. True when something was appended.
    bool insertText(const std::string& utf8);
    // Pasted text: the same checks as typing, line breaks of a single-line field dropped.
    bool paste(const std::string& utf8);
    // Removes the composing run when there is one, else the last character.
    void deleteBackward();
    // Return: ends a single-line field, inserts a line break in a multi-line one.
    void pressReturn();
    // The input method's composing run; nothing is checked or reported while it lasts.
    void setMarkedText(const std::string& utf8);
    // Commits the composing run as typed text.
    void unmarkText();

    // Whether replacing length units at location (UTF-16 units) by replacementUnits units
    // keeps the text within the maximum length.
    bool shouldChange(size_t location, size_t length, size_t replacementUnits) const;

  private:
    std::string filter(const std::string& utf8) const;
    // After a change: cuts an over-long text at the last whole code point within the maximum,
    // then reports the change.
    void afterChange();

    TextEntryListener* _listener;  // not owned
    std::string _text;
    std::string _marked;
    bool _editing = false;
    bool _multiLine = false;
    bool _secure = false;
    KeyboardType _keyboardType = KeyboardType::DEFAULT;
    int _maxLength = -1;
    Rect _screenFrame;
};

// UTF-16 units of a UTF-8 text (four-byte sequences count two). Malformed bytes count one.
size_t utf16Length(const std::string& utf8);
// The longest prefix of utf8 that is at most units UTF-16 units and ends on a whole code
// point (a surrogate pair is never split).
std::string utf16Prefix(const std::string& utf8, size_t units);

}  // namespace ui
}  // namespace engine
