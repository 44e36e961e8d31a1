/*
 * Decodes a compact glyph table. parseHeader reads widths, the shift that fixes unitsPerEm,
 * offsets, a per-ppem policy table and per-glyph override bytes, and makeLocaLocator turns loca
 * into byte ranges of the glyph data. readRecord walks a glyph's items: contour sets keep the
 * transform inherited so far, while references recurse into another glyph under a composed
 * transform and then edit its sets through modifiers, within depth, reference, set and point
 * limits. loadOutline scales the sets to 26.6 pixels, optionally rounds them by policy, and emits
 * one contour per set.
 */
#include "engine/renderer/fontmodule/CompactGlyphReader.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace compactglyph {

namespace {

// Bytes before the policy table: version 4, glyph count 4, unitsPerEm 2, shift 1, sizes 1, two
// offsets 2+2, lowest and highest ppem 1+1, in all 18.
constexpr size_t kHeaderFixedSize = 18;

// Big-endian reads bounded by the span; once a read fails every later one fails too.
class ByteCursor {
  public:
    ByteCursor(const uint8_t* data, size_t size) : _data(data), _size(size) {}

    bool ok() const { return _ok; }
    size_t position() const { return _position; }

    uint32_t u8() { return static_cast<uint32_t>(unsigned_(1)); }
    uint32_t u16() { return static_cast<uint32_t>(unsigned_(2)); }
    uint32_t u32() { return static_cast<uint32_t>(unsigned_(4)); }
    uint64_t unsigned_(int bytes) {
        // _position never passes _size, so the difference cannot wrap; a zero-byte read succeeds
        // and yields 0. Bytes {0x01, 0x02} read as u16 give 0x0102 = 258.
        if (!_ok || bytes < 0 || _size - _position < static_cast<size_t>(bytes)) {
            _ok = false;
            return 0;
        }
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value = (value << 8) | _data[_position++];
        return value;
    }
    // A signed byte when the size is 1, else a signed big-endian 16-bit number.
    int64_t sized(int size) {
        if (size == 1) return static_cast<int8_t>(u8());
        return static_cast<int16_t>(u16());
    }
    const uint8_t* take(size_t bytes) {
        if (!_ok || _size - _position < bytes) {
            _ok = false;
            return nullptr;
        }
        const uint8_t* start = _data + _position;
        _position += bytes;
        return start;
    }

  private:
    const uint8_t* _data;
    size_t _size;
    size_t _position = 0;
    bool _ok = true;
};

int64_t clampValue(int64_t value, int64_t bound) { return std::clamp(value, -bound, bound); }

// Arithmetic shift right (toward minus infinity), written as a division so it is defined for
// negative numbers on every compiler.
int64_t shiftDown(int64_t value, int shift) {
    // For -5 by 1: -5 / 2 = -2 with remainder -1, so the result drops to -3, which is floor(-2.5);
    // 5 gives 2.
    const int64_t divisor = int64_t{1} << shift;
    int64_t quotient = value / divisor;
    if (value % divisor != 0 && value < 0) --quotient;
    return quotient;
}

// On 26.6 values, 70 gives pixelCentre 96 (64 + 32) and nearestEdge 64; 100 gives nearestEdge 128.
int64_t pixelCentre(int64_t v) { return (v & ~int64_t{63}) + 32; }
int64_t nearestEdge(int64_t v) { return (v + 32) & ~int64_t{63}; }

// The fields of a reference item or of a kind-7 modifier, by their presence byte.
Transform readFields(ByteCursor& cursor, int presence, const Header& header) {
    Transform t;
    t.presence = presence;
    // Presence bits 0x01 to 0x40 each pull one field in this fixed order; bit 0x80 is left to the
    // caller. Translations are kept times 64 so loadOutline can add them beside a*x + c*y.
    if (presence & 0x01) t.a = cursor.sized(header.valueSize);
    if (presence & 0x02) t.b = cursor.sized(header.valueSize);
    if (presence & 0x04) t.c = cursor.sized(header.valueSize);
    if (presence & 0x08) t.d = cursor.sized(header.valueSize);
    if (presence & 0x10) t.dx = cursor.sized(header.coordinateSize) * 64;
    if (presence & 0x20) t.dy = cursor.sized(header.coordinateSize) * 64;
    if (presence & 0x40) t.s = cursor.sized(header.valueSize);
    return t;
}

struct PointEdit {
    int index = 0;
    int kind = 0;
    int sub = 0;  // bits 5-4 of the edit byte
    int64_t dx = 0, dy = 0;
};

struct Modifier {
    uint32_t target = 0;
    bool reverse = false;
    bool hasTransform = false;
    Transform transform;
    std::vector<PointEdit> edits;
};

bool readModifier(ByteCursor& cursor, const Header& header, Modifier& m, bool& another) {
    // First byte: target set in bits 0-5, bit 0x40 for a second byte giving bits 8 and up, bit
    // 0x80 for another modifier after this one.
    const uint32_t m0 = cursor.u8();
    m.target = m0 & 0x3F;
    if (m0 & 0x40) m.target |= cursor.u8() << 8;
    another = (m0 & 0x80) != 0;
    // Second byte: kind in bits 7-5, reverse 0x10, wide edit indexes 0x08, edit count 0-7 in bits
    // 2-0; kinds 2 to 6 carry one field, kind 7 a presence byte and its fields.
    const uint32_t m1 = cursor.u8();
    const int kind = static_cast<int>(m1 >> 5);
    m.reverse = (m1 & 0x10) != 0;
    const bool wideIndex = (m1 & 0x08) != 0;
    const int editCount = static_cast<int>(m1 & 0x07);
    m.hasTransform = kind >= 2;
    switch (kind) {
        case 2:
            m.transform.a = cursor.sized(header.valueSize);
            break;
        case 3:
            m.transform.d = cursor.sized(header.valueSize);
            break;
        case 4:
            m.transform.dx = cursor.sized(header.coordinateSize) * 64;
            break;
        case 5:
            m.transform.dy = cursor.sized(header.coordinateSize) * 64;
            break;
        case 6:
            m.transform.s = cursor.sized(header.valueSize);
            break;
        case 7:
            m.transform = readFields(cursor, static_cast<int>(cursor.u8()), header);
            break;
        default:
            break;
    }
    for (int i = 0; i < editCount; ++i) {
        PointEdit e;
        // Edit byte: kind in bits 7-6, index in bits 3-0. For 0x95 the kind is 2, sub 1 and index
        // 5, so one dx follows; kinds 0 and 1 carry no data.
        const uint32_t e0 = cursor.u8();
        e.index = static_cast<int>(e0 & 0x0F);
        if (wideIndex) e.index |= static_cast<int>(cursor.u8() << 8);
        e.kind = static_cast<int>(e0 >> 6);
        e.sub = static_cast<int>((e0 >> 4) & 3);
        if (e.kind == 3 || (e.kind == 2 && e.sub == 0)) {
            e.dx = cursor.sized(header.coordinateSize);
            e.dy = cursor.sized(header.coordinateSize);
        } else if (e.kind == 2 && e.sub == 1) {
            e.dx = cursor.sized(header.coordinateSize);
        } else if (e.kind == 2 && e.sub == 2) {
            e.dy = cursor.sized(header.coordinateSize);
        } else if (e.kind == 2 && e.sub == 3) {
            e.dx = e.dy = cursor.sized(header.coordinateSize);
        }
        m.edits.push_back(e);
    }
    return cursor.ok();
}

// Layout: anchor count, point count, an x/y pair per anchor then per outline point, a flag byte
// per entry, and, only when both counts are nonzero, an anchor index per outline point. Anchors
// sit at the front of x, y and flags.
int readContourSet(ByteCursor& cursor, const Header& header, ContourSet& set) {
    set.anchorCount = static_cast<int>(cursor.u8());
    set.pointCount = static_cast<int>(cursor.u16());
    if (!cursor.ok()) return kInvalidComposite;
    const size_t total = static_cast<size_t>(set.anchorCount) + set.pointCount;
    set.x.resize(total);
    set.y.resize(total);
    for (size_t i = 0; i < total && cursor.ok(); ++i) {
        set.x[i] = cursor.sized(header.coordinateSize);
        set.y[i] = cursor.sized(header.coordinateSize);
    }
    const uint8_t* flags = cursor.take(total);
    if (!cursor.ok()) return kInvalidComposite;
    set.flags.assign(flags, flags + total);
    if (set.anchorCount > 0 && set.pointCount > 0) {
        const uint8_t* indexes = cursor.take(static_cast<size_t>(set.pointCount));
        if (!cursor.ok()) return kInvalidComposite;
        set.anchorIndex.assign(indexes, indexes + set.pointCount);
        for (uint8_t index : set.anchorIndex) {
            if (index >= set.anchorCount) return kInvalidOutline;
        }
    }
    return kOk;
}

// Kind 0: an outline point takes its neighbour's anchor, flag and coordinates.
void copyNeighbour(ContourSet& set, int i) {
    const int first = set.anchorCount;
    if (set.pointCount < 2) return;  // no neighbour to copy
    // i indexes the combined arrays; the first outline point copies the next one, every other
    // copies the previous.
    const int from = (i == first) ? i + 1 : i - 1;
    set.x[i] = set.x[from];
    set.y[i] = set.y[from];
    set.flags[i] = set.flags[from];
    if (!set.anchorIndex.empty()) set.anchorIndex[i - first] = set.anchorIndex[from - first];
}

// Kind 3: a new outline point after point i.
void insertPointAfter(ContourSet& set, int i, const PointEdit& e) {
    const int first = set.anchorCount;
    const int outlineIndex = i - first;
    // The edit's values are absolute coordinates, not deltas. Coordinates go in at combined index
    // i + 1 and the anchor at outline index i - first + 1, the same spot because anchorIndex skips
    // the anchors.
    set.x.insert(set.x.begin() + i + 1, clampValue(e.dx, kMaxCoordinate));
    set.y.insert(set.y.begin() + i + 1, clampValue(e.dy, kMaxCoordinate));
    set.flags.insert(set.flags.begin() + i + 1, static_cast<uint8_t>(e.sub & 1));
    if (!set.anchorIndex.empty()) {
        const bool ownAnchor = (e.sub & 2) != 0;
        // Without sub bit 2 the new point shares the next outline point's anchor, wrapping: with 4
        // points, inserting after outline point 3 reads anchorIndex[0].
        const int source = ownAnchor ? outlineIndex : (outlineIndex + 1) % set.pointCount;
        const uint8_t anchor = set.anchorIndex[source];
        set.anchorIndex.insert(set.anchorIndex.begin() + outlineIndex + 1, anchor);
    }
    ++set.pointCount;
}

int applyEdit(ContourSet& set, const PointEdit& e) {
    const int total = set.anchorCount + set.pointCount;
    // Edits run in order, so an insert shifts the indexes later edits name; an index past every
    // entry fails the glyph.
    if (e.index >= total) return kInvalidOutline;
    const bool outlinePoint = e.index >= set.anchorCount;
    switch (e.kind) {
        // Kinds 0 and 3 act only on outline points; aimed at an anchor they do nothing.
        case 0:
            if (outlinePoint) copyNeighbour(set, e.index);
            break;
        case 1:
            set.flags[e.index] = static_cast<uint8_t>(e.sub & 1);
            break;
        case 2:
            set.x[e.index] = clampValue(set.x[e.index] + e.dx, kMaxCoordinate);
            set.y[e.index] = clampValue(set.y[e.index] + e.dy, kMaxCoordinate);
            break;
        default:
            if (outlinePoint) insertPointAfter(set, e.index, e);
            break;
    }
    return kOk;
}

int applyModifier(std::vector<ContourSet>& sets, const Modifier& m) {
    if (m.target >= sets.size()) return kOk;
    ContourSet& set = sets[m.target];
    if (m.reverse) set.reversed = !set.reversed;
    if (m.hasTransform) {
        // compose returns the local presence, so the set's own presence is put back.
        const int presence = set.transform.presence;
        set.transform = compose(set.transform, m.transform);
        set.transform.presence = presence;
    }
    for (const PointEdit& e : m.edits) {
        const int result = applyEdit(set, e);
        if (result != kOk) return result;
    }
    return kOk;
}

}  // namespace

int parseHeader(const uint8_t* data, size_t size, Header& out) {
    if (data == nullptr || size < kHeaderFixedSize) return kInvalidTable;
    ByteCursor cursor(data, size);
    Header h;
    // Each section is read first and the cursor checked after; out is only written once every
    // check passes.
    const uint32_t version = cursor.u32();
    h.glyphCount = cursor.u32();
    h.unitsPerEm = static_cast<int>(cursor.u16());
    h.shift = static_cast<int>(cursor.u8());
    const uint32_t sizes = cursor.u8();
    h.valueSize = static_cast<int>(sizes >> 4);
    h.coordinateSize = static_cast<int>(sizes & 0x0F);
    h.xOffset = static_cast<int16_t>(cursor.u16());
    h.yOffset = static_cast<int16_t>(cursor.u16());
    h.lowestPpem = static_cast<int>(cursor.u8());
    h.highestPpem = static_cast<int>(cursor.u8());
    if (h.highestPpem < h.lowestPpem) return kInvalidTable;
    const size_t policyCount = static_cast<size_t>(h.highestPpem - h.lowestPpem + 1);
    const uint8_t* policies = cursor.take(policyCount);
    const uint32_t overrideCount = cursor.u32();
    if (!cursor.ok()) return kInvalidTable;
    h.policies.assign(policies, policies + policyCount);
    // firstOverride and the override bytes exist only for a nonzero count; override i belongs to
    // glyph firstOverride + i.
    if (overrideCount > 0) {
        h.firstOverride = cursor.u32();
        const uint8_t* overrides = cursor.take(overrideCount);
        if (!cursor.ok()) return kInvalidTable;
        h.overrides.assign(overrides, overrides + overrideCount);
    }
    // shift is tested first so 1 << shift stays defined; shift 11 requires unitsPerEm 2048.
    if (h.shift > 15 || h.unitsPerEm != (1 << h.shift)) return kInvalidPpem;
    if (version != kHeaderVersion) return kInvalidVersion;
    out = std::move(h);
    return kOk;
}

// A field of 64 acts as one: each product is shifted down 6, so p.a 64 and l.a 128 give 128. The
// result maps a point through l, then p, its translation being p's linear part applied to l's
// translation plus p's own; every field is clamped.
Transform compose(const Transform& p, const Transform& l) {
    Transform t;
    t.a = clampValue(((p.a * l.a) >> 6) + ((p.c * l.b) >> 6), kMaxTransformValue);
    t.b = clampValue(((p.b * l.a) >> 6) + ((p.d * l.b) >> 6), kMaxTransformValue);
    t.c = clampValue(((p.a * l.c) >> 6) + ((p.c * l.d) >> 6), kMaxTransformValue);
    t.d = clampValue(((p.b * l.c) >> 6) + ((p.d * l.d) >> 6), kMaxTransformValue);
    t.dx = clampValue(((p.a * l.dx) >> 6) + ((p.c * l.dy) >> 6) + p.dx, kMaxTransformValue);
    t.dy = clampValue(((p.b * l.dx) >> 6) + ((p.d * l.dy) >> 6) + p.dy, kMaxTransformValue);
    t.s = clampValue((l.s * p.s) >> 6, kMaxTransformValue);
    t.presence = l.presence;
    return t;
}

GlyphLocator makeLocaLocator(std::vector<uint8_t> loca, bool longFormat) {
    // The locator owns the loca bytes. Short entries hold halved offsets and are doubled: glyph 3
    // reads bytes 6-7 and 8-9, and entries 0x0010 and 0x0018 give offset 32, length 16. A
    // decreasing pair fails.
    return [loca = std::move(loca), longFormat](uint32_t glyph, GlyphLocation& out) {
        const size_t entry = longFormat ? 4 : 2;
        const size_t at = static_cast<size_t>(glyph) * entry;
        if (at + 2 * entry > loca.size()) return false;
        auto read = [&](size_t i) -> uint32_t {
            if (longFormat) {
                return (uint32_t{loca[i]} << 24) | (uint32_t{loca[i + 1]} << 16) |
                       (uint32_t{loca[i + 2]} << 8) | loca[i + 3];
            }
            return ((uint32_t{loca[i]} << 8) | loca[i + 1]) * 2;
        };
        const uint32_t start = read(at);
        const uint32_t end = read(at + entry);
        if (end < start) return false;
        out.offset = start;
        out.length = end - start;
        return true;
    };
}

// The glyph data is not copied; the caller keeps it alive as long as the reader.
CompactGlyphReader::CompactGlyphReader(Header header, const uint8_t* glyphData,
                                       size_t glyphDataSize, GlyphLocator locator)
    : _header(std::move(header)),
      _glyphData(glyphData),
      _glyphDataSize(glyphDataSize),
      _locator(std::move(locator)) {}

int CompactGlyphReader::readGlyph(uint32_t glyph, std::vector<ContourSet>& out) const {
    out.clear();
    // One budget per top-level glyph, shared by every nested reference, so the limits count the
    // whole composite; a failure leaves no partial sets.
    Budget budget;
    const int result = readRecord(glyph, Transform(), 0, budget, out);
    if (result != kOk) out.clear();
    return result;
}

int CompactGlyphReader::readRecord(uint32_t glyph, const Transform& parent, int depth,
                                   Budget& budget, std::vector<ContourSet>& out) const {
    if (glyph >= _header.glyphCount) return kInvalidGlyphIndex;
    GlyphLocation location;
    if (!_locator || !_locator(glyph, location)) return kInvalidTable;
    // A zero-length record is a glyph without contours, not an error.
    if (location.length == 0) return kOk;
    if (location.offset > _glyphDataSize || _glyphDataSize - location.offset < location.length) {
        return kInvalidStreamOperation;
    }
    ByteCursor cursor(_glyphData + location.offset, location.length);
    uint32_t tag = 0;
    // Items follow one another while their tag has bit 0x40; the continue below also goes to that
    // test.
    do {
        tag = cursor.u8();
        if (!cursor.ok()) return kInvalidComposite;
        // Tag bit 0x80 marks a contour set: it takes the transform inherited so far and counts its
        // anchors and points against kMaxPoints.
        if (tag & 0x80) {
            if (out.size() >= static_cast<size_t>(kMaxContourSets)) return kInvalidComposite;
            ContourSet set;
            set.transform = parent;
            const int result = readContourSet(cursor, _header, set);
            if (result != kOk) return result;
            budget.points += set.x.size();
            if (budget.points > static_cast<size_t>(kMaxPoints)) return kInvalidComposite;
            out.push_back(std::move(set));
            continue;
        }
        // Otherwise a reference: the low three tag bits give the child index width in bytes, and a
        // width of 0 reads glyph 0.
        if (depth >= kMaxReferenceDepth || ++budget.references > kMaxReferences) {
            return kInvalidComposite;
        }
        const uint64_t child = cursor.unsigned_(static_cast<int>(tag & 0x07));
        const int presence = static_cast<int>(cursor.u8());
        const Transform local = readFields(cursor, presence, _header);
        std::vector<Modifier> modifiers;
        bool another = (presence & 0x80) != 0;
        while (another && cursor.ok()) {
            Modifier m;
            if (!readModifier(cursor, _header, m, another)) break;
            modifiers.push_back(std::move(m));
        }
        if (!cursor.ok()) return kInvalidComposite;
        if (child >= _header.glyphCount) return kInvalidGlyphIndex;
        // The child's sets are gathered apart so modifier targets count from that child's first
        // set; the child is read under compose(parent, local).
        std::vector<ContourSet> childSets;
        const int result = readRecord(static_cast<uint32_t>(child), compose(parent, local),
                                      depth + 1, budget, childSets);
        if (result != kOk) return result;
        for (const Modifier& m : modifiers) {
            const int applied = applyModifier(childSets, m);
            if (applied != kOk) return applied;
        }
        if (out.size() + childSets.size() > static_cast<size_t>(kMaxContourSets)) {
            return kInvalidComposite;
        }
        for (ContourSet& set : childSets) out.push_back(std::move(set));
    } while (tag & 0x40);
    return kOk;
}

// Ppems outside the table use its nearest end: with range 9-12, ppem 20 reads entry 3 and ppem 5
// entry 0.
int CompactGlyphReader::policyAt(int ppem) const {
    if (_header.policies.empty()) return 0;
    const int clamped = std::clamp(ppem, _header.lowestPpem, _header.highestPpem);
    return _header.policies[static_cast<size_t>(clamped - _header.lowestPpem)];
}

void CompactGlyphReader::policiesFor(uint32_t glyph, int xppem, int yppem, int& xPolicy,
                                     int& yPolicy) const {
    xPolicy = policyAt(xppem);
    yPolicy = policyAt(yppem);
    if (glyph < _header.firstOverride) return;
    const uint64_t slot = uint64_t{glyph} - _header.firstOverride;
    if (slot >= _header.overrides.size()) return;
    // Bit 0x80 forces policies (0, 5) at yppem up to the low six bits, else bit 0x40 forces (0x28,
    // 0) at xppem up to them; 0x8C applies at yppem 12 and below. In roundPoint both forced values
    // centre flagged points.
    const int o = _header.overrides[slot];
    if (o & 0x80) {
        if (yppem <= (o & 63)) {
            xPolicy = 0;
            yPolicy = 5;
        }
    } else if (o & 0x40) {
        if (xppem <= (o & 63)) {
            xPolicy = 0x28;
            yPolicy = 0;
        }
    }
}

// Policy bits 7-6: 2 centres every point, 1 only anchors. Otherwise a point with flag bit 1 (x) or
// 2 (y) moves when bit 0x20 (x) or 0x04 (y) is on, by a two-bit choice: 2 nearest edge, 1 pixel
// centre.
void roundPoint(int64_t& x, int64_t& y, int flag, bool anchor, int xPolicy, int yPolicy) {
    const int xMode = xPolicy >> 6;
    if (xMode == 2 || (xMode == 1 && anchor)) {
        x = pixelCentre(x);
    } else if ((flag & 1) && (xPolicy & 0x20)) {
        const int how = (xPolicy >> 3) & 3;
        if (how == 2) x = nearestEdge(x);
        if (how == 1) x = pixelCentre(x);
    }
    const int yMode = yPolicy >> 6;
    if (yMode == 2 || (yMode == 1 && anchor)) {
        y = pixelCentre(y);
    } else if ((flag & 2) && (yPolicy & 4)) {
        const int how = yPolicy & 3;
        if (how == 2) y = nearestEdge(y);
        if (how == 1) y = pixelCentre(y);
    }
}

int CompactGlyphReader::loadOutline(uint32_t glyph, const GlyphSize& size,
                                    GlyphOutline& out) const {
    out = GlyphOutline();
    if (size.xppem < 0 || size.yppem < 0 || size.xppem > kMaxPpem || size.yppem > kMaxPpem) {
        return kInvalidPpem;
    }
    std::vector<ContourSet> sets;
    const int result = readGlyph(glyph, sets);
    if (result != kOk) return result;

    const int shift = _header.shift;
    const int64_t xppem = size.xppem;
    const int64_t yppem = size.yppem;
    const int64_t ascender = clampValue(size.ascender, kMaxTransformValue);
    int xPolicy = 0;
    int yPolicy = 0;
    if (size.scaled) policiesFor(glyph, size.xppem, size.yppem, xPolicy, yPolicy);

    for (const ContourSet& set : sets) {
        // A zero scale or a set without outline points emits nothing.
        if (set.transform.s == 0 || set.pointCount == 0) continue;
        const Transform& t = set.transform;
        const int total = set.anchorCount + set.pointCount;
        std::vector<int64_t> px(static_cast<size_t>(total)), py(static_cast<size_t>(total));
        const bool relative = set.anchorCount > 0;
        for (int i = 0; i < total; ++i) {
            const int64_t x = set.x[i];
            const int64_t y = set.y[i];
            // Outline points of an anchored set are offsets from their anchor, scaled only by s
            // and ppem: shift 11, xppem 16, s 64 and x 32 give 64*16*32 >> 11 = 16, a quarter
            // pixel.
            if (relative && i >= set.anchorCount) {
                px[i] = shiftDown(t.s * xppem * x, shift);
                py[i] = shiftDown(-t.s * yppem * y, shift);
            } else {
                // Anchors, and every point of an unanchored set, take the full transform and
                // header offsets; y is subtracted from the ascender, so larger font y gives
                // smaller output y.
                px[i] = shiftDown(
                    xppem * (t.a * x + t.c * y) + xppem * t.dx + 64 * xppem * _header.xOffset,
                    shift);
                py[i] = shiftDown(ascender * (int64_t{1} << shift) - yppem * (t.b * x + t.d * y) -
                                      yppem * t.dy - 64 * yppem * _header.yOffset,
                                  shift);
            }
        }
        if (size.scaled && relative) {
            for (int i = 0; i < total; ++i) {
                const bool anchor = i < set.anchorCount;
                // Outline points round by their anchor's flag, on their relative offsets before
                // the anchor is added.
                const int flag =
                    anchor ? set.flags[i] : set.flags[set.anchorIndex[i - set.anchorCount]];
                roundPoint(px[i], py[i], flag, anchor, xPolicy, yPolicy);
            }
        }
        for (int k = 0; k < set.pointCount; ++k) {
            // Anchors are never emitted; each outline point, in order or reversed, gets its
            // anchor's position added.
            const int n = set.reversed ? set.pointCount - 1 - k : k;
            const int i = set.anchorCount + n;
            int64_t x = px[i];
            int64_t y = py[i];
            if (relative) {
                const int anchor = set.anchorIndex[n];
                x += px[anchor];
                y += py[anchor];
            }
            int flag = set.flags[i];
            // The set's last emitted point ends its contour: sets of 4 and 3 points give contour
            // ends 3 and 6. Tags keep only flag bits 0-1.
            if (k == set.pointCount - 1) flag |= 0x80;
            out.x.push_back(x);
            out.y.push_back(y);
            out.tags.push_back(static_cast<uint8_t>(flag & 3));
            if (flag & 0x80) out.contourEnds.push_back(static_cast<int>(out.x.size()) - 1);
        }
    }
    return kOk;
}

}  // namespace compactglyph
}  // namespace engine
