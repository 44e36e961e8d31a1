#!/usr/bin/env bash
# The run command as a newcomer meets it, without a build: a mistake in its arguments or ddz's
# is one line and status 2 before anything is installed, built or started; --check-only says
# what the run would do, display or none (xvfb-run's counts as none); and a run over a
# stand-in build (cmake and ddz replaced by scripts that write down their arguments) builds
# with $DDZ_JOBS jobs and gives ddz the frames and capture it was asked for.
#
#     run_script.sh RUN_SH
set -euo pipefail
run_sh=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "run_script: $1" >&2
  failures=$((failures + 1))
}

# The stand-ins: cmake writes its arguments down and builds nothing; ddz writes down its
# arguments and its sound driver.
mkdir -p "$work/bin" "$work/build/release/app"
cat >"$work/bin/cmake" <<EOF
#!/usr/bin/env bash
echo "\$*" >>"$work/cmake.log"
EOF
cat >"$work/build/release/app/ddz" <<EOF
#!/usr/bin/env bash
printf '%s\n' "\$@" >"$work/ddz.args"
echo "\${ALSOFT_DRIVERS:-}" >"$work/ddz.sound"
EOF
chmod +x "$work/bin/cmake" "$work/build/release/app/ddz"
touch "$work/script.txt"

# run_sh OUT [VAR=VALUE...] -- ARGS...: run.sh with no display, the stand-ins and a run
# directory of the scratch's, its standard output and error in OUT; its status.
run() {
  local out=$1
  shift
  local vars=()
  while [ "$1" != -- ]; do
    vars+=("$1")
    shift
  done
  shift
  rm -f "$work/cmake.log" "$work/ddz.args"
  env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY -u DDZ_JOBS PATH="$work/bin:$PATH" \
    DDZ_BUILD_DIR="$work/build" DDZ_RUN_DIR="$work/run" ${vars[@]+"${vars[@]}"} \
    timeout 600 bash "$run_sh" "$@" >"$out" 2>&1
}

# Mistakes: status 2, one line naming the mistake, nothing built or made.
mistakes=(
  "--frames takes a whole number from 1 to 1000000, not '0'|--frames 0"
  "ddz's --frames needs a value|--frames"
  "unknown option '--bogus'|--bogus"
  "--table takes classic or regional, not 'poker'|--table poker"
  "--self-play needs --table|--self-play"
  "--autoplay needs --table|--autoplay"
  "--capture-dir needs --table|--capture-dir pictures"
  "--headless and --window exclude each other|--headless --window"
  "no file '$work/none.txt'|--input-script $work/none.txt"
  "--servers-only runs no ddz, so its options (--frames 5) would be ignored|--servers-only --frames 5"
)
for case in "${mistakes[@]}"; do
  expected=${case%%|*}
  read -r -a args <<<"${case#*|}"
  status=0
  run "$work/out" -- "${args[@]}" || status=$?
  [ "$status" -eq 2 ] || fail "${args[*]}: status $status, not 2"
  grep -qF -- "$expected" "$work/out" || fail "${args[*]}: no \"$expected\" in: $(cat "$work/out")"
  [ "$(wc -l <"$work/out")" -eq 1 ] || fail "${args[*]}: not one line: $(cat "$work/out")"
  [ ! -e "$work/cmake.log" ] || fail "${args[*]}: cmake ran before the mistake was told"
  [ ! -e "$work/run" ] || fail "${args[*]}: the run directory was made"
done
status=0
run "$work/out" DDZ_JOBS=lots -- --check-only || status=$?
if [ "$status" -ne 2 ] ||
  ! grep -q "DDZ_JOBS takes a whole number of build jobs, not 'lots'" "$work/out"; then
  fail "DDZ_JOBS=lots: status $status: $(cat "$work/out")"
fi

# What the run would do, by display and options.
plans=(
  "no display: one classic game plays itself headless and ends the run|-"
  "no display: ddz runs headless for 5 frames; the last frame goes to $work/run/hall.png|- --frames 5"
  "no display: ddz runs headless for 600 frames; the last frame goes to x.png|- --capture x.png"
  "xvfb-run's display, which nobody sees: one classic game plays itself headless|DISPLAY=:99 XAUTHORITY=/tmp/xvfb-run.Ab12/Xauthority"
  "ddz opens a window; closing it or Ctrl-C ends the run|DISPLAY=:0"
  "ddz opens a window for 300 frames|DISPLAY=:0 --input-script $work/script.txt --frames 300"
  "ddz runs headless (--headless) for 120 frames|DISPLAY=:0 --headless"
  "the servers run until Ctrl-C|- --servers-only"
  "no display: the self-played game runs headless and ends the run|- --table regional --self-play"
  "no display: the self-played game runs headless and ends the run|- --table classic --autoplay"
  "ddz runs headless (--headless) until the self-played game is over|DISPLAY=:0 --headless --table classic --self-play"
)
for case in "${plans[@]}"; do
  expected=${case%%|*}
  read -r -a words <<<"${case#*|}"
  vars=()
  args=()
  for word in "${words[@]}"; do
    if [[ "$word" == *=* && "$word" != -* ]]; then vars+=("$word"); elif [ "$word" != - ]; then args+=("$word"); fi
  done
  status=0
  run "$work/out" ${vars[@]+"${vars[@]}"} -- --check-only ${args[@]+"${args[@]}"} || status=$?
  [ "$status" -eq 0 ] || fail "${words[*]}: status $status: $(cat "$work/out")"
  grep -qF -- "run.sh: $expected" "$work/out" || fail "${words[*]}: not \"$expected\": $(cat "$work/out")"
  [ ! -e "$work/cmake.log" ] || fail "${words[*]}: --check-only ran cmake"
done

# A run over the stand-in build: $DDZ_JOBS jobs, and ddz given the frames asked for once.
status=0
run "$work/out" DDZ_JOBS=3 -- --frames 5 || status=$?
[ "$status" -eq 0 ] || fail "the stand-in run: status $status: $(cat "$work/out")"
grep -q -- "--build $work/build/release -j 3 --target ddz" "$work/cmake.log" ||
  fail "not built with DDZ_JOBS=3: $(cat "$work/cmake.log")"
if [ "$(grep -c -- '^--frames$' "$work/ddz.args")" -ne 1 ] || ! grep -qx 5 "$work/ddz.args"; then
  fail "ddz was not given --frames 5 alone: $(tr '\n' ' ' <"$work/ddz.args")"
fi
grep -qx -- "$work/run/hall.png" "$work/ddz.args" || fail "ddz was given no capture"
grep -qF "ddz runs headless for 5 frames" "$work/out" || fail "the run told: $(cat "$work/out")"
grep -qx null "$work/ddz.sound" || fail "a headless run was given a sound driver"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "run_script: mistakes stop before the build, the plans are told, DDZ_JOBS and --frames are kept"
