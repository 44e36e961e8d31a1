#!/usr/bin/env bash
# Runs the game: scripts/run.sh [--servers-only] [--settings FILE] [--check-only] [ddz options...]
#
# Checks its arguments and ddz's options first, then takes the run directory (run/, mode 0700;
# $DDZ_RUN_DIR moves it) for itself: a second run in the same directory is refused while the
# first lasts. It then builds the release build (build/release, as scripts/bench.sh does;
# $DDZ_JOBS jobs, else one per CPU; a first run configures and builds it whole, which takes
# minutes, later ones build what changed), has ddz check its options once more, starts
# the local servers (ddz-local-servers, when the build has them) with a fresh settings file for
# both ends, and runs `ddz` against them:
# in a window where there is a display, the hall where you sign in (the demo account is printed)
# and play; closing the window or Ctrl-C ends the run. Where there is no display, or only one
# nobody sees (xvfb-run's), and no ddz option is given, one classic game plays itself headless
# and ends the run: ddz signs in with the demo account, enters a classic room with two computer
# players, prints the game's log and writes its pictures into the run directory's pictures/.
# With other ddz options and no display, ddz runs headless for 600 frames (or the --frames you
# give) with the last frame captured into the run directory (or the --capture you give). Where
# no sound device is found, OpenAL Soft's silent output is used. A headless ddz keeps its
# configuration, data and caches in the run directory's xdg/, made fresh each run, so that every
# headless run starts as the first and the player's own (~/.config/ddz) is left alone; a ddz in
# a window is the player's and keeps theirs. Everything it started is stopped by its PID when it
# ends, however it ends, and ends with it when the script itself is killed (even with SIGKILL:
# each program is told the script's PID in DDZ_END_WITH_PARENT). Ended by a signal, or by a ddz
# that ended on one (status 130 or 143), the run ends with 128 + the signal: 130 for SIGINT,
# 143 for SIGTERM, 129 for SIGHUP (its terminal closed); a run that does its job, or whose
# window the player closes, ends with 0.
#
#   --servers-only   start the servers (and write the settings) and wait for Ctrl-C; takes no
#                    ddz options. A ddz of your own plays against them with
#                    DDZ_SETTINGS=run/settings.json (and DDZ_TABLE_ACCOUNT=demo01,
#                    DDZ_TABLE_PASSWORD=the password printed, for --table)
#   --settings FILE  use this settings file instead of a fresh one (no servers are started)
#   --check-only     make the run's checks, say what the run would do, and stop (nothing is
#                    installed, built or started; ddz checks its input script too once built)
#   --help           this text
# Every other argument goes to ddz (--window, --headless, --frames N, --capture FILE.png,
# --input-script FILE, --table classic|regional, --self-play (or its first name --autoplay),
# --capture-dir DIR; see the README). A self-played game (--self-play) ends the run itself:
# headless it is given no frame limit. A mistake in the arguments is one line and exit status 2;
# a --capture, --capture-dir or run directory that cannot be written, a --window where there is
# no display, or a run directory another run holds (the line names the programs holding it),
# one line and exit status 1.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${DDZ_BUILD_DIR:-$root/build}/release
run_dir=${DDZ_RUN_DIR:-$root/run}
# Absolute, as the lock's holders show it and as ddz's XDG directories must be.
case "$run_dir" in /*) ;; *) run_dir=$PWD/$run_dir ;; esac
# ddz's own bounds and defaults (app/AppOptions.h), and this script's headless run.
max_frames=1000000
ddz_headless_frames=120
run_frames=600

usage() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}"; }
mistake() {
  echo "run.sh: $1" >&2
  exit 2
}

servers_only=0
check_only=0
settings=""
ddz_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --servers-only) servers_only=1 ;;
    --check-only) check_only=1 ;;
    --settings)
      if [ $# -lt 2 ]; then mistake "--settings needs a file"; fi
      settings=$2
      shift
      if [ ! -f "$settings" ]; then mistake "no settings file $settings"; fi
      settings=$(cd "$(dirname "$settings")" && pwd)/$(basename "$settings")
      ;;
    --help|-h) usage; exit 0 ;;
    *) ddz_args+=("$1") ;;
  esac
  shift
done

jobs=${DDZ_JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]{0,3}$ ]]; then
  mistake "DDZ_JOBS takes a whole number of build jobs, not '$jobs'"
fi

# ddz's options, read as ddz reads them (ddz checks them again), before anything is installed,
# built or started. Sets: surface (""/--headless/--window), self_play, frames, capture.
surface=""
self_play=0
self_play_option=""
table=""
frames=""
capture=""
capture_dir=""
check_ddz_args() {
  local arg value
  while [ $# -gt 0 ]; do
    arg=$1
    shift
    case "$arg" in
      --frames|--capture|--input-script|--table|--capture-dir)
        if [ $# -eq 0 ]; then mistake "ddz's $arg needs a value"; fi
        value=$1
        shift
        ;;
    esac
    case "$arg" in
      --headless|--window)
        if [ -n "$surface" ] && [ "$surface" != "$arg" ]; then
          mistake "ddz's --headless and --window exclude each other"
        fi
        surface=$arg
        ;;
      --frames)
        if ! [[ "$value" =~ ^[0-9]{1,7}$ ]] || [ "$((10#$value))" -lt 1 ] ||
          [ "$((10#$value))" -gt "$max_frames" ]; then
          mistake "ddz's --frames takes a whole number from 1 to $max_frames, not '$value'"
        fi
        frames=$((10#$value))
        ;;
      --capture)
        if [ -z "$value" ]; then mistake "ddz's --capture takes a file name, not ''"; fi
        capture=$value
        ;;
      --input-script)
        if [ ! -f "$value" ]; then mistake "ddz's --input-script: no file '$value'"; fi
        ;;
      --table)
        if [ "$value" != classic ] && [ "$value" != regional ]; then
          mistake "ddz's --table takes classic or regional, not '$value'"
        fi
        table=$value
        ;;
      --capture-dir)
        if [ -z "$value" ]; then mistake "ddz's --capture-dir takes a directory, not ''"; fi
        capture_dir=$value
        ;;
      --self-play|--autoplay)
        self_play=1
        self_play_option=$arg
        ;;
      --signal-first-frame) ;;
      -*) mistake "unknown option '$arg' (see scripts/run.sh --help)" ;;
      *) mistake "unexpected argument '$arg' (see scripts/run.sh --help)" ;;
    esac
  done
  if [ -z "$table" ] && [ "$self_play" -eq 1 ]; then
    mistake "ddz's $self_play_option needs --table"
  fi
  if [ -z "$table" ] && [ -n "$capture_dir" ]; then
    mistake "ddz's --capture-dir needs --table"
  fi
  # The capture is always PNG data, so its name says so.
  if [ -n "$capture" ]; then
    shopt -s nocasematch
    if [ "${#capture}" -le 4 ] || [[ "$capture" != *.png ]]; then
      mistake "ddz's --capture writes PNG: its file name ends in .png, not '$capture'"
    fi
    shopt -u nocasematch
  fi
}
check_ddz_args "${ddz_args[@]}"

if [ "$servers_only" -eq 1 ] && [ ${#ddz_args[@]} -gt 0 ]; then
  mistake "--servers-only runs no ddz, so its options (${ddz_args[*]}) would be ignored"
fi
if [ "$servers_only" -eq 1 ] && [ -n "$settings" ]; then
  mistake "--servers-only starts the servers and --settings FILE runs without them: give one"
fi

refused() {
  echo "run.sh: $*" >&2
  exit 1
}
# Why ddz could not write its capture at the end of the run (nothing when it can), tried as ddz
# tries it at start: an existing file opened without being cut short, a new one made and removed
# at once. The permission bits alone would let a superuser through where no file can be made.
capture_refusal() {
  local path=$1 dir why
  if [ -e "$path" ]; then
    if [ ! -f "$path" ]; then echo "not a regular file"; return; fi
    why=$({ : >>"$path"; } 2>&1) || echo "${why##*: }"
    return
  fi
  dir=$(dirname -- "$path")
  if [ ! -d "$dir" ]; then echo "no directory $dir"; return; fi
  if why=$( (set -C && : >"$path") 2>&1); then rm -f -- "$path"; else echo "${why##*: }"; fi
}
# Why ddz could not write its pictures into the directory, made from its nearest existing parent.
directory_refusal() {
  local dir=$1 probe
  while [ ! -e "$dir" ] && [ "$dir" != "$(dirname -- "$dir")" ]; do dir=$(dirname -- "$dir"); done
  if [ ! -d "$dir" ]; then echo "not a directory"; return; fi
  if probe=$(mktemp -p "$dir" .run-check-XXXXXX 2>&1); then rm -f -- "$probe"; else echo "${probe##*: }"; fi
}
if [ -n "$capture" ]; then
  why=$(capture_refusal "$capture")
  if [ -n "$why" ]; then refused "cannot write ddz's --capture $capture: $why"; fi
fi
if [ -n "$capture_dir" ]; then
  why=$(directory_refusal "$capture_dir")
  if [ -n "$why" ]; then refused "cannot write into ddz's --capture-dir $capture_dir: $why"; fi
fi
why=$(directory_refusal "$run_dir")
if [ -n "$why" ]; then refused "cannot write into the run directory $run_dir: $why"; fi
# ddz's window needs a display, even one nobody sees; without one it would fail only once the
# build is done and the servers run.
if [ "$surface" = --window ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  refused "ddz's --window needs a display, and there is none (DISPLAY and WAYLAND_DISPLAY are unset)"
fi

# A display a person sees. xvfb-run's is not one: a window there can be neither seen nor
# closed, and its run would never end.
display_note="no display"
display_seen=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  display_seen=1
  case "${XAUTHORITY:-}" in
    */xvfb-run.*/*)
      display_seen=0
      display_note="xvfb-run's display, which nobody sees"
      ;;
  esac
fi

# What the run will be, told before it starts.
pictures=$run_dir/pictures
if [ -n "$surface" ]; then
  mode=as-given
  if [ "$surface" = --window ]; then
    plan="ddz opens a window (--window)"
    if [ -n "$frames" ]; then plan+=" for $frames frames"; else plan+="; closing it ends the run"; fi
  elif [ "$self_play" -eq 1 ]; then
    plan="ddz runs headless (--headless) until the self-played game is over"
  else
    plan="ddz runs headless (--headless) for ${frames:-$ddz_headless_frames} frames"
  fi
elif [ "$display_seen" -eq 1 ]; then
  mode=window
  plan="ddz opens a window"
  if [ -n "$frames" ]; then plan+=" for $frames frames"; else plan+="; closing it or Ctrl-C ends the run"; fi
elif [ "$self_play" -eq 1 ]; then
  mode=headless-self-play
  plan="$display_note: the self-played game runs headless and ends the run"
elif [ ${#ddz_args[@]} -eq 0 ] && [ -z "$settings" ]; then
  mode=headless-game
  plan="$display_note: one classic game plays itself headless and ends the run; its pictures go"
  plan+=" to $pictures"
else
  mode=headless-frames
  plan="$display_note: ddz runs headless for ${frames:-$run_frames} frames; the last frame goes"
  plan+=" to ${capture:-$run_dir/hall.png}"
fi
# A headless ddz (every mode but a window, where a person plays) starts from a configuration of
# its own, so that an example run twice runs the same and leaves the player's as it was.
xdg=$run_dir/xdg
own_config=1
if [ "$mode" = window ] || [ "$surface" = --window ]; then own_config=0; fi
if [ "$own_config" -eq 1 ]; then plan+="; ddz starts from a fresh configuration in $xdg, yours is left alone"; fi
if [ "$servers_only" -eq 1 ]; then plan="the servers run until Ctrl-C"; fi

# The options as ddz will be given them, for its own check (the run's own capture into run/,
# which may not exist yet, left out).
ddz_check_args=()
case "$mode" in
  as-given) ddz_check_args=("${ddz_args[@]}") ;;
  window) ddz_check_args=(--window "${ddz_args[@]}") ;;
  headless-self-play) ddz_check_args=(--headless "${ddz_args[@]}") ;;
  headless-frames)
    ddz_check_args=(--headless)
    if [ -z "$frames" ]; then ddz_check_args+=(--frames "$run_frames"); fi
    ddz_check_args+=("${ddz_args[@]}")
    ;;
esac

# The demo account ddz's --table and the input scripts' type-env steps sign in with, when the
# local servers will be started: a fresh password each run. It is in no file but the servers'
# log in the private run directory, which prints it for a person to sign in with.
if [ -z "$settings" ] && [ "$servers_only" -eq 0 ]; then
  export DDZ_TABLE_ACCOUNT=demo01
  DDZ_TABLE_PASSWORD=$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
  export DDZ_TABLE_PASSWORD
fi

# ddz's own check of its options: the input script read and placed in the run's frames, the
# pictures' places tried. Its one line and status stand for the run's.
ddz=$build/app/ddz
ddz_check() {
  if [ ${#ddz_check_args[@]} -eq 0 ]; then return 0; fi
  local status=0
  "$ddz" --check-only "${ddz_check_args[@]}" >/dev/null || status=$?
  if [ "$status" -ne 0 ]; then exit "$status"; fi
}

# The run directory is held for the whole run (the lock's file descriptor stays open in this
# script and what it starts): a second run there would rewrite the settings file and the
# servers' log under the running servers.
lock_file=$run_dir/run.lock
# The program a process runs: the script's name for a script run by its interpreter; nothing for
# a process that has ended since it was listed.
program_of() {
  local words=() name
  mapfile -d '' -t words 2>/dev/null <"/proc/$1/cmdline" || true
  [ ${#words[@]} -gt 0 ] || return 0
  name=${words[0]##*/}
  case "$name" in
    bash|sh|dash)
      if [ ${#words[@]} -gt 1 ] && [[ "${words[1]}" != -* ]]; then name=${words[1]##*/}; fi
      ;;
  esac
  echo "$name"
}
# The live processes holding the lock ("PID n program, ..."): those with the lock file open and
# locked. The script that took it may be gone while what it started holds it on.
lock_holders() {
  local canonical entry target pid name listed=" " holders=()
  canonical=$(realpath -m -- "$lock_file")
  while IFS=$'\t' read -r entry target; do
    [ "$target" = "$canonical" ] || continue
    grep -q '^lock:' "${entry/\/fd\//\/fdinfo\/}" 2>/dev/null || continue
    pid=${entry#/proc/}
    pid=${pid%%/*}
    [[ "$listed" == *" $pid "* ]] && continue
    listed+="$pid "
    name=$(program_of "$pid")
    # Gone since it was listed (a short-lived child that had the descriptor too).
    [ -n "$name" ] || continue
    holders+=("PID $pid $name")
  done < <(find /proc/[0-9]*/fd -maxdepth 1 -type l -printf '%p\t%l\n' 2>/dev/null | sort -t/ -k3,3n)
  local joined="" holder
  for holder in ${holders[@]+"${holders[@]}"}; do joined+="${joined:+, }$holder"; done
  echo "$joined"
}
held_by() {
  local holders
  holders=$(lock_holders)
  refused "another run${holders:+ ($holders)} holds $run_dir; stop it, or give this run a" \
"directory of its own with DDZ_RUN_DIR"
}

if [ "$check_only" -eq 1 ]; then
  if [ -f "$lock_file" ] && ! flock -n "$lock_file" true 2>/dev/null; then held_by; fi
  # A build from before ddz had --check-only would take it for a mistake.
  if [ -x "$ddz" ] && "$ddz" --help 2>/dev/null | grep -q -- '--check-only'; then ddz_check; fi
  echo "run.sh: $plan"
  exit 0
fi

mkdir -p "$run_dir"
chmod 700 "$run_dir"
exec {lock_fd}>>"$lock_file"
if ! flock -n "$lock_fd"; then held_by; fi

# Nobody hears a headless run, nor one without a sound device: OpenAL Soft's silent output
# spares it the search for a device and ALSA's complaints about devices that are not there.
sound_device() {
  compgen -G '/dev/snd/pcmC*' >/dev/null && return 0
  [ -n "${PULSE_SERVER:-}" ] && return 0
  [ -n "${XDG_RUNTIME_DIR:-}" ] &&
    { [ -S "$XDG_RUNTIME_DIR/pulse/native" ] || [ -S "$XDG_RUNTIME_DIR/pipewire-0" ]; } &&
    return 0
  return 1
}
if [ "$mode" != window ] && [ "$surface" != --window ] || ! sound_device; then
  export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
fi

if [ ! -x "$ddz" ]; then
  echo "run.sh: a first run builds $build with $jobs jobs: about 3 minutes on an idle 8-core" \
       "machine, about 45 on two loaded cores"
fi
bash "$root/scripts/install-deps.sh"
# The release preset's build, which scripts/test.sh and scripts/bench.sh use too; only the
# program, the servers and the settings writer are built here. It is configured once: later
# the build itself configures again when a CMakeLists.txt changed, and a build with nothing to
# do takes a second or less.
if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" --preset release -B "$build" >/dev/null
fi
cmake --build "$build" -j "$jobs" --target ddz ddz-local-servers ddz-settings
ddz_check

# What this script started, stopped by PID on every way out, the last started first (ddz before
# the servers it plays against).
pids=()
stop_started() {
  local i pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
}
trap stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# The terminal that started the run closing: bash would end without its EXIT trap.
trap 'exit 129' HUP

# start_program VARIABLE=VALUE... -- COMMAND...: the command in the background, a direct child of
# this script (bash forks once and the command execs, so the kernel tells it of this script's
# end), told to end with this script, with the variables in its own environment only; its PID
# joins the ones stopped at the end. Standard input stays the script's.
start_program() {
  local -a assignments=()
  while [ "$1" != -- ]; do
    assignments+=("$1")
    shift
  done
  shift
  local assignment
  for assignment in ${assignments[@]+"${assignments[@]}"}; do local -x "$assignment"; done
  DDZ_END_WITH_PARENT=$$ "$@" 0<&0 &
  pids+=($!)
}

servers=$build/servers/ddz-local-servers
if [ -z "$settings" ] && [ -x "$servers" ]; then
  settings=$run_dir/settings.json
  rm -f "$settings"
  if [ "$servers_only" -eq 1 ]; then
    export DDZ_TABLE_ACCOUNT=demo01
    DDZ_TABLE_PASSWORD=$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
    export DDZ_TABLE_PASSWORD
  fi
  # The password goes in the servers' environment, which other users cannot read, never on a
  # command line, which every user sees. Line by line, so that the log shows the demo account
  # as soon as it is printed (stdbuf execs the servers).
  start_program DDZ_DEMO_PASSWORD="$DDZ_TABLE_PASSWORD" -- \
    stdbuf -oL "$servers" --settings-out "$settings" --demo-account "$DDZ_TABLE_ACCOUNT" \
    >"$run_dir/servers.log" 2>&1
  for _ in $(seq 100); do
    [ -s "$settings" ] && break
    if ! kill -0 "${pids[0]}" 2>/dev/null; then
      echo "run.sh: the local servers stopped; see $run_dir/servers.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if [ ! -s "$settings" ]; then
    echo "run.sh: the local servers wrote no settings; see $run_dir/servers.log" >&2
    exit 1
  fi
  echo "run.sh: local servers running (log: $run_dir/servers.log)"
  grep 'demo account' "$run_dir/servers.log" || true
elif [ -z "$settings" ]; then
  echo "run.sh: this build has no local servers yet: ddz runs without a settings file, so the" \
       "hall shows but cannot sign in"
  if [ "$mode" = headless-game ]; then
    mode=headless-frames
    plan="$display_note: ddz runs headless for $run_frames frames; the last frame goes to"
    plan+=" $run_dir/hall.png; ddz starts from a fresh configuration in $xdg, yours is left alone"
  fi
fi

if [ "$servers_only" -eq 1 ]; then
  if [ ${#pids[@]} -eq 0 ]; then echo "run.sh: no servers to run" >&2; exit 1; fi
  echo "run.sh: a ddz of your own plays against them: DDZ_SETTINGS=$settings" \
       "DDZ_TABLE_ACCOUNT=$DDZ_TABLE_ACCOUNT DDZ_TABLE_PASSWORD=<the password above> $ddz --window"
  echo "run.sh: settings in $settings; Ctrl-C stops the servers"
  status=0
  wait "${pids[0]}" || status=$?
  exit "$status"
fi

if [ -n "$settings" ]; then export DDZ_SETTINGS=$settings; fi
# A headless ddz's own configuration, data and caches, fresh for each run.
ddz_variables=()
if [ "$own_config" -eq 1 ]; then
  rm -rf "$xdg"
  mkdir -m 700 -p "$xdg/config" "$xdg/data" "$xdg/cache"
  ddz_variables=(XDG_CONFIG_HOME="$xdg/config" XDG_DATA_HOME="$xdg/data"
    XDG_CACHE_HOME="$xdg/cache")
fi
# run_ddz ARGS...: ddz with them, waited for; its status. A signal to this script ends the wait
# at once (its trap stops ddz and the servers); a ddz that ended on a signal says so by its
# status, 128 + the signal.
run_ddz() {
  start_program ${ddz_variables[@]+"${ddz_variables[@]}"} -- "$ddz" "$@"
  local status=0
  wait "${pids[-1]}" || status=$?
  return "$status"
}
echo "run.sh: $plan"
status=0
case "$mode" in
  as-given)
    run_ddz "${ddz_args[@]}" || status=$?
    ;;
  window)
    run_ddz --window "${ddz_args[@]}" || status=$?
    ;;
  headless-self-play)
    run_ddz --headless "${ddz_args[@]}" || status=$?
    ;;
  headless-game)
    # Only this run's pictures are there to be listed: an earlier run's would pass for its own.
    mkdir -p "$pictures"
    rm -f -- "$pictures"/*.png
    run_ddz --headless --table classic --self-play --capture-dir "$pictures" || status=$?
    if [ "$status" -eq 0 ]; then
      written=()
      for picture in "$pictures"/*.png; do
        if [ -f "$picture" ]; then written+=("$picture"); fi
      done
      if [ ${#written[@]} -gt 0 ]; then
        printf '%s\n' "${written[@]}"
      else
        echo "run.sh: ddz wrote no pictures into $pictures"
      fi
    fi
    ;;
  headless-frames)
    defaults=()
    if [ -z "$frames" ]; then defaults+=(--frames "$run_frames"); fi
    if [ -z "$capture" ]; then
      defaults+=(--capture "$run_dir/hall.png")
      rm -f -- "$run_dir/hall.png"
    fi
    run_ddz --headless "${defaults[@]}" "${ddz_args[@]}" || status=$?
    ;;
esac
exit "$status"
