# shellcheck shell=bash disable=SC2154  # servers and ddz are the sourcing script's
# What the demonstration scripts share, sourced by each after it sets `servers` and `ddz` (the
# two programs): a scratch directory removed at the end with the servers stopped, fail() that
# shows the logs, the local servers started with fresh settings, and ddz run headless against
# them.

work=$(mktemp -d)
pid=""
finish() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

# fail MESSAGE: the message (after the script's name) and the end of each log on standard
# error, then exit 1.
fail() {
  echo "$(basename "$0" .sh): $1" >&2
  for log in "$work/servers.log" "$work"/*ddz.log; do
    [ -f "$log" ] && { echo "--- $log" >&2; tail -n 30 "$log" >&2; }
  done
  exit 1
}

# start_local_servers [OPTIONS...]: the servers in the background, writing the settings file
# $work/settings.json (waited for) and their log $work/servers.log.
start_local_servers() {
  "$servers" --settings-out "$work/settings.json" "$@" >"$work/servers.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    [ -s "$work/settings.json" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the local servers stopped"
    sleep 0.1
  done
  [ -s "$work/settings.json" ] || fail "the local servers wrote no settings"
}

# The frames a run may take at most: only a watchdog. The scripts wait on the screen for each
# server's answer, each wait bounded by its own frames, and a run ends a second after its
# script's last step; their frames never race the servers.
watchdog_frames=100000

# run_ddz HOME SCRIPT CAPTURE LOG: ddz headless with the input script against the local
# servers, its per-user directories under HOME, its output in LOG. The scripts type the account
# and the password of $account and $password when the caller sets them (as scripts/run.sh gives
# them), else the local servers' default demo account.
run_ddz() {
  local home=$1 script=$2 capture=$3 log=$4
  mkdir -p "$home/cache"
  DDZ_TABLE_ACCOUNT=${account:-} DDZ_TABLE_PASSWORD=${password:-} \
    XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    DDZ_SETTINGS="$work/settings.json" ALSOFT_DRIVERS=null DDZ_WINDOW=0 \
    "$ddz" --headless --input-script "$script" --frames "$watchdog_frames" \
    --capture "$capture" >"$log" 2>&1
}
