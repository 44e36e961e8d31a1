#include "engine/ui/TextFieldOverlay.h"

#include "engine/core/AffineTransform.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/EditBoxImplField.h"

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
    _label = Label::create();
    _label->setAnchorPoint(Vec2(0, 0.5f));
    addChild(_label);
    _caret = LayerColor::create(Color4B(255, 255, 255, 255), kCaretWidth, 1);
    addChild(_caret);
    setVisible(false);
    return true;
}

void TextFieldOverlay::show(EditBoxImplField* field) {
    _field = field;
    _shownText.clear();
    _blinkStart = std::chrono::steady_clock::now();
}

void TextFieldOverlay::hide(EditBoxImplField* field) {
    if (field == nullptr || field != _field) return;
    _field = nullptr;
    setVisible(false);
}

bool TextFieldOverlay::isCaretLit() const {
    if (!_blinking) return true;
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - _blinkStart;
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
        _blinkStart = std::chrono::steady_clock::now();
    }
    const float fontSize = _field->getNativeFontSize();
    if (!_field->getNativeFontName().empty())
        _label->setSystemFontName(_field->getNativeFontName());
    if (fontSize >= 1) _label->setSystemFontSize(fontSize);
    _label->setTextColor(_field->getNativeFontColor());
    _label->setString(text);

    const float left = frame.getMinX() + kTextInset;
    const float lineHeight = fontSize >= 1 ? fontSize : frame.size.height * 2 / 3;
    float caretX = left;
    float caretMidY = frame.getMidY();
    if (_field->field().isMultiLine()) {
        // Lines wrap inside the box, from its top.
        _label->setAnchorPoint(Vec2(0, 1));
        _label->setDimensions(frame.size.width - 2 * kTextInset, 0);
        _label->setPosition(Vec2(left, frame.getMaxY() - kTextInset));
        caretX = left + (text.empty() ? 0 : _label->getContentSize().width);
        caretMidY = frame.getMaxY() - kTextInset - lineHeight / 2;
    } else {
        _label->setAnchorPoint(Vec2(0, 0.5f));
        _label->setDimensions(0, 0);
        _label->setPosition(Vec2(left, frame.getMidY()));
        caretX = left + (text.empty() ? 0 : _label->getContentSize().width);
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
