/*
 * Shares font atlases among labels through one map from a text key to an atlas pointer. Each
 * getter builds a key from what sets its atlas apart and calls lookup. lookup either retains the
 * atlas already filed under that key or runs a lambda that makes the font and its atlas. The map
 * never retains: a new atlas's own reference goes to its first caller, and releaseFontAtlas drops
 * the entry just before the last reference goes.
 */
#include "engine/renderer/text/FontAtlasCache.h"

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <unordered_map>

#include "engine/renderer/Texture2D.h"
#include "engine/renderer/text/FontAtlas.h"
#include "engine/renderer/text/FontCharMap.h"
#include "engine/renderer/text/FontFNT.h"
#include "engine/renderer/text/FontFreeType.h"
#include "engine/renderer/text/TTFConfig.h"

namespace engine {

namespace {

std::unordered_map<std::string, FontAtlas*>& atlasMap() {
    // Made on first use; it holds plain pointers, so destroying it releases nothing.
    static std::unordered_map<std::string, FontAtlas*> atlases;
    return atlases;
}

// printf into a string of whatever length the format needs.
std::string formatKey(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatKey(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // vsnprintf consumes its list, so the length is measured on a copy and `args` stays intact for
    // the write.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative length, from a format error, yields an empty key.
    std::string key(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // size + 1 lets vsnprintf write its terminator into the null that std::string keeps after its
    // characters.
    if (length > 0) std::vsnprintf(&key[0], key.size() + 1, format, args);
    va_end(args);
    return key;
}

// The atlas under `key`, retained; otherwise the atlas `make` gives, filed under the key.
FontAtlas* lookup(const std::string& key, const std::function<FontAtlas*()>& make) {
    auto& atlases = atlasMap();
    auto it = atlases.find(key);
    if (it != atlases.end()) {
        // A hit costs one retain for the caller; the map's entry is unchanged.
        it->second->retain();
        return it->second;
    }
    FontAtlas* atlas = make();
    // A failed make is not filed, so the next request tries again; a new atlas's own reference is
    // the caller's.
    if (atlas != nullptr) atlases[key] = atlas;
    return atlas;
}

}  // namespace

std::string FontAtlasCache::keyForTTF(const TTFConfig& config) {
    // The distance field counts only without an outline, as in the font getFontAtlasTTF makes. For
    // example, size 24, outline 0 and "a.ttf" give "24.00 0 a.ttf", and sizes equal to two
    // decimals share a key.
    const bool distanceField = config.distanceFieldEnabled && config.outlineSize <= 0;
    return formatKey(distanceField ? "df %.2f %d %s" : "%.2f %d %s", config.fontSize,
                     config.outlineSize, config.fontFilePath.c_str());
}

std::string FontAtlasCache::keyForFNT(const std::string& fontFileName, const Vec2& imageOffset) {
    // For example, no offset and "b.fnt" give "0.00 0.00 b.fnt".
    return formatKey("%.2f %.2f %s", imageOffset.x, imageOffset.y, fontFileName.c_str());
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig* config) {
    if (config == nullptr) return nullptr;
    const bool distanceField = config->distanceFieldEnabled && config->outlineSize <= 0;
    return lookup(keyForTTF(*config), [&]() -> FontAtlas* {
        FontFreeType* font =
            FontFreeType::create(config->fontFilePath, config->fontSize, config->glyphs,
                                 config->customGlyphs, distanceField, config->outlineSize);
        if (font == nullptr) return nullptr;
        // The atlas takes over the font's reference; without an atlas the font goes.
        FontAtlas* atlas = font->createFontAtlas();
        if (atlas == nullptr) font->release();
        return atlas;
    });
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName,
                                           const Vec2& imageOffset) {
    return lookup(keyForFNT(fontFileName, imageOffset), [&]() -> FontAtlas* {
        FontFNT* font = FontFNT::create(fontFileName, imageOffset);
        return font != nullptr ? font->createFontAtlas() : nullptr;
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile) {
    // The plist name alone is the key.
    return lookup(plistFile, [&]() -> FontAtlas* {
        FontCharMap* font = FontCharMap::create(plistFile);
        return font != nullptr ? font->createFontAtlas() : nullptr;
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                               int startCharMap) {
    if (texture == nullptr) return nullptr;
    // Keyed by the texture's name, not by its image file.
    const std::string key =
        formatKey("name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startCharMap);
    return lookup(key, [&]() -> FontAtlas* {
        FontCharMap* font = FontCharMap::create(texture, itemWidth, itemHeight, startCharMap);
        return font != nullptr ? font->createFontAtlas() : nullptr;
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth,
                                               int itemHeight, int startCharMap) {
    const std::string key =
        formatKey("%d %d %d %s", itemWidth, itemHeight, startCharMap, charMapFile.c_str());
    return lookup(key, [&]() -> FontAtlas* {
        FontCharMap* font = FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap);
        return font != nullptr ? font->createFontAtlas() : nullptr;
    });
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas) {
    if (atlas == nullptr) return false;
    auto& atlases = atlasMap();
    for (auto it = atlases.begin(); it != atlases.end(); ++it) {
        if (it->second != atlas) continue;
        // The entry goes before the release that may free the atlas, so the map never keeps a
        // freed pointer; the iterator is not used after the erase.
        if (atlas->getReferenceCount() == 1) atlases.erase(it);
        atlas->release();
        return true;
    }
    return false;
}

size_t FontAtlasCache::getAtlasCount() { return atlasMap().size(); }

}  // namespace engine
