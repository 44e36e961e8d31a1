#!/usr/bin/env python3
"""Writes the seed corpora of the room-record fuzz targets (fuzz/corpus/table_*).

Run from anywhere. Each seed is one byte that picks the record (see the fuzz target), then a
body as a room server would send it: the room protocol's records, the classic game commands
and restore, and the regional game commands and restore (for the regional restore a second
byte is the phase).
"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus")


def write(target, name, pick, body):
    directory = os.path.join(ROOT, target)
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name), "wb") as f:
        f.write(bytes([pick]) + body)


def fixed(size, fields):
    """A zero-filled body of `size` bytes with (offset, struct format, value) fields."""
    body = bytearray(size)
    for offset, form, value in fields:
        struct.pack_into("<" + form, body, offset, value)
    return bytes(body)


def item(kind, data):
    return struct.pack("<HH", len(data), kind) + data


def room_seeds():
    target = "table_room_records"
    write(target, "logon_error_other_room", 0x00, struct.pack("<I", 4) + b"211_7\0")
    user = fixed(72, [(0, "q", 1200), (32, "I", 70001), (60, "H", 3), (64, "H", 12),
                      (66, "H", 2), (68, "B", 5), (69, "B", 1)])
    nickname = "\u4e2d\u6587\u540d\u5b57".encode("gbk")
    items = item(3, nickname) + item(306, struct.pack("<II", 5, 1)) + item(0, b"")
    write(target, "user_come_classic", 0x01, user + items)
    write(target, "user_come_regional", 0x81, user + items)
    write(target, "user_come_short_item", 0x01, user + struct.pack("<HH", 40, 3) + b"ab")
    write(target, "user_status", 0x02, fixed(12, [(0, "I", 70001), (4, "H", 12), (6, "H", 2),
                                                 (8, "B", 2)]))
    write(target, "user_score", 0x03, fixed(40, [(0, "q", 5000), (32, "I", 70001)]))
    write(target, "table_info", 0x04, struct.pack("<H", 2) + bytes(18))
    write(target, "system_message", 0x05, struct.pack("<HH", 0x1000, 6) + b"hello\0")
    write(target, "game_message", 0x06, struct.pack("<HH", 0x1000, 200) + b"cut")
    write(target, "game_option", 0x07, bytes([3, 0]))
    write(target, "gift", 0x08, fixed(12, [(4, "I", 500)]))


def classic_restore():
    body = bytearray(fixed(37, [(0, "q", 50), (13, "B", 3), (14, "B", 60), (15, "B", 54),
                                (20, "H", 1), (24, "H", 2), (26, "H", 0)]))
    hands = [[1, 2, 3], [4, 5, 6, 7], [8]]
    played = [[], [9], [10, 23]]
    for chair in range(3):
        body += bytes([1, chair, 0, len(hands[chair])] + hands[chair])
        body += bytes([len(played[chair])] + played[chair])
    body += struct.pack("<i", 2)
    body += struct.pack("<HHB", 1, 2, 1) + bytes([9])
    body += struct.pack("<HHB", 2, 0, 2) + bytes([10, 23])
    return bytes(body)


def classic_seeds():
    target = "table_classic_records"
    write(target, "send_card", 0, bytes(4) + bytes(range(30, 47)) + bytes(1))
    write(target, "call_score", 1, fixed(8, [(6, "H", 1)]))
    write(target, "call_score_ret", 2, fixed(4, [(0, "B", 3), (2, "H", 1)]))
    write(target, "banker", 3, bytes([3, 4, 5, 0, 1, 0]) + struct.pack("<H", 2))
    write(target, "dao_ret", 4, fixed(4, [(1, "B", 1), (2, "H", 0)]))
    write(target, "cur_user", 5, struct.pack("<H", 2))
    write(target, "out_card", 6, fixed(34, [(0, "B", 11), (1, "B", 24), (20, "B", 2),
                                           (22, "H", 1), (32, "H", 2)]))
    write(target, "pass_card", 7, struct.pack("<HHH", 2, 0, 65535))
    write(target, "game_end", 8, fixed(192, [(0, "q", -200), (8, "q", 100), (16, "q", 100),
                                            (83, "B", 41), (184, "B", 1)]))
    write(target, "jubao_baoxiang", 9, bytes([1, 1]))
    write(target, "scene_restore", 10, classic_restore())
    write(target, "scene_restore_negative_plays", 10, classic_restore()[:63] + b"\xff" * 4)


def regional_restore(phase):
    body = bytearray(fixed(46, [(0, "q", 80), (33, "H", 2), (35, "H", 3), (37, "H", 1),
                                (39, "H", 0), (41, "B", 17), (45, "B", 1)]))
    if phase == 8:
        body += struct.pack("<I", 2) + bytes([52, 52])
    for chair, hand in enumerate([[1, 2], [54, 54, 54], [], [5]]):
        body += bytes([chair, 1, 2]) + bytes(9) + bytes([1]) + struct.pack("<I", len(hand))
        body += bytes(hand)
    body += struct.pack("<I", 1)
    body += struct.pack("<IHIIIH", 1, 1, 1, 1, 5, 3) + bytes([20])
    return bytes(body)


def regional_seeds():
    target = "table_regional_records"
    deal = bytes([1, 17]) + bytes(range(25)) + struct.pack("<HH", 3, 1)
    write(target, "send_card", 0, deal)
    write(target, "jiaozhuang", 1, bytes([3, 0]) + struct.pack("<HH", 1, 2))
    write(target, "jiaozhuang_new_round", 1, bytes([0, 0]) + struct.pack("<HH", 65535, 0))
    write(target, "send_basecard", 2, bytes([1, 0]) + bytes(range(40, 48)) + struct.pack("<H", 2))
    write(target, "tanda", 3, struct.pack("<H", 2))
    write(target, "tanda_ret", 4, bytes(range(33)) + struct.pack("<H", 2))
    write(target, "baodao_ret", 5, bytes([4, 1, 52, 52, 53, 53]) + bytes(29) + struct.pack("<H", 2))
    play = struct.pack("<HHIIII", 1, 2, 5, 5, 1, 4) + bytes([4, 17, 30, 5, 18]) + bytes(28)
    write(target, "out_card", 6, play)
    write(target, "pass_card", 6, struct.pack("<HHIIII", 1, 2, 0, 0, 0, 255) + bytes(33))
    end = bytearray(265)
    for chair in range(4):
        end[33 * chair] = 10 + chair
        end[132 + chair] = 1
        struct.pack_into("<q", end, 201 + 16 * chair, 100 if chair else -300)
    write(target, "game_end", 7, bytes(end))
    write(target, "jubao_baoxiang", 8, bytes([1, 1]))
    write(target, "scene_restore_play", 9, bytes([8]) + regional_restore(8))
    write(target, "scene_restore_calls", 9, bytes([2]) + regional_restore(2))


def main():
    room_seeds()
    classic_seeds()
    regional_seeds()


if __name__ == "__main__":
    main()
