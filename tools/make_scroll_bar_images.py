#!/usr/bin/python3
"""Writes engine/ui/ScrollViewBarImages.cpp: the two tiny pictures the scroll bar is drawn
with and the page indicator's dot, as base64 PNG text built into the program.

- The cap: 12 x 6 pixels, a dome with a flat bottom. An 8-bit palette image whose palette
  entries are all white and whose transparency (tRNS) gives each pixel its alpha.
- The body: 12 x 1 pixels, one opaque white palette colour.
- The dot: 32 x 32 pixels, 8-bit grey with alpha, a white disc of diameter 32 whose edge
  alpha is the pixel's covered share (4 x 4 samples per pixel).

Run with the system Python: tools/make_scroll_bar_images.py
"""

import base64
import os
import struct
import zlib

CAP_ALPHA = [
    [0, 0, 6, 110, 199, 243, 243, 199, 110, 6, 0, 0],
    [0, 27, 207, 255, 255, 255, 255, 255, 255, 207, 27, 0],
    [6, 207, 255, 255, 255, 255, 255, 255, 255, 255, 208, 7],
    [109, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 109],
    [199, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 199],
    [249, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 248],
]
BODY_ALPHA = [[255] * 12]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def palette_png(alpha_rows):
    """An 8-bit palette PNG: one white palette entry per distinct alpha value."""
    levels = sorted({a for row in alpha_rows for a in row})
    index = {a: i for i, a in enumerate(levels)}
    height = len(alpha_rows)
    width = len(alpha_rows[0])
    raw = b"".join(b"\x00" + bytes(index[a] for a in row) for row in alpha_rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"\xff\xff\xff" * len(levels))
    png += chunk(b"tRNS", bytes(levels))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    return base64.b64encode(png).decode("ascii")


def disc_png(size=32, samples=4):
    radius = size / 2.0
    raw = b""
    for y in range(size):
        raw += b"\x00"
        for x in range(size):
            inside = 0
            for sy in range(samples):
                for sx in range(samples):
                    px = x + (sx + 0.5) / samples - radius
                    py = y + (sy + 0.5) / samples - radius
                    inside += 1 if px * px + py * py <= radius * radius else 0
            alpha = round(255 * inside / (samples * samples))
            raw += bytes([255 if alpha else 0, alpha])
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 4, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    return base64.b64encode(png).decode("ascii")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "engine", "ui", "ScrollViewBarImages.cpp")
    text = (
        "// Written by tools/make_scroll_bar_images.py; run it again instead of editing.\n"
        '#include "engine/ui/ScrollViewBarImages.h"\n\n'
        "namespace engine {\nnamespace ui {\n\n"
        'const char* const kScrollBarCapImage =\n    "%s";\n\n'
        'const char* const kScrollBarBodyImage =\n    "%s";\n\n'
        'const char* const kPageIndicatorDotImage =\n    "%s";\n\n'
        "}  // namespace ui\n}  // namespace engine\n"
    ) % (palette_png(CAP_ALPHA), palette_png(BODY_ALPHA), disc_png())
    with open(out, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
