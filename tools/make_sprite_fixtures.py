#!/usr/bin/env python3
"""Writes the sprite-sheet and animation-list fixtures of the sprite tests, and the same lists
as seeds of the XML property-list fuzz target and of the sprite-list target.

The sheet image is an 8 x 8 RGBA PNG of four 4 x 4 quadrants (top left red, top right green,
bottom left blue, bottom right white, all opaque). Every sheet layout (formats 0 to 3) describes
frames of it; the animation lists (versions 1 and 2) draw from "format1.plist". Run from
anywhere; files land in tests/data/sprites and fuzz/corpus/{core_plist_xml,scene_sprite_lists}.
"""
import os
import plistlib
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "tests", "data", "sprites")
SEEDS = [os.path.join(ROOT, "fuzz", "corpus", name)
         for name in ("core_plist_xml", "scene_sprite_lists")]

SIDE = 8
HALF = SIDE // 2
RED, GREEN, BLUE, WHITE = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)


def quadrant_colour(x, y):
    if y < HALF:
        return RED if x < HALF else GREEN
    return BLUE if x < HALF else WHITE


def png(width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) +
            chunk(b"IEND", b""))


def rect(x, y, w, h):
    return "{{%d,%d},{%d,%d}}" % (x, y, w, h)


def pair(a, b):
    return "{%d,%d}" % (a, b)


def sheets():
    format0 = {  # no metadata: format 0, texture format0.png
        "frames": {
            "red": {"x": 0, "y": 0, "width": 4, "height": 4, "offsetX": 0, "offsetY": 0,
                    "originalWidth": -4, "originalHeight": 4},
            "green": {"x": 4, "y": 0, "width": 4, "height": 4, "offsetX": 1.5, "offsetY": -1,
                      "originalWidth": 6, "originalHeight": -6},
        },
    }
    format1 = {
        "frames": {
            "red": {"frame": rect(0, 0, 4, 4), "offset": pair(0, 0), "sourceSize": pair(4, 4)},
            "green": {"frame": rect(4, 0, 4, 4), "offset": pair(0, 0), "sourceSize": pair(4, 4)},
            "blue": {"frame": rect(0, 4, 4, 4), "offset": pair(0, 0), "sourceSize": pair(4, 4)},
            "white": {"frame": rect(4, 4, 4, 4), "offset": pair(0, 0), "sourceSize": pair(4, 4)},
            # The layout ignores "rotated" below format 2.
            "unrotated": {"frame": rect(0, 0, 4, 2), "offset": pair(0, 0),
                          "sourceSize": pair(4, 2), "rotated": True},
        },
        "metadata": {"format": 1, "textureFileName": "sheet.png", "size": pair(SIDE, SIDE)},
    }
    format2 = {
        "frames": {
            # Stored turned a quarter clockwise: 2 wide and 4 high in the texture.
            "turned": {"frame": rect(4, 0, 4, 2), "offset": pair(1, -1), "sourceSize": pair(8, 4),
                       "rotated": True},
            "trimmed": {"frame": rect(0, 0, 4, 4), "offset": pair(2, -1),
                        "sourceSize": pair(8, 8), "rotated": False},
            "broken": ["not", "a", "dictionary"],
            "badgeometry": {"frame": {"x": 1}, "offset": pair(0, 0), "sourceSize": pair(4, 4)},
        },
        "metadata": {"format": 2, "textureFileName": "sheet.png", "size": pair(SIDE, SIDE)},
    }
    format3 = {
        "frames": {
            "poly": {
                "spriteSize": pair(4, 4), "textureRect": rect(4, 4, 99, 99),
                "spriteOffset": pair(0, 0), "spriteSourceSize": pair(4, 4),
                "textureRotated": False, "aliases": ["poly_alias", "shape"],
                "vertices": "0 0 4 0 4 4 0 4", "verticesUV": "4 4 8 4 8 8 4 8",
                "triangles": "0 1 2 0 2 3", "anchor": "{0,1}",
            },
            "badindex": {
                "spriteSize": pair(4, 4), "textureRect": rect(0, 0, 4, 4),
                "spriteOffset": pair(0, 0), "spriteSourceSize": pair(4, 4),
                "textureRotated": False, "aliases": [],
                "vertices": "0 0 4 0 4 4", "verticesUV": "0 0 4 0 4 4", "triangles": "0 1 7",
            },
            "shortuv": {
                "spriteSize": pair(4, 4), "textureRect": rect(0, 0, 4, 4),
                "spriteOffset": pair(0, 0), "spriteSourceSize": pair(4, 4),
                "textureRotated": True, "aliases": ["short", 7],
                "vertices": "0 0 4 0 4 4", "verticesUV": "0 0 4", "triangles": "0 1 2",
            },
        },
        "metadata": {"format": 3, "textureFileName": "sheet.png", "size": pair(SIDE, SIDE),
                     "pixelFormat": "RGBA4444"},
    }
    format3_nosize = {
        "frames": {
            "nosize": {
                "spriteSize": pair(4, 4), "textureRect": rect(0, 0, 4, 4),
                "spriteOffset": pair(0, 0), "spriteSourceSize": pair(4, 4),
                "vertices": "0 0 4 0 4 4", "verticesUV": "0 0 4 0 4 4", "triangles": "0 1 2",
            },
        },
        "metadata": {"format": 3, "textureFileName": "sheet.png"},
    }
    second = {  # names "red" again: the first sheet loaded keeps it
        "frames": {
            "red": {"frame": rect(4, 4, 4, 4), "offset": pair(0, 0), "sourceSize": pair(4, 4)},
            "second_only": {"frame": rect(0, 0, 2, 2), "offset": pair(0, 0),
                            "sourceSize": pair(2, 2)},
        },
        "metadata": {"format": 1, "textureFileName": "sheet.png"},
    }
    format9 = {
        "frames": {"red": {"frame": rect(0, 0, 4, 4)}},
        "metadata": {"format": 9, "textureFileName": "sheet.png"},
    }
    return {"format0": format0, "format1": format1, "format2": format2, "format3": format3,
            "format3_nosize": format3_nosize, "second": second, "format9": format9}


def animation_lists():
    version1 = {
        "animations": {
            "walk": {"frames": ["red", "green", "missing", "blue"], "delay": 0.1},
            "none": {"frames": ["missing"], "delay": 0.1},
            "malformed": {"frames": "red", "delay": 0.1},
        },
        "properties": {"format": 1, "spritesheets": ["format1.plist"]},
    }
    version2 = {
        "animations": {
            "blink": {
                "frames": [
                    {"spriteframe": "red", "delayUnits": 1},
                    {"spriteframe": "green", "delayUnits": 2,
                     "notification": {"sound": "tick"}},
                    {"spriteframe": "missing", "delayUnits": 1},
                    {"spriteframe": "blue"},
                ],
                "delayPerUnit": "0.25", "loops": 3, "restoreOriginalFrame": True,
            },
            "empty": {"frames": [{"spriteframe": "missing", "delayUnits": 1}],
                      "delayPerUnit": 0.1},
            "malformed": {"frames": ["red"], "delayPerUnit": 0.1},
            "notadict": "blink",
        },
        "properties": {"format": 2, "spritesheets": ["format1.plist"]},
    }
    version3 = {
        "animations": {"walk": {"frames": ["red"], "delay": 0.1}},
        "properties": {"format": 3, "spritesheets": ["format2.plist"]},
    }
    return {"animations_v1": version1, "animations_v2": version2, "animations_v3": version3}


def main():
    os.makedirs(OUT, exist_ok=True)
    for seeds in SEEDS:
        os.makedirs(seeds, exist_ok=True)
    image = png(SIDE, SIDE, quadrant_colour)
    for name in ("sheet.png", "format0.png"):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(image)
    for name, data in list(sheets().items()) + list(animation_lists().items()):
        encoded = plistlib.dumps(data, fmt=plistlib.FMT_XML, sort_keys=True)
        with open(os.path.join(OUT, name + ".plist"), "wb") as f:
            f.write(encoded)
        for seeds in SEEDS:
            with open(os.path.join(seeds, "sprites_" + name + ".plist"), "wb") as f:
                f.write(encoded)


if __name__ == "__main__":
    main()
