// The compact-glyph reader over hostile tables. Input: a 16-bit big-endian length, that many
// bytes of FTFH, a glyph-location count n, n + 1 big-endian 16-bit loca entries (short
// form), then the FTFG glyph data; the first byte after the count picks the size.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/renderer/fontmodule/CompactGlyphReader.h"

using namespace engine::compactglyph;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t at = 0;
    auto remaining = [&]() { return size - at; };
    if (remaining() < 2) return 0;
    const size_t headerLength = (size_t{data[0]} << 8) | data[1];
    at = 2;
    if (remaining() < headerLength + 2) return 0;
    Header header;
    if (parseHeader(data + at, headerLength, header) != kOk) return 0;
    at += headerLength;
    const size_t glyphs = data[at++];
    const int ppem = data[at++];
    const size_t locaBytes = (glyphs + 1) * 2;
    if (remaining() < locaBytes) return 0;
    std::vector<uint8_t> loca(data + at, data + at + locaBytes);
    at += locaBytes;
    const std::vector<uint8_t> glyphData(data + at, data + size);
    CompactGlyphReader reader(header, glyphData.data(), glyphData.size(),
                              makeLocaLocator(std::move(loca), false));
    const GlyphSize sizes[] = {{ppem, ppem, ppem * 48, true}, {ppem, ppem + 3, 0, false}};
    for (uint32_t glyph = 0; glyph < glyphs && glyph < 8; ++glyph) {
        for (const GlyphSize& s : sizes) {
            GlyphOutline outline;
            if (reader.loadOutline(glyph, s, outline) != kOk) continue;
            if (outline.x.size() != outline.tags.size()) __builtin_trap();
            if (!outline.x.empty() && outline.contourEnds.back() != int(outline.x.size()) - 1) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
