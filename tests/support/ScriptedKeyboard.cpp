/*
 * Forwards each method to one TextResponder entry point and returns the keyboard, so calls chain.
 * Only type() does work of its own: it splits the string into characters by their UTF-8 lead
 * bytes.
 */
#include "tests/support/ScriptedKeyboard.h"

#include "engine/ui/TextInputHost.h"

namespace test_support {

namespace responder = engine::ui::TextResponder;

ScriptedKeyboard& ScriptedKeyboard::type(const std::string& utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length: 0xF0 and up is 4, 0xE0 is 3, 0xC0 is 2, anything else is
        // 1. "密" leads with 0xE5 and so takes 3 bytes. A stray continuation byte becomes a key of
        // its own.
        size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A character cut short at the end of the string is sent with the bytes left.
        if (i + n > utf8.size()) n = utf8.size() - i;
        const std::string key = utf8.substr(i, n);
        // A newline is sent as Return, as enter() sends it, not as inserted text.
        if (key == "\n") {
            responder::insertReturn();
        } else {
            responder::insertText(key);
        }
        i += n;
    }
    return *this;
}

ScriptedKeyboard& ScriptedKeyboard::compose(const std::string& utf8) {
    responder::setMarkedText(utf8);
    return *this;
}

ScriptedKeyboard& ScriptedKeyboard::commit() {
    responder::unmarkText();
    return *this;
}

ScriptedKeyboard& ScriptedKeyboard::backspace() {
    responder::deleteBackward();
    return *this;
}

ScriptedKeyboard& ScriptedKeyboard::enter() {
    responder::insertReturn();
    return *this;
}

ScriptedKeyboard& ScriptedKeyboard::paste(const std::string& utf8) {
    responder::paste(utf8);
    return *this;
}

}  // namespace test_support
