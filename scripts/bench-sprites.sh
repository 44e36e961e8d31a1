#!/usr/bin/env bash
# The engine's sprites beside SDL2's testsprite2 on this machine, same run, interleaved:
# for each sprite count, testsprite2 (offscreen video, OpenGL ES 2 renderer, 960 × 640), the
# engine doing the same work (bench_sprites_testsprite), and the raw-GL baselines (one draw of
# the same quads: textured only, as the engine shades opaque white sprites, and textured times
# a vertex colour, as SDL2 and the engine's tinted sprites shade). Prints each round and a
# table with the ratios.
#
#   scripts/bench-sprites.sh
#
# Settings (environment): SPRITE_COUNTS ("1000 10000 50000"), ROUNDS (1), SDL_SECONDS (60),
# ENGINE_SECONDS (15), EARLY_SECONDS (30), STEADY_FROM (35).
#
# testsprite2 reports "<fps> frames per second" for every five seconds of frames and runs until
# it is told to quit (its --iterations only stops the sprites moving), so it runs under timeout
# and its five-second reports are read. Its rate falls after the first half minute as its
# memory grows: "early" is the mean of the reports ending within EARLY_SECONDS, "steady" the
# mean of those starting at STEADY_FROM or later. The report it prints on quitting covers a
# cut interval and is left out. The engine and the baselines keep their rate; their figure is
# frames over the whole run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${DDZ_BUILD_DIR:-$root/build}/release

counts=${SPRITE_COUNTS:-1000 10000 50000}
rounds=${ROUNDS:-1}
sdl_seconds=${SDL_SECONDS:-60}
engine_seconds=${ENGINE_SECONDS:-15}
early_seconds=${EARLY_SECONDS:-30}
steady_from=${STEADY_FROM:-35}
report_seconds=5

bash "$root/scripts/install-deps.sh"
sdl_dir=/usr/libexec/installed-tests/SDL2
testsprite="$sdl_dir/testsprite2"
icon="$sdl_dir/icon.bmp"
for f in "$testsprite" "$icon"; do
  [ -e "$f" ] || { echo "bench-sprites: $f is missing (package libsdl2-tests)" >&2; exit 1; }
done

# The release preset, as scripts/bench.sh and scripts/run.sh configure it: a configuration of its
# own here would leave build/release without the targets its preset builds.
cmake -S "$root" --preset release -B "$build" >/dev/null
cmake --build "$build" --target bench_sprites_testsprite -j "$(nproc)" >/dev/null
bench="$build/bench/bench_sprites_testsprite"

# "early steady" from testsprite2's reports on stdin (one fps figure per line).
sdl_rates() {
  awk -v every="$report_seconds" -v early="$early_seconds" -v from="$steady_from" '
    { fps[NR] = $1 }
    END {
      n = NR - 1  # the last report is the cut interval printed on quitting
      for (i = 1; i <= n; ++i) {
        if (i * every <= early) { e += fps[i]; ne++ }
        if ((i - 1) * every >= from) { s += fps[i]; ns++ }
      }
      printf "%s %s\n", ne ? sprintf("%.2f", e / ne) : "-", ns ? sprintf("%.2f", s / ns) : "-"
    }'
}

run_sdl() {
  local n=$1
  # timeout's own status (124) is the expected end.
  { (cd "$sdl_dir" && SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=opengles2 \
    timeout -k 5 -s TERM "$((sdl_seconds + 2))" ./testsprite2 --geometry 960x640 "$n" 2>&1) || true; } |
    sed -n 's/.* \([0-9.]*\) frames per second.*/\1/p' | sdl_rates
}

run_engine() {
  local n=$1 mode=$2
  "$bench" --sprites "$n" --seconds "$engine_seconds" --mode "$mode" --icon "$icon" |
    sed -n 's/^total \([0-9.]*\) frames per second.*/\1/p'
}

results=$(mktemp)
trap 'rm -f "$results"' EXIT
echo "bench-sprites: testsprite2 ${sdl_seconds} s, engine and baselines ${engine_seconds} s each," \
  "sprite counts: $counts, rounds: $rounds"
for round in $(seq 1 "$rounds"); do
  for n in $counts; do
    read -r early steady < <(run_sdl "$n")
    engine=$(run_engine "$n" engine)
    raw=$(run_engine "$n" raw)
    coloured=$(run_engine "$n" raw-coloured)
    printf 'round %d  N=%-6d SDL2 early %8s  steady %8s  engine %8s  raw GL %8s  coloured %8s\n' \
      "$round" "$n" "$early" "$steady" "${engine:--}" "${raw:--}" "${coloured:--}"
    echo "$n $early $steady ${engine:--} ${raw:--} ${coloured:--}" >>"$results"
  done
done

echo
echo "Frames per second (mean over rounds); engine/SDL2 is against SDL2's steady rate;"
echo "engine/raw and engine/coloured are the engine's frame time over the baselines' (1.00 = the"
echo "driver's limit)."
awk '
  function add(key, value) { if (value != "-") { sum[key] += value; cnt[key]++ } }
  function mean(key) { return cnt[key] ? sum[key] / cnt[key] : 0 }
  { if (!($1 in seen)) { seen[$1] = 1; order[++k] = $1 }
    add($1 "e", $2); add($1 "s", $3); add($1 "g", $4); add($1 "r", $5); add($1 "c", $6) }
  END {
    printf "| %6s | %10s | %11s | %8s | %8s | %8s | %11s | %10s | %15s |\n", "N",
      "SDL2 early", "SDL2 steady", "engine", "raw GL", "coloured", "engine/SDL2", "engine/raw",
      "engine/coloured"
    for (i = 1; i <= k; ++i) {
      n = order[i]; e = mean(n "e"); s = mean(n "s"); g = mean(n "g"); r = mean(n "r")
      c = mean(n "c")
      printf "| %6d | %10.2f | %11.2f | %8.2f | %8.2f | %8.2f | %11s | %10s | %15s |\n", n, e, s,
        g, r, c, (s > 0 ? sprintf("%.2f", g / s) : "-"), (g > 0 ? sprintf("%.2f", r / g) : "-"),
        (g > 0 ? sprintf("%.2f", c / g) : "-")
    }
  }' "$results"
