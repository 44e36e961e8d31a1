#pragma once
// The "ftf" module of the engine's FreeType library, which gives compact-glyph faces their
// outlines.
//
// The module class is registered in the library's module list (FT_Add_Module), but the
// TrueType driver of a stock FreeType never calls into modules of its own accord, so the
// engine's TrueType font code asks this module itself: `ftf_face_init` once a face is open
// (it hangs the face's compact-glyph state on the face's generic slot when the head table
// names the compact glyph format), and `loadOutline` instead of FT_Load_Glyph for such
// faces. The outline is built with FreeType's public API and then stroked and rendered like
// any other.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include "engine/renderer/fontmodule/CompactGlyphReader.h"

namespace engine {

class CompactGlyphModule {
  public:
    // Module name in the library's list.
    static constexpr const char* kModuleName = "ftf";

    // A library with the default modules and this one. The caller owns it (FT_Done_Library).
    static FT_Error newLibrary(FT_Library* library);

    static const FT_Module_Class& moduleClass();

    // True when the face carries compact-glyph state (ftf_face_init accepted it).
    static bool isCompactFace(FT_Face face);

    // The glyph's outline at the face's current size into `outline` (made here with
    // FT_Outline_New; the caller frees it with FT_Outline_Done), and its advance in 26.6
    // pixels. A FreeType error number on failure, with nothing left to free.
    static FT_Error loadOutline(FT_Face face, FT_UInt glyph, FT_Outline* outline, FT_Pos* advance);
};

// The module's interface: called after a face is opened, and before glyphs are loaded.
// A face whose head table does not name the compact format is left alone (result 0).
FT_Error ftf_face_init(FT_Face face);
FT_Error ftf_loader_init(FT_Face face);

}  // namespace engine
