#!/usr/bin/env bash
# Runs a command with the test cluster behind Debian's PgBouncer, as an
# operator would put it in front of PostgreSQL:
#
#   pgbouncer_front.sh MODE CLUSTER_ENV_FILE SCRATCH_DIR -- COMMAND...
#
# MODE is the pool mode (session or transaction). The cluster is the one named
# by ORVO_TEST_PG_* in the environment, else in CLUSTER_ENV_FILE; PgBouncer's
# files live in a new folder under SCRATCH_DIR, removed at the end. PgBouncer
# listens on a free loopback port with the cluster's own certificate (the
# program verifies the server's name), authenticates with SCRAM against the
# cluster's own secrets (auth_query as the cluster's superuser, SCRAM passed
# through to the server), and COMMAND runs with ORVO_TEST_PG_PORT naming it
# and ORVO_TEST_PG_ADMIN_PORT the server's own (the fixture's administrator's
# sessions, which hold no pooled slot of a business).
# Its exit code is the command's; PgBouncer stops with it.
# ORVO_PGBOUNCER_MAX_CLIENTS sets how many clients it admits (500);
# ORVO_PGBOUNCER_PORT, the port it tries first (a free one).
set -euo pipefail
mode=${1:?mode}
cluster_env=${2:?cluster env file}
scratch=${3:?scratch folder}
shift 3
[ "${1:-}" = "--" ] && shift

if ! command -v pgbouncer >/dev/null && [ ! -x /usr/sbin/pgbouncer ]; then
  echo "pgbouncer is not installed (scripts/install-deps installs it)" >&2
  exit 1
fi
bouncer=$(command -v pgbouncer || echo /usr/sbin/pgbouncer)

value() {
  local key=$1 v
  v=$(printenv "$key" || true)
  [ -n "$v" ] || v=$(sed -n "s/^$key=//p" "$cluster_env" 2>/dev/null)
  printf '%s' "$v"
}
pg_port=$(value ORVO_TEST_PG_PORT)
pg_user=$(value ORVO_TEST_PG_USER)
pg_password=$(value ORVO_TEST_PG_PASSWORD)
root_cert=$(value ORVO_TEST_PG_SSLROOTCERT)
data=$(value ORVO_TEST_PG_DATA)
[ -n "$pg_port" ] && [ -n "$data" ] || { echo "no test cluster named (ORVO_TEST_PG_* or $cluster_env)" >&2; exit 1; }

mkdir -p "$scratch"
state=$(mktemp -d "$scratch/pgbouncer.XXXXXX")
stop_bouncer() {
  [ -f "$state/pid" ] && kill "$(cat "$state/pid")" 2>/dev/null || true
  for _ in $(seq 1 50); do [ -f "$state/pid" ] && kill -0 "$(cat "$state/pid")" 2>/dev/null || break; sleep 0.1; done
}
cleanup() {
  stop_bouncer
  rm -rf "$state"
}
trap cleanup EXIT

# PgBouncer runs as the cluster's own account when started by root (it refuses root).
as_bouncer() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
# free_port
. "$(dirname "${BASH_SOURCE[0]}")/pg_port.sh"

# The look-up's own log-in, as the shipped pooler keeps its look-up role's:
# the password itself (a SCRAM secret serves only once a client of that role
# has come through with its keys, and the fixture's administrator goes
# straight to the server). The folder is private and removed at the end.
printf '"%s" "%s"\n' "$pg_user" "$pg_password" >"$state/userlist.txt"
cp "$data/tls/server.crt" "$state/server.crt" 2>/dev/null || cp "$root_cert" "$state/server.crt"
cp "$data/tls/server.key" "$state/server.key"

# start_bouncer PORT: PgBouncer up on PORT; 2 when another program holds the
# port on one of its two addresses. PgBouncer starts when it binds either, and
# a client of the other address would talk to that program (a port free when
# picked can be taken before PgBouncer binds it, too).
start_bouncer() {
  local port=$1
  cat >"$state/pgbouncer.ini" <<INI
[databases]
* = host=localhost port=$pg_port

[pgbouncer]
listen_addr = 127.0.0.1,::1
listen_port = $port
unix_socket_dir =
pidfile = $state/pid
logfile = $state/pgbouncer.log
pool_mode = $mode
auth_type = scram-sha-256
auth_file = $state/userlist.txt
auth_user = $pg_user
auth_query = SELECT rolname, CASE WHEN rolcanlogin THEN rolpassword END FROM pg_authid WHERE rolname = \$1
client_tls_sslmode = require
client_tls_cert_file = $state/server.crt
client_tls_key_file = $state/server.key
server_tls_sslmode = verify-full
server_tls_ca_file = $root_cert
max_client_conn = ${ORVO_PGBOUNCER_MAX_CLIENTS:-500}
default_pool_size = 20
# A failed server log-in (a database not made yet) is tried again at the next
# client, as the program retries, instead of refused for 15 s.
server_login_retry = 0.05
INI
  rm -f "$state/pgbouncer.log"
  chmod 600 "$state"/*
  if [ "$(id -u)" -eq 0 ]; then chown -R postgres "$state"; chmod 755 "$state"; fi
  as_bouncer "$bouncer" -d -q "$state/pgbouncer.ini" || return 1
  # Its log says "process up" once it has bound what it could.
  for _ in $(seq 1 100); do
    grep -q "process up" "$state/pgbouncer.log" 2>/dev/null && break
    sleep 0.1
  done
  if grep -q "cannot listen on" "$state/pgbouncer.log" 2>/dev/null; then
    stop_bouncer
    return 2
  fi
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

port=${ORVO_PGBOUNCER_PORT:-$(free_port)}
for _ in 1 2 3 4 5; do
  status=0
  start_bouncer "$port" || status=$?
  [ $status -eq 2 ] || break
  port=$(free_port)
done
[ $status -eq 0 ] || { cat "$state/pgbouncer.log" >&2 2>/dev/null; echo "PgBouncer did not start" >&2; exit 1; }

set +e
ORVO_TEST_PG_HOST=localhost ORVO_TEST_PG_PORT=$port ORVO_TEST_PG_ADMIN_PORT=$pg_port ORVO_TEST_PG_USER=$pg_user ORVO_TEST_PG_PASSWORD=$pg_password \
  ORVO_TEST_PG_SSLROOTCERT=$root_cert ORVO_TEST_PG_DATA=$data "$@"
status=$?
set -e
if [ $status -ne 0 ]; then
  echo "--- pgbouncer log" >&2
  tail -n 40 "$state/pgbouncer.log" >&2
fi
exit $status
