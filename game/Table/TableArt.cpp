#include "game/Table/TableArt.h"

#include <cstdio>

#include "engine/log/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

engine::Sprite* createFrameSprite(const std::string& frameName) {
    if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frameName)) {
        return sprite;
    }
    engine::log("Table art: no sprite frame '%s', an empty sprite stands in", frameName.c_str());
    return engine::Sprite::create();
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
    std::snprintf(name, sizeof name, pattern, number);
    return name;
}
