/*
 * Provides the shared body of an edit box implementation. Each setting is mirrored twice: onto the
 * native control through the setNative* hooks, and onto two labels that are children of the box
 * and are seen only while it is not being edited. initWithSize builds the native control, then the
 * labels, then lays them out. openKeyboard hides the labels and hands over to the native control.
 * The native side reports back through editBoxEditingDidBegin, editBoxEditingChanged and
 * editBoxEditingDidEnd. The last of these stores the text, refreshes the labels, notifies the
 * delegate and then hides the native control.
 */
#include "engine/ui/EditBoxImplCommon.h"

#include <cmath>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/ui/LayoutComponent.h"

namespace engine {
namespace ui {

// Appends the same three-byte sequence once per byte of text, so the reserve is exact. Example:
// "ab" gives a 6-byte mask.
std::string EditBoxImplCommon::passwordMask(const std::string& text) {
    std::string mask;
    mask.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) mask += "\xE2\x97\x8F";
    return mask;
}

bool EditBoxImplCommon::initWithSize(const Size& size) {
    // Order matters: setContentSize positions the labels, so they must exist first.
    createNativeControl(Rect(0, 0, size.width, size.height));
    initInactiveLabels(size);
    setContentSize(size);
    return true;
}

void EditBoxImplCommon::initInactiveLabels(const Size& size) {
    const char* font = getNativeDefaultFontName();
    _label = Label::create();
    _label->setAnchorPoint(Vec2(0, 0.5f));
    _label->setTextColor(Color4B(255, 255, 255, 255));
    // The text label starts hidden; the placeholder label starts visible, though still empty.
    _label->setVisible(false);
    _editBox->addChild(_label, kLabelZOrder);

    _labelPlaceHolder = Label::create();
    _labelPlaceHolder->setAnchorPoint(Vec2(0, 0.5f));
    _labelPlaceHolder->setTextColor(Color4B(166, 166, 166, 255));
    _editBox->addChild(_labelPlaceHolder, kLabelZOrder);

    // The default size is two thirds of the height, truncated. Example: height 40 gives 26.67, so
    // the size is 26.
    const int fontSize = static_cast<int>(std::trunc(size.height * 2 / 3));
    setFont(font, fontSize);
    setPlaceholderFont(font, fontSize);
}

void EditBoxImplCommon::setFont(const char* name, int size) {
    if (name == nullptr || _label == nullptr) return;
    // The native font is scaled by the label's world x-scale, while the label keeps the unscaled
    // size. Example: size 20 at scale 1.5 gives a native size of 30.
    const float scale = _label->getNodeToWorldAffineTransform().a;
    setNativeFont(name, static_cast<int>(std::trunc(static_cast<float>(size) * scale)));
    // An empty name keeps the label's font name. A size below 1, such as the box's default of -1,
    // keeps the label's size.
    if (name[0] != '\0') _label->setSystemFontName(name);
    if (size >= 1) _label->setSystemFontSize(static_cast<float>(size));
}

void EditBoxImplCommon::setPlaceholderFont(const char* name, int size) {
    if (name == nullptr || _labelPlaceHolder == nullptr) return;
    const float scale = _labelPlaceHolder->getNodeToWorldAffineTransform().a;
    setNativePlaceholderFont(name, static_cast<int>(std::trunc(static_cast<float>(size) * scale)));
    if (name[0] != '\0') _labelPlaceHolder->setSystemFontName(name);
    if (size >= 1) _labelPlaceHolder->setSystemFontSize(static_cast<float>(size));
}

void EditBoxImplCommon::setFontColor(const Color4B& color) {
    setNativeFontColor(color);
    if (_label) _label->setTextColor(color);
}

void EditBoxImplCommon::setPlaceholderFontColor(const Color4B& color) {
    setNativePlaceholderFontColor(color);
    if (_labelPlaceHolder) _labelPlaceHolder->setTextColor(color);
}

void EditBoxImplCommon::setInputMode(EditBox::InputMode mode) {
    _editBoxInputMode = mode;
    setNativeInputMode(mode);
}

void EditBoxImplCommon::setInputFlag(EditBox::InputFlag flag) {
    _editBoxInputFlag = flag;
    // A later flag (SENSITIVE, capitalisation) must not print a password back in clear.
    if (flag == EditBox::InputFlag::PASSWORD) _secure = true;
    setNativeInputFlag(flag);
}

void EditBoxImplCommon::setMaxLength(int maxLength) {
    _maxLength = maxLength;
    setNativeMaxLength(maxLength);
}

void EditBoxImplCommon::setReturnType(EditBox::KeyboardReturnType type) {
    _keyboardReturnType = type;
    setNativeReturnType(type);
}

void EditBoxImplCommon::setText(const char* text) {
    if (text == nullptr) return;
    setNativeText(text);
    _text = text;
    refreshInactiveText();
}

void EditBoxImplCommon::setPlaceHolder(const char* text) {
    if (text == nullptr) return;
    _placeHolder = text;
    if (_labelPlaceHolder == nullptr) return;
    // The placeholder label is only ever shown here, never hidden, and only while there is no
    // text.
    if (!_placeHolder.empty() && _text.empty()) _labelPlaceHolder->setVisible(true);
    _labelPlaceHolder->setString(_placeHolder);
    setNativePlaceHolder(text);
}

void EditBoxImplCommon::setVisible(bool visible) { setNativeVisible(visible); }

void EditBoxImplCommon::setContentSize(const Size& size) {
    _contentSize = size;
    if (_label) _label->setPosition(Vec2(kLabelInset, size.height / 2));
    if (_labelPlaceHolder) _labelPlaceHolder->setPosition(Vec2(kLabelInset, size.height / 2));
}

void EditBoxImplCommon::draw(Renderer* renderer, const Mat4& transform, bool transformDirty) {
    (void)renderer;
    (void)transform;
    // The screen frame is recomputed only when the transform is dirty, not on every frame.
    if (transformDirty) updateNativeFrame(helper::convertBoundingBoxToScreen(_editBox));
}

void EditBoxImplCommon::onEnter() {
    const char* text = getText();
    // On entering the scene, the label is laid out again from the implementation's current text.
    if (text != nullptr) setInactiveText(text);
}

void EditBoxImplCommon::openKeyboard() {
    // Both labels are hidden so that only the native field shows during editing.
    if (_label) _label->setVisible(false);
    if (_labelPlaceHolder) _labelPlaceHolder->setVisible(false);
    nativeOpenKeyboard();
}

void EditBoxImplCommon::closeKeyboard() { nativeCloseKeyboard(); }

void EditBoxImplCommon::refreshInactiveText() {
    setInactiveText(_text.c_str());
    if (_label == nullptr || _labelPlaceHolder == nullptr) return;
    // Exactly one of the two labels ends up visible: the text when there is some, otherwise the
    // placeholder.
    _label->setVisible(!_text.empty());
    _labelPlaceHolder->setVisible(_text.empty());
}

void EditBoxImplCommon::onEndEditing(const std::string& text) {
    // The native field is hidden once editing ends, so the labels take over the box's look again.
    setNativeVisible(false);
    if (_label == nullptr || _labelPlaceHolder == nullptr) return;
    if (text.empty()) {
        _labelPlaceHolder->setVisible(true);
        _label->setVisible(false);
    } else {
        _labelPlaceHolder->setVisible(false);
        _label->setVisible(true);
        setInactiveText(text.c_str());
    }
}

void EditBoxImplCommon::setInactiveText(const char* text) {
    if (_label == nullptr || text == nullptr) return;
    // Masking happens before measuring, so fitting is judged on the masked string.
    const std::string shown = _secure ? passwordMask(text) : std::string(text);
    const Size boxSize = _editBox->getContentSize();
    if (_editBoxInputMode == EditBox::InputMode::ANY) {
        // Several lines: a text longer than the box wraps inside it rather than spilling over
        // its neighbours.
        _label->setString(shown);
        const Size labelSize = _label->getContentSize();
        if (labelSize.width > boxSize.width || labelSize.height > boxSize.height) {
            // The label is bound to the box's size only when it overflows in width or height.
            _label->setDimensions(boxSize.width, boxSize.height);
        }
        return;
    }
    // One line never wraps: a line too long for the box shows as much of its end as fits, as
    // the editing field scrolls to keep its end in view, so the box looks the same when the
    // editing ends.
    _label->setDimensions(0, 0);
    _label->setString(shown);
    const float room = boxSize.width - 2 * kLabelInset;
    if (_label->getContentSize().width <= room) return;
    std::vector<size_t> starts;  // where each character of the line begins
    for (size_t i = 0; i < shown.size(); ++i) {
        // UTF-8 continuation bytes (10xxxxxx) are skipped, so starts holds each character's first
        // byte. Example: the bytes 61 C3 A9 give the starts {0,1}.
        if ((static_cast<unsigned char>(shown[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    // A single character is shown whole even when it overflows.
    if (starts.size() < 2) return;
    // The fewest leading characters to drop; the last character alone always counts as fitting.
    size_t low = 1;
    size_t high = starts.size() - 1;
    while (low < high) {
        const size_t drop = (low + high) / 2;
        _label->setString(shown.substr(starts[drop]));
        if (_label->getContentSize().width <= room) {
            high = drop;
        } else {
            low = drop + 1;
        }
    }
    // The last string tried in the loop may not be the answer, so the result is set again here.
    _label->setString(shown.substr(starts[low]));
}

void EditBoxImplCommon::editBoxEditingDidBegin() {
    if (EditBoxDelegate* delegate = _editBox->getDelegate()) {
        delegate->editBoxEditingDidBegin(_editBox);
    }
}

void EditBoxImplCommon::editBoxEditingChanged(const std::string& text) {
    // During editing only the text is stored; the labels stay hidden until editing ends.
    _text = text;
    if (EditBoxDelegate* delegate = _editBox->getDelegate()) {
        delegate->editBoxTextChanged(_editBox, text);
    }
}

void EditBoxImplCommon::editBoxEditingDidEnd(const std::string& text) {
    _text = text;
    // The labels are refreshed before the delegate is told, and the native field is hidden last.
    // editBoxReturn always follows editBoxEditingDidEnd.
    refreshInactiveText();
    if (EditBoxDelegate* delegate = _editBox->getDelegate()) {
        delegate->editBoxEditingDidEnd(_editBox);
        delegate->editBoxReturn(_editBox);
    }
    onEndEditing(_text);
}

}  // namespace ui
}  // namespace engine
