#!/usr/bin/env python3
"""Writes the seeds of fuzz/login_replies.cpp into fuzz/corpus/login_replies/: a logon reply
with every item the hall reads, a refusal with its GBK text, and a room list of known and
unknown rooms ending in part of a record. The first byte chooses the reader."""
import os
import struct

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus",
                   "login_replies")
os.makedirs(out, exist_ok=True)


def item(kind, data):
    return struct.pack("<HH", len(data), kind) + data


def room(kind, server_id, name):
    record = struct.pack("<HHHH4s4s12sI", 0, kind, server_id, 9000 + server_id, b"\0" * 4,
                         bytes([127, 0, 0, 1]), b"\0" * 12, 10)
    return record + name.encode().ljust(32, b"\0")


head = struct.pack("<H2xB3xI8x", 23, 1, 777)
reply = (head + item(3, "小明".encode("gbk")) + item(11, struct.pack("<q", 12345)) +
         item(15, struct.pack("<i", 500)) + item(307, b"13800138000") + item(14, b"x"))
seeds = {
    "logon_reply": b"\x00" + reply,
    "refusal": b"\x01" + struct.pack("<I", 1) + "帐号或密码错误".encode("gbk") + b"\x00",
    "room_list": b"\x02" + room(211, 1, "xsf-a") + room(211, 2, "zjf-b") +
                 room(218, 3, "gjf-c") + room(200, 4, "xsf-d") + b"\x7f" * 10,
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
