#pragma once
// A bitmap font: the configuration of a ".fnt" file and its image, turned into a font atlas
// whose one page is the image.
//
// Main thread only.

#include <memory>
#include <string>

#include "engine/core/RefPtr.h"
#include "engine/core/Vec2.h"
#include "engine/renderer/text/Font.h"

namespace engine {

class BMFontConfiguration;

class FontFNT : public Font {
  public:
    // An autoreleased font, or null when the file or its image cannot be read.
    static FontFNT* create(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    // Forgets every cached ".fnt" configuration (fonts keep theirs).
    static void purgeCachedData();

    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);
    ~FontFNT() override;
    FontFNT(const FontFNT&) = delete;
    FontFNT& operator=(const FontFNT&) = delete;

    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                            int& outLetterCount) const override;

    int getOriginalFontSize() const;
    void setFontSize(float fontSize) { _fontSize = fontSize; }
    const Vec2& getImageOffset() const { return _imageOffset; }

  private:
    RefPtr<BMFontConfiguration> _configuration;
    Vec2 _imageOffset;  // points
    float _fontSize = 0;
};

}  // namespace engine
