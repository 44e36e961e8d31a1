#!/usr/bin/env bash
# Writes the seed inputs of the scene-file reader's fuzz target (fuzz/corpus/scenefile_reader)
# with our scene-file writer: the smallest document, a rich one with every property type and
# timeline layout, a script-controlled one, a nested-file placeholder, and damaged ones.
# Usage: tools/make_scenefile_fuzz_seeds.sh [build directory, default build/dev]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/dev}
cmake --build "$build" --target scenefile >/dev/null
out=$root/fuzz/corpus/scenefile_reader
mkdir -p "$out"
"$build/tools/scenefile/scenefile" seeds "$out"
