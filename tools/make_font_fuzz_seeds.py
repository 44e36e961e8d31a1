#!/usr/bin/python3
"""Writes the seed corpora of the font fuzz targets from the font fixtures.

fuzz/corpus/text_fnt_text: the text ".fnt" fixture; fuzz/corpus/text_fnt_binary: the binary
fixture without its "BMF"; fuzz/corpus/fontmodule_reader: the compact-glyph fixture's FTFH,
loca (short form) and FTFG in the target's input layout. Run tools/make_font_fixtures.py first.
"""
import os
import struct

from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = os.path.join(HERE, "..", "tests", "data", "fonts")
CORPUS = os.path.join(HERE, "..", "fuzz", "corpus")


def write(target, name, data):
    directory = os.path.join(CORPUS, target)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)


def read(name):
    with open(os.path.join(FONTS, name), "rb") as f:
        return f.read()


def main():
    write("text_fnt_text", "bitmap.fnt", read("bitmap.fnt"))
    write("text_fnt_binary", "bitmap_binary", read("bitmap_binary.fnt")[3:])
    font = TTFont(os.path.join(FONTS, "compact.ttf"))
    header = font.getTableData("FTFH")
    glyphs = font.getTableData("FTFG")
    offsets = struct.unpack(">%dI" % (len(font.getTableData("loca")) // 4),
                            font.getTableData("loca"))
    loca = b"".join(struct.pack(">H", o // 2) for o in offsets)
    for ppem in (12, 32):
        seed = struct.pack(">H", len(header)) + header + bytes([len(offsets) - 1, ppem])
        write("fontmodule_reader", "compact_%d" % ppem, seed + loca + glyphs)


if __name__ == "__main__":
    main()
