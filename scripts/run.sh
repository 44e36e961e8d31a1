#!/usr/bin/env bash
# Runs the game: scripts/run.sh [--servers-only] [--settings FILE] [ddz options...]
#
# Builds the release build (build/release, as scripts/bench.sh does), makes a private run
# directory (run/, mode 0700; $DDZ_RUN_DIR moves it), starts the local servers
# (ddz-local-servers, when the build has them) with a fresh settings file for both ends, and
# runs `ddz` against them:
# in a window where there is a display, the hall where you sign in (the demo account is printed)
# and play. Where there is no display and no ddz option is given, one classic game plays itself
# headless: ddz signs in with the demo account, enters a classic room with two computer players,
# prints the game's log and writes its pictures into the run directory's pictures/. With other
# ddz options and no display, ddz runs headless for 600 frames with the last frame captured into
# the run directory. Everything it started is stopped by its PID when it ends, however it ends.
#
#   --servers-only   start the servers (and write the settings) and wait for Ctrl-C
#   --settings FILE  use this settings file instead of a fresh one (no servers are started)
#   --help           this text
# Every other argument goes to ddz (--window, --headless, --frames N, --capture FILE.png,
# --input-script FILE, --table classic|regional, --autoplay, --capture-dir DIR; see the
# README). An autoplayed game (--autoplay) ends the run itself: headless it is given no frame
# limit.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${DDZ_BUILD_DIR:-$root/build}/release
run_dir=${DDZ_RUN_DIR:-$root/run}

usage() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}"; }

servers_only=0
settings=""
ddz_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --servers-only) servers_only=1 ;;
    --settings)
      if [ $# -lt 2 ]; then echo "run.sh: --settings needs a file" >&2; exit 2; fi
      settings=$2
      shift
      if [ ! -f "$settings" ]; then echo "run.sh: no settings file $settings" >&2; exit 2; fi
      settings=$(cd "$(dirname "$settings")" && pwd)/$(basename "$settings")
      ;;
    --help|-h) usage; exit 0 ;;
    *) ddz_args+=("$1") ;;
  esac
  shift
done

bash "$root/scripts/install-deps.sh"
# The release preset's build, which scripts/test.sh and scripts/bench.sh use too; only the
# program and the servers are built here.
cmake -S "$root" --preset release -B "$build" >/dev/null
targets=(ddz)
# Read whole first: grep -q ends the pipe early, which pipefail would count as a failure.
build_targets=$(cmake --build "$build" --target help)
if grep -q '^ddz-local-servers:' <<<"$build_targets"; then
  targets+=(ddz-local-servers)
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

mkdir -p "$run_dir"
chmod 700 "$run_dir"

# What this script started, stopped by PID on every way out.
pids=()
stop_started() {
  for pid in "${pids[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
}
trap stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

servers=$build/servers/ddz-local-servers
if [ -z "$settings" ] && [ -x "$servers" ]; then
  settings=$run_dir/settings.json
  rm -f "$settings"
  # Line by line, so that the log shows the demo account as soon as it is printed.
  # A fresh password for the demo account each run; ddz's --table signs in with it, and the
  # input scripts' type-env steps type it (tools/scripts): it is in no file and no log.
  export DDZ_TABLE_ACCOUNT=demo01
  DDZ_TABLE_PASSWORD=$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
  export DDZ_TABLE_PASSWORD
  stdbuf -oL "$servers" --settings-out "$settings" --demo-account "$DDZ_TABLE_ACCOUNT" \
    --demo-password "$DDZ_TABLE_PASSWORD" >"$run_dir/servers.log" 2>&1 &
  pids+=($!)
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
fi

if [ "$servers_only" -eq 1 ]; then
  if [ ${#pids[@]} -eq 0 ]; then echo "run.sh: no servers to run" >&2; exit 1; fi
  echo "run.sh: settings in $settings; Ctrl-C stops the servers"
  wait "${pids[@]}"
  exit 0
fi

if [ -n "$settings" ]; then export DDZ_SETTINGS=$settings; fi
ddz=$build/app/ddz
# A surface asked for on the command line is ddz's to take; otherwise the display decides.
surface_given=0
autoplay=0
for arg in "${ddz_args[@]}"; do
  case "$arg" in
    --window|--headless) surface_given=1 ;;
    --autoplay) autoplay=1 ;;
  esac
done
status=0
if [ "$surface_given" -eq 1 ]; then
  headless=0
  for arg in "${ddz_args[@]}"; do [ "$arg" = --headless ] && headless=1; done
  if [ "$headless" -eq 1 ]; then export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}; fi
  "$ddz" "${ddz_args[@]}" || status=$?
elif [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$ddz" --window "${ddz_args[@]}" || status=$?
elif [ "$autoplay" -eq 1 ]; then
  echo "run.sh: no display: the autoplayed game runs headless"
  ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} "$ddz" --headless "${ddz_args[@]}" || status=$?
elif [ ${#ddz_args[@]} -eq 0 ] && [ ${#pids[@]} -gt 0 ]; then
  pictures=$run_dir/pictures
  mkdir -p "$pictures"
  echo "run.sh: no display: one classic game plays itself headless; its pictures go to $pictures"
  ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} \
    "$ddz" --headless --table classic --autoplay --capture-dir "$pictures" || status=$?
  if [ "$status" -eq 0 ]; then ls "$pictures"/*.png; fi
else
  echo "run.sh: no display: ddz runs headless for 600 frames; the last frame goes to" \
       "$run_dir/hall.png"
  # Nobody hears a headless run: OpenAL Soft's silent output spares it the search for a device.
  ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} \
    "$ddz" --headless --frames 600 --capture "$run_dir/hall.png" "${ddz_args[@]}" || status=$?
fi
exit "$status"
