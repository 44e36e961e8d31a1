#include "engine/ui/EditBoxImplField.h"

#include "engine/scene/Label.h"
#include "engine/ui/TextInputHost.h"

namespace engine {
namespace ui {

EditBoxImplField::EditBoxImplField(EditBox* editBox) : EditBoxImplCommon(editBox), _field(this) {}

EditBoxImplField::~EditBoxImplField() {
    // The box is going away: the slot must not keep pointing at its field.
    TextResponder::release(&_field);
}

const char* EditBoxImplField::getText() {
    _textBuffer = _field.getText();
    return _textBuffer.c_str();
}

void EditBoxImplField::doAnimationWhenKeyboardMove(float duration, float distance) {
    TextInputHost* host = getTextInputHost();
    if (host && (_field.isEditing() || distance < 0)) host->moveViewForKeyboard(duration, distance);
}

void EditBoxImplField::createNativeControl(const Rect& frame) {
    _frame = frame;
    _overlay = Label::create();
    _overlay->setAnchorPoint(Vec2(0, 0.5f));
    _overlay->setPosition(Vec2(5, frame.size.height / 2));
    _overlay->setVisible(false);
    _editBox->addChild(_overlay, kOverlayZOrder);
}

void EditBoxImplField::setNativeFont(const char* name, int size) {
    if (_overlay == nullptr) return;
    if (name[0] != '\0') _overlay->setSystemFontName(name);
    // An unset size is two thirds of the box's height, as for the inactive label.
    const float points = size >= 1 ? static_cast<float>(size) : _frame.size.height * 2 / 3;
    if (points >= 1) _overlay->setSystemFontSize(points);
}

void EditBoxImplField::setNativeFontColor(const Color4B& color) {
    if (_overlay) _overlay->setTextColor(color);
}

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
    refreshOverlay();
}

void EditBoxImplField::setNativeVisible(bool visible) {
    if (_overlay) _overlay->setVisible(visible && _field.isEditing());
}

void EditBoxImplField::nativeOpenKeyboard() {
    TextInputHost* host = getTextInputHost();
    const bool keyboardUp = host && host->isKeyboardShown();
    if (!_field.beginEditing()) {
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
    // this box's begin.
    // The slot changes hands without the keyboard going down in between.
    TextEntryField* previous = TextResponder::current();
    TextResponder::set(field);
    if (previous && previous != field) previous->endEditing();
    refreshOverlay();
    if (_overlay) _overlay->setVisible(true);
    editBoxEditingDidBegin();
}

void EditBoxImplField::textEntryDidEndEditing(TextEntryField* field, const std::string& text) {
    TextResponder::release(field);
    if (_overlay) _overlay->setVisible(false);
    editBoxEditingDidEnd(text);
}

void EditBoxImplField::textEntryChanged(TextEntryField*, const std::string& text) {
    refreshOverlay();
    editBoxEditingChanged(text);
}

void EditBoxImplField::refreshOverlay() {
    if (_overlay) _overlay->setString(_field.displayText());
}

}  // namespace ui
}  // namespace engine
