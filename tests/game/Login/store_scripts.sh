#!/usr/bin/env bash
# The store and payment demonstrations as a person runs them: ddz-local-servers with fresh
# settings, then ddz headless with tools/scripts/buy.txt and with tools/scripts/pay.txt, each
# for a new player. The account interface must accept the purchase report of product 62 and
# confirm the messaging payment of 50; ddz's log must show both, hold neither a whole receipt
# nor the password, and leave no unfinished transaction behind.
#
#     store_scripts.sh SERVERS_PROGRAM DDZ_PROGRAM SCRIPTS_DIRECTORY
set -euo pipefail
servers=$1
ddz=$2
scripts=$3

# shellcheck source=local_servers.sh source-path=SCRIPTDIR
source "$(dirname "$0")/local_servers.sh"
start_local_servers

run() {
  local name=$1
  run_ddz "$work/$name" "$scripts/$name.txt" "$work/$name.png" "$work/$name.ddz.log" ||
    fail "ddz ($name) ended with status $?"
  [ -s "$work/$name.png" ] || fail "ddz ($name) wrote no capture"
  if grep -q 'demo123' "$work/$name.ddz.log"; then fail "ddz's log ($name) holds the password"; fi
}

run buy
grep -q 'orderStatus .*pid="1002".*money="12" score="12000".*sandox="1".* -> true' \
  "$work/servers.log" || fail "the account interface accepted no report of product 62"
grep -q '购买成功' "$work/buy.ddz.log" || fail "ddz did not see the purchase"
if grep -q '"transaction-id"' "$work/buy.ddz.log"; then fail "ddz's log holds the receipt"; fi
grep -q '"transactions":\[\]' "$work"/buy/data/*/store-transactions.json ||
  fail "the purchase was left unfinished"

run pay
grep -q 'wxorder .*money="50" KindID="218" -> true' "$work/servers.log" ||
  fail "the account interface took no payment order of 50"
grep -q 'wxorderStatus .* -> true' "$work/servers.log" || fail "the payment was not confirmed"
grep -q 'wxorderStatus result ok!' "$work/pay.ddz.log" || fail "ddz did not see the confirmation"
echo "store_scripts: product 62 bought and reported, 50 paid and confirmed"
