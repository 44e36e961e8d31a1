/*
 * A push button drawn by three Scale9Sprite renderers, one each for the normal, pressed and
 * disabled looks. It also has a Label title, made only when a title setter first needs it. Loading
 * a picture stores its name and source, fills the matching renderer through loadInto, then a setup
 * step records the texture size and marks that renderer dirty, so adaptRenderers later stretches
 * it to the content size. Loading a pressed or disabled picture leaves the content size alone. The
 * press-state handlers swap the visible renderer and run short zooms, and cloning copies frames,
 * insets, title and press settings into a fresh Button.
 */
#include "engine/ui/Button.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "engine/core/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/ui/LayoutComponent.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine {
namespace ui {
namespace {

// Length of each ScaleTo zoom started by runZoom.
constexpr float kZoomDuration = 0.05f;

}  // namespace

Button::Button() { setTouchEnabled(true); }

Button* Button::create() {
    // With nothrow new a failed allocation gives null, and a failed init deletes the object;
    // either way the caller gets null, otherwise an autoreleased button.
    auto* button = new (std::nothrow) Button();
    if (button && button->init()) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
    auto* button = new (std::nothrow) Button();
    if (button && button->init(normalImage, selectedImage, disableImage, texType)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

bool Button::init() { return Widget::init(); }

bool Button::init(const std::string& normalImage, const std::string& selectedImage,
                  const std::string& disableImage, TextureResType texType) {
    // Fails only when Widget::init fails; names that load nothing still leave a usable button, an
    // empty name resetting that renderer.
    if (!Widget::init()) return false;
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

// All three start in SIMPLE mode, which setScale9Enabled switches to SLICE, and are added with -2,
// one below the title's -1, so the title stacks above them.
void Button::initRenderer() {
    _buttonNormalRenderer = Scale9Sprite::create();
    _buttonClickedRenderer = Scale9Sprite::create();
    _buttonDisabledRenderer = Scale9Sprite::create();
    for (Scale9Sprite* renderer :
         {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisabledRenderer}) {
        renderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
        addProtectedChild(renderer, -2, -1);
    }
}

void Button::createTitleRendererIfNeeded() {
    if (_titleRenderer != nullptr) return;
    // Centre anchor, so placing the label at half the content size centres it on the button.
    _titleRenderer = Label::create();
    _titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_titleRenderer, -1, -1);
}

// ---- Pictures -------------------------------------------------------------------------------

void Button::loadTextures(const std::string& normal, const std::string& selected,
                          const std::string& disabled, TextureResType texType) {
    // Normal comes first because it is the only one of the three that can set the custom and
    // content sizes.
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

// An empty name resets the renderer and reports not loaded; any other name reports loaded,
// whatever initWithFile or initWithSpriteFrameName made of it. LOCAL names a file, PLIST a sprite
// frame name.
bool Button::loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType texType) {
    if (name.empty()) {
        renderer->resetRender();
        return false;
    }
    switch (texType) {
        case TextureResType::LOCAL:
            renderer->initWithFile(name);
            break;
        case TextureResType::PLIST:
            renderer->initWithSpriteFrameName(name);
            break;
    }
    return true;
}

void Button::loadTextureNormal(const std::string& name, TextureResType texType) {
    _normalFileName = name;
    _normalTexType = texType;
    const bool loaded = loadInto(_buttonNormalRenderer, name, texType);
    // The first normal picture fixes the custom size: with _customSize at zero and a 120 by 40
    // picture it becomes 120 by 40, and once nonzero later pictures leave it.
    if (!_ignoreSize && _customSize.equals(Size::ZERO)) {
        _customSize = _buttonNormalRenderer->getContentSize();
    }
    setupNormalTexture(loaded);
}

void Button::setupNormalTexture(bool loaded) {
    _normalTextureSize = _buttonNormalRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    // With unified size the content is the larger of title and picture, and with slicing on it is
    // left alone; otherwise it follows the picture's own size.
    if (_unifySize) {
        if (!_scale9Enabled) updateContentSizeWithTextureSize(getNormalSize());
    } else {
        updateContentSizeWithTextureSize(_normalTextureSize);
    }
    _normalTextureLoaded = loaded;
    _normalTextureAdaptDirty = true;
}

void Button::loadTexturePressed(const std::string& name, TextureResType texType) {
    _clickedFileName = name;
    _pressedTexType = texType;
    setupPressedTexture(loadInto(_buttonClickedRenderer, name, texType));
}

void Button::setupPressedTexture(bool loaded) {
    // In this file the size is read only to clamp the pressed cap insets.
    _pressedTextureSize = _buttonClickedRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    _pressedTextureLoaded = loaded;
    _pressedTextureAdaptDirty = true;
}

void Button::loadTextureDisabled(const std::string& name, TextureResType texType) {
    _disabledFileName = name;
    _disabledTexType = texType;
    setupDisabledTexture(loadInto(_buttonDisabledRenderer, name, texType));
}

void Button::setupDisabledTexture(bool loaded) {
    _disabledTextureSize = _buttonDisabledRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    _disabledTextureLoaded = loaded;
    _disabledTextureAdaptDirty = true;
}

void Button::setCapInsets(const Rect& capInsets) {
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets) {
    // Insets are clamped to the current texture size and stored even with slicing off, so
    // setScale9Enabled can reapply them when it turns slicing on.
    _capInsetsNormal = helper::restrictCapInsetRect(capInsets, _normalTextureSize);
    if (_scale9Enabled) _buttonNormalRenderer->setCapInsets(_capInsetsNormal);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets) {
    _capInsetsPressed = helper::restrictCapInsetRect(capInsets, _pressedTextureSize);
    if (_scale9Enabled) _buttonClickedRenderer->setCapInsets(_capInsetsPressed);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets) {
    _capInsetsDisabled = helper::restrictCapInsetRect(capInsets, _disabledTextureSize);
    if (_scale9Enabled) _buttonDisabledRenderer->setCapInsets(_capInsetsDisabled);
}

void Button::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) return;
    _scale9Enabled = enabled;
    const auto type =
        enabled ? Scale9Sprite::RenderingType::SLICE : Scale9Sprite::RenderingType::SIMPLE;
    _buttonNormalRenderer->setRenderingType(type);
    _buttonClickedRenderer->setRenderingType(type);
    _buttonDisabledRenderer->setRenderingType(type);
    if (enabled) {
        // Slicing forces adapting to size; that call records false in _prevIgnoreSize, so the
        // earlier value is put back. Example: with _ignoreSize true, enabling saves true, and
        // disabling later calls ignoreContentAdaptWithSize(true) to restore it.
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    setCapInsetsNormalRenderer(_capInsetsNormal);
    setCapInsetsPressedRenderer(_capInsetsPressed);
    setCapInsetsDisabledRenderer(_capInsetsDisabled);
    // Rebuild the current look under the new rendering type.
    _brightStyle = BrightStyle::NONE;
    setBright(_bright);
    _normalTextureAdaptDirty = _pressedTextureAdaptDirty = _disabledTextureAdaptDirty = true;
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    if (_unifySize) {
        updateContentSize();
        return;
    }
    // A sliced button refuses to ignore its size and keeps the custom size it was given.
    if (_scale9Enabled && ignore) return;
    Widget::ignoreContentAdaptWithSize(ignore);
    _prevIgnoreSize = ignore;
}

Size Button::getNormalSize() const {
    Size title;
    if (_titleRenderer != nullptr) title = _titleRenderer->getContentSize();
    const Size& image = _buttonNormalRenderer->getContentSize();
    // Each side is the larger of title and picture: an 80 by 20 title over a 60 by 30 picture
    // gives 80 by 30.
    return Size(std::max(title.width, image.width), std::max(title.height, image.height));
}

void Button::updateContentSize() {
    if (_unifySize) {
        // Node::setContentSize is used directly, followed by an explicit onSizeChanged that
        // recentres the title and marks the renderers dirty.
        Node::setContentSize(_scale9Enabled ? _customSize : getNormalSize());
        onSizeChanged();
        return;
    }
    // Without unified size the content follows the renderers only while size is ignored; otherwise
    // the set size stays.
    if (_ignoreSize) setContentSize(getVirtualRendererSize());
}

Node* Button::getVirtualRenderer() {
    // A disabled button always reports the disabled renderer; style NONE has no renderer and
    // yields null.
    if (!_bright) return _buttonDisabledRenderer;
    switch (_brightStyle) {
        case BrightStyle::NORMAL:
            return _buttonNormalRenderer;
        case BrightStyle::HIGHLIGHT:
            return _buttonClickedRenderer;
        case BrightStyle::NONE:
            break;
    }
    return nullptr;
}

Size Button::getVirtualRendererSize() const {
    if (_unifySize) return getNormalSize();
    // A title with text and no loaded normal picture sizes the button, so a text-only button fits
    // its label.
    if (_titleRenderer != nullptr && !_normalTextureLoaded &&
        !_titleRenderer->getString().empty()) {
        return _titleRenderer->getContentSize();
    }
    return _normalTextureSize;
}

// ---- Press looks ------------------------------------------------------------------------

void Button::runZoom(Node* node, float scale) {
    // Stopping first keeps zooms from stacking when presses come quickly.
    node->stopAllActions();
    node->runAction(ScaleTo::create(kZoomDuration, scale, scale));
}

void Button::onPressStateChangedToNormal() {
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisabledRenderer->setVisible(false);
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);

    // With a pressed picture and press action on, both pictures snap back to scale 1 and the title
    // zooms back when sizes are unified, snapping back otherwise; with the action off nothing is
    // rescaled.
    if (_pressedTextureLoaded) {
        if (!_pressedActionEnabled) return;
        _buttonNormalRenderer->stopAllActions();
        _buttonClickedRenderer->stopAllActions();
        _buttonNormalRenderer->setScale(1.0f);
        _buttonClickedRenderer->setScale(1.0f);
        if (_titleRenderer != nullptr) {
            _titleRenderer->stopAllActions();
            if (_unifySize) {
                runZoom(_titleRenderer, 1.0f);
            } else {
                _titleRenderer->setScaleX(1.0f);
                _titleRenderer->setScaleY(1.0f);
            }
        }
        return;
    }
    // Without a pressed picture the normal one grew in place, so it and the title snap back to 1.
    _buttonNormalRenderer->stopAllActions();
    _buttonNormalRenderer->setScale(1.0f);
    if (_titleRenderer != nullptr) {
        _titleRenderer->stopAllActions();
        _titleRenderer->setScaleX(1.0f);
        _titleRenderer->setScaleY(1.0f);
    }
}

void Button::onPressStateChangedToPressed() {
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);
    // A _zoomScale of 0.1 gives a pressed scale of 1.1.
    const float zoom = 1.0f + _zoomScale;

    if (_pressedTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisabledRenderer->setVisible(false);
        // The pressed picture zooms over the short duration while the hidden normal one is set to
        // the same scale at once.
        if (!_pressedActionEnabled) return;
        _buttonNormalRenderer->stopAllActions();
        runZoom(_buttonClickedRenderer, zoom);
        _buttonNormalRenderer->setScale(zoom, zoom);
        if (_titleRenderer != nullptr) runZoom(_titleRenderer, zoom);
        return;
    }
    // Without a pressed picture the normal one stays and grows at once.
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(true);
    _buttonDisabledRenderer->setVisible(false);
    _buttonNormalRenderer->stopAllActions();
    _buttonNormalRenderer->setScale(zoom, zoom);
    if (_titleRenderer != nullptr) {
        _titleRenderer->stopAllActions();
        _titleRenderer->setScaleX(zoom);
        _titleRenderer->setScaleY(zoom);
    }
}

void Button::onPressStateChangedToDisabled() {
    // A disabled picture replaces the normal one; without it a loaded normal picture is drawn
    // gray, and with neither the normal renderer is left as it is.
    if (_disabledTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonDisabledRenderer->setVisible(true);
    } else if (_normalTextureLoaded) {
        _buttonNormalRenderer->setState(Scale9Sprite::State::GRAY);
    }
    _buttonClickedRenderer->setVisible(false);
    // Scales return to 1 so a press zoom does not carry into the disabled look; the title's scale
    // is not touched.
    _buttonNormalRenderer->setScale(1.0f);
    _buttonClickedRenderer->setScale(1.0f);
}

// ---- Size -----------------------------------------------------------------------------------

void Button::onSizeChanged() {
    Widget::onSizeChanged();
    if (_titleRenderer != nullptr) {
        _titleRenderer->setPosition(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
    }
    _normalTextureAdaptDirty = _pressedTextureAdaptDirty = _disabledTextureAdaptDirty = true;
}

void Button::adaptRenderers() {
    const Vec2 centre(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
    // Only dirty renderers are refitted: each is stretched to the content size, centred and
    // cleared, so repeated calls do nothing until the next change.
    auto fit = [this, &centre](Scale9Sprite* renderer, bool& dirty) {
        if (!dirty) return;
        renderer->setPreferredSize(_contentSize);
        renderer->setPosition(centre);
        dirty = false;
    };
    fit(_buttonNormalRenderer, _normalTextureAdaptDirty);
    fit(_buttonClickedRenderer, _pressedTextureAdaptDirty);
    fit(_buttonDisabledRenderer, _disabledTextureAdaptDirty);
}

// ---- Title ------------------------------------------------------------------------------

void Button::setTitleText(const std::string& text) {
    // Without a label getTitleText is empty, so setting an empty title creates nothing.
    if (text == getTitleText()) return;
    createTitleRendererIfNeeded();
    _titleRenderer->setString(text);
    // Reapplying the stored size gives a newly made label the button's font size and updates the
    // content size.
    setTitleFontSize(static_cast<float>(_fontSize));
    updateContentSize();
    _titleRenderer->setPosition(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
}

std::string Button::getTitleText() const {
    return _titleRenderer != nullptr ? _titleRenderer->getString() : std::string();
}

void Button::setTitleColor(const Color3B& color) {
    createTitleRendererIfNeeded();
    _titleRenderer->setTextColor(Color4B(color.r, color.g, color.b, 255));
}

Color3B Button::getTitleColor() const {
    if (_titleRenderer == nullptr) return Color3B::WHITE;
    const Color4B& c = _titleRenderer->getTextColor();
    return Color3B(c.r, c.g, c.b);
}

void Button::setTitleFontSize(float size) {
    createTitleRendererIfNeeded();
    // The size is truncated to an int, so 18.7 becomes 18; a bitmap font returns early and skips
    // the content-size update.
    _fontSize = static_cast<int>(size);
    switch (_type) {
        case FontType::SYSTEM:
            _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
            break;
        case FontType::TTF: {
            TTFConfig config = _titleRenderer->getTTFConfig();
            config.fontSize = static_cast<float>(_fontSize);
            _titleRenderer->setTTFConfig(config);
            break;
        }
        case FontType::BMFONT:
            return;  // a bitmap font has the size it was drawn at
    }
    updateContentSize();
}

void Button::setTitleFontName(const std::string& name) {
    createTitleRendererIfNeeded();
    // An existing file is a bitmap font when its lowercased name contains ".fnt" anywhere, so
    // "Title.FNT" counts, and a TrueType font otherwise; a name that is not a file is taken as a
    // system font.
    if (FileUtils::getInstance()->isFileExist(name)) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find(".fnt") != std::string::npos) {
            _titleRenderer->setBMFontFilePath(name, Vec2::ZERO);
            _type = FontType::BMFONT;
        } else {
            TTFConfig config = _titleRenderer->getTTFConfig();
            config.fontFilePath = name;
            config.fontSize = static_cast<float>(_fontSize);
            _titleRenderer->setTTFConfig(config);
            _type = FontType::TTF;
        }
    } else {
        _titleRenderer->setSystemFontName(name);
        if (_type == FontType::TTF) _titleRenderer->requestSystemFontRefresh();
        _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
        _type = FontType::SYSTEM;
    }
    _fontName = name;
    updateContentSize();
}

std::string Button::getTitleFontName() const {
    // Without a label the name last given is returned; otherwise it is read back from the label
    // for the current font type.
    if (_titleRenderer == nullptr) return _fontName;
    switch (_type) {
        case FontType::SYSTEM:
            return _titleRenderer->getSystemFontName();
        case FontType::TTF:
            return _titleRenderer->getTTFConfig().fontFilePath;
        case FontType::BMFONT:
            return _titleRenderer->getBMFontFilePath();
    }
    return _fontName;
}

// ---- Cloning ----------------------------------------------------------------------------

Widget* Button::createCloneInstance() { return Button::create(); }

void Button::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Button*>(widget);
    if (model == nullptr) return;
    // Copied before setScale9Enabled, which reads it when turning slicing off and so restores the
    // model's setting.
    _prevIgnoreSize = model->_prevIgnoreSize;
    setScale9Enabled(model->_scale9Enabled);

    // Returns -1 when the model renderer has no sprite, leaving this one untouched; 1 with a
    // frame, 0 without. The setup step then records the size and the loaded flag.
    auto copyPicture = [](Scale9Sprite* from, Scale9Sprite* to) -> int {
        Sprite* sprite = from->getSprite();
        if (sprite == nullptr) return -1;
        SpriteFrame* frame = sprite->getSpriteFrame();
        to->initWithSpriteFrame(frame);
        return frame != nullptr ? 1 : 0;
    };
    int loaded = copyPicture(model->_buttonNormalRenderer, _buttonNormalRenderer);
    if (loaded >= 0) setupNormalTexture(loaded == 1);
    loaded = copyPicture(model->_buttonClickedRenderer, _buttonClickedRenderer);
    if (loaded >= 0) setupPressedTexture(loaded == 1);
    loaded = copyPicture(model->_buttonDisabledRenderer, _buttonDisabledRenderer);
    if (loaded >= 0) setupDisabledTexture(loaded == 1);
    // Insets are set after the pictures so they are clamped against the copied texture sizes.
    setCapInsetsNormalRenderer(model->_capInsetsNormal);
    setCapInsetsPressedRenderer(model->_capInsetsPressed);
    setCapInsetsDisabledRenderer(model->_capInsetsDisabled);
    if (model->_titleRenderer != nullptr) {
        setTitleText(model->getTitleText());
        // Font name comes before size so the size is applied to the font type the name selects.
        setTitleFontName(model->getTitleFontName());
        setTitleFontSize(model->getTitleFontSize());
        setTitleColor(model->getTitleColor());
    }
    _pressedActionEnabled = model->_pressedActionEnabled;
    _zoomScale = model->_zoomScale;
}

}  // namespace ui
}  // namespace engine
