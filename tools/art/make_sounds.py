#!/usr/bin/env python3
"""Makes the game's stand-in sounds listed under "sounds" in tools/art/manifest.json.

Every sound is synthesised here (no recordings): short tones, chirps and noise bursts,
written through libsndfile (ctypes, no Python packages) as 16-bit mono WAV or as MPEG layer
III (libsndfile on Debian 12 encodes MP3). The "synth" key of an entry picks the sound:

  riffle  a deal: a quick run of card clicks          slap    one card laid down
  pass    two falling notes (a "pass")                banker  a rising fanfare, one note per bid
  call    a voice line of the regional table: a short motif of its own for each id
  start   a bright chime                              win / lose   a rising or a falling run

"voice" is "man" (lower, warmer) or "woman" (higher, brighter). The output depends only on
the manifest: the noise comes from a fixed linear congruential generator.

  make_sounds.py --manifest tools/art/manifest.json --out build/dev/app/resources
"""
import argparse
import ctypes
import json
import math
import os
import sys

RATE = 22050
SF_FORMAT_WAV = 0x010000
SF_FORMAT_PCM_16 = 0x0002
SF_FORMAT_MPEG = 0x230000
SF_FORMAT_MPEG_LAYER_III = 0x0082
SFM_WRITE = 0x20


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int),
                ("channels", ctypes.c_int), ("format", ctypes.c_int),
                ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def open_sndfile():
    lib = ctypes.CDLL("libsndfile.so.1")
    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    lib.sf_writef_short.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short), ctypes.c_int64]
    lib.sf_writef_short.restype = ctypes.c_int64
    lib.sf_close.argtypes = [ctypes.c_void_p]
    lib.sf_strerror.restype = ctypes.c_char_p
    lib.sf_strerror.argtypes = [ctypes.c_void_p]
    return lib


class Noise:
    """A linear congruential generator: the same noise on every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def envelope(i, n, attack=0.01, release=0.08):
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (n - i) / (release * RATE)) if release > 0 else 1.0
    return a * r


def tone(freq, seconds, voice=None, glide=0.0, level=0.5):
    """A note with a few harmonics; `voice` shapes them like a singer, `glide` bends the pitch."""
    n = int(seconds * RATE)
    harmonics = [(1, 1.0), (2, 0.35), (3, 0.18)]
    if voice == "man":
        harmonics = [(1, 1.0), (2, 0.55), (3, 0.35), (4, 0.2), (5, 0.1)]
    elif voice == "woman":
        harmonics = [(1, 1.0), (2, 0.3), (3, 0.12)]
    total = sum(w for _, w in harmonics)
    out = []
    phase = 0.0
    for i in range(n):
        f = freq * (1.0 + glide * i / max(1, n))
        phase += 2 * math.pi * f / RATE
        vibrato = 1.0 + (0.004 * math.sin(2 * math.pi * 5.5 * i / RATE) if voice else 0.0)
        s = sum(w * math.sin(k * phase * vibrato) for k, w in harmonics) / total
        out.append(level * s * envelope(i, n))
    return out


def click(noise, seconds=0.025, level=0.7, tone_hz=1800):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        decay = math.exp(-i / (RATE * seconds * 0.25))
        out.append(level * decay * (0.7 * noise.next() + 0.3 * math.sin(2 * math.pi * tone_hz * i / RATE)))
    return out


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def base_pitch(voice):
    return 150.0 if voice == "man" else 280.0


def synth(entry):
    kind = entry["synth"]
    voice = entry.get("voice")
    noise = Noise(sum(ord(c) for c in entry["file"]))
    if kind == "riffle":
        parts = []
        for k in range(9):
            parts.append(click(noise, 0.02, 0.55, 1500 + 90 * k))
            parts.append(silence(0.018))
        return concat(*parts)
    if kind == "slap":
        return concat(click(noise, 0.06, 0.9, 900), silence(0.02))
    if kind == "pass":
        p = base_pitch(voice) * 2
        return concat(tone(p, 0.14, voice), tone(p * 0.75, 0.2, voice))
    if kind == "banker":
        p = base_pitch(voice) * 2
        notes = [1.0, 1.25, 1.5, 2.0][: entry.get("score", 0) + 1]
        return concat(*[tone(p * k, 0.12, voice) for k in notes], tone(p * notes[-1], 0.18, voice))
    if kind == "call":
        # A short motif per id: two or three steps of a pentatonic scale chosen by the id.
        scale = [1.0, 9 / 8, 5 / 4, 3 / 2, 5 / 3, 2.0]
        i = entry["id"]
        steps = [scale[(i * 2) % 6], scale[(i * 3 + 1) % 6]] + ([scale[(i + 4) % 6]] if i % 2 else [])
        p = base_pitch(voice) * 2
        return concat(*[tone(p * s, 0.11, voice, glide=0.04 * ((i % 3) - 1)) for s in steps])
    if kind == "start":
        return concat(tone(880, 0.1), tone(1320, 0.22))
    if kind == "win":
        return concat(*[tone(f, 0.1) for f in (523, 659, 784)], tone(1046, 0.3))
    if kind == "lose":
        return concat(*[tone(f, 0.14) for f in (392, 349, 311)], tone(262, 0.3))
    raise SystemExit("make_sounds: unknown synth %r for %s" % (kind, entry["file"]))


def write(lib, path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fmt = (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) if path.endswith(".mp3") \
        else (SF_FORMAT_WAV | SF_FORMAT_PCM_16)
    info = SfInfo(0, RATE, 1, fmt, 0, 0)
    handle = lib.sf_open(path.encode(), SFM_WRITE, ctypes.byref(info))
    if not handle:
        raise SystemExit("make_sounds: libsndfile refused %s: %s" % (path, lib.sf_strerror(None).decode()))
    data = (ctypes.c_short * len(samples))(*[max(-32767, min(32767, int(s * 32767))) for s in samples])
    written = lib.sf_writef_short(handle, data, len(samples))
    lib.sf_close(handle)
    if written != len(samples):
        raise SystemExit("make_sounds: short write to %s" % path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    with open(args.manifest, encoding="utf-8") as f:
        sounds = json.load(f)["sounds"]
    lib = open_sndfile()
    for entry in sounds:
        write(lib, os.path.join(args.out, entry["file"]), synth(entry))
    return 0


if __name__ == "__main__":
    sys.exit(main())
