#!/usr/bin/env bash
# The run command as a newcomer meets it, without a build: a mistake in its arguments or ddz's
# is one line and status 2, a capture that cannot be written one line and status 1, before
# anything is installed, built or started, with --check-only as without; --check-only says
# what the run would do, display or none (xvfb-run's counts as none); a run over a stand-in
# build (cmake, ddz and the servers replaced by scripts that write down their arguments)
# configures only a build not configured yet, builds with $DDZ_JOBS jobs, has ddz check its
# options before anything starts and gives ddz the frames and capture it was asked for; and a
# second run while --servers-only runs is refused with one line, leaving the first's files as
# they were.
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
# Its check (--check-only) answers as ddz.check says: "STATUS LINE", else 0.
cat >"$work/build/release/app/ddz" <<EOF
#!/usr/bin/env bash
if [ "\$1" = --help ]; then echo "usage: ddz [--check-only]"; exit 0; fi
if [ "\$1" = --check-only ]; then
  printf '%s\n' "\$@" >"$work/ddz.checked"
  if [ -f "$work/ddz.check" ]; then
    read -r status line <"$work/ddz.check"
    echo "\$line" >&2
    exit "\$status"
  fi
  exit 0
fi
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
  rm -f "$work/cmake.log" "$work/ddz.args" "$work/ddz.checked"
  env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY -u DDZ_JOBS PATH="$work/bin:$PATH" \
    DDZ_BUILD_DIR="$work/build" DDZ_RUN_DIR="$work/run" ${vars[@]+"${vars[@]}"} \
    timeout "$watchdog" bash "$run_sh" "$@" >"$out" 2>&1
}
watchdog=600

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
  "--capture writes PNG: its file name ends in .png, not 'x.jpg'|--capture x.jpg"
  "--capture writes PNG: its file name ends in .png, not '.png'|--capture .png"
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
# Places the pictures cannot go: status 1 and one line, with --check-only as without, nothing
# left behind. No file can be made in /proc, even by a superuser whom the permission bits pass.
mkdir -p "$work/taken.png"
unwritable=(
  "cannot write ddz's --capture /proc/ddz-capture.png: No such file or directory|--capture /proc/ddz-capture.png"
  "cannot write ddz's --capture $work/none/x.png: no directory $work/none|--capture $work/none/x.png"
  "cannot write ddz's --capture $work/taken.png: not a regular file|--capture $work/taken.png"
  "cannot write into ddz's --capture-dir /proc/ddz/pictures: No such file or directory|--table classic --capture-dir /proc/ddz/pictures"
)
for case in "${unwritable[@]}"; do
  expected=${case%%|*}
  read -r -a args <<<"${case#*|}"
  for check in --check-only ""; do
    status=0
    run "$work/out" -- $check "${args[@]}" || status=$?
    [ "$status" -eq 1 ] || fail "$check ${args[*]}: status $status, not 1"
    grep -qxF -- "run.sh: $expected" "$work/out" || fail "$check ${args[*]}: not \"$expected\": $(cat "$work/out")"
    [ "$(wc -l <"$work/out")" -eq 1 ] || fail "$check ${args[*]}: not one line: $(cat "$work/out")"
    [ ! -e "$work/cmake.log" ] || fail "$check ${args[*]}: cmake ran before the refusal"
  done
done
[ ! -e /proc/ddz-capture.png ] || fail "a capture file was left in /proc"
# A capture that can be written is tried without a trace: a new file is not left behind, an
# old one keeps its contents.
echo "the last run's picture" >"$work/old.png"
for capture in "$work/new.png" "$work/old.png"; do
  status=0
  run "$work/out" -- --check-only --capture "$capture" || status=$?
  [ "$status" -eq 0 ] || fail "--capture $capture: status $status: $(cat "$work/out")"
done
[ ! -e "$work/new.png" ] || fail "the check of a new capture left the file behind"
grep -qx "the last run's picture" "$work/old.png" || fail "the check of an old capture cut it short"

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

# ddz's own check (the input script's steps, which only ddz reads) speaks for --check-only once
# ddz is built: its line and status.
echo "2 ddz: script.txt:1: a mistake" >"$work/ddz.check"
status=0
run "$work/out" -- --check-only --input-script "$work/script.txt" --frames 5 || status=$?
[ "$status" -eq 2 ] || fail "--check-only over ddz's failing check: status $status"
grep -qx "ddz: script.txt:1: a mistake" "$work/out" || fail "--check-only told: $(cat "$work/out")"
grep -qx -- --headless "$work/ddz.checked" && grep -qx 5 "$work/ddz.checked" ||
  fail "ddz checked other options: $(tr '\n' ' ' <"$work/ddz.checked")"
# ... and stops a run after the build, before anything starts.
status=0
run "$work/out" -- --input-script "$work/script.txt" --frames 5 || status=$?
[ "$status" -eq 2 ] || fail "a run over ddz's failing check: status $status"
[ ! -e "$work/ddz.args" ] || fail "ddz ran after its check failed"
rm "$work/ddz.check"

# A run over the stand-in build: configured (there is no build yet), $DDZ_JOBS jobs, ddz's
# check first and ddz given the frames asked for once.
status=0
run "$work/out" DDZ_JOBS=3 -- --frames 5 || status=$?
[ "$status" -eq 0 ] || fail "the stand-in run: status $status: $(cat "$work/out")"
grep -q -- "--preset release" "$work/cmake.log" || fail "a build not configured yet was not configured"
grep -q -- "--build $work/build/release -j 3 --target ddz" "$work/cmake.log" ||
  fail "not built with DDZ_JOBS=3: $(cat "$work/cmake.log")"
[ -e "$work/ddz.checked" ] || fail "ddz did not check its options before the run"
if [ "$(grep -c -- '^--frames$' "$work/ddz.args")" -ne 1 ] || ! grep -qx 5 "$work/ddz.args"; then
  fail "ddz was not given --frames 5 alone: $(tr '\n' ' ' <"$work/ddz.args")"
fi
grep -qx -- "$work/run/hall.png" "$work/ddz.args" || fail "ddz was given no capture"
grep -qF "ddz runs headless for 5 frames" "$work/out" || fail "the run told: $(cat "$work/out")"
grep -qx null "$work/ddz.sound" || fail "a headless run was given a sound driver"
# A configured build is not configured again: the build itself does that when it must.
touch "$work/build/release/CMakeCache.txt" "$work/build/release/build.ninja"
status=0
run "$work/out" -- --frames 5 || status=$?
[ "$status" -eq 0 ] || fail "the second stand-in run: status $status: $(cat "$work/out")"
if grep -q -- "--preset" "$work/cmake.log" || ! grep -q -- "--build" "$work/cmake.log"; then
  fail "a configured build was configured again, or not built: $(cat "$work/cmake.log")"
fi

# Two runs in one run directory: the second, whatever it asks for, is refused with one line
# while the first serves, and the first's settings and log stay as they were. Stand-in servers
# write a settings file and serve until they are stopped.
mkdir -p "$work/build/release/servers"
cat >"$work/build/release/servers/ddz-local-servers" <<'EOF'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do
  if [ "$1" = --settings-out ]; then echo "{\"first\": $$}" >"$2"; fi
  shift
done
echo "ddz-local-servers: demo account (stand-in)"
exec sleep 600
EOF
chmod +x "$work/build/release/servers/ddz-local-servers"
env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY PATH="$work/bin:$PATH" DDZ_BUILD_DIR="$work/build" \
  DDZ_RUN_DIR="$work/run" timeout 600 bash "$run_sh" --servers-only >"$work/first.out" 2>&1 &
first=$!
# The watchdog only: the first run is waited for until it says its servers run.
for _ in $(seq 6000); do
  grep -q "Ctrl-C stops the servers" "$work/first.out" && break
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q "Ctrl-C stops the servers" "$work/first.out"; then
  fail "the first --servers-only run did not start its servers: $(cat "$work/first.out")"
else
  cp "$work/run/settings.json" "$work/settings.before"
  cp "$work/run/servers.log" "$work/log.before"
  # A second run that is not refused serves or plays on: the watchdog ends it.
  watchdog=120
  for second in --servers-only --check-only "--frames 5"; do
    status=0
    run "$work/out" -- $second || status=$?
    if [ "$status" -eq 124 ]; then fail "a second run ($second) was not refused: it ran for 120 s"; fi
    [ "$status" -eq 1 ] || fail "a second run ($second): status $status, not 1"
    grep -qF "holds $work/run; stop it, or give this run a directory of its own with DDZ_RUN_DIR" \
      "$work/out" || fail "a second run ($second) told: $(cat "$work/out")"
    [ "$(wc -l <"$work/out")" -eq 1 ] || fail "a second run ($second): not one line: $(cat "$work/out")"
    [ ! -e "$work/cmake.log" ] || fail "a second run ($second) built"
  done
  watchdog=600
  cmp -s "$work/settings.before" "$work/run/settings.json" || fail "the first run's settings changed"
  cmp -s "$work/log.before" "$work/run/servers.log" || fail "the first run's servers' log changed"
  # Another run directory is another run's.
  status=0
  run "$work/out" DDZ_RUN_DIR="$work/run2" -- --check-only || status=$?
  [ "$status" -eq 0 ] || fail "a run in its own directory: status $status: $(cat "$work/out")"
fi
kill -TERM "$first" 2>/dev/null || true
wait "$first" 2>/dev/null || true
# Once the first has ended, the directory is free again.
status=0
run "$work/out" -- --check-only || status=$?
[ "$status" -eq 0 ] || fail "a run after the first ended: status $status: $(cat "$work/out")"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "run_script: mistakes and unwritable pictures stop before the build, the plans are told," \
  "ddz checks before the run, DDZ_JOBS and --frames are kept, a second run is refused"
