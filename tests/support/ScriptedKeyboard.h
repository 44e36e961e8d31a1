#pragma once
// A keyboard for tests: it sends what a person and an input method would through the
// first-responder slot, the same entry points a platform uses. Keys reach the text field
// holding the slot, and nothing when none does.
//
//   ScriptedKeyboard keys;
//   keys.type("abc").compose("mi").compose("密码").commit().backspace().enter();

#include <string>

namespace test_support {

class ScriptedKeyboard {
  public:
    // Each UTF-8 character as its own key press.
    ScriptedKeyboard& type(const std::string& utf8);
    // The input method's composing run, replacing the previous one.
    ScriptedKeyboard& compose(const std::string& utf8);
    // Commits the composing run.
    ScriptedKeyboard& commit();
    ScriptedKeyboard& backspace();
    ScriptedKeyboard& enter();
    // Ctrl+V with utf8 on the clipboard.
    ScriptedKeyboard& paste(const std::string& utf8);
};

}  // namespace test_support
