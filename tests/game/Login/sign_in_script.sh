#!/usr/bin/env bash
# The sign-in demonstration as a person runs it through scripts/run.sh: ddz-local-servers with
# fresh settings and a fresh password for the demo account, then ddz headless with
# tools/scripts/sign-in.txt for a new player, the account and the password in its environment
# as run.sh gives them (the servers take the password from their environment too). The servers
# must see the demo account sign in, ddz must finish its logon and write its capture, and neither
# ddz's log nor its settings file may hold the password. A second run with the same settings,
# the account now remembered in the sign-in box, must sign in the same way: the script empties
# the boxes before it types.
#
#     sign_in_script.sh SERVERS_PROGRAM DDZ_PROGRAM SCRIPT
set -euo pipefail
servers=$1
ddz=$2
script=$3

# shellcheck source=local_servers.sh source-path=SCRIPTDIR
source "$(dirname "$0")/local_servers.sh"
account=demo01
password=$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
DDZ_DEMO_PASSWORD=$password start_local_servers --demo-account "$account"

run_ddz "$work" "$script" "$work/hall.png" "$work/ddz.log" ||
  fail "ddz ended with status $?"

grep -q 'demo01 signed in' "$work/servers.log" || fail "the servers saw no sign-in of demo01"
grep -q '登录完成！' "$work/ddz.log" || fail "ddz did not finish its logon"
[ -s "$work/hall.png" ] || fail "ddz wrote no capture"
if grep -q "$password" "$work/ddz.log"; then fail "ddz's log holds the password"; fi
if grep -rq "$password" "$work/config"; then fail "the settings file holds the password"; fi
grep -q 'demo01' "$work"/config/*/defaults.xml || fail "the account was not remembered"

run_ddz "$work" "$script" "$work/again.png" "$work/again-ddz.log" ||
  fail "ddz ended with status $? on the second run, over the remembered account"
[ "$(grep -c 'demo01 signed in' "$work/servers.log")" -eq 2 ] ||
  fail "the servers saw no second sign-in of demo01"
grep -q '登录完成！' "$work/again-ddz.log" || fail "ddz did not finish its second logon"
echo "sign_in_script: demo01 signed in with the password of the environment; the capture is" \
  "written; the password is nowhere on disk; a second run over the remembered account signs in too"
