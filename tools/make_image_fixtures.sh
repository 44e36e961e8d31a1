#!/usr/bin/env bash
# Makes the image fixtures (tests/data/images) and the image fuzz seeds
# (fuzz/corpus/image_decode): one small file of every format the engine reads.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++17 -O1 -I"$root" \
  "$root/tools/image_fixtures/make_image_fixtures.cpp" \
  "$root/tests/support/ImageEncoders.cpp" \
  $(pkg-config --cflags --libs libpng libjpeg libtiff-4 libwebp zlib) -o "$work/make_image_fixtures"
for dir in tests/data/images fuzz/corpus/image_decode; do
  mkdir -p "$root/$dir"
  "$work/make_image_fixtures" "$root/$dir"
done
