#!/usr/bin/env bash
# Writes the seed inputs of the game-protocol fuzz targets (fuzz/corpus/net_framing and
# fuzz/corpus/net_items). The framing seeds are byte streams as a server would send them:
# only the sizes in the clear part of each head matter to the framer, the rest is scrambled
# noise. The item seeds are item lists after a fixed body record.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
framing=$root/fuzz/corpus/net_framing
items=$root/fuzz/corpus/net_items
mkdir -p "$framing" "$items"

# A head-only packet, then a 12-byte packet, then a 10-byte one (padding on receive).
printf '\x08\x00\x9a\x63\x07\x07\x69\x0b''\x0c\x00\x11\x63\x01\x02\x03\x04\x05\x06\x07\x08''\x0a\x00\x22\x63\xaa\xbb\xcc\xdd\xee\xff' \
  > "$framing/three_packets"
# A head announcing 5000 bytes, which must close the connection.
printf '\x88\x13\x00\x63\x00\x00\x00\x00' > "$framing/oversized_head"
# A head announcing fewer than 8 bytes.
printf '\x07\x00\x00\x63\x00\x00\x00\x00' > "$framing/undersized_head"
# A body cut short by the end of the stream.
printf '\x40\x00\x00\x63\x01\x00\x02\x00\x01\x02\x03' > "$framing/truncated_body"

# Nickname (type 3, GBK "中文"), score (type 11), an empty item, then the end.
printf '\x04\x00\x03\x00\xd6\xd0\xce\xc4''\x08\x00\x0b\x00\x10\x27\x00\x00\x00\x00\x00\x00''\x00\x00\x0e\x00' \
  > "$items/logon_reply"
# A machine identifier item (type 1000, 36 bytes).
{ printf '\x24\x00\xe8\x03\x01\x00\x00\x000123456789a\x00'; printf '\x56\x34\x12\x00\x00\x00\x00\x00\xcd\xab\x89\x07\x00\x00\x00\x00\xde\xbc\xfa\x0e'; } \
  > "$items/machine_id"
# An item announcing more data than follows.
printf '\x00\x00\x0e\x00''\xff\xff\x03\x00\x41\x42' > "$items/overlong_item"
