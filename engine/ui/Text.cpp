/*
 * Implements the text widget by passing string, font and text-area changes to its label and
 * marking the label for re-fitting. Most of these changes go through textChanged, which hands the
 * label's size to updateContentSizeWithTextureSize and sets the dirty flag. adaptRenderers then
 * runs labelScaleChangedWithSize once for the pending change. The scale computed there is
 * remembered, so press and release can add _onSelectedScaleOffset and restore it. Cloning copies
 * the font first, then text, alignment, area and size, and finally outline, glow and shadow.
 */
#include "engine/ui/Text.h"

#include <new>

#include "engine/core/FileUtils.h"
#include "engine/scene/Label.h"

namespace engine {
namespace ui {
namespace {

// Scales each 0–1 channel to 0–255 with truncation. For example, 0.5 gives 127.
Color4B toColor4B(const Color4F& c) {
    return Color4B(static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255),
                   static_cast<uint8_t>(c.b * 255), static_cast<uint8_t>(c.a * 255));
}

}  // namespace

Text* Text::create() {
    // With nothrow, a failed allocation leaves text null, and deleting null does nothing. A failed
    // init deletes the half-built object.
    auto* text = new (std::nothrow) Text();
    if (text && text->init()) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize) {
    auto* text = new (std::nothrow) Text();
    if (text && text->init(textContent, fontName, fontSize)) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

bool Text::init() { return Widget::init(); }

bool Text::init(const std::string& text, const std::string& fontName, float fontSize) {
    if (!Widget::init()) return false;
    // The font name must come first, because setFontSize picks the TrueType or system path from
    // the _type that setFontName sets.
    setFontName(fontName);
    setFontSize(fontSize);
    setString(text);
    return true;
}

void Text::initRenderer() {
    _labelRenderer = Label::create();
    addProtectedChild(_labelRenderer, -1, -1);
}

void Text::textChanged() {
    updateContentSizeWithTextureSize(_labelRenderer->getContentSize());
    _labelRendererAdaptDirty = true;
}

void Text::setString(const std::string& text) {
    // An unchanged string returns early, so no re-fit is requested.
    if (text == _labelRenderer->getString()) return;
    _labelRenderer->setString(text);
    textChanged();
}

const std::string& Text::getString() const { return _labelRenderer->getString(); }

void Text::setFontName(const std::string& name) {
    // A name that is an existing file becomes a TrueType config using the size already set. Any
    // other name becomes a system font, and switching away from TrueType asks the label to refresh
    // its system font.
    if (FileUtils::getInstance()->isFileExist(name)) {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = _fontSize;
        _labelRenderer->setTTFConfig(config);
        _type = Type::TTF;
    } else {
        _labelRenderer->setSystemFontName(name);
        if (_type == Type::TTF) _labelRenderer->requestSystemFontRefresh();
        _type = Type::SYSTEM;
    }
    _fontName = name;
    textChanged();
}

void Text::setFontSize(float size) {
    // The size goes to whichever font kind setFontName last chose, so it only updates the config
    // that is in use.
    if (_type == Type::SYSTEM) {
        _labelRenderer->setSystemFontSize(size);
    } else {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontSize = size;
        _labelRenderer->setTTFConfig(config);
    }
    _fontSize = size;
    textChanged();
}

void Text::setTextAreaSize(const Size& size) {
    _labelRenderer->setDimensions(size.width, size.height);
    // The area becomes the custom size only when the widget is not ignoring size.
    if (!_ignoreSize) _customSize = size;
    textChanged();
}

void Text::setTextColor(const Color4B& color) { _labelRenderer->setTextColor(color); }

Size Text::getAutoRenderSize() {
    Size size = _labelRenderer->getContentSize();
    if (!_ignoreSize) {
        // Clears the label's dimensions to measure the unconstrained text, then restores them to
        // the widget's content size. Whatever dimensions were set before are not kept.
        _labelRenderer->setDimensions(0, 0);
        size = _labelRenderer->getContentSize();
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
    }
    return size;
}

Color4B Text::getShadowColor() const { return toColor4B(_labelRenderer->getShadowColor()); }

Color4B Text::getEffectColor() const { return toColor4B(_labelRenderer->getEffectColor()); }

Node* Text::getVirtualRenderer() { return _labelRenderer; }

Size Text::getVirtualRendererSize() const { return _labelRenderer->getContentSize(); }

void Text::onSizeChanged() {
    Widget::onSizeChanged();
    _labelRendererAdaptDirty = true;
}

void Text::adaptRenderers() {
    if (!_labelRendererAdaptDirty) return;
    labelScaleChangedWithSize();
    _labelRendererAdaptDirty = false;
}

void Text::labelScaleChangedWithSize() {
    if (_ignoreSize) {
        _labelRenderer->setScale(1.0f);
        _normalScaleValueX = _normalScaleValueY = 1.0f;
    } else {
        // Worked example: a content size of 200 × 50 with a label texture of 100 × 25 gives a
        // scale of (2, 2), and the label is centred at (100, 25).
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
        const Size textureSize = _labelRenderer->getContentSize();
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            // Nothing to scale (an empty string): keep the label where it is.
            _labelRenderer->setScale(1.0f);
            return;
        }
        const float scaleX = _contentSize.width / textureSize.width;
        const float scaleY = _contentSize.height / textureSize.height;
        _labelRenderer->setScaleX(scaleX);
        _labelRenderer->setScaleY(scaleY);
        _normalScaleValueX = scaleX;
        _normalScaleValueY = scaleY;
    }
    _labelRenderer->setPosition(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
}

void Text::onPressStateChangedToNormal() {
    if (!_touchScaleChangeEnabled) return;
    _labelRenderer->setScaleX(_normalScaleValueX);
    _labelRenderer->setScaleY(_normalScaleValueY);
}

void Text::onPressStateChangedToPressed() {
    if (!_touchScaleChangeEnabled) return;
    // Pressing adds the offset on each axis. For example, a normal scale of 2 becomes 2.5, and
    // onPressStateChangedToNormal restores it to 2.
    _labelRenderer->setScaleX(_normalScaleValueX + _onSelectedScaleOffset);
    _labelRenderer->setScaleY(_normalScaleValueY + _onSelectedScaleOffset);
}

Widget* Text::createCloneInstance() { return Text::create(); }

void Text::copySpecialProperties(Widget* widget) {
    // A model that is not a Text leaves this widget unchanged.
    auto* model = dynamic_cast<Text*>(widget);
    if (model == nullptr) return;
    Label* other = model->_labelRenderer;
    // This matches init's order: the font name first, so setFontSize picks the right font kind.
    setFontName(model->_fontName);
    setFontSize(model->_fontSize);
    _labelRenderer->setTextColor(other->getTextColor());
    setString(other->getString());
    _touchScaleChangeEnabled = model->_touchScaleChangeEnabled;
    _labelRenderer->setHorizontalAlignment(other->getHorizontalAlignment());
    _labelRenderer->setVerticalAlignment(other->getVerticalAlignment());
    setTextAreaSize(other->getDimensions());
    setContentSize(model->getContentSize());

    switch (other->getLabelEffectType()) {
        case LabelEffect::OUTLINE:
            // Only the outline branch calls textChanged, so the label's size is read again after
            // the outline is applied.
            _labelRenderer->enableOutline(model->getEffectColor(),
                                          static_cast<int>(other->getOutlineSize()));
            textChanged();
            break;
        case LabelEffect::GLOW:
            // Glow is applied only when this widget's font is TrueType, as decided by setFontName
            // from the model's font name.
            if (_type == Type::TTF) _labelRenderer->enableGlow(model->getEffectColor());
            break;
        default:
            break;
    }
    if (other->isShadowEnabled()) {
        // The shadow is copied with its colour and offset and a blur of 0.
        _labelRenderer->enableShadow(model->getShadowColor(), other->getShadowOffset(), 0);
    }
}

}  // namespace ui
}  // namespace engine
