#!/usr/bin/env python3
"""Writes the seed corpora of the engine-core fuzz targets (fuzz/corpus/core_*).

Run from the repository root. The seeds are small: a few zlib, gzip and ECZ streams for
core_inflate, base64 texts for core_base64 and UTF-8 texts for core_utf8.
"""
import gzip
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus")


def write(target, name, data):
    directory = os.path.join(ROOT, target)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)


def ecz(form, version, payload, declared=None):
    stream = zlib.compress(payload)
    size = len(payload) if declared is None else declared
    return b"ECZ" + form + struct.pack(">HHII", 0, version, 0, size) + stream


def main():
    text = b"Fight the Landlord " * 40
    write("core_inflate", "zlib", zlib.compress(text))
    write("core_inflate", "gzip", gzip.compress(text, mtime=0))
    write("core_inflate", "ecz_plain", ecz(b"!", 2, text))
    write("core_inflate", "ecz_scrambled_header", ecz(b"p", 0, text))
    write("core_inflate", "ecz_short_declared", ecz(b"!", 0, text, declared=len(text) + 5))

    write("core_base64", "plain", b"TWFuIGlzIGRpc3Rpbmd1aXNoZWQ=")
    write("core_base64", "lines", b"TWFu\nTWE=\r\n")
    write("core_base64", "bad_padding", b"TWFuT===")

    write("core_utf8", "ascii", b"hello, table 3")
    write("core_utf8", "chinese", "斗地主 叫地主 不出".encode("utf-8"))
    write("core_utf8", "emoji", "牌🀄😀".encode("utf-8"))
    write("core_utf8", "illegal", b"\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80")


if __name__ == "__main__":
    main()
