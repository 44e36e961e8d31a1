#pragma once
// The font behind a font atlas: a TrueType font (FontFreeType), a bitmap font (FontFNT) or a
// character map (FontCharMap). Labels never render from a font directly; they lay out from
// the atlas the font makes.

#include <memory>
#include <string>

#include "engine/core/Ref.h"

namespace engine {

class FontAtlas;

class Font : public Ref {
  public:
    // A new atlas with one reference for the caller, or null.
    virtual FontAtlas* createFontAtlas() = 0;

    // The kerning between each code unit and the one before it (element 0 is 0), one value
    // per code unit, or null when the font has none to give or the text is empty.
    // `outLetterCount` becomes the number of code units.
    virtual std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                    int& outLetterCount) const = 0;

    virtual int getFontMaxHeight() const { return 0; }
};

}  // namespace engine
