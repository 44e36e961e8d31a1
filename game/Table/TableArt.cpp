/*
 * Builds sprites, buttons and character-map labels from loaded art, and puts an empty node plus
 * one log line in place of any frame or character map that is not loaded. frameLoaded asks the
 * sprite-frame cache. stateFrame turns a missing pressed or disabled frame into an empty name, so
 * the button is still built, without that state's picture.
 */
#include "game/Table/TableArt.h"

#include <cstdio>

#include "engine/log/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"

namespace {

// Whether the frame is loaded; a missing one is logged as `missing` says.
bool frameLoaded(const std::string& frameName, const char* missing) {
    // A null lookup means the frame was never added to the cache; nothing here loads it.
    if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) return true;
    engine::log("Table art: no sprite frame '%s', %s", frameName.c_str(), missing);
    return false;
}

// The frame's name when it is loaded or empty; else empty (logged).
std::string stateFrame(const std::string& frameName) {
    // An empty name skips the lookup, so an unused state logs nothing.
    if (frameName.empty() || frameLoaded(frameName, "the button's state shows nothing")) {
        return frameName;
    }
    return std::string();
}

}  // namespace

engine::Sprite* createFrameSprite(const std::string& frameName) {
    if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frameName)) {
        return sprite;
    }
    engine::log("Table art: no sprite frame '%s', an empty sprite stands in", frameName.c_str());
    return engine::Sprite::create();
}

engine::ui::Button* createFrameButton(const std::string& normal, const std::string& pressed,
                                      const std::string& disabled) {
    // The normal frame is checked first, so a missing one gives a single log line and the other
    // two names are never looked up.
    if (!frameLoaded(normal, "an empty button stands in")) return engine::ui::Button::create();
    engine::ui::Button* button =
        engine::ui::Button::create(normal, stateFrame(pressed), stateFrame(disabled),
                                   engine::ui::Widget::TextureResType::PLIST);
    // Button::create can still return null with valid frames; the empty button keeps the result
    // non-null.
    return button ? button : engine::ui::Button::create();
}

engine::Label* createCharMapLabel(const std::string& file, int width, int height,
                                  char firstCharacter) {
    if (engine::Label* label = engine::Label::createWithCharMap(
            file, width, height, static_cast<unsigned char>(firstCharacter))) {
        return label;
    }
    engine::log("Table art: no character map '%s', an empty label stands in", file.c_str());
    return engine::Label::create();
}

std::string formatName(const char* pattern, int number) {
    char name[64];
    // The result is cut to 63 bytes if longer; the pattern must take exactly one int.
    std::snprintf(name, sizeof name, pattern, number);
    return name;
}
