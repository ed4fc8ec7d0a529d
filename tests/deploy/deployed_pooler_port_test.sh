#!/usr/bin/env bash
# deployed_server.sh while another program holds the pooler's first port on
# one of localhost's addresses (as another test's cluster or pooler may take a
# port between its pick and the pooler's start): the pooler moves to a port it
# holds on both, the installation's env file names that port, and a client of
# either address reaches the pooler, not the other program. A pooler started
# again on its port while another program holds it says it did not start.
#
#   deployed_pooler_port_test.sh SOURCE_DIR SCRATCH_DIR   (ORVO_ACCOUNT_SCHEMA set)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=${1:?source folder}
scratch=${2:?scratch folder}
mkdir -p "$scratch"
work=$(mktemp -d "$scratch/pooler-port.XXXXXX")
holder=
stop_holder() {
  [ -n "$holder" ] || return 0
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
  holder=
}
cleanup() {
  stop_holder
  [ -d "$work/server" ] && "$here/deployed_server.sh" stop "$work/server" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# hold ADDRESS [PORT]: a listener on ADDRESS alone that accepts and never
# answers, on PORT or on a port free on the other address; its port in $work/held.
hold() {
  rm -f "$work/held"
  "$here/../support/hold_port.py" "$1" "${2:-0}" "$work/held" &
  holder=$!
  for _ in $(seq 1 100); do [ -f "$work/held" ] && return 0; kill -0 "$holder" 2>/dev/null || break; sleep 0.1; done
  echo "the holder did not start" >&2
  return 1
}

env_value() { sed -n "s/^$1=//p" "$work/server/env.release"; }
# The installation's role through the pooler, on one address.
answer() {
  PGPASSWORD=$(env_value DB_PASSWORD) PGCONNECT_TIMEOUT=5 psql -X -A -t -w \
    "host=$(env_value DB_HOST) hostaddr=$1 port=$(env_value DB_PORT) user=$(env_value DB_USERNAME) dbname=$(env_value DB_NAME) sslmode=verify-full sslrootcert=$(env_value DB_SSLROOTCERT)" \
    -c "SELECT 'answered'" 2>&1
}

failed=0
fail() { echo "FAIL: $*"; failed=1; }

for taken in 127.0.0.1 ::1; do
  hold "$taken"
  port=$(cat "$work/held")
  if ! ORVO_POOLER_PORT=$port "$here/deployed_server.sh" start "$src" "$work/server" >"$work/start.log" 2>&1; then
    fail "($taken held on $port) the server did not start:"
    cat "$work/start.log"
  else
    used=$(cat "$work/server/pooler/port")
    [ "$used" != "$port" ] || fail "($taken held) the pooler kept port $port, which another program holds there"
    [ "$(env_value DB_PORT)" = "$used" ] || fail "($taken held) the env file names port $(env_value DB_PORT), the pooler is on $used"
    for address in 127.0.0.1 ::1; do
      reply=$(answer "$address" || true)
      [ "$reply" = answered ] || fail "($taken held) the pooler did not answer on $address: $reply"
    done
    [ $failed -ne 0 ] || echo "ok: with $port held on $taken, the pooler moved to $used and answers on both addresses"
  fi
  stop_holder
  if [ "$taken" = ::1 ] && [ $failed -eq 0 ]; then
    # Gone, and its port taken meanwhile: the same port again is refused, not reported as up.
    "$here/deployed_server.sh" stop-pooler "$work/server"
    hold ::1 "$used"
    if "$here/deployed_server.sh" start-pooler "$work/server" >"$work/restart.log" 2>&1; then
      fail "the pooler said it started again on $used while another program holds it on ::1"
    else
      echo "ok: a start again on $used, held on ::1, said it did not start"
    fi
    stop_holder
  fi
  "$here/deployed_server.sh" stop "$work/server" >/dev/null 2>&1 || true
done
exit $failed
