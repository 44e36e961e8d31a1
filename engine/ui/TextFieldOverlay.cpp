#include "engine/ui/TextFieldOverlay.h"

#include "engine/core/AffineTransform.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/EditBoxImplField.h"
#include "engine/ui/Layout.h"

namespace engine {
namespace ui {
namespace {

TextFieldOverlay* gOverlay = nullptr;

}  // namespace

TextFieldOverlay* TextFieldOverlay::getInstance() {
    if (gOverlay == nullptr) {
        auto* overlay = new TextFieldOverlay();
        if (!overlay->init()) {
            delete overlay;
            return nullptr;
        }
        gOverlay = overlay;  // the one reference is the process's
    }
    return gOverlay;
}

TextFieldOverlay* TextFieldOverlay::existing() { return gOverlay; }

void TextFieldOverlay::destroyInstance() {
    if (gOverlay == nullptr) return;
    TextFieldOverlay* overlay = gOverlay;
    gOverlay = nullptr;
    overlay->release();
}

bool TextFieldOverlay::init() {
    _clip = Layout::create();
    if (_clip == nullptr) return false;
    _clip->setClippingType(Layout::ClippingType::SCISSOR);
    _clip->setClippingEnabled(true);
    addChild(_clip);
    _label = Label::create();
    _label->setAnchorPoint(Vec2(0, 0.5f));
    _clip->addChild(_label);
    _caret = LayerColor::create(Color4B(255, 255, 255, 255), kCaretWidth, 1);
    _clip->addChild(_caret);
    setVisible(false);
    return true;
}

void TextFieldOverlay::show(EditBoxImplField* field) {
    _field = field;
    _shownText.clear();
    _blinkStart = now();
}

void TextFieldOverlay::hide(EditBoxImplField* field) {
    if (field == nullptr || field != _field) return;
    _field = nullptr;
    setVisible(false);
}

std::chrono::steady_clock::time_point TextFieldOverlay::now() const {
    return _clock ? _clock() : std::chrono::steady_clock::now();
}

bool TextFieldOverlay::isCaretLit() const {
    if (!_blinking) return true;
    const std::chrono::duration<double> since = now() - _blinkStart;
    return static_cast<long long>(since.count() / kBlinkSeconds) % 2 == 0;
}

bool TextFieldOverlay::sync() {
    if (_field == nullptr || !_field->isShownEditing()) return false;
    EditBox* box = _field->getEditBox();
    const Size size = box->getContentSize();
    const Rect frame =
        RectApplyTransform(Rect(0, 0, size.width, size.height), box->getNodeToWorldTransform());

    const std::string text = _field->field().displayText();
    if (text != _shownText) {
        // The caret stays lit while the text changes, as a typist expects.
        _shownText = text;
        _blinkStart = now();
    }
    const float fontSize = _field->getNativeFontSize();
    if (!_field->getNativeFontName().empty())
        _label->setSystemFontName(_field->getNativeFontName());
    if (fontSize >= 1) _label->setSystemFontSize(fontSize);
    _label->setTextColor(_field->getNativeFontColor());
    _label->setString(text);

    // The clip covers the box; the label and the caret are placed inside it.
    _clip->setAnchorPoint(Vec2::ZERO);
    _clip->setPosition(frame.origin);
    _clip->setContentSize(frame.size);
    const float lineHeight = fontSize >= 1 ? fontSize : frame.size.height * 2 / 3;
    const bool multiLine = _field->field().isMultiLine();
    // Lines of a multi-line field wrap inside the box; a single line is as long as its text.
    _label->setDimensions(multiLine ? frame.size.width - 2 * kTextInset : 0, 0);
    const float textWidth = text.empty() ? 0 : _label->getContentSize().width;
    float caretX = kTextInset + textWidth;
    float caretMidY = frame.size.height / 2;
    if (multiLine) {
        // From the box's top; the caret goes below the last line's start when the text ends
        // in a line break, else after the text's widest line (a close guess for one line).
        _label->setAnchorPoint(Vec2(0, 1));
        _label->setPosition(Vec2(kTextInset, frame.size.height - kTextInset));
        const float labelHeight = text.empty() ? lineHeight : _label->getContentSize().height;
        caretMidY = frame.size.height - kTextInset - labelHeight + lineHeight / 2;
        if (!text.empty() && text.back() == '\n') caretX = kTextInset;
    } else {
        _label->setAnchorPoint(Vec2(0, 0.5f));
        // A line longer than the box scrolls left so that its end stays in view.
        const float room = frame.size.width - 2 * kTextInset - kCaretWidth;
        const float left = textWidth > room ? kTextInset + room - textWidth : kTextInset;
        _label->setPosition(Vec2(left, frame.size.height / 2));
        caretX = left + textWidth;
    }
    const Color4B colour = _field->getNativeFontColor();
    _caret->setColor(Color3B(colour.r, colour.g, colour.b));
    _caret->setOpacity(colour.a);
    _caret->setContentSize(Size(kCaretWidth, lineHeight));
    _caret->setPosition(Vec2(caretX, caretMidY - lineHeight / 2));
    _caret->setVisible(isCaretLit());
    return true;
}

void TextFieldOverlay::visit(Renderer* renderer, const Mat4& parentTransform,
                             uint32_t parentFlags) {
    setVisible(sync());
    Node::visit(renderer, parentTransform, parentFlags);
}

}  // namespace ui
}  // namespace engine
