#pragma once
// The seams between the edit box and the platform that shows it.
//
// TextInputHost is what the platform's view offers the edit box: the on-screen keyboard and
// moving the view up so that the edited box stays visible. The platform installs one; with
// none installed (tests that do not care, a desktop build without a keyboard) the edit box
// still edits and simply moves nothing.
//
// The first-responder slot holds what receives keyboard input: nothing, the GL view, or a
// text field. The platform sends characters, composing text, backspace, return and paste
// through the dispatch functions; they reach whichever holds the slot and are dropped when
// nothing does. The GL view holds it while the game asked for the keyboard itself
// (GLView::setIMEKeyboardState): its text goes to the IME dispatcher's attached delegate, and
// a composing run is kept back until it is committed. A tap on the game view calls
// endEditingForTouch before the touch is dispatched, so an editing field finishes first.
//
// Main thread only.

#include <string>

namespace engine {
namespace ui {

class TextEntryField;

class TextInputHost {
  public:
    virtual ~TextInputHost() = default;
    // A field took the slot: bring the keyboard up (if the platform has one).
    virtual void showKeyboard() = 0;
    // The slot was emptied.
    virtual void hideKeyboard() = 0;
    virtual bool isKeyboardShown() const = 0;
    // Moves the view up by distance design units over duration seconds; zero or less returns
    // it to rest.
    virtual void moveViewForKeyboard(float duration, float distance) = 0;
    // Another box was tapped while the keyboard is up: report the keyboard again so the new
    // box can lift the view for itself.
    virtual void replayKeyboardShow() {}
};

// Not owned; null removes it.
void setTextInputHost(TextInputHost* host);
TextInputHost* getTextInputHost();

namespace TextResponder {

enum class Holder { NONE, GL_VIEW, FIELD };
Holder holder();

// The field holding the slot, or null.
TextEntryField* current();
// Puts field in the slot (null empties it) and tells the host.
void set(TextEntryField* field);
// Empties the slot only when field holds it.
void release(TextEntryField* field);
// The GL view takes the slot (an editing field ends first) or gives it up (only when it
// holds it).
void setGLView(bool take);

void insertText(const std::string& utf8);
void setMarkedText(const std::string& utf8);
void unmarkText();
void deleteBackward();
void insertReturn();
void paste(const std::string& utf8);
// Ends the editing of the field in the slot; true when one was editing.
bool endEditingForTouch();
// Whether a press at (x, y), pixels of the drawable with the origin top left, falls on the
// editing field itself rather than on the game view.
bool isOnEditingField(float x, float y);
// What a copy takes from the field in the slot: nothing from a secure field or the GL view.
std::string copyText();

}  // namespace TextResponder
}  // namespace ui
}  // namespace engine
