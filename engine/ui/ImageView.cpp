/*
 * Implements a widget that shows one picture through a Scale9Sprite kept as a protected child.
 * Construction goes through create, which pairs nothrow allocation with init and autoreleases the
 * result; loadTexture, setCapInsets and setScale9Enabled all dereference _imageRenderer, so
 * initRenderer must have run first. Loading a picture records its natural size and resizes the
 * widget, and any size change only sets _imageRendererAdaptDirty; adaptRenderers later stretches
 * and centres the sprite once. Cloning creates a bare view and copies the scale-9 mode, the sprite
 * frame and the cap insets into it.
 */
#include "engine/ui/ImageView.h"

#include <new>

#include "engine/scene/Sprite.h"
#include "engine/ui/LayoutComponent.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine {
namespace ui {

ImageView* ImageView::create() {
    // nothrow new yields null instead of throwing; deleting a null pointer below is harmless, so
    // one failure path covers both a failed allocation and a failed init.
    auto* view = new (std::nothrow) ImageView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType) {
    auto* view = new (std::nothrow) ImageView();
    if (view && view->init(imageFileName, texType)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// Starts with no picture; the texture type is reset to LOCAL so getTextureResType has a defined
// answer.
bool ImageView::init() {
    if (!Widget::init()) return false;
    _imageTexType = TextureResType::LOCAL;
    return true;
}

bool ImageView::init(const std::string& imageFileName, TextureResType texType) {
    if (!Widget::init()) return false;
    loadTexture(imageFileName, texType);
    return true;
}

void ImageView::initRenderer() {
    _imageRenderer = Scale9Sprite::create();
    _imageRenderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_imageRenderer, -1, -1);
}

void ImageView::loadTexture(const std::string& fileName, TextureResType texType) {
    // Returns before any field is touched, so an empty name keeps the previous picture, file name
    // and type.
    if (fileName.empty()) return;
    _textureFile = fileName;
    _imageTexType = texType;
    switch (texType) {
        case TextureResType::LOCAL:
            _imageRenderer->initWithFile(fileName);
            break;
        case TextureResType::PLIST:
            _imageRenderer->initWithSpriteFrameName(fileName);
            break;
    }
    // Only the first picture sets the custom size, and only when size is not ignored: once
    // _customSize is non-zero, later pictures leave it alone.
    if (!_ignoreSize && _customSize.equals(Size::ZERO)) {
        _customSize = _imageRenderer->getContentSize();
    }
    setupTexture();
}

void ImageView::setupTexture() {
    // The natural picture size; setCapInsets clamps against it, so insets given before a picture
    // is loaded are clamped to an empty size.
    _imageTextureSize = _imageRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    updateContentSizeWithTextureSize(_imageTextureSize);
    _imageRendererAdaptDirty = true;
}

void ImageView::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) return;
    _scale9Enabled = enabled;
    _imageRenderer->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                             : Scale9Sprite::RenderingType::SIMPLE);
    if (enabled) {
        // ignoreContentAdaptWithSize(false) overwrites _prevIgnoreSize with false, so the earlier
        // setting is saved and written back; disabling nine-slice then restores it, e.g. true
        // before enabling gives true again after disabling.
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }
    // Re-applied so insets stored while nine-slice was off reach the renderer now that it slices.
    setCapInsets(_capInsets);
    _imageRendererAdaptDirty = true;
}

void ImageView::setCapInsets(const Rect& capInsets) {
    _capInsets = helper::restrictCapInsetRect(capInsets, _imageTextureSize);
    if (_scale9Enabled) _imageRenderer->setCapInsets(_capInsets);
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    // A nine-slice picture always has a size of its own.
    if (_scale9Enabled && ignore) return;
    Widget::ignoreContentAdaptWithSize(ignore);
    _prevIgnoreSize = ignore;
}

void ImageView::setGLProgram(GLProgram* program) {
    Widget::setGLProgram(program);
    _imageRenderer->setGLProgram(program);
}

void ImageView::setGLProgramState(GLProgramState* state) {
    Widget::setGLProgramState(state);
    _imageRenderer->setGLProgramState(state);
}

Node* ImageView::getVirtualRenderer() { return _imageRenderer; }

void ImageView::onSizeChanged() {
    Widget::onSizeChanged();
    _imageRendererAdaptDirty = true;
}

void ImageView::adaptRenderers() {
    if (!_imageRendererAdaptDirty) return;
    _imageRenderer->setPreferredSize(_contentSize);
    // Centred because the sprite is positioned at the widget's middle point, whatever the content
    // size.
    _imageRenderer->setPosition(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
    _imageRendererAdaptDirty = false;
}

// Returns a bare view; copySpecialProperties fills in the picture and modes afterwards.
Widget* ImageView::createCloneInstance() { return ImageView::create(); }

void ImageView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ImageView*>(widget);
    if (model == nullptr) return;
    // Copied first, but setScale9Enabled(true) overwrites it with this view's own ignore setting;
    // it survives only when the call returns early or disables nine-slice.
    _prevIgnoreSize = model->_prevIgnoreSize;
    setScale9Enabled(model->_scale9Enabled);
    // Only the sprite frame is shared; _textureFile and _imageTexType are not copied, so the clone
    // reports its own values.
    Sprite* sprite = model->_imageRenderer->getSprite();
    if (sprite != nullptr) {
        _imageRenderer->initWithSpriteFrame(sprite->getSpriteFrame());
        setupTexture();
    }
    setCapInsets(model->_capInsets);
}

}  // namespace ui
}  // namespace engine
