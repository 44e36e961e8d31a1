#!/usr/bin/env python3
"""Writes the binary property-list seeds of the fuzz target core_plist_binary.

Each seed is a small "bplist00" file built object by object (offset table of 2-byte entries,
1-byte object references). Run from anywhere; the seeds land in fuzz/corpus/core_plist_binary.
"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus", "core_plist_binary")


class Builder:
    def __init__(self):
        self.body = b"bplist00"
        self.offsets = []

    def raw(self, data):
        self.offsets.append(len(self.body))
        self.body += data
        return len(self.offsets) - 1

    @staticmethod
    def marker(kind, count):
        if count < 15:
            return bytes([(kind << 4) | count])
        return bytes([(kind << 4) | 0xF, 0x11]) + struct.pack(">H", count)

    def ascii(self, text):
        return self.raw(self.marker(0x5, len(text)) + text.encode("ascii"))

    def utf16(self, text):
        data = text.encode("utf-16-be")
        return self.raw(self.marker(0x6, len(data) // 2) + data)

    def int8(self, value):
        return self.raw(bytes([0x10, value]))

    def int64(self, value):
        return self.raw(b"\x13" + struct.pack(">q", value))

    def float32(self, value):
        return self.raw(b"\x22" + struct.pack(">f", value))

    def float64(self, value):
        return self.raw(b"\x23" + struct.pack(">d", value))

    def boolean(self, value):
        return self.raw(b"\x09" if value else b"\x08")

    def date(self, seconds):
        return self.raw(b"\x33" + struct.pack(">d", seconds))

    def data(self, blob):
        return self.raw(self.marker(0x4, len(blob)) + blob)

    def array(self, items):
        return self.raw(self.marker(0xA, len(items)) + bytes(items))

    def dict(self, keys, values):
        return self.raw(self.marker(0xD, len(keys)) + bytes(keys) + bytes(values))

    def finish(self, top):
        table = len(self.body)
        out = self.body + b"".join(struct.pack(">H", o) for o in self.offsets)
        out += b"\0" * 6 + bytes([2, 1]) + struct.pack(">QQQ", len(self.offsets), top, table)
        return out


def every_kind():
    b = Builder()
    keys, values = [], []
    for key, make in [
        ("float", lambda: b.float32(1.5)),
        ("double", lambda: b.float64(2.25)),
        ("small", lambda: b.int8(200)),
        ("big", lambda: b.int64(-(1 << 40))),
        ("yes", lambda: b.boolean(True)),
        ("no", lambda: b.boolean(False)),
        ("name", lambda: b.utf16("\u6597\u5730\u4e3b")),
        ("long", lambda: b.ascii("a text longer than fifteen bytes")),
        ("date", lambda: b.date(0.0)),
        ("data", lambda: b.data(b"\x01\x02\x03")),
    ]:
        keys.append(b.ascii(key))
        values.append(make())
    frame = b.dict([b.ascii("x")], [b.int8(1)])
    keys.append(b.ascii("frames"))
    values.append(b.array([frame, frame, b.ascii("loose")]))
    return b.finish(b.dict(keys, values))


def top_array():
    b = Builder()
    return b.finish(b.array([b.ascii("one"), b.int8(2), b.float32(0.5)]))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in [("every_kind.bplist", every_kind()), ("top_array.bplist", top_array())]:
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
