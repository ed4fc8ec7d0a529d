#!/usr/bin/env bash
# pgbouncer_front.sh while another program holds the pooler's first port on
# one of localhost's two addresses: PgBouncer starts when it binds either, so
# the front must move to a port it holds on both, or a client of the held
# address talks to the other program (a holder that never answers: the
# client waits out its time-out).
#
#   pgbouncer_front_test.sh CLUSTER_ENV_FILE SCRATCH_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cluster_env=${1:?cluster env file}
scratch=${2:?scratch folder}
mkdir -p "$scratch"
work=$(mktemp -d "$scratch/front-test.XXXXXX")
# PgBouncer runs as the cluster's account when started by root: its folder is made inside this one.
chmod 755 "$work"
holder=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# What the front hands its command: the port, and a query over each address.
cat >"$work/check.sh" <<'CHECK'
#!/usr/bin/env bash
set -u
echo "port $ORVO_TEST_PG_PORT"
for address in 127.0.0.1 ::1; do
  answer=$(PGPASSWORD=$ORVO_TEST_PG_PASSWORD PGCONNECT_TIMEOUT=5 psql -X -A -t -w \
    "host=localhost hostaddr=$address port=$ORVO_TEST_PG_PORT user=$ORVO_TEST_PG_USER dbname=postgres sslmode=verify-full sslrootcert=$ORVO_TEST_PG_SSLROOTCERT" \
    -c "SELECT 'answered'" 2>&1)
  echo "$address: $answer"
  [ "$answer" = answered ] || exit 1
done
CHECK
chmod +x "$work/check.sh"

failed=0
for taken in ::1 127.0.0.1; do
  # A listener on one address only, on a port free on the other: accepts, never answers.
  rm -f "$work/held"
  "$here/hold_port.py" "$taken" 0 "$work/held" &
  holder=$!
  for _ in $(seq 1 100); do [ -f "$work/held" ] && break; sleep 0.1; done
  port=$(cat "$work/held")
  if output=$(ORVO_PGBOUNCER_PORT=$port "$here/pgbouncer_front.sh" session "$cluster_env" "$work" -- "$work/check.sh" 2>&1); then
    used=$(sed -n 's/^port //p' <<<"$output")
    if [ "$used" = "$port" ]; then
      echo "FAIL ($taken held): the pooler kept port $port, which another program holds there"
      failed=1
    else
      echo "ok: with $port held on $taken, the pooler moved to $used and answers on both addresses"
    fi
  else
    echo "FAIL ($taken held on port $port):"
    echo "$output"
    failed=1
  fi
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
  holder=
done
exit $failed
