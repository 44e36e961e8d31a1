#!/usr/bin/env bash
# Builds the benchmarks in the release build (preset "release": GCC -O2, in build/release)
# and runs them: scripts/bench.sh [regex filter]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${DDZ_BUILD_DIR:-$root/build}/release
bash "$root/scripts/install-deps.sh"
cmake -S "$root" --preset release -B "$build" >/dev/null
cmake --build "$build" --target ddz_benchmarks -j "${DDZ_JOBS:-$(nproc)}"
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  "$b" --benchmark_filter="${1:-.}"
done
