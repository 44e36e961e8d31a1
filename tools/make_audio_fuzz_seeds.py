#!/usr/bin/env python3
"""Writes the seeds of the fuzz target audio_decode (fuzz/corpus/audio_decode).

Each seed is one byte choosing the decoder (0 raw WAV, 1 MP3, 2 converted by libsndfile)
followed by a short tone file of our own, written through libsndfile (ctypes, no Python
packages needed): 8- and 16-bit WAV, mono and stereo, an MP3, a FLAC, and a few refused
variants (24-bit, three channels, big-endian). Run from anywhere.
"""
import ctypes
import os
import tempfile

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus", "audio_decode")

SF_FORMAT_WAV = 0x010000
SF_FORMAT_AIFF = 0x020000
SF_FORMAT_FLAC = 0x170000
SF_FORMAT_MPEG = 0x230000
SF_FORMAT_PCM_U8 = 0x0005
SF_FORMAT_PCM_16 = 0x0002
SF_FORMAT_PCM_24 = 0x0003
SF_FORMAT_MPEG_LAYER_III = 0x0082
SF_ENDIAN_BIG = 0x20000000
SFM_WRITE = 0x20


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int),
                ("channels", ctypes.c_int), ("format", ctypes.c_int),
                ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


sndfile = ctypes.CDLL("libsndfile.so.1")
sndfile.sf_open.restype = ctypes.c_void_p
sndfile.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
sndfile.sf_writef_short.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short), ctypes.c_int64]
sndfile.sf_close.argtypes = [ctypes.c_void_p]


def tone(path, fmt, channels, rate, frames):
    info = SfInfo(0, rate, channels, fmt, 0, 0)
    handle = sndfile.sf_open(path.encode(), SFM_WRITE, ctypes.byref(info))
    if not handle:
        raise SystemExit("libsndfile refused " + path)
    samples = (ctypes.c_short * (frames * channels))()
    for i in range(frames * channels):
        samples[i] = 6000 if (i // channels // 20) % 2 == 0 else -6000
    sndfile.sf_writef_short(handle, samples, frames)
    sndfile.sf_close(handle)


SEEDS = [
    ("wav_mono8", 0, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 400),
    ("wav_stereo16", 0, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, 300),
    ("wav_pcm24", 0, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 8000, 100),
    ("wav_three_channels", 0, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 8000, 100),
    ("wav_big_endian", 0, SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 1, 8000, 100),
    ("mp3_mono", 1, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 22050, 2400),
    ("mp3_stereo", 1, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100, 2400),
    ("flac_mono", 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 16000, 500),
    ("aiff_stereo", 2, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 11025, 200),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for name, decoder, fmt, channels, rate, frames in SEEDS:
            path = os.path.join(scratch, name)
            tone(path, fmt, channels, rate, frames)
            with open(path, "rb") as src, open(os.path.join(OUT, name), "wb") as dst:
                dst.write(bytes([decoder]) + src.read())


if __name__ == "__main__":
    main()
