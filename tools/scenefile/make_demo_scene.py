#!/usr/bin/env python3
"""Writes the timeline demonstration for our scene-file writer (tools/scenefile):
tests/data/scenefile/demo.json, a 64 x 64 document with one looping timeline, and
tests/data/scenefile/click.wav, the short click its sound keyframe names.

The timeline "loop" lasts 1.5 s and chains to itself; the document plays it on load:
  - a yellow 8 x 8 square slides from x 0 to x 48 at y 48 over the first second, eased out
    (easing type 3, rate 2), so it is at 48 * sqrt(t) at time t;
  - a white 16 x 16 square at (4, 4) fades from opacity 255 to 0 over the first second;
  - a sprite at (44, 16), scaled 4, flips its frame from "red" to "green" at 0.5 s and to
    "blue" at 1.0 s (frames of tests/data/sprites/format1.plist, made by
    tools/make_sprite_fixtures.py);
  - the click plays at 0.25 s. Its keyframe asks for pitch 1.5, pan -0.5 and gain 0.5, which
    the engine ignores: timeline sounds play plain.
Paths inside the document are relative to tests/data, the document's root path when read.

Usage: tools/scenefile/make_demo_scene.py [output directory]
"""
import json
import math
import os
import struct
import sys
import wave

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SHEET = "sprites/format1.plist"
CLICK = "scenefile/click.wav"
LOOP_ID = 0


def prop(kind, name, value):
    return {"type": kind, "name": name, "platform": 0, "value": value}


def key(time, value, easing=1, option=0.0):
    frame = {"time": time, "easing": easing, "value": value}
    if 2 <= easing <= 7:
        frame["option"] = option
    return frame


def track(name, kind, keyframes):
    return {"name": name, "type": kind, "keyframes": keyframes}


def node(cls, props, tracks=()):
    record = {"class": cls, "properties": props, "children": []}
    if tracks:
        record["timelines"] = [{"sequence": LOOP_ID, "tracks": list(tracks)}]
    return record


def document():
    slider = node("LayerColor", [
        prop("Position", "position", [0, 48, 0]),
        prop("Size", "contentSize", [8, 8, 0]),
        prop("Color3", "color", [255, 255, 0]),
        prop("Byte", "opacity", [255]),
    ], [track("position", "Position", [key(0, [0, 48], easing=3, option=2.0),
                                       key(1.0, [48, 48])])])
    fader = node("LayerColor", [
        prop("Position", "position", [4, 4, 0]),
        prop("Size", "contentSize", [16, 16, 0]),
        prop("Color3", "color", [255, 255, 255]),
        prop("Byte", "opacity", [255]),
    ], [track("opacity", "Byte", [key(0, [255]), key(1.0, [0])])])
    flipper = node("Sprite", [
        prop("Position", "position", [44, 16, 0]),
        prop("ScaleLock", "scale", [4, 4, 0]),
        prop("SpriteFrame", "displayFrame", [SHEET, "red"]),
    ], [track("displayFrame", "SpriteFrame", [key(0, [SHEET, "red"]),
                                              key(0.5, [SHEET, "green"]),
                                              key(1.0, [SHEET, "blue"])])])
    root = node("Layer", [prop("Size", "contentSize", [64, 64, 0])])
    root["children"] = [fader, flipper, slider]
    return {
        "version": 5,
        "scriptControlled": False,
        "autoPlay": LOOP_ID,
        "sequences": [{
            "name": "loop", "id": LOOP_ID, "duration": 1.5, "chained": LOOP_ID,
            "callbacks": [],
            "sounds": [{"time": 0.25, "file": CLICK, "pitch": 1.5, "pan": -0.5, "gain": 0.5}],
        }],
        "root": root,
    }


def write_click(path):
    """A 30 ms tick at 8 kHz, 16-bit mono: a 2 kHz tone under a fast decay."""
    rate = 8000
    frames = bytearray()
    for i in range(rate * 30 // 1000):
        t = i / rate
        sample = 0.6 * math.exp(-t * 150.0) * math.sin(2.0 * math.pi * 2000.0 * t)
        frames += struct.pack("<h", int(sample * 32767))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(frames))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "tests", "data", "scenefile")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "demo.json"), "w") as f:
        json.dump(document(), f, indent=1)
        f.write("\n")
    write_click(os.path.join(out, "click.wav"))


if __name__ == "__main__":
    main()
