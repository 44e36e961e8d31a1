#!/usr/bin/env bash
# The registration demonstration as a person runs it: ddz-local-servers with fresh settings and
# the demo codes, then ddz headless with tools/scripts/register.txt for a new player. The
# account interface must register player01, the login server must then see it sign in, ddz
# must finish its logon and write its capture, and neither ddz's log nor its settings file may
# hold the password.
#
#     register_script.sh SERVERS_PROGRAM DDZ_PROGRAM SCRIPT
set -euo pipefail
servers=$1
ddz=$2
script=$3

# shellcheck source=local_servers.sh source-path=SCRIPTDIR
source "$(dirname "$0")/local_servers.sh"
start_local_servers --demo-codes

run_ddz "$work" "$script" "$work/reg.png" "$work/ddz.log" ||
  fail "ddz ended with status $?"

grep -q 'SMS code 0000 for 13800138000 (prereg)' "$work/servers.log" ||
  fail "the servers sent no SMS code for the registration"
grep -q 'POST /api/ reg .*username="player01".* -> true' "$work/servers.log" ||
  fail "the servers registered no player01"
grep -q 'player01 signed in' "$work/servers.log" || fail "the servers saw no sign-in of player01"
grep -q '登录完成！' "$work/ddz.log" || fail "ddz did not finish its logon"
[ -s "$work/reg.png" ] || fail "ddz wrote no capture"
if grep -q 'secret01' "$work/ddz.log" "$work/servers.log"; then fail "a log holds the password"; fi
if grep -rq 'secret01' "$work/config"; then fail "the settings file holds the password"; fi
echo "register_script: player01 registered and signed in; the password is in no log"
