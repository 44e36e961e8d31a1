/*
 * A sprite that loads its picture file only on its first entry into a running scene, together with
 * the scene-file loader that creates it. The loader sends the pictureFile string property to the
 * picture and leaves every other property to the sprite loader.
 */
#include "game/Login/PanelPicture.h"

#include <cstring>
#include <new>

#include "engine/app/Director.h"
#include "engine/log/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

PanelPicture* PanelPicture::create() {
    auto* picture = new (std::nothrow) PanelPicture();
    if (picture && picture->init()) {
        picture->autorelease();
        return picture;
    }
    delete picture;
    return nullptr;
}

void PanelPicture::onEnter() {
    // The base onEnter runs first, whether or not a load follows.
    engine::Sprite::onEnter();
    // _loaded is set before the load, so a failing file is tried and logged only once. An empty
    // name never sets it, so a file set later still loads on the next entry.
    if (_loaded || _pictureFile.empty()) return;
    _loaded = true;
    engine::Texture2D* texture =
        engine::Director::getInstance()->getTextureCache()->addImage(_pictureFile);
    if (texture == nullptr) {
        engine::log("PanelPicture: \"%s\" cannot be loaded", _pictureFile.c_str());
        return;
    }
    setTexture(texture);
    const engine::Size size = texture->getContentSize();
    // The rect is set to the whole texture because the sprite was created empty and has no rect of
    // its own.
    setTextureRect(engine::Rect(0, 0, size.width, size.height));
}

PanelPictureLoader* PanelPictureLoader::loader() {
    auto* made = new (std::nothrow) PanelPictureLoader();
    if (made) made->autorelease();
    return made;
}

engine::Node* PanelPictureLoader::createNode(engine::Node* /*parent*/,
                                             scenefile::SceneReader* /*reader*/) {
    return PanelPicture::create();
}

void PanelPictureLoader::onHandlePropTypeString(engine::Node* node, engine::Node* parent,
                                                const char* propertyName, const char* value,
                                                scenefile::SceneReader* reader) {
    // A node that is not a PanelPicture gets the sprite loader's handling for every property, this
    // one included.
    auto* picture = dynamic_cast<PanelPicture*>(node);
    if (picture && std::strcmp(propertyName, kFileProperty) == 0) {
        picture->setPictureFile(value);
    } else {
        scenefile::SpriteLoader::onHandlePropTypeString(node, parent, propertyName, value, reader);
    }
}
