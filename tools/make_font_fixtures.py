#!/usr/bin/python3
"""Writes the font fixtures of the text tests into tests/data/fonts.

- gb2312.ttf: a TrueType font whose only character map is GB2312 (platform 3, encoding 3),
  with box glyphs of distinct widths for 啊 (B0A1), 阿 (B0A2), 中 (D6D0), × (A1C1) and "A".
- compact.ttf: a compact-glyph font (head glyph data format 0x4654, FTFH and FTFG tables,
  no glyf): "A" a square contour set, "B" a reference to "A" moved 300 units right, "C" an
  anchored set, "D" a glyph that references itself.
- bitmap.fnt (text form), bitmap_binary.fnt (binary form) and their page bitmap.png.
- digits.png (ten 17 × 23 cells, "0" to "9") and digits.plist naming it.

Uses Debian's python3-fonttools; run with the system Python: tools/make_font_fixtures.py
"""

import os
import struct
import zlib

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "fonts")
UNITS_PER_EM = 1024
ASCENT = 800
DESCENT = -200


def box_glyph(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def empty_glyph():
    return TTGlyphPen(None).glyph()


def base_font(glyphs, advances, cmap_unicode):
    """A FontBuilder with glyf outlines, metrics and names; cmap_unicode may be empty."""
    order = list(glyphs)
    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap_unicode)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({g: (advances[g], 0) for g in order})
    fb.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT)
    fb.setupNameTable({"familyName": "DDZ Fixture", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=DESCENT, usWinAscent=ASCENT,
                usWinDescent=-DESCENT)
    # No glyph names: FreeType would otherwise make a Unicode map of its own from them.
    fb.setupPost(keepGlyphNames=False)
    fb.font["head"].created = fb.font["head"].modified = 0
    return fb


def make_gb2312_font():
    glyphs = {
        ".notdef": empty_glyph(),
        "a_ah": box_glyph(50, 0, 950, 700),      # 啊: 900 units wide
        "a_a": box_glyph(100, 0, 700, 700),      # 阿: 600
        "zhong": box_glyph(200, -100, 500, 700),  # 中: 300
        "times": box_glyph(400, 300, 550, 450),  # ×: 150
        "A": box_glyph(0, 0, 500, 700),           # A: 500
    }
    advances = {".notdef": 500, "a_ah": 1000, "a_a": 1000, "zhong": 1000, "times": 1000,
                "A": 600}
    fb = base_font(glyphs, advances, {})
    sub = cmap_format_4(4)
    sub.platformID = 3
    sub.platEncID = 3  # PRC (GB2312)
    sub.language = 0
    sub.cmap = {0xB0A1: "a_ah", 0xB0A2: "a_a", 0xD6D0: "zhong", 0xA1C1: "times", 0x41: "A"}
    cmap = newTable("cmap")
    cmap.tableVersion = 0
    cmap.tables = [sub]
    fb.font["cmap"] = cmap
    fb.font.recalcTimestamp = False
    fb.save(os.path.join(OUT, "gb2312.ttf"))


# ---- compact-glyph font ----

def be16(v):
    return struct.pack(">h", v)


def contour_set(anchors, points, flags, anchor_index, more):
    """A contour-set item: anchors and points are (x, y) in font units, y down."""
    tag = 0x80 | (0x40 if more else 0)
    data = bytes([tag, len(anchors)]) + struct.pack(">H", len(points))
    for x, y in anchors + points:
        data += be16(x) + be16(y)
    data += bytes(flags)
    if anchors and points:
        data += bytes(anchor_index)
    return data


def reference(glyph, presence, fields, more):
    tag = 0x01 | (0x40 if more else 0)
    data = bytes([tag, glyph, presence])
    for value in fields:
        data += be16(value)
    return data


def make_compact_font():
    order = [".notdef", "A", "B", "C", "D"]
    records = [
        b"",
        contour_set([], [(100, 100), (612, 100), (612, 612), (100, 612)], [1, 1, 1, 0x81], [],
                    False),
        reference(1, 0x10, [300], False),
        contour_set([(200, 200)], [(0, 0), (400, 0), (0, 400)], [0, 1, 1, 0x81], [0, 0, 0],
                    False),
        reference(4, 0x00, [], False),
    ]
    glyph_data = b""
    loca = []
    for record in records:
        loca.append(len(glyph_data))
        glyph_data += record
        if len(glyph_data) % 2:
            glyph_data += b"\0"
    loca.append(len(glyph_data))

    lowest, highest = 8, 64
    header = struct.pack(">IIHBBhhBB", 0x00010000, len(order), UNITS_PER_EM, 10, 0x22, 0, 0,
                         lowest, highest)
    header += bytes(highest - lowest + 1)  # policy 0 at every size: no grid fitting
    header += struct.pack(">I", 0)         # no overrides

    glyphs = {name: empty_glyph() for name in order}
    advances = {name: 800 for name in order}
    fb = base_font(glyphs, advances, {0x41: "A", 0x42: "B", 0x43: "C", 0x44: "D"})
    font = fb.font
    del font["glyf"]
    loca_table = DefaultTable("loca")
    loca_table.data = b"".join(struct.pack(">I", offset) for offset in loca)
    font["loca"] = loca_table
    font["head"].indexToLocFormat = 1
    font["head"].glyphDataFormat = 0x4654
    for tag, data in (("FTFH", header), ("FTFG", glyph_data)):
        table = DefaultTable(tag)
        table.data = data
        font[tag] = table
    font.recalcBBoxes = False
    font.recalcTimestamp = False
    font.save(os.path.join(OUT, "compact.ttf"))


# ---- bitmap font and character map ----

def write_png(path, width, height, pixel):
    """An RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    raw = b""
    for y in range(height):
        raw += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# id, x, y, width, height, xoffset, yoffset, xadvance
CHARS = [
    (65, 0, 0, 10, 12, 1, 2, 11),
    (66, 12, 0, 9, 12, 0, 2, 10),
    (67, 24, 0, 8, 12, -1, 3, 9),
]
KERNINGS = [(65, 66, -2), (66, 67, 1)]
INFO_SIZE = 16
LINE_HEIGHT = 18
PADDING = (1, 2, 3, 4)  # top, right, bottom, left


def make_bitmap_font():
    def page_pixel(x, y):
        for _, cx, cy, w, h, _, _, _ in CHARS:
            if cx <= x < cx + w and cy <= y < cy + h:
                return (255, 255, 255, 255)
        return (0, 0, 0, 0)

    write_png(os.path.join(OUT, "bitmap.png"), 64, 16, page_pixel)

    lines = [
        'info face="DDZ Fixture" size=%d bold=0 italic=0 charset="" unicode=1 stretchH=100 '
        "smooth=1 aa=1 padding=%d,%d,%d,%d spacing=1,1" % ((INFO_SIZE,) + PADDING),
        "common lineHeight=%d base=14 scaleW=64 scaleH=16 pages=1 packed=0" % LINE_HEIGHT,
        'page id=0 file="bitmap.png"',
        "chars count=%d" % len(CHARS),
    ]
    for c in CHARS:
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d "
                     "xadvance=%d page=0 chnl=15" % c)
    lines.append("kernings count=%d" % len(KERNINGS))
    for k in KERNINGS:
        lines.append("kerning first=%d second=%d amount=%d" % k)
    with open(os.path.join(OUT, "bitmap.fnt"), "w") as f:
        f.write("\n".join(lines) + "\n")

    def block(kind, data):
        return struct.pack("<BI", kind, len(data)) + data

    info = struct.pack("<hBBHB", INFO_SIZE, 0, 0, 100, 1) + bytes(PADDING) + bytes([1, 1, 0])
    info += b"DDZ Fixture\0"
    common = struct.pack("<HHHHHBBBBB", LINE_HEIGHT, 14, 64, 16, 1, 0, 0, 0, 0, 0)[:15]
    pages = b"bitmap.png\0"
    chars = b"".join(struct.pack("<IHHHHhhhBB", *c, 0, 15) for c in CHARS)
    kernings = b"".join(struct.pack("<IIh", *k) for k in KERNINGS)
    binary = b"BMF\x03" + block(1, info) + block(2, common) + block(3, pages) + \
        block(4, chars) + block(5, kernings)
    with open(os.path.join(OUT, "bitmap_binary.fnt"), "wb") as f:
        f.write(binary)


def make_char_map():
    # Each digit cell is filled to a height that grows with the digit, so cells tell apart.
    def pixel(x, y):
        digit = x // 17
        return (255, 255, 255, 255) if y >= 22 - 2 * digit else (0, 0, 0, 0)

    write_png(os.path.join(OUT, "digits.png"), 170, 23, pixel)
    plist = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>textureFilename</key>
    <string>digits.png</string>
    <key>itemWidth</key>
    <integer>17</integer>
    <key>itemHeight</key>
    <integer>23</integer>
    <key>firstChar</key>
    <integer>48</integer>
</dict>
</plist>
"""
    with open(os.path.join(OUT, "digits.plist"), "w") as f:
        f.write(plist)


def main():
    os.makedirs(OUT, exist_ok=True)
    make_gb2312_font()
    make_compact_font()
    make_bitmap_font()
    make_char_map()


if __name__ == "__main__":
    main()
