/*
 * Gives FreeType faces in the compact glyph format their outlines. ftf_face_init loads the compact
 * header, the loca table and the glyph data, builds a reader over them and hangs it on the face's
 * generic slot with ftf_face_done as finalizer, so it is freed with the face. stateOf recognises
 * that state by the finalizer, and loadOutline has the reader produce 26.6 points at the face's
 * current size and copies them into an FT_Outline.
 */
#include "engine/renderer/fontmodule/CompactGlyphModule.h"

#include FT_ADVANCES_H
#include FT_MODULE_H
#include FT_SYSTEM_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr FT_Fixed kModuleVersion = 0x10000;
constexpr FT_Fixed kRequiredFreeType = 0x20000;
// The module keeps nothing beyond FreeType's own module record (class, library, memory).
constexpr FT_Long kModuleRecordSize = 3 * sizeof(void*);

struct CompactGlyphInterface {
    FT_Error (*faceInit)(FT_Face);
    FT_Error (*loaderInit)(FT_Face);
};

const CompactGlyphInterface kInterface = {ftf_face_init, ftf_loader_init};

// Per-face state: the header and the glyph data of the face, and the reader over them.
struct CompactGlyphFace {
    std::vector<uint8_t> glyphData;
    std::unique_ptr<compactglyph::CompactGlyphReader> reader;
};

void ftf_face_done(void* object) {
    auto* face = static_cast<FT_Face>(object);
    // FreeType calls this with the face when the face is done; deleting the state also frees the
    // glyph bytes the reader points into.
    delete static_cast<CompactGlyphFace*>(face->generic.data);
    face->generic.data = nullptr;
}

CompactGlyphFace* stateOf(FT_Face face) {
    // Checking the finalizer keeps another user of the generic slot from being taken for
    // compact-glyph state.
    if (face == nullptr || face->generic.finalizer != ftf_face_done) return nullptr;
    return static_cast<CompactGlyphFace*>(face->generic.data);
}

FT_Error loadTable(FT_Face face, FT_ULong tag, std::vector<uint8_t>& out) {
    FT_ULong length = 0;
    // With a null buffer FreeType only reports the table's length, so the first call sizes the
    // vector and the second fills it; an empty table ends as an empty vector.
    FT_Error error = FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length);
    if (error != 0) return error;
    out.resize(length);
    if (length == 0) return 0;
    return FT_Load_Sfnt_Table(face, tag, 0, out.data(), &length);
}

// The library's allocator: the C heap, as FreeType's own default would be.
void* allocate(FT_Memory, long size) { return std::malloc(static_cast<size_t>(size)); }
void release(FT_Memory, void* block) { std::free(block); }
void* reallocate(FT_Memory, long, long newSize, void* block) {
    return std::realloc(block, static_cast<size_t>(newSize));
}
// Static, because the library keeps using this record for its whole life.
FT_MemoryRec_ s_memory = {nullptr, allocate, release, reallocate};

}  // namespace

FT_Error ftf_face_init(FT_Face face) {
    auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    if (head == nullptr || head->Glyph_Data_Format != compactglyph::kGlyphDataFormat) return 0;
    // An occupied generic slot refuses the face instead of overwriting it; this also makes a
    // second init of the same face fail.
    if (face->generic.finalizer != nullptr) return compactglyph::kTooManyExtensions;

    auto state = std::make_unique<CompactGlyphFace>();
    std::vector<uint8_t> headerBytes;
    FT_Error error = loadTable(face, compactglyph::kHeaderTableTag, headerBytes);
    if (error != 0) return error;
    compactglyph::Header header;
    error = compactglyph::parseHeader(headerBytes.data(), headerBytes.size(), header);
    if (error != 0) return error;
    std::vector<uint8_t> loca;
    error = loadTable(face, TTAG_loca, loca);
    if (error != 0) return error;
    error = loadTable(face, compactglyph::kGlyphTableTag, state->glyphData);
    if (error != 0) return error;
    // The locator takes over the loca bytes; the reader only points into state->glyphData, which
    // lives as long as the state. Index_To_Loc_Format 0 selects 16-bit loca entries.
    state->reader = std::make_unique<compactglyph::CompactGlyphReader>(
        std::move(header), state->glyphData.data(), state->glyphData.size(),
        compactglyph::makeLocaLocator(std::move(loca), head->Index_To_Loc_Format != 0));
    face->generic.data = state.release();
    face->generic.finalizer = ftf_face_done;
    return 0;
}

FT_Error ftf_loader_init(FT_Face face) {
    CompactGlyphFace* state = stateOf(face);
    if (state == nullptr) return 0;
    return state->glyphData.empty() ? compactglyph::kTableMissing : 0;
}

FT_Error CompactGlyphModule::newLibrary(FT_Library* library) {
    *library = nullptr;
    FT_Library made = nullptr;
    FT_Error error = FT_New_Library(&s_memory, &made);
    if (error != 0) return error;
    FT_Add_Default_Modules(made);
    // If registering fails, the half-built library is released and *library stays null.
    error = FT_Add_Module(made, &moduleClass());
    if (error != 0) {
        FT_Done_Library(made);
        return error;
    }
    *library = made;
    return 0;
}

const FT_Module_Class& CompactGlyphModule::moduleClass() {
    // Returned from static storage, so the class outlives every library it is added to.
    static const FT_Module_Class kClass = {
        0,                  // no module flags: neither a driver, renderer nor hinter
        kModuleRecordSize,  //
        kModuleName,        //
        kModuleVersion,     //
        kRequiredFreeType,  //
        &kInterface,        //
        nullptr,            // no constructor,
        nullptr,            // destructor
        nullptr,            // or interface requester
    };
    return kClass;
}

bool CompactGlyphModule::isCompactFace(FT_Face face) { return stateOf(face) != nullptr; }

FT_Error CompactGlyphModule::loadOutline(FT_Face face, FT_UInt glyph, FT_Outline* outline,
                                         FT_Pos* advance) {
    CompactGlyphFace* state = stateOf(face);
    // An outline needs a current size on the face; failures before FT_Outline_New leave nothing
    // allocated.
    if (state == nullptr || face->size == nullptr) return compactglyph::kInvalidGlyphFormat;
    const FT_Size_Metrics& metrics = face->size->metrics;
    compactglyph::GlyphSize size;
    size.xppem = metrics.x_ppem;
    size.yppem = metrics.y_ppem;
    // Clearing the low six bits floors the 26.6 ascender to a whole pixel: 1000 (15.625 px)
    // becomes 960 (15 px).
    size.ascender = metrics.ascender & ~FT_Pos{63};
    compactglyph::GlyphOutline points;
    FT_Error error = state->reader->loadOutline(glyph, size, points);
    if (error != 0) return error;

    FT_Fixed fontAdvance = 0;
    error = FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &fontAdvance);
    if (error != 0) return error;
    // unitsPerEm is 1 << shift, never zero. The advance goes from font units to 26.6 pixels: xppem
    // 16, advance 1024 and unitsPerEm 2048 give 16*64*1024/2048 = 512, that is 8 px.
    const int unitsPerEm = state->reader->header().unitsPerEm;
    *advance = static_cast<FT_Pos>(int64_t{size.xppem} * 64 * fontAdvance / unitsPerEm);

    const auto pointCount = static_cast<FT_UInt>(points.x.size());
    const auto contourCount = static_cast<FT_Int>(points.contourEnds.size());
    // Allocated from the glyph slot's library; after this the function only succeeds, so on result
    // 0 the caller owns the outline.
    error = FT_Outline_New(face->glyph->library, pointCount, contourCount, outline);
    if (error != 0) return error;
    for (FT_UInt i = 0; i < pointCount; ++i) {
        outline->points[i].x = static_cast<FT_Pos>(points.x[i]);
        outline->points[i].y = static_cast<FT_Pos>(points.y[i]);
        outline->tags[i] = static_cast<char>(points.tags[i]);
    }
    for (FT_Int i = 0; i < contourCount; ++i) {
        outline->contours[i] = static_cast<short>(points.contourEnds[i]);
    }
    return 0;
}

}  // namespace engine
