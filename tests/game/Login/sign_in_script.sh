#!/usr/bin/env bash
# The sign-in demonstration as a person runs it: ddz-local-servers with fresh settings, then
# ddz headless with tools/scripts/sign-in.txt for a new player. The servers must see the demo
# account sign in, ddz must finish its logon and write its capture, and neither ddz's log nor
# its settings file may hold the password.
#
#     sign_in_script.sh SERVERS_PROGRAM DDZ_PROGRAM SCRIPT
set -euo pipefail
servers=$1
ddz=$2
script=$3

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
fail() {
  echo "sign_in_script: $1" >&2
  for log in "$work/servers.log" "$work/ddz.log"; do
    [ -f "$log" ] && { echo "--- $log" >&2; tail -n 30 "$log" >&2; }
  done
  exit 1
}

"$servers" --settings-out "$work/settings.json" >"$work/servers.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  [ -s "$work/settings.json" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the local servers stopped"
  sleep 0.1
done
[ -s "$work/settings.json" ] || fail "the local servers wrote no settings"

XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
  DDZ_SETTINGS=$work/settings.json ALSOFT_DRIVERS=null DDZ_WINDOW=0 \
  "$ddz" --headless --input-script "$script" --frames 300 --capture "$work/hall.png" \
  >"$work/ddz.log" 2>&1 || fail "ddz ended with status $?"

grep -q 'demo01 signed in' "$work/servers.log" || fail "the servers saw no sign-in of demo01"
grep -q '登录完成！' "$work/ddz.log" || fail "ddz did not finish its logon"
[ -s "$work/hall.png" ] || fail "ddz wrote no capture"
if grep -q 'demo123' "$work/ddz.log"; then fail "ddz's log holds the password"; fi
if grep -rq 'demo123' "$work/config"; then fail "the settings file holds the password"; fi
grep -q 'demo01' "$work"/config/*/defaults.xml || fail "the account was not remembered"
echo "sign_in_script: demo01 signed in; the capture is written; the password is nowhere on disk"
