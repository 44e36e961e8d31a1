/*
 * Routes keyboard input to whichever holds a single process-wide slot: a text field, the GL view,
 * or nothing. gResponder, gViewHolds and gViewMarked are that slot's state, and putting a field in
 * it clears the view's claim and composing run. Each dispatch function calls the field's own
 * method, or for the view commits text through the IME dispatcher; input is dropped when neither
 * holds the slot. The host is told to show or hide the keyboard as the slot fills or empties.
 */
#include "engine/ui/TextInputHost.h"

#include "engine/core/IMEDispatcher.h"
#include "engine/ui/TextEntryField.h"

namespace engine {
namespace ui {
namespace {

TextInputHost* gHost = nullptr;
TextEntryField* gResponder = nullptr;
// Set only while no field is in the slot; holder() checks the field first.
bool gViewHolds = false;
// The GL view's composing run: an input method's text not yet committed.
std::string gViewMarked;

void dispatchText(const std::string& utf8) {
    // Empty text, such as committing an empty composing run, dispatches nothing.
    if (utf8.empty()) return;
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(utf8.data(), utf8.size());
}

void tellHost(bool wanted) {
    if (gHost == nullptr) return;
    if (wanted) {
        gHost->showKeyboard();
    } else {
        gHost->hideKeyboard();
    }
}

}  // namespace

void setTextInputHost(TextInputHost* host) { gHost = host; }
TextInputHost* getTextInputHost() { return gHost; }

namespace TextResponder {

Holder holder() {
    if (gResponder) return Holder::FIELD;
    return gViewHolds ? Holder::GL_VIEW : Holder::NONE;
}

TextEntryField* current() { return gResponder; }

void set(TextEntryField* field) {
    if (field == gResponder) return;
    const bool hadHolder = holder() != Holder::NONE;
    gResponder = field;
    if (field) {
        // A field takes over from the GL view without the keyboard going down in between.
        gViewHolds = false;
        gViewMarked.clear();
    }
    const bool hasHolder = holder() != Holder::NONE;
    // The host hears only when the slot goes from empty to held or back, or when a field is set.
    // Moving from one field to another therefore shows the keyboard again, and emptying a field's
    // slot hides it.
    if (hadHolder != hasHolder || field) tellHost(hasHolder);
}

void release(TextEntryField* field) {
    if (field != nullptr && field == gResponder) set(nullptr);
}

void setGLView(bool take) {
    if (!take) {
        // Nothing happens unless the view itself holds the slot.
        if (!gViewHolds || gResponder) return;
        gViewHolds = false;
        gViewMarked.clear();
        tellHost(false);
        return;
    }
    if (gViewHolds && gResponder == nullptr) return;
    gViewHolds = true;
    gViewMarked.clear();
    // The editing field resigns first. The view already counts as holding the slot, so the
    // field leaving it does not take the keyboard down on the way.
    if (gResponder) gResponder->endEditing();
    // The field leaves the slot even when its should-end refused, because endEditing's result is
    // not checked.
    gResponder = nullptr;
    tellHost(true);
}

void insertText(const std::string& utf8) {
    if (gResponder) {
        gResponder->insertText(utf8);
    } else if (gViewHolds) {
        // Committed text discards the view's composing run.
        gViewMarked.clear();
        dispatchText(utf8);
    }
}

void setMarkedText(const std::string& utf8) {
    if (gResponder) {
        gResponder->setMarkedText(utf8);
    } else if (gViewHolds) {
        gViewMarked = utf8;
    }
}

void unmarkText() {
    if (gResponder) {
        gResponder->unmarkText();
    } else if (gViewHolds) {
        const std::string committed = gViewMarked;
        gViewMarked.clear();
        dispatchText(committed);
    }
}

void deleteBackward() {
    if (gResponder) {
        gResponder->deleteBackward();
    } else if (gViewHolds) {
        gViewMarked.clear();
        IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    }
}

void insertReturn() {
    if (gResponder) {
        gResponder->pressReturn();
    } else if (gViewHolds) {
        // For the view, return is sent as a line-break character.
        insertText("\n");
    }
}

void paste(const std::string& utf8) {
    if (gResponder) {
        gResponder->paste(utf8);
    } else if (gViewHolds) {
        insertText(utf8);
    }
}

bool isOnEditingField(float x, float y) {
    if (gResponder == nullptr || !gResponder->isEditing()) return false;
    const Rect& frame = gResponder->getScreenFrame();
    // A zero-sized frame, which the field has until its owner is first drawn, never matches.
    return frame.size.width > 0 && frame.size.height > 0 && frame.containsPoint(Vec2(x, y));
}

std::string copyText() { return gResponder ? gResponder->copyText() : std::string(); }

bool endEditingForTouch() {
    if (gResponder == nullptr || !gResponder->isEditing()) return false;
    // Returns true even when the field's listener refused to end editing.
    gResponder->endEditing();
    return true;
}

}  // namespace TextResponder
}  // namespace ui
}  // namespace engine
