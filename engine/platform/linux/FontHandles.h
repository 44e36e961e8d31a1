#pragma once
// Move-only owners of the FreeType and fontconfig objects the system-font text drawing keeps:
// each frees its object with the library's own call when it goes away.
//
// A face must go before the library that opened it, and a glyph or stroker likewise: keep
// the library owner declared before (so destroyed after) everything made from it.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <memory>
#include <type_traits>

namespace engine {
namespace fonthandles {

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct GlyphDeleter {
    void operator()(FT_Glyph glyph) const { FT_Done_Glyph(glyph); }
};
struct StrokerDeleter {
    void operator()(FT_Stroker stroker) const { FT_Stroker_Done(stroker); }
};
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

}  // namespace fonthandles

using FreeTypeLibrary =
    std::unique_ptr<std::remove_pointer_t<FT_Library>, fonthandles::LibraryDeleter>;
using FreeTypeFace = std::unique_ptr<std::remove_pointer_t<FT_Face>, fonthandles::FaceDeleter>;
using FreeTypeGlyph = std::unique_ptr<std::remove_pointer_t<FT_Glyph>, fonthandles::GlyphDeleter>;
using FreeTypeStroker =
    std::unique_ptr<std::remove_pointer_t<FT_Stroker>, fonthandles::StrokerDeleter>;
using FontconfigPattern = std::unique_ptr<FcPattern, fonthandles::PatternDeleter>;
using FontconfigConfig = std::unique_ptr<FcConfig, fonthandles::ConfigDeleter>;

}  // namespace engine
