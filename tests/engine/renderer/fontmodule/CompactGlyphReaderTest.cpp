/*
 * Tests the parser and reader for a compact glyph outline format, built from hand-assembled
 * big-endian byte records. headerBytes lays out a font header and absoluteSet a contour-set
 * record. Font concatenates records into one data block and gives the reader a locator that maps a
 * glyph index to its offset and length. The tests drive parseHeader, then loadOutline for scaled
 * outlines or readGlyph for raw contour sets. They also call policiesFor, roundPoint and
 * makeLocaLocator directly.
 */
#include "engine/renderer/fontmodule/CompactGlyphReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using namespace engine::compactglyph;
using Bytes = std::vector<uint8_t>;

// Appends v as two bytes, high byte first. Negative values keep their low 16 bits, so -5 is
// written as 0xFF 0xFB.
void put16(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    b.push_back(static_cast<uint8_t>(v & 0xFF));
}

// An FTFH of units per em 1 << shift, 16-bit values and coordinates, and the given policy
// bytes from ppem `lowest` on.
Bytes headerBytes(uint32_t glyphs, int unitsPerEm, int shift, uint32_t version = kHeaderVersion,
                  int lowest = 8, Bytes policies = {0}, uint32_t firstOverride = 0,
                  Bytes overrides = {}) {
    // The version and glyph count are written as 32-bit big-endian values, followed by the 16-bit
    // units per em and the one-byte shift.
    Bytes b;
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(version >> (8 * i)));
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(glyphs >> (8 * i)));
    put16(b, unitsPerEm);
    b.push_back(static_cast<uint8_t>(shift));
    b.push_back(0x22);
    put16(b, 0);
    put16(b, 0);
    // The lowest and highest ppem covered by the policy bytes, where highest is lowest plus the
    // number of bytes minus one. For example, lowest 10 with three bytes covers ppem 10 to 12.
    b.push_back(static_cast<uint8_t>(lowest));
    b.push_back(static_cast<uint8_t>(lowest + policies.size() - 1));
    b.insert(b.end(), policies.begin(), policies.end());
    const auto count = static_cast<uint32_t>(overrides.size());
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(count >> (8 * i)));
    // The first override glyph and the override bytes are present only when the count is non-zero.
    if (count > 0) {
        for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(firstOverride >> (8 * i)));
        b.insert(b.end(), overrides.begin(), overrides.end());
    }
    return b;
}

// A contour-set item without anchors.
Bytes absoluteSet(const std::vector<std::pair<int, int>>& points, const Bytes& flags,
                  bool more = false) {
    // The first byte sets 0x80 and, when another set follows, 0x40. The second byte is the anchor
    // count, 0 here. Then come the 16-bit point count and the point coordinates, followed by one
    // flag byte per point.
    Bytes b = {static_cast<uint8_t>(0x80 | (more ? 0x40 : 0)), 0};
    put16(b, static_cast<int>(points.size()));
    for (const auto& p : points) {
        put16(b, p.first);
        put16(b, p.second);
    }
    b.insert(b.end(), flags.begin(), flags.end());
    return b;
}

// A font of the given glyph records (units per em 1024) read through a reader.
struct Font {
    explicit Font(std::vector<Bytes> records, Bytes header = {}) {
        for (const Bytes& r : records) {
            // Records are laid end to end, so each glyph's location is the data size before it is
            // appended plus its own length.
            locations.push_back(
                {static_cast<uint32_t>(data.size()), static_cast<uint32_t>(r.size())});
            data.insert(data.end(), r.begin(), r.end());
        }
        // With no header given, units per em is 1024 and the shift is 10, matching 1 << 10, with
        // the record count as the glyph count.
        if (header.empty()) header = headerBytes(static_cast<uint32_t>(records.size()), 1024, 10);
        EXPECT_EQ(parseHeader(header.data(), header.size(), parsed), kOk);
        // The locator captures a copy of the locations. Glyphs past the last record report false.
        auto locs = locations;
        reader = std::make_unique<CompactGlyphReader>(parsed, data.data(), data.size(),
                                                      [locs](uint32_t glyph, GlyphLocation& out) {
                                                          if (glyph >= locs.size()) return false;
                                                          out = locs[glyph];
                                                          return true;
                                                      });
    }
    Bytes data;
    std::vector<GlyphLocation> locations;
    Header parsed;
    std::unique_ptr<CompactGlyphReader> reader;
};

// ppem 16 at 1024 units: one unit is 1 in 26.6 (16 × 64 / 1024); ascender 0.
const GlyphSize kUnitSize{16, 16, 0, true};

// Flag 0x81 on the fourth point closes the contour, which is why the loaded outline has one
// contour ending at point 3.
const Bytes kSquare =
    absoluteSet({{100, 100}, {612, 100}, {612, 612}, {100, 612}}, {1, 1, 1, 0x81});

TEST(CompactGlyphHeader, ChecksUnitsPerEmVersionAndLength) {
    struct Case {
        Bytes bytes;
        int expected;
    };
    // Dropping the last byte makes the header one byte short of its declared policy and override
    // layout.
    Bytes truncated = headerBytes(1, 1024, 10);
    truncated.resize(truncated.size() - 1);
    // Units per em 1000 and 2048 both differ from 1 << 10 and are rejected. Ten zero bytes are too
    // short to be a header.
    const std::vector<Case> cases = {
        {headerBytes(1, 1024, 10), kOk},
        {headerBytes(1, 1000, 10), kInvalidPpem},
        {headerBytes(1, 2048, 10), kInvalidPpem},
        {headerBytes(1, 1024, 10, 0x00020000), kInvalidVersion},
        {truncated, kInvalidTable},
        {Bytes(10, 0), kInvalidTable},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Header h;
        EXPECT_EQ(parseHeader(cases[i].bytes.data(), cases[i].bytes.size(), h), cases[i].expected)
            << "case " << i;
    }
}

TEST(CompactGlyphReader, PlacesAbsolutePointsWithYFlippedFromTheAscender) {
    Font font({kSquare});
    GlyphOutline out;
    // At the unit size the scale is 1, so x keeps the font units and y is the ascender minus the
    // unit value: 0 - 100 = -100.
    ASSERT_EQ(font.reader->loadOutline(0, kUnitSize, out), kOk);
    EXPECT_EQ(out.x, (std::vector<int64_t>{100, 612, 612, 100}));
    EXPECT_EQ(out.y, (std::vector<int64_t>{-100, -100, -612, -612}));
    EXPECT_EQ(out.tags, (std::vector<uint8_t>{1, 1, 1, 1}));
    EXPECT_EQ(out.contourEnds, (std::vector<int>{3}));

    // ppem 32 doubles every coordinate; an ascender of 10 pixels (640) lifts y.
    ASSERT_EQ(font.reader->loadOutline(0, GlyphSize{32, 32, 640, true}, out), kOk);
    // 612 × 2 = 1224. y is 640 - 100 × 2.
    EXPECT_EQ(out.x[1], 1224);
    EXPECT_EQ(out.y[1], 640 - 200);
}

TEST(CompactGlyphReader, EmptyRecordGivesAnEmptyOutline) {
    // A zero-length record is a valid glyph with no points.
    Font font({Bytes{}});
    GlyphOutline out;
    EXPECT_EQ(font.reader->loadOutline(0, kUnitSize, out), kOk);
    EXPECT_TRUE(out.x.empty());
}

TEST(CompactGlyphReader, ReferenceWithDxMovesEveryPointBeforeScaling) {
    // Glyph 1 refers to glyph 0 with presence 0x10 (dx only) and dx 3.
    Bytes reference = {0x01, 0x00, 0x10};
    put16(reference, 3);
    Font font({kSquare, reference});
    GlyphOutline out;
    ASSERT_EQ(font.reader->loadOutline(1, kUnitSize, out), kOk);
    // The dx of 3 is added in font units, so 100 becomes 103 and 612 becomes 615 at scale 1, with
    // y unchanged.
    EXPECT_EQ(out.x, (std::vector<int64_t>{103, 615, 615, 103}));
    EXPECT_EQ(out.y, (std::vector<int64_t>{-100, -100, -612, -612}));
}

TEST(CompactGlyphReader, ModifierReversesTheTargetSetAndScaleZeroDropsIt) {
    // Presence 0x80: modifiers follow. m0 = target 0, m1 = kind 1 (no transform) with bit 4.
    Font reversed({kSquare, Bytes{0x01, 0x00, 0x80, 0x00, 0x30}});
    GlyphOutline out;
    ASSERT_EQ(reversed.reader->loadOutline(1, kUnitSize, out), kOk);
    // The square's x sequence reads the same backwards, so only y shows the reversal: -100, -100,
    // -612, -612 becomes -612, -612, -100, -100.
    EXPECT_EQ(out.x, (std::vector<int64_t>{100, 612, 612, 100}));
    EXPECT_EQ(out.y, (std::vector<int64_t>{-612, -612, -100, -100}));
    // The contour end flag travels with its point, now the first taken.
    EXPECT_EQ(out.contourEnds, (std::vector<int>{0, 3}));

    // Kind 6 replaces s with 0.
    Bytes scaleZero = {0x01, 0x00, 0x80, 0x00, 0xC0};
    // The 16-bit replacement s that follows the modifier bytes.
    put16(scaleZero, 0);
    Font dropped({kSquare, scaleZero});
    ASSERT_EQ(dropped.reader->loadOutline(1, kUnitSize, out), kOk);
    // With s equal to 0, the target set contributes no points.
    EXPECT_TRUE(out.x.empty());
}

TEST(CompactGlyphReader, AnchoredPointsAreOffsetsScaledByS) {
    // One anchor at (200, 200), outline points (0, 0) and (40, 10) relative to it.
    Bytes set = {0x80, 1};
    put16(set, 2);
    for (int v : {200, 200, 0, 0, 40, 10}) put16(set, v);
    set.insert(set.end(), {0, 1, 0x81, 0, 0});
    Font font({set});
    GlyphOutline out;
    ASSERT_EQ(font.reader->loadOutline(0, kUnitSize, out), kOk);
    // The offsets are added to the anchor at scale 1: (200 + 0, 200 + 0) and (200 + 40, 200 + 10).
    // y is then flipped to -200 and -210.
    EXPECT_EQ(out.x, (std::vector<int64_t>{200, 240}));
    EXPECT_EQ(out.y, (std::vector<int64_t>{-200, -210}));
}

TEST(CompactGlyphReader, PointEditsMoveInsertAndReflag) {
    // Modifier on set 0 with kind 0 and three edits: move point 1 by (5, -5), insert after
    // point 2 the point (7, 9) on-curve, set point 0's flag to 0 (conic).
    Bytes reference = {0x01, 0x00, 0x80, 0x00, 0x03};
    reference.push_back(0x81);  // kind 2, sub 0, point 1
    put16(reference, 5);
    put16(reference, -5);
    reference.push_back(0xD2);  // kind 3, flag 1, point 2
    put16(reference, 7);
    put16(reference, 9);
    reference.push_back(0x40);  // kind 1, flag 0, point 0
    Font font({kSquare, reference});
    GlyphOutline out;
    ASSERT_EQ(font.reader->loadOutline(1, kUnitSize, out), kOk);
    // Point 1 moves from (612, 100) to (617, 95). The inserted point (7, 9) comes after point 2
    // and becomes index 3, with y flipped to -9.
    EXPECT_EQ(out.x, (std::vector<int64_t>{100, 617, 612, 7, 100}));
    EXPECT_EQ(out.y, (std::vector<int64_t>{-100, -95, -612, -9, -612}));
    // Only point 0's tag changes to 0. The inserted point is on-curve, tag 1.
    EXPECT_EQ(out.tags, (std::vector<uint8_t>{0, 1, 1, 1, 1}));
}

TEST(CompactGlyphReader, FailuresReportFreeTypeErrorNumbers) {
    // A one-anchor set with one point whose reference to anchor 5 is out of range.
    Bytes badAnchor = {0x80, 1};
    put16(badAnchor, 1);
    for (int v : {0, 0, 1, 1}) put16(badAnchor, v);
    badAnchor.insert(badAnchor.end(), {0, 0x81, 5});  // anchor index 5 of 1 anchor
    Bytes badEdit = {0x01, 0x00, 0x80, 0x00, 0x01};
    badEdit.push_back(0x49);  // kind 1 on point 9 of a four-point set
    // Cutting the square's last two flag bytes leaves the set shorter than its declared point
    // count.
    Bytes truncated = kSquare;
    truncated.resize(truncated.size() - 2);
    // A reference to glyph 9 in a two-glyph font.
    Bytes beyondCount = {0x01, 0x09, 0x00};
    Bytes wideReference = {0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

    struct Case {
        Bytes record;
        int expected;
    };
    const std::vector<Case> cases = {
        {badAnchor, kInvalidOutline},        {badEdit, kInvalidOutline},
        {truncated, kInvalidComposite},      {beyondCount, kInvalidGlyphIndex},
        {wideReference, kInvalidGlyphIndex}, {Bytes{0xC0}, kInvalidComposite},
    };
    // Each bad record is glyph 1, beside a valid square at glyph 0.
    for (size_t i = 0; i < cases.size(); ++i) {
        Font font({kSquare, cases[i].record});
        std::vector<ContourSet> sets;
        EXPECT_EQ(font.reader->readGlyph(1, sets), cases[i].expected) << "case " << i;
        // A failed read leaves the output vector empty instead of partly filled.
        EXPECT_TRUE(sets.empty());
    }
    Font font({kSquare});
    std::vector<ContourSet> sets;
    // Index 7 is past the only glyph, so the locator itself refuses it.
    EXPECT_EQ(font.reader->readGlyph(7, sets), kInvalidGlyphIndex);
}

TEST(CompactGlyphReader, ReferencesNestAtMostSixteenDeep) {
    // Glyph k refers to glyph k - 1; glyph 0 is the square. Glyph 16 nests 16 references.
    std::vector<Bytes> chain = {kSquare};
    // Eighteen glyphs: glyph k for k from 1 to 17 refers to glyph k - 1, so glyph 17 is one
    // reference deeper than the limit.
    for (int k = 1; k <= 17; ++k) chain.push_back(Bytes{0x01, static_cast<uint8_t>(k - 1), 0});
    Font font(chain);
    std::vector<ContourSet> sets;
    // Sixteen references still resolve to the square's single contour set.
    EXPECT_EQ(font.reader->readGlyph(16, sets), kOk);
    EXPECT_EQ(sets.size(), 1u);
    EXPECT_EQ(font.reader->readGlyph(17, sets), kInvalidComposite);

    // A glyph that refers to itself would recurse without end, and it is rejected the same way as
    // nesting too deep.
    Font selfReference({Bytes{0x01, 0x00, 0x00}});
    EXPECT_EQ(selfReference.reader->readGlyph(0, sets), kInvalidComposite);
}

TEST(CompactGlyphReader, FanOutOfReferencesIsBounded) {
    // Glyph k refers to glyph k - 1 eight times: 8^8 expansions unless bounded.
    std::vector<Bytes> fan = {kSquare};
    for (int k = 1; k <= 8; ++k) {
        Bytes record;
        for (int r = 0; r < 8; ++r) {
            // The 0x40 bit on the first seven references marks that another item follows, so each
            // record holds eight references.
            record.insert(record.end(), {static_cast<uint8_t>(0x01 | (r < 7 ? 0x40 : 0)),
                                         static_cast<uint8_t>(k - 1), 0});
        }
        fan.push_back(record);
    }
    Font font(fan);
    std::vector<ContourSet> sets;
    // Glyph 8 would expand to 8^8 = 16,777,216 sets and is refused.
    EXPECT_EQ(font.reader->readGlyph(8, sets), kInvalidComposite);
    EXPECT_EQ(font.reader->readGlyph(3, sets), kOk);
    // Glyph 3 expands to 8^3 = 512 copies of the square and is within the bound.
    EXPECT_EQ(sets.size(), 512u);
}

TEST(CompactGlyphReader, PolicyBytesClampToTheTableAndOverridesApply) {
    const Bytes header =
        headerBytes(3, 1024, 10, kHeaderVersion, 10, {0x11, 0x22, 0x33}, 1, {0x80 | 20, 0x40 | 20});
    Font font({kSquare, kSquare, kSquare}, header);
    struct Case {
        uint32_t glyph;
        int ppem;
        int x, y;
    };
    // Policy bytes cover ppem 10 to 12. Ppem 5 clamps to the first byte and ppem 40 to the last.
    // Glyphs 1 and 2 take the two override bytes because the first override glyph is 1. At ppem 21
    // and 30 they fall back to the table's clamped value.
    const std::vector<Case> cases = {
        {0, 5, 0x11, 0x11},  {0, 11, 0x22, 0x22}, {0, 40, 0x33, 0x33}, {1, 11, 0x00, 0x05},
        {1, 21, 0x33, 0x33}, {2, 12, 0x28, 0x00}, {2, 30, 0x33, 0x33},
    };
    for (const Case& c : cases) {
        int x = -1;
        int y = -1;
        // x and y start at -1, so a call that leaves either unset fails the check.
        font.reader->policiesFor(c.glyph, c.ppem, c.ppem, x, y);
        EXPECT_EQ(x, c.x) << "glyph " << c.glyph << " ppem " << c.ppem;
        EXPECT_EQ(y, c.y) << "glyph " << c.glyph << " ppem " << c.ppem;
    }
}

TEST(CompactGlyphReader, RoundPointFollowsModeAndFlagBits) {
    struct Case {
        int flag;
        bool anchor;
        int xPolicy, yPolicy;
        int64_t x, y;  // expected from (100, -100)
    };
    // Coordinates are in 26.6, so 100 is 1.5625 pixels. The nearest pixel centre is 1.5 (96), and
    // the nearest edge is 2 (128), with the same values on the negative y side.
    const std::vector<Case> cases = {
        {0, false, 0x00, 0x00, 100, -100},  // nothing to do
        {0, false, 0x80, 0x80, 96, -96},    // mode 2: pixel centres
        {0, true, 0x40, 0x40, 96, -96},     // mode 1 centres anchors
        {0, false, 0x40, 0x40, 100, -100},  // but not relative points
        {3, false, 0x30, 0x06, 128, -128},  // flag bits: nearest edges
        {3, false, 0x28, 0x05, 96, -96},    // flag bits: centres
        {1, false, 0x30, 0x06, 128, -100},  // only x flagged
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        int64_t x = 100;
        int64_t y = -100;
        roundPoint(x, y, cases[i].flag, cases[i].anchor, cases[i].xPolicy, cases[i].yPolicy);
        EXPECT_EQ(x, cases[i].x) << "case " << i;
        EXPECT_EQ(y, cases[i].y) << "case " << i;
    }
}

TEST(CompactGlyphReader, LocaLocatorReadsBothFormats) {
    GlyphLocation where;
    // In the short format each 16-bit entry is half the byte offset, so entries 0, 4 and 4 give
    // offsets 0, 8 and 8. Glyph 0 spans 8 bytes, glyph 1 is empty, and glyph 2 has no following
    // entry.
    auto shortLoca = makeLocaLocator({0, 0, 0, 4, 0, 4}, false);
    ASSERT_TRUE(shortLoca(0, where));
    EXPECT_EQ(where.offset, 0u);
    EXPECT_EQ(where.length, 8u);
    ASSERT_TRUE(shortLoca(1, where));
    EXPECT_EQ(where.length, 0u);
    EXPECT_FALSE(shortLoca(2, where));
    // In the long format the 32-bit offsets are 2 then 1, so glyph 0's end comes before its start.
    auto longLoca = makeLocaLocator({0, 0, 0, 2, 0, 0, 0, 1}, true);
    EXPECT_FALSE(longLoca(0, where));  // ends before it starts
}

}  // namespace
