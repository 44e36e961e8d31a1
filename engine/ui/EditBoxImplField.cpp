#include "engine/ui/EditBoxImplField.h"

#include "engine/ui/TextFieldOverlay.h"
#include "engine/ui/TextInputHost.h"

namespace engine {
namespace ui {

EditBoxImplField::EditBoxImplField(EditBox* editBox) : EditBoxImplCommon(editBox), _field(this) {}

EditBoxImplField::~EditBoxImplField() {
    // The box is going away: neither the slot nor the overlay may keep pointing at its field.
    TextResponder::release(&_field);
    if (TextFieldOverlay* overlay = TextFieldOverlay::existing()) overlay->hide(this);
}

const char* EditBoxImplField::getText() {
    _textBuffer = _field.getText();
    return _textBuffer.c_str();
}

void EditBoxImplField::doAnimationWhenKeyboardMove(float duration, float distance) {
    TextInputHost* host = getTextInputHost();
    if (host && (_field.isEditing() || distance < 0)) host->moveViewForKeyboard(duration, distance);
}

void EditBoxImplField::createNativeControl(const Rect& frame) { _frame = frame; }

void EditBoxImplField::setNativeFont(const char* name, int size) {
    if (name[0] != '\0') _nativeFontName = name;
    // An unset size is two thirds of the box's height, as for the inactive label.
    const float points = size >= 1 ? static_cast<float>(size) : _frame.size.height * 2 / 3;
    if (points >= 1) _nativeFontSize = points;
}

void EditBoxImplField::setNativeFontColor(const Color4B& color) { _nativeFontColor = color; }

void EditBoxImplField::setNativeInputMode(EditBox::InputMode mode) {
    using Keyboard = TextEntryField::KeyboardType;
    _field.setMultiLine(mode == EditBox::InputMode::ANY);
    switch (mode) {
        case EditBox::InputMode::EMAIL_ADDRESS:
            _field.setKeyboardType(Keyboard::EMAIL_ADDRESS);
            break;
        case EditBox::InputMode::NUMERIC:
        case EditBox::InputMode::DECIMAL:
            _field.setKeyboardType(Keyboard::DECIMAL_PAD);
            break;
        case EditBox::InputMode::PHONE_NUMBER:
            _field.setKeyboardType(Keyboard::PHONE_PAD);
            break;
        case EditBox::InputMode::URL:
            _field.setKeyboardType(Keyboard::URL);
            break;
        default:
            _field.setKeyboardType(Keyboard::DEFAULT);
            break;
    }
}

void EditBoxImplField::setNativeInputFlag(EditBox::InputFlag flag) {
    // Only PASSWORD changes what this field does; no later flag makes it readable again.
    if (flag == EditBox::InputFlag::PASSWORD) _field.makeSecure();
}

void EditBoxImplField::setNativeText(const char* text) {
    if (_field.getText() != text) _field.setText(text);
}

void EditBoxImplField::setNativeVisible(bool visible) { _nativeVisible = visible; }

void EditBoxImplField::nativeOpenKeyboard() {
    TextInputHost* host = getTextInputHost();
    const bool keyboardUp = host && host->isKeyboardShown();
    _nativeVisible = true;
    if (!_field.beginEditing()) {
        _nativeVisible = false;
        refreshInactiveText();
        return;
    }
    // The keyboard stays up when focus moves from box to box; replaying it lets this box lift
    // the view for itself.
    if (keyboardUp && host) host->replayKeyboardShow();
}

void EditBoxImplField::nativeCloseKeyboard() { _field.endEditing(); }

void EditBoxImplField::textEntryDidBeginEditing(TextEntryField* field) {
    // Another box may still hold the slot: it finishes first, so its end is reported before
    // this box's begin. The slot changes hands without the keyboard going down in between.
    TextEntryField* previous = TextResponder::current();
    TextResponder::set(field);
    if (previous && previous != field) previous->endEditing();
    if (TextFieldOverlay* overlay = TextFieldOverlay::getInstance()) overlay->show(this);
    editBoxEditingDidBegin();
}

void EditBoxImplField::textEntryDidEndEditing(TextEntryField* field, const std::string& text) {
    TextResponder::release(field);
    if (TextFieldOverlay* overlay = TextFieldOverlay::existing()) overlay->hide(this);
    editBoxEditingDidEnd(text);
}

void EditBoxImplField::textEntryChanged(TextEntryField*, const std::string& text) {
    editBoxEditingChanged(text);
}

}  // namespace ui
}  // namespace engine
