#pragma once
// Keyboard and text input of the Linux view for the engine's text fields.
//
// - The on-screen keyboard is simulated: when something takes the first-responder slot (a
//   text field, or the GL view when the game asks for the keyboard), a keyboard of the
//   platform profile's height (0 on a desktop: no keyboard, nothing posted) "slides up" and
//   its will-show / did-show notifications go through the notification centre with the
//   keyboard's frames in design units (origin bottom left); emptying the slot posts
//   will-hide / did-hide. The input relays each of the four to the IME dispatcher, as a
//   device's view relays the system's, so every edit box (an IME delegate) hears of it and
//   lifts the view when the keyboard would cover it.
// - The view's lift is an offset of the presented image and of pointer coordinates in a
//   window (EAGLView asks liftPixels); headless it is just readable (viewOffset).
// - GLFW's character and key callbacks feed the slot: characters as typed text, Backspace,
//   Enter, Ctrl+V pasting the clipboard and Ctrl+C copying an editing field's text; a secure
//   field's text never leaves it. Typed text is never logged.
// - A press on the game view ends the editing field first (beforeTouch); a press on the
//   editing field itself is the field's (isOnEditingField).
//
// Main thread only.

#include <functional>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/IMEDispatcher.h"
#include "engine/ui/TextInputHost.h"

namespace engine {

class GLView;

inline constexpr const char* kKeyboardWillShow = "keyboard_will_show";
inline constexpr const char* kKeyboardDidShow = "keyboard_did_show";
inline constexpr const char* kKeyboardWillHide = "keyboard_will_hide";
inline constexpr const char* kKeyboardDidHide = "keyboard_did_hide";

// The object posted with the four keyboard notifications: the keyboard's frame before and
// after the slide, in design units, and the slide's length.
using KeyboardFrames = IMEKeyboardNotificationInfo;

class TextInputLinux : public ui::TextInputHost {
  public:
    static constexpr float kSlideSeconds = 0.25f;

    // keyboardHeight in design units (0: a desktop without an on-screen keyboard);
    // designSize is the view's design resolution.
    TextInputLinux(float keyboardHeight, const Size& designSize);
    // keyboardPoints in the screen's points; the design size and the scales are read from
    // view (not owned) whenever the keyboard moves, so a later design resolution counts.
    TextInputLinux(float keyboardPoints, const GLView* view);
    ~TextInputLinux() override;
    TextInputLinux(const TextInputLinux&) = delete;
    TextInputLinux& operator=(const TextInputLinux&) = delete;

    void showKeyboard() override;
    void hideKeyboard() override;
    bool isKeyboardShown() const override { return _shown; }
    void moveViewForKeyboard(float duration, float distance) override;
    void replayKeyboardShow() override;

    // How far the view is lifted, in design units (0 at rest).
    float viewOffset() const { return _viewOffset; }
    // The same in pixels of the drawable, whole.
    int liftPixels() const;
    // The keyboard's height in design units.
    float keyboardHeight() const;

    // GLFW's character callback.
    void onCharacter(unsigned int codepoint);
    // GLFW's key callback (key, action, mods as GLFW gives them); clipboard reads the
    // system clipboard as UTF-8 and copyToClipboard (optional) writes it: Ctrl+C copies an
    // editing field's text, never a secure field's.
    void onKey(int key, int action, int mods, const std::function<std::string()>& clipboard,
               const std::function<void(const std::string&)>& copyToClipboard = {});
    // Call before dispatching a press on the game view; true when an edit was ended.
    bool beforeTouch();
    // Whether a press at (x, y) (pixels of the drawable, origin top left) falls on the
    // editing field: it belongs to the field, not to the game, and ends nothing.
    bool isOnEditingField(float x, float y) const;

  private:
    void observeKeyboard();
    Size designSize() const;

    float _keyboardHeight;
    Size _designSize;
    const GLView* _view = nullptr;
    bool _shown = false;
    float _viewOffset = 0;
    KeyboardFrames _lastShow;
    bool _hasLastShow = false;
};

// The UTF-8 bytes of one code point; "" for surrogates and values beyond U+10FFFF.
std::string utf8FromCodepoint(unsigned int codepoint);

}  // namespace engine
