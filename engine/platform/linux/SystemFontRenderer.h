#pragma once
// Draws a text with a system font, or with a font file shipped in the resources, into
// premultiplied RGBA8888 pixels: the drawing behind Device::getTextureDataForText.
//
// Font names resolve through fontconfig ("Helvetica", "Arial", "Thonburi" and unknown names
// land on the system's nearest match; an empty name is the system's sans-serif). A name with
// a folder or a font-file extension ("fonts/Round.ttf") is first looked for as a file in the
// resources, then by its bare name ("Round"). Any character the chosen font lacks is drawn
// with the system CJK font (WenQuanYi Micro Hei), since the game's texts are Chinese.
//
// Lines wrap at spaces and around CJK characters to the constraint width, and a word longer
// than a line is cut between characters. The bitmap is the constraint box, or the text's own
// size where the text does not fit, grown on every side by the stroke (TextBitmapGeometry).
// Rows are written top first, red first, alpha premultiplied.
//
// Opened faces are kept for the life of the renderer. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Data.h"
#include "engine/platform/linux/Device.h"
#include "engine/platform/linux/FontHandles.h"
#include "engine/platform/linux/TextBitmapGeometry.h"
#include "engine/renderer/FontDefinition.h"

namespace engine {

class SystemFontRenderer {
  public:
    // Starts FreeType and loads the fontconfig configuration; when either fails every
    // drawing returns the empty result.
    SystemFontRenderer();
    ~SystemFontRenderer();
    SystemFontRenderer(const SystemFontRenderer&) = delete;
    SystemFontRenderer& operator=(const SystemFontRenderer&) = delete;

    // See Device::getTextureDataForText. Empty (outputs untouched) for a null, empty or
    // malformed UTF-8 text, a font size outside 1 to kMaxFontSize, no usable font, or a
    // bitmap larger than kMaxBitmapSide on a side or kMaxBitmapPixels in all.
    Data drawText(const char* text, const FontDefinition& definition, Device::TextAlign align,
                  int& width, int& height, bool& hasPremultipliedAlpha);

    // The font file a font name is drawn with (the file of the face used for the characters
    // it has), or empty when there is none.
    std::string fontFileFor(const std::string& fontName);

    static constexpr int kMaxFontSize = 2048;
    static constexpr int kMaxBitmapSide = 16384;
    static constexpr long long kMaxBitmapPixels = 4096LL * 4096LL;

  private:
    struct Glyph;
    struct Line;
    struct Layout;

    FT_Face faceForName(const std::string& fontName);
    FT_Face openShippedFont(const std::string& fontName);
    FT_Face openMatch(const std::string& family, const char* language);
    FT_Face openFace(const std::string& file, int index);
    FT_Face fallbackFace();

    bool layOut(const std::u32string& text, FT_Face primary, FT_Face fallback, int fontSize,
                int constraintWidth, Layout& layout);
    // Adds the coverage of every glyph (its stroke band when stroke is true) to coverage,
    // one byte per bitmap pixel.
    void rasterise(const Layout& layout, const TextBitmapGeometry& geometry,
                   uint8_t horizontalAlign, bool stroke, std::vector<unsigned char>& coverage);
    void blitGlyph(FT_Glyph source, bool stroke, FT_Pos penX, int baseline, int bitmapWidth,
                   int bitmapHeight, std::vector<unsigned char>& coverage);

    FreeTypeLibrary _library;  // declared first: outlives every face and the stroker
    FontconfigConfig _fontconfig;
    FreeTypeStroker _stroker;
    std::map<std::string, FreeTypeFace> _faces;   // by "file#index"
    std::map<std::string, FT_Face> _facesByName;  // font name -> face in _faces
    std::map<FT_Face, std::string> _fileOfFace;
    FT_Face _fallback = nullptr;  // in _faces once looked up
    bool _fallbackLookedUp = false;
};

}  // namespace engine
