#pragma once
// The reader of compact-glyph fonts: TrueType containers whose glyphs are stored in an "FTFG"
// table (located through the ordinary loca table) and described by an "FTFH" header table,
// instead of in glyf. A glyph record is a list of contour sets (anchor points plus points
// relative to them) and references to other glyphs with a transform and point edits, so that
// shared strokes and radicals are stored once.
//
// This unit knows nothing of FreeType: table bytes go in, contours in 26.6 pixels come out,
// with FreeType's error numbers as results so the module in front of it can pass them on.
// Every read is bounded by its table, every anchor and point index is checked, references
// nest at most kMaxReferenceDepth deep, and one glyph may pull in at most kMaxReferences
// references, kMaxContourSets sets and kMaxPoints points, so hostile data cannot recurse or grow
// without end.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {
namespace compactglyph {

// FreeType's error numbers, so a failing face or glyph reads the same as any other.
enum Error : int {
    kOk = 0,
    kInvalidVersion = 0x04,
    kInvalidTable = 0x08,
    kInvalidGlyphIndex = 0x10,
    kInvalidGlyphFormat = 0x12,
    kInvalidOutline = 0x14,
    kInvalidComposite = 0x15,
    kTooManyExtensions = 0x31,
    kInvalidStreamOperation = 0x55,
    kTableMissing = 0x8E,
    kInvalidPpem = 0x97,
};

constexpr uint32_t kHeaderVersion = 0x00010000;
// The head table's glyph data format of a compact-glyph face ("FT").
constexpr int kGlyphDataFormat = 0x4654;
constexpr uint32_t kHeaderTableTag = 0x46544648;  // "FTFH"
constexpr uint32_t kGlyphTableTag = 0x46544647;   // "FTFG"

constexpr int kMaxReferenceDepth = 16;
constexpr int kMaxReferences = 4096;
constexpr int kMaxContourSets = 4096;
constexpr int kMaxPoints = 1 << 16;
// Coordinates, transform values and sizes are kept within these bounds so that the 64-bit
// products of placement cannot overflow whatever the data says.
constexpr int64_t kMaxCoordinate = int64_t{1} << 20;
constexpr int64_t kMaxTransformValue = int64_t{1} << 24;
constexpr int kMaxPpem = 1 << 14;

struct Header {
    uint32_t glyphCount = 0;
    int unitsPerEm = 0;
    int shift = 0;
    int valueSize = 2;       // bytes of transform values (1: signed byte, else signed 16-bit)
    int coordinateSize = 2;  // bytes of coordinates, likewise
    int xOffset = 0;         // font units
    int yOffset = 0;
    int lowestPpem = 0;
    int highestPpem = 0;
    std::vector<uint8_t> policies;  // one per ppem from lowest to highest
    uint32_t firstOverride = 0;
    std::vector<uint8_t> overrides;  // one per glyph from firstOverride on
};

// Reads an FTFH table. kInvalidTable when it is shorter than its fields, kInvalidPpem when
// the units per em are not 1 << shift, kInvalidVersion for any version but 1.0.
int parseHeader(const uint8_t* data, size_t size, Header& out);

// a, b, c, d and s in 26.6 (64 = 1.0); dx and dy in 26.6 font units.
struct Transform {
    int64_t a = 64, b = 0, c = 0, d = 64, dx = 0, dy = 0, s = 64;
    int presence = 0;  // the presence byte of the nearest enclosing reference
};

// x' = a·x + c·y + dx, y' = b·x + d·y + dy of `parent` applied after `local`.
Transform compose(const Transform& parent, const Transform& local);

struct ContourSet {
    Transform transform;
    bool reversed = false;
    int anchorCount = 0;               // A: the first A points are anchors
    int pointCount = 0;                // B: outline points after the anchors
    std::vector<uint8_t> anchorIndex;  // B entries when both A and B are above 0
    std::vector<uint8_t> flags;        // A + B
    std::vector<int64_t> x, y;         // A + B, font units
};

struct GlyphLocation {
    uint32_t offset = 0;
    uint32_t length = 0;
};
// Where a glyph's record lies in the glyph-data table; false when the index has no entry.
using GlyphLocator = std::function<bool(uint32_t glyph, GlyphLocation& out)>;

// A locator over a loca table of the short (offsets / 2, 16-bit) or long (32-bit) format.
GlyphLocator makeLocaLocator(std::vector<uint8_t> loca, bool longFormat);

// The outline of one glyph: points in 26.6 pixels (y up from the baseline), FreeType's point
// tags (1 on-curve, 0 conic, 2 cubic) and the index of each contour's last point.
struct GlyphOutline {
    std::vector<int64_t> x, y;
    std::vector<uint8_t> tags;
    std::vector<int> contourEnds;
};

struct GlyphSize {
    int xppem = 0;
    int yppem = 0;
    int64_t ascender = 0;  // 26.6 pixels, floored to a whole pixel
    bool scaled = true;    // false: font units, no grid fitting
};

class CompactGlyphReader {
  public:
    // `glyphData` (the FTFG table) must outlive the reader.
    CompactGlyphReader(Header header, const uint8_t* glyphData, size_t glyphDataSize,
                       GlyphLocator locator);

    const Header& header() const { return _header; }

    // The contour sets of a glyph, references resolved. On failure `out` is empty.
    int readGlyph(uint32_t glyph, std::vector<ContourSet>& out) const;

    // The glyph placed at `size`, grid fitted when scaled, as an outline.
    int loadOutline(uint32_t glyph, const GlyphSize& size, GlyphOutline& out) const;

    // The policy bytes for x and y at `size` after the glyph's override.
    void policiesFor(uint32_t glyph, int xppem, int yppem, int& xPolicy, int& yPolicy) const;

  private:
    struct Budget {
        int references = 0;
        size_t points = 0;
    };
    int readRecord(uint32_t glyph, const Transform& parent, int depth, Budget& budget,
                   std::vector<ContourSet>& out) const;
    int policyAt(int ppem) const;

    Header _header;
    const uint8_t* _glyphData;
    size_t _glyphDataSize;
    GlyphLocator _locator;
};

// Fits one point by the x and y policies: `anchor` says whether it is an anchor (mode 1
// centres anchors only) and `flag` carries the snap bits (bit 0 x, bit 1 y).
void roundPoint(int64_t& x, int64_t& y, int flag, bool anchor, int xPolicy, int yPolicy);

}  // namespace compactglyph
}  // namespace engine
