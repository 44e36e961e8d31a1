/*
 * Builds bitmap fonts from a parsed ".fnt" configuration. create checks that both the
 * configuration and its image load. createFontAtlas turns each character definition into a letter
 * on atlas page 0, which is that image. Kerning comes from the configuration's pair table.
 */
#include "engine/renderer/text/FontFNT.h"

#include <cmath>

#include "engine/core/DirectorServices.h"
#include "engine/log/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/text/BMFontConfiguration.h"
#include "engine/renderer/text/FontAtlas.h"
#include "engine/renderer/text/FontTextureSource.h"

namespace engine {

namespace {

// Sizes this close to the file's size count as equal, so the line height is not rescaled.
constexpr float kSizeTolerance = 1.1920929e-7f;

Texture2D* loadImage(const std::string& path) {
    TextureCache* cache = FontTextureSource::get();
    Texture2D* texture = cache != nullptr ? cache->addImage(path) : nullptr;
    if (texture == nullptr) log("FontFNT: cannot load the font image \"%s\"", path.c_str());
    return texture;
}

}  // namespace

FontFNT* FontFNT::create(const std::string& fntFile, const Vec2& imageOffset) {
    BMFontConfiguration* configuration = BMFontConfiguration::create(fntFile);
    if (configuration == nullptr) return nullptr;
    // The image is only checked here so that no font exists without one; createFontAtlas asks the
    // cache for it again.
    if (loadImage(configuration->getAtlasName()) == nullptr) return nullptr;
    auto* font = new FontFNT(configuration, imageOffset);
    font->autorelease();
    return font;
}

void FontFNT::purgeCachedData() { BMFontConfiguration::purgeCache(); }

// The offset arrives in pixels and is kept in points: at scale 2, (10, 4) becomes (5, 2).
// _fontSize starts at the file's size, so the factor stays 1 until setFontSize is called.
FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration),
      _imageOffset(imageOffset / DirectorServices::get().getContentScaleFactor()),
      _fontSize(static_cast<float>(configuration->getFontSize())) {}

FontFNT::~FontFNT() = default;

int FontFNT::getOriginalFontSize() const { return _configuration->getFontSize(); }

std::unique_ptr<int[]> FontFNT::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                 int& outLetterCount) const {
    // Entry k holds the kerning between letters k - 1 and k, and entry 0 stays zero: "AV" gives
    // {0, kerning(A, V)}.
    outLetterCount = static_cast<int>(text.size());
    if (text.empty()) return nullptr;
    std::unique_ptr<int[]> sizes(new int[text.size()]());
    for (size_t k = 1; k < text.size(); ++k) {
        sizes[k] = _configuration->getKerningAmount(text[k - 1], text[k]);
    }
    return sizes;
}

FontAtlas* FontFNT::createFontAtlas() {
    const auto* characterSet = _configuration->getCharacterSet();
    if (_configuration->getFontDefDictionary().empty() || characterSet == nullptr ||
        characterSet->empty() || _configuration->getCommonHeight() == 0) {
        return nullptr;
    }
    auto* atlas = new FontAtlas(*this);
    const float originalSize = static_cast<float>(_configuration->getFontSize());
    // Only the line height follows the requested size: 24 asked of a 12 pt file doubles the common
    // height, while letter rectangles keep the file's values.
    const float factor =
        std::fabs(_fontSize - originalSize) < kSizeTolerance ? 1.0f : _fontSize / originalSize;
    atlas->setLineHeight(_configuration->getCommonHeight() * factor);

    const float scale = DirectorServices::get().getContentScaleFactor();
    const auto& definitions = _configuration->getFontDefDictionary();
    for (unsigned int id : _configuration->getDefinitionOrder()) {
        const BMFontDef& fontDef = definitions.at(id);
        FontLetterDefinition def;
        // At scale 2, a letter at image x 64 gets U 32 plus the image offset.
        def.U = fontDef.rect.origin.x / scale + _imageOffset.x;
        def.V = fontDef.rect.origin.y / scale + _imageOffset.y;
        def.width = fontDef.rect.size.width / scale;
        def.height = fontDef.rect.size.height / scale;
        def.offsetX = fontDef.xOffset;
        def.offsetY = fontDef.yOffset;
        def.textureID = 0;
        def.validDefinition = true;
        def.xAdvance = fontDef.xAdvance;
        atlas->addLetterDefinition(static_cast<char16_t>(id & 0xFFFF), def);
    }

    Texture2D* texture = loadImage(_configuration->getAtlasName());
    if (texture == nullptr) {
        // The atlas was created here, so releasing it drops it.
        atlas->release();
        return nullptr;
    }
    atlas->addTexture(texture, 0);
    return atlas;
}

}  // namespace engine
