/*
 * Makes the box's implementation through the installed factory and passes each setting to it,
 * keeping a copy of most settings in the box's own fields. A released touch opens editing through
 * the implementation. The keyboard notices lift the view and bring it back by the same height.
 * While the box is in the scene, a timer polls the implementation every 0.1 s. Drawing only tells
 * the implementation when the transform has changed.
 */
#include "engine/ui/EditBox.h"

#include "engine/core/AffineTransform.h"
#include "engine/core/Timer.h"
#include "engine/log/Log.h"
#include "engine/ui/EditBoxImplCommon.h"
#include "engine/ui/EditBoxImplField.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine {
namespace ui {
namespace {

// The default factory allocates the engine's field bound to this box. The box owns the result and
// deletes it in its destructor.
EditBoxImpl* createFieldImpl(EditBox* box) { return new EditBoxImplField(box); }

// File-scope factory, read once in each box's init. Changing it affects only boxes initialised
// afterwards.
EditBox::ImplFactory gImplFactory = &createFieldImpl;

}  // namespace

void EditBox::setImplFactory(ImplFactory factory) {
    // The fallback keeps gImplFactory non-null, so init can call it without a check.
    gImplFactory = factory ? factory : &createFieldImpl;
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* background) {
    // With nothrow, a failed allocation yields null instead of throwing. A failed init deletes the
    // box, and its destructor also deletes any implementation already made.
    auto* box = new (std::nothrow) EditBox();
    if (box && box->initWithSizeAndBackgroundSprite(size, background)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* normal, Scale9Sprite* pressed,
                         Scale9Sprite* disabled) {
    (void)pressed;
    (void)disabled;
    // The pressed and disabled sprites are neither kept nor added to the tree here.
    return create(size, normal);
}

EditBox::~EditBox() {
    // The implementation goes while the box still hears the keyboard: an editing field that
    // goes takes the keyboard down, and the will-hide that reaches this box returns the view
    // through the implementation still being deleted (its field lives until its body ends).
    delete _editBoxImpl;
    _editBoxImpl = nullptr;
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background) {
    if (!Widget::init()) return false;
    // The implementation is made only after Widget::init succeeds and receives this box as its
    // owner.
    _editBoxImpl = gImplFactory(this);
    if (_editBoxImpl == nullptr || !_editBoxImpl->initWithSize(size)) return false;
    // ANY mode makes the implementation's inactive label wrap over several lines instead of
    // showing the line's tail.
    _editBoxImpl->setInputMode(InputMode::ANY);

    // A missing sprite frame leaves the background null; the box still works, undecorated.
    if (background == nullptr) engine::log("EditBox: no background sprite, drawing none");
    _backgroundSprite = background;
    // Both calls go through this class's overrides, so the implementation also receives the size
    // and the origin position.
    setContentSize(size);
    setPosition(Vec2(0, 0));
    if (_backgroundSprite) {
        // The background is centred in the box and given the box's size. adaptRenderers repeats
        // this whenever the size changes.
        _backgroundSprite->setPosition(Vec2(size.width / 2, size.height / 2));
        _backgroundSprite->setContentSize(size);
        addProtectedChild(_backgroundSprite);
    }

    setTouchEnabled(true);
    // The lambda captures this; only the ENDED type is acted on, in touchDownAction.
    addTouchEventListener(
        [this](Ref* sender, TouchEventType type) { touchDownAction(sender, type); });
    return true;
}

void EditBox::touchDownAction(Ref* sender, TouchEventType type) {
    (void)sender;
    // Only a released touch opens editing; every other touch type is ignored.
    if (type == TouchEventType::ENDED) openKeyboard();
}

void EditBox::openKeyboard() {
    if (_editBoxImpl) _editBoxImpl->openKeyboard();
}

void EditBox::closeKeyboard() {
    if (_editBoxImpl) _editBoxImpl->closeKeyboard();
}

void EditBox::setText(const char* text) {
    if (text == nullptr) return;
    // The copy in _text is not read back: getText asks the implementation.
    _text = text;
    if (_editBoxImpl) _editBoxImpl->setText(text);
}

const char* EditBox::getText() const {
    if (_editBoxImpl == nullptr) return "";
    const char* text = _editBoxImpl->getText();
    // Never returns null, so callers can pass the result straight to string constructors.
    return text ? text : "";
}

void EditBox::setFont(const char* fontName, int fontSize) {
    if (fontName == nullptr) return;
    _fontName = fontName;
    _fontSize = fontSize;
    if (_editBoxImpl) _editBoxImpl->setFont(fontName, fontSize);
}

void EditBox::setFontSize(int fontSize) {
    _fontSize = fontSize;
    // Before any setFont, _fontName is empty. The implementation then keeps its current font name
    // and changes only the size.
    if (_editBoxImpl) _editBoxImpl->setFont(_fontName.c_str(), fontSize);
}

void EditBox::setFontColor(const Color3B& color) {
    // The alpha is forced to 255, so the font colour is always fully opaque.
    _colText = Color4B(color.r, color.g, color.b, 255);
    if (_editBoxImpl) _editBoxImpl->setFontColor(_colText);
}

void EditBox::setPlaceholderFont(const char* fontName, int fontSize) {
    if (fontName == nullptr) return;
    _placeholderFontName = fontName;
    _placeholderFontSize = fontSize;
    if (_editBoxImpl) _editBoxImpl->setPlaceholderFont(fontName, fontSize);
}

void EditBox::setPlaceholderFontSize(int fontSize) {
    _placeholderFontSize = fontSize;
    if (_editBoxImpl) _editBoxImpl->setPlaceholderFont(_placeholderFontName.c_str(), fontSize);
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    _colPlaceHolder = Color4B(color.r, color.g, color.b, 255);
    if (_editBoxImpl) _editBoxImpl->setPlaceholderFontColor(_colPlaceHolder);
}

void EditBox::setPlaceHolder(const char* text) {
    if (text == nullptr) return;
    _placeHolder = text;
    if (_editBoxImpl) _editBoxImpl->setPlaceHolder(text);
}

void EditBox::setInputMode(InputMode mode) {
    _editBoxInputMode = mode;
    if (_editBoxImpl) _editBoxImpl->setInputMode(mode);
}

void EditBox::setInputFlag(InputFlag flag) {
    _editBoxInputFlag = flag;
    if (_editBoxImpl) _editBoxImpl->setInputFlag(flag);
}

void EditBox::setMaxLength(int maxLength) {
    _maxLength = maxLength;
    if (_editBoxImpl) _editBoxImpl->setMaxLength(maxLength);
}

void EditBox::setReturnType(KeyboardReturnType type) {
    if (_editBoxImpl) _editBoxImpl->setReturnType(type);
}

void EditBox::keyboardWillShow(IMEKeyboardNotificationInfo& info) {
    // The box's own rectangle is mapped to world space. Its bottom is then lowered by 4 so the
    // lift leaves a small gap. Example: the box's bottom is at y=100 and the keyboard's top at
    // 250, so minY becomes 96 and the lift is 250-96=154.
    Rect r = RectApplyTransform(Rect(0, 0, _contentSize.width, _contentSize.height),
                                getNodeToWorldTransform());
    r.origin.y -= 4;
    // A keyboard that does not reach the box causes no lift and leaves _adjustHeight as it was.
    if (!r.intersectsRect(info.end)) return;
    _adjustHeight = info.end.getMaxY() - r.getMinY();
    if (_editBoxImpl) _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, _adjustHeight);
}

void EditBox::keyboardDidShow(IMEKeyboardNotificationInfo&) {}

void EditBox::keyboardWillHide(IMEKeyboardNotificationInfo& info) {
    // The negative height moves the view back by exactly the last recorded lift.
    if (_editBoxImpl) _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, -_adjustHeight);
}

void EditBox::keyboardDidHide(IMEKeyboardNotificationInfo&) {}

void EditBox::setPosition(const Vec2& position) {
    Widget::setPosition(position);
    if (_editBoxImpl) _editBoxImpl->setPosition(position);
}

void EditBox::setAnchorPoint(const Vec2& anchorPoint) {
    Widget::setAnchorPoint(anchorPoint);
    if (_editBoxImpl) _editBoxImpl->setAnchorPoint(anchorPoint);
}

void EditBox::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    if (_editBoxImpl) _editBoxImpl->setContentSize(size);
}

void EditBox::setVisible(bool visible) {
    Widget::setVisible(visible);
    if (_editBoxImpl) _editBoxImpl->setVisible(visible);
}

void EditBox::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_editBoxImpl) {
        // Widget drawing is not called; the implementation only uses the dirty flag to reposition
        // its native field.
        _editBoxImpl->draw(renderer, transform, (flags & FLAGS_TRANSFORM_DIRTY) != 0);
    }
}

void EditBox::adaptRenderers() {
    // The background is resized only when the content size has changed since the last layout pass.
    if (_contentSizeDirty && _backgroundSprite) {
        _backgroundSprite->setContentSize(_contentSize);
        _backgroundSprite->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
    }
}

void EditBox::onEnter() {
    Widget::onEnter();
    if (_editBoxImpl) _editBoxImpl->onEnter();
    // The 0.1 s interval is a polling period; the implementation's updatePosition receives the
    // elapsed time.
    schedule(scheduleSelector(&EditBox::updatePosition), 0.1f);
}

void EditBox::updatePosition(float dt) {
    if (_editBoxImpl) _editBoxImpl->updatePosition(dt);
}

void EditBox::onExit() {
    Widget::onExit();
    // A box leaving the scene must not keep the keyboard (or the view lifted) behind it.
    if (_editBoxImpl) _editBoxImpl->closeKeyboard();
}

}  // namespace ui
}  // namespace engine
