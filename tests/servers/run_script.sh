#!/usr/bin/env bash
# The run command as a newcomer meets it, without a build: a mistake in its arguments or ddz's
# is one line and status 2, a capture or run directory that cannot be written or a --window
# without a display one line and status 1, before anything is installed, built or started, with
# --check-only as without; --check-only says what the run would do, display or none (xvfb-run's
# counts as none); a run over a stand-in build (cmake, ddz and the servers replaced by scripts
# that write down their arguments and environment) configures only a build not configured yet,
# builds with $DDZ_JOBS jobs, has ddz check its options before anything starts, gives ddz the
# frames and capture it was asked for, a fresh configuration of the run's own when headless,
# and the servers the password in their environment, never on a command line; every program it
# starts is its direct child, told to end with it; only this run's pictures are listed, and
# only when it succeeds; a run ended by a signal, or whose ddz ended on one, ends with 128 + the
# signal, its programs stopped; a second run while --servers-only runs is refused with one line
# naming the live holders, leaving the first's files as they were; and a run killed with
# SIGKILL leaves nothing running, its run directory free for the next.
#
#     run_script.sh RUN_SH
set -euo pipefail
run_sh=$1

work=$(mktemp -d)
# Processes a failing case may leave behind, ended with the scratch.
finish() {
  # Only the script itself: a child forked to run a command, stopped before it runs it, would run
  # this trap as well.
  if [ "$BASHPID" != "$$" ]; then return 0; fi
  for file in "$work"/*.pid; do
    if [ -f "$file" ]; then kill -KILL "$(cat "$file")" 2>/dev/null || true; fi
  done
  rm -rf "$work"
}
trap finish EXIT
failures=0
fail() {
  echo "run_script: $1" >&2
  failures=$((failures + 1))
}

# What the stand-in programs share: where the scratch is, and how they write down what they
# were given and serve as the real programs do.
cat >"$work/stand-in.sh" <<EOF
work=$work
EOF
cat >>"$work/stand-in.sh" <<'EOF'
# The PID of this process's parent now.
parent_now() {
  local stat
  read -r -a stat <"/proc/$$/stat"
  echo "${stat[3]}"
}
# record_environment FILE: the variables the run gives, and the parent (its PID and command).
record_environment() {
  local parent
  parent=$(parent_now)
  {
    echo "watch=${DDZ_END_WITH_PARENT-unset}"
    echo "parent=$parent"
    echo "parent_command=$(tr '\0' ' ' <"/proc/$parent/cmdline")"
    echo "demo_password=${DDZ_DEMO_PASSWORD-unset}"
    echo "table_password=${DDZ_TABLE_PASSWORD-unset}"
    echo "config=${XDG_CONFIG_HOME-unset}"
    echo "data=${XDG_DATA_HOME-unset}"
    echo "cache=${XDG_CACHE_HOME-unset}"
  } >"$1"
}
# Says it serves, and serves until SIGTERM (or SIGHUP, which ddz takes alike), or until the
# process DDZ_END_WITH_PARENT names is its parent no longer (the kernel's SIGTERM to the real
# programs); then says it stopped.
serve() {
  trap 'echo stopped; exit 0' TERM HUP
  echo serving
  while [ -z "${DDZ_END_WITH_PARENT:-}" ] || [ "$(parent_now)" = "$DDZ_END_WITH_PARENT" ]; do
    sleep 0.1
  done
  echo stopped
}
EOF
# The stand-ins: cmake writes its arguments and whether it was told to end with the run down,
# and builds nothing; ddz writes down its arguments, its sound driver and its environment, and
# does what ddz.does says: "done" (the default), "pictures" (writes deal.png into its
# --capture-dir), "exit-130" and "exit-143" (after the picture), "sigint" (dies of SIGINT after
# the picture) or "serve" (until stopped).
mkdir -p "$work/bin" "$work/build/release/app"
cat >"$work/bin/cmake" <<EOF
#!/usr/bin/env bash
echo "\$*" >>"$work/cmake.log"
echo "watch=\${DDZ_END_WITH_PARENT-unset}" >>"$work/cmake.env"
EOF
# Its check (--check-only) answers as ddz.check says: "STATUS LINE", else 0.
cat >"$work/build/release/app/ddz" <<EOF
#!/usr/bin/env bash
source "$work/stand-in.sh"
EOF
cat >>"$work/build/release/app/ddz" <<'EOF'
if [ "$1" = --help ]; then echo "usage: ddz [--check-only]"; exit 0; fi
if [ "$1" = --check-only ]; then
  printf '%s\n' "$@" >"$work/ddz.checked"
  if [ -f "$work/ddz.check" ]; then
    read -r status line <"$work/ddz.check"
    echo "$line" >&2
    exit "$status"
  fi
  exit 0
fi
printf '%s\n' "$@" >"$work/ddz.args"
echo "${ALSOFT_DRIVERS:-}" >"$work/ddz.sound"
record_environment "$work/ddz.env"
pictures=""
while [ $# -gt 0 ]; do
  if [ "$1" = --capture-dir ]; then pictures=$2; fi
  shift
done
does=$(cat "$work/ddz.does" 2>/dev/null || echo done)
if [ "$does" != done ] && [ "$does" != serve ]; then touch "$pictures/deal.png"; fi
case "$does" in
  exit-130) exit 130 ;;
  exit-143) exit 143 ;;
  sigint) exec perl -e '$SIG{INT} = "DEFAULT"; kill "INT", $$; sleep 60' ;;
  serve)
    echo $$ >"$work/ddz.pid"
    serve >"$work/ddz.served"
    ;;
esac
exit 0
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
  rm -f "$work/cmake.log" "$work/cmake.env" "$work/ddz.args" "$work/ddz.checked" "$work/ddz.env" \
    "$work/servers.args" "$work/servers.env"
  env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY -u DDZ_JOBS PATH="$work/bin:$PATH" \
    DDZ_BUILD_DIR="$work/build" DDZ_RUN_DIR="$work/run" ${vars[@]+"${vars[@]}"} \
    timeout "$watchdog" bash "$run_sh" "$@" >"$out" 2>&1
}
watchdog=600
# split WORDS...: VAR=VALUE words into vars, the others (but "-") into args.
split() {
  vars=()
  args=()
  local word
  for word in "$@"; do
    if [[ "$word" == *=* && "$word" != -* ]]; then vars+=("$word"); elif [ "$word" != - ]; then args+=("$word"); fi
  done
}
# value FILE NAME: NAME's value in a stand-in's record (NAME=VALUE lines).
value() { sed -n "s/^$2=//p" "$1" 2>/dev/null; }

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
# Places the pictures and the run cannot go, and a window without a display: status 1 and one
# line, with --check-only as without, nothing left behind. No file can be made in /proc, even by
# a superuser whom the permission bits pass.
mkdir -p "$work/taken.png"
unwritable=(
  "cannot write into the run directory /proc/ddzrun: No such file or directory|DDZ_RUN_DIR=/proc/ddzrun"
  "cannot write into the run directory /proc/ddzrun: No such file or directory|DDZ_RUN_DIR=/proc/ddzrun --servers-only"
  "ddz's --window needs a display, and there is none (DISPLAY and WAYLAND_DISPLAY are unset)|--window --frames 10"
  "cannot write ddz's --capture /proc/ddz-capture.png: No such file or directory|--capture /proc/ddz-capture.png"
  "cannot write ddz's --capture $work/none/x.png: no directory $work/none|--capture $work/none/x.png"
  "cannot write ddz's --capture $work/taken.png: not a regular file|--capture $work/taken.png"
  "cannot write into ddz's --capture-dir /proc/ddz/pictures: No such file or directory|--table classic --capture-dir /proc/ddz/pictures"
)
for case in "${unwritable[@]}"; do
  expected=${case%%|*}
  read -r -a words <<<"${case#*|}"
  split "${words[@]}"
  for check in --check-only ""; do
    status=0
    run "$work/out" ${vars[@]+"${vars[@]}"} -- $check ${args[@]+"${args[@]}"} || status=$?
    [ "$status" -eq 1 ] || fail "$check ${args[*]}: status $status, not 1"
    grep -qxF -- "run.sh: $expected" "$work/out" || fail "$check ${args[*]}: not \"$expected\": $(cat "$work/out")"
    [ "$(wc -l <"$work/out")" -eq 1 ] || fail "$check ${args[*]}: not one line: $(cat "$work/out")"
    [ ! -e "$work/cmake.log" ] || fail "$check ${words[*]}: cmake ran before the refusal"
    [ ! -e "$work/run" ] || fail "$check ${words[*]}: the run directory was made"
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

# What the run would do, by display and options; a headless ddz is told to start from a fresh
# configuration of the run's own, a window (a person's game) keeps the player's.
fresh="ddz starts from a fresh configuration in $work/run/xdg, yours is left alone"
plans=(
  "no display: one classic game plays itself headless and ends the run|-"
  "no display: ddz runs headless for 5 frames; the last frame goes to $work/run/hall.png|- --frames 5"
  "no display: ddz runs headless for 600 frames; the last frame goes to $work/x.png|- --capture $work/x.png"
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
  split "${words[@]}"
  status=0
  run "$work/out" ${vars[@]+"${vars[@]}"} -- --check-only ${args[@]+"${args[@]}"} || status=$?
  [ "$status" -eq 0 ] || fail "${words[*]}: status $status: $(cat "$work/out")"
  grep -qF -- "run.sh: $expected" "$work/out" || fail "${words[*]}: not \"$expected\": $(cat "$work/out")"
  case "$expected" in
    *window*|*servers*)
      if grep -qF "fresh configuration" "$work/out"; then fail "${words[*]}: a configuration of its own: $(cat "$work/out")"; fi
      ;;
    *) grep -qF -- "$fresh" "$work/out" || fail "${words[*]}: not \"$fresh\": $(cat "$work/out")" ;;
  esac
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

# told_to_end_with_run RECORD WHO: the program was started by run.sh itself (no shell between,
# so that the kernel tells it of the script's end) and named it in DDZ_END_WITH_PARENT.
told_to_end_with_run() {
  local watch parent
  watch=$(value "$1" watch)
  parent=$(value "$1" parent)
  if [ "$watch" != "$parent" ] || [[ "$(value "$1" parent_command)" != *run.sh* ]]; then
    fail "$2: not run.sh's child told to end with it: $(tr '\n' ' ' <"$1")"
  fi
}
# The second run's ddz: a direct child told to end with the run; the build not told. Headless,
# it starts from a fresh configuration of the run's own, all absolute paths in the run
# directory; the run's own capture of an earlier run is gone before ddz starts.
told_to_end_with_run "$work/ddz.env" "ddz"
[ "$(value "$work/cmake.env" watch | sort -u)" = unset ] ||
  fail "the build was told to end with the run: $(cat "$work/cmake.env")"
mkdir -p "$work/run/xdg/config"
touch "$work/run/xdg/config/planted" "$work/run/hall.png"
status=0
run "$work/out" -- --frames 5 || status=$?
[ "$status" -eq 0 ] || fail "the third stand-in run: status $status: $(cat "$work/out")"
for kind in config data cache; do
  [ "$(value "$work/ddz.env" $kind)" = "$work/run/xdg/$kind" ] ||
    fail "a headless ddz's $kind is not the run's own: $(value "$work/ddz.env" $kind)"
  [ -d "$work/run/xdg/$kind" ] || fail "the run's $kind directory was not made"
done
[ ! -e "$work/run/xdg/config/planted" ] || fail "the run's configuration was not made fresh"
[ ! -e "$work/run/hall.png" ] || fail "an earlier run's capture was left to pass for this run's"
# A window (a person playing) keeps the player's own configuration.
status=0
run "$work/out" DISPLAY=:0 XDG_CONFIG_HOME="$work/mine" -- --frames 5 || status=$?
[ "$status" -eq 0 ] || fail "the window run: status $status: $(cat "$work/out")"
[ "$(value "$work/ddz.env" config)" = "$work/mine" ] ||
  fail "a ddz in a window was not given the player's configuration: $(cat "$work/ddz.env")"
if grep -q "$work/run/xdg" "$work/ddz.env"; then fail "a ddz in a window was given the run's"; fi

# Stand-in servers: write down what they were given and their PID, write a settings file and
# the demo account's line, and serve (see serve above).
mkdir -p "$work/build/release/servers"
cat >"$work/build/release/servers/ddz-local-servers" <<EOF
#!/usr/bin/env bash
source "$work/stand-in.sh"
EOF
cat >>"$work/build/release/servers/ddz-local-servers" <<'EOF'
printf '%s\n' "$@" >"$work/servers.args"
record_environment "$work/servers.env"
echo $$ >"$work/servers.pid"
while [ $# -gt 0 ]; do
  if [ "$1" = --settings-out ]; then echo "{\"first\": $$}" >"$2"; fi
  shift
done
echo "ddz-local-servers: demo account (stand-in)"
serve
EOF
chmod +x "$work/build/release/servers/ddz-local-servers"

# The headless game: the servers are run.sh's children told to end with it, the demo password
# in their environment (the one ddz signs in with) and on no command line. Only this run's
# pictures are listed: an earlier run's are gone first.
mkdir -p "$work/run/pictures"
touch "$work/run/pictures/end.png"
echo pictures >"$work/ddz.does"
status=0
run "$work/out" -- || status=$?
[ "$status" -eq 0 ] || fail "the headless game: status $status: $(cat "$work/out")"
told_to_end_with_run "$work/servers.env" "the servers"
told_to_end_with_run "$work/ddz.env" "ddz"
password=$(value "$work/servers.env" demo_password)
if [ -z "$password" ] || [ "$password" = unset ] ||
  [ "$password" != "$(value "$work/ddz.env" table_password)" ]; then
  fail "the servers were not given ddz's demo password: $(cat "$work/servers.env")"
else
  for record in servers.args ddz.args ddz.checked cmake.log out; do
    if [ -f "$work/$record" ] && grep -qF -- "$password" "$work/$record"; then
      fail "the demo password is in $record"
    fi
  done
fi
[ "$(value "$work/ddz.env" demo_password)" = unset ] || fail "ddz was given the servers' variable"
grep -qx "$work/run/pictures/deal.png" "$work/out" || fail "this run's picture was not listed: $(cat "$work/out")"
if grep -q "end.png" "$work/out"; then fail "an earlier run's picture was listed: $(cat "$work/out")"; fi
[ ! -e "$work/run/pictures/end.png" ] || fail "an earlier run's picture was left in the run's pictures"

# A ddz that ends on a signal (dies of it, or says so by its status) ends the run with its
# status, the servers stopped, and no picture listed, not even this run's.
for case in "sigint 130" "exit-130 130" "exit-143 143"; do
  read -r does expected <<<"$case"
  echo "$does" >"$work/ddz.does"
  status=0
  run "$work/out" -- || status=$?
  [ "$status" -eq "$expected" ] || fail "a ddz that does $does: status $status, not $expected: $(cat "$work/out")"
  if grep -q '\.png' "$work/out"; then fail "a ddz that does $does: pictures listed: $(cat "$work/out")"; fi
  if kill -0 "$(cat "$work/servers.pid")" 2>/dev/null; then fail "a ddz that does $does: the servers run on"; fi
done

# The watchdog of the waits below, in tenths of a second: three minutes, as the other tests'
# shared one; only a run that hangs reaches it.
watchdog_tenths=1800
# wait_for FILE TEXT WHAT: the watchdog only, while TEXT is not yet in FILE.
wait_for() {
  for _ in $(seq "$watchdog_tenths"); do
    if grep -qF -- "$2" "$1" 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  fail "$3: no \"$2\" in $1 after three minutes: $(cat "$1" 2>/dev/null)"
  return 1
}
# wait_until_free: the watchdog only, while another process holds the run directory's lock.
wait_until_free() {
  for _ in $(seq "$watchdog_tenths"); do
    if flock -n "$work/run/run.lock" true; then return 0; fi
    sleep 0.1
  done
  fail "$1: the run directory is still held three minutes later"
  return 1
}
# start_run OUT ARGS...: run.sh in the background, in a process group of its own, with the
# stand-ins; its PID in $started. SIGINT is given back to it, as a terminal's foreground command
# has it (a background command of a script starts with it ignored).
start_run() {
  local out=$1
  shift
  rm -f "$work/ddz.pid" "$work/servers.pid" "$work/ddz.served"
  env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY PATH="$work/bin:$PATH" \
    DDZ_BUILD_DIR="$work/build" DDZ_RUN_DIR="$work/run" \
    setsid perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV' bash "$run_sh" "$@" >"$out" 2>&1 &
  started=$!
  echo "$started" >"$work/run.sh.pid"
}
# ended STATUS WHAT [SIGNAL]: the started run, sent SIGNAL if one is given, ends with the status
# wanted. Waited for by the shell itself at once, which then tells nothing of a run killed; a
# watchdog ends a run still going after three minutes. The watchdog is never signalled: it ends by
# itself once the run has ended and been waited for (a child that this script forks and signals
# before it has started its command would run this script's EXIT trap).
ended() {
  local status=0 watchdog_pid
  rm -f "$work/watchdog.fired"
  bash -c 'for _ in $(seq "$3"); do kill -0 "$2" 2>/dev/null || exit 0; sleep 0.1; done
    touch "$1"; kill -KILL "$2"' watchdog "$work/watchdog.fired" "$started" "$watchdog_tenths" \
    >/dev/null 2>&1 &
  watchdog_pid=$!
  if [ $# -gt 2 ]; then kill "-$3" "$started"; fi
  wait "$started" 2>/dev/null || status=$?
  wait "$watchdog_pid" 2>/dev/null || true
  [ ! -e "$work/watchdog.fired" ] || fail "$2: run.sh was still running three minutes later"
  [ "$status" -eq "$1" ] || fail "$2: status $status, not $1"
}
# gone WHAT: nothing the run started runs on (the watchdog only: a process that has let the lock
# go may take a moment more to end; one that has ended and is not reaped yet counts as ended).
gone() {
  local program pid stat
  for program in ddz servers; do
    [ -f "$work/$program.pid" ] || continue
    pid=$(cat "$work/$program.pid")
    for _ in $(seq "$watchdog_tenths"); do
      read -r -a stat 2>/dev/null <"/proc/$pid/stat" && [ "${stat[2]}" != Z ] || break
      sleep 0.1
    done
    if read -r -a stat 2>/dev/null <"/proc/$pid/stat" && [ "${stat[2]}" != Z ]; then
      fail "$1: its $program still runs three minutes later: ${stat[*]}"
    fi
  done
}

# A run ended by a signal (Ctrl-C to its process group, SIGTERM to the script alone, or its
# terminal closing: SIGHUP to the group) while ddz plays ends in order at once, with 128 + the
# signal, and lists no earlier run's pictures.
echo serve >"$work/ddz.does"
for case in "INT group 130" "TERM script 143" "HUP group 129"; do
  read -r signal whom expected <<<"$case"
  touch "$work/run/pictures/end.png"
  start_run "$work/signal.out"
  if wait_for "$work/ddz.served" serving "SIG$signal to the $whom"; then
    if [ "$whom" = group ]; then kill -"$signal" -- "-$started"; else kill -"$signal" "$started"; fi
  fi
  ended "$expected" "SIG$signal to the $whom"
  gone "SIG$signal to the $whom"
  if grep -q '\.png' "$work/signal.out"; then fail "SIG$signal to the $whom: pictures listed: $(cat "$work/signal.out")"; fi
  grep -qx stopped "$work/ddz.served" 2>/dev/null || fail "SIG$signal to the $whom: ddz was not stopped"
done

# Two runs in one run directory: the second, whatever it asks for, is refused with one line
# naming the live processes that hold the directory (the first run.sh and its servers) while
# the first serves, and the first's settings and log stay as they were.
echo done >"$work/ddz.does"
start_run "$work/first.out" --servers-only
first=$started
if wait_for "$work/first.out" "Ctrl-C stops the servers" "the first --servers-only run"; then
  cp "$work/run/settings.json" "$work/settings.before"
  cp "$work/run/servers.log" "$work/log.before"
  servers=$(cat "$work/servers.pid")
  # A second run that is not refused serves or plays on: the watchdog ends it.
  watchdog=120
  for second in --servers-only --check-only "--frames 5"; do
    status=0
    run "$work/out" -- $second || status=$?
    if [ "$status" -eq 124 ]; then fail "a second run ($second) was not refused: it ran for 120 s"; fi
    [ "$status" -eq 1 ] || fail "a second run ($second): status $status, not 1"
    grep -qF "holds $work/run; stop it, or give this run a directory of its own with DDZ_RUN_DIR" \
      "$work/out" || fail "a second run ($second) told: $(cat "$work/out")"
    if ! grep -qF "PID $first run.sh" "$work/out" ||
      ! grep -qF "PID $servers ddz-local-servers" "$work/out"; then
      fail "a second run ($second) did not name run.sh ($first) and its servers ($servers): $(cat "$work/out")"
    fi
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
# Killed with SIGKILL, a run cannot stop what it started: its servers, and its ddz, end with it
# all the same, and the next run is not refused.
ended 137 "--servers-only killed with SIGKILL" KILL
wait_until_free "--servers-only killed with SIGKILL"
gone "--servers-only killed with SIGKILL"
grep -qx stopped "$work/run/servers.log" || fail "the servers did not end with their run: $(cat "$work/run/servers.log")"
echo serve >"$work/ddz.does"
start_run "$work/game.out"
wait_for "$work/ddz.served" serving "the headless game" || true
ended 137 "the headless game killed with SIGKILL" KILL
wait_until_free "the headless game killed with SIGKILL"
gone "the headless game killed with SIGKILL"
grep -qx stopped "$work/ddz.served" || fail "ddz did not end with its run"
status=0
run "$work/out" -- --check-only || status=$?
[ "$status" -eq 0 ] || fail "a run after a run killed with SIGKILL: status $status: $(cat "$work/out")"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "run_script: mistakes, unwritable places and a window without a display stop before the" \
  "build, the plans are told, ddz checks before the run, DDZ_JOBS and --frames are kept, the" \
  "programs are the run's children told to end with it, the password is on no command line," \
  "only this run's pictures are listed, signals end the run in order, a second run is refused" \
  "naming the holders, and a run killed with SIGKILL leaves nothing behind"
