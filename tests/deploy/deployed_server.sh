#!/usr/bin/env bash
# A server made exactly as an administrator makes one (docs/deployment.md):
# a throw-away PostgreSQL 15 cluster, deploy/orvo-server's set-up, one
# business with one user, and Debian's PgBouncer on the files pooler-config
# writes (held to the loopback, no socket file). Installations reach it
# through the pooler with the env file the set-up wrote.
# The pooler's port is one it holds on both loopback addresses: when another
# program took the first one meanwhile, it moves, and the env file with it.
#
#   deployed_server.sh start SOURCE_DIR STATE_DIR   STATE_DIR/env.release (the
#                      installation's env file), STATE_DIR/user ("NAME PASSWORD"),
#                      STATE_DIR/admin.env (PG* of the administrator)
#   deployed_server.sh stop STATE_DIR
#   deployed_server.sh stop-pooler STATE_DIR | start-pooler STATE_DIR   the pooler
#                      alone gone and back, on the same port
#
# ORVO_ACCOUNT_SCHEMA names the schema tool (as for orvo-server);
# ORVO_POOLER_PORT, the port the pooler tries first (a free one).
set -euo pipefail
cmd=${1:?command}

as_postgres() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

stop() {
  local state=$1 pid
  if [ -f "$state/pooler/pid" ]; then
    pid=$(cat "$state/pooler/pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  [ -d "$state/pg" ] && "$(dirname "$0")/../support/pg_cluster.sh" stop "$state/pg" >/dev/null 2>&1 || true
  rm -rf "$state"
}

start() {
  local src=$1 state=$2 port
  mkdir -p "$state"
  state=$(cd "$state" && pwd)
  "$src/tests/support/pg_cluster.sh" start "$state/pg" >/dev/null
  value() { sed -n "s/^$1=//p" "$state/pg/env"; }
  local pooler_port
  pooler_port=${ORVO_POOLER_PORT:-$(free_port)}
  {
    echo "PGHOST=localhost"
    echo "PGPORT=$(value ORVO_TEST_PG_PORT)"
    echo "PGUSER=$(value ORVO_TEST_PG_USER)"
    echo "PGPASSWORD=$(value ORVO_TEST_PG_PASSWORD)"
    echo "PGSSLMODE=verify-full"
    echo "PGSSLROOTCERT=$(value ORVO_TEST_PG_SSLROOTCERT)"
  } >"$state/admin.env"
  chmod 600 "$state/admin.env"
  set -a; . "$state/admin.env"; set +a
  # The pooler presents the server's own certificate, for the same name.
  mkdir -p "$state/tls"
  cp "$(value ORVO_TEST_PG_DATA)/tls/server.crt" "$(value ORVO_TEST_PG_DATA)/tls/server.key" "$state/tls/"
  cp "$PGSSLROOTCERT" "$state/tls/server-root.crt"
  export ORVO_MAIN_DB=orvo ORVO_PUBLIC_HOST=localhost ORVO_PUBLIC_PORT=$pooler_port
  export ORVO_SSLROOTCERT=$state/tls/server-root.crt ORVO_POOLER_TLS_DIR=$state/tls
  export ORVO_ENV_GROUP=${ORVO_ENV_GROUP:-$(id -gn)}
  local server=$src/deploy/orvo-server password
  "$server" setup till_one "$state/env.release" >/dev/null
  "$server" add-business shop >/dev/null
  password=$(python3 -c 'import secrets; print(secrets.token_urlsafe(12))')
  printf '%s\n' "$password" | "$server" add-user shop ann >/dev/null
  echo "ann $password" >"$state/user"
  chmod 600 "$state/user"
  "$server" pooler-config "$state/pooler" >/dev/null
  sed -e 's/^listen_addr = \*$/listen_addr = 127.0.0.1,::1/' \
    -e "/^\\[pgbouncer\\]\$/a unix_socket_dir =\\npidfile = $state/pooler/pid\\nlogfile = $state/pooler/log" \
    "$state/pooler/pgbouncer.ini" >"$state/pooler/loopback.ini"
  if [ "$(id -u)" -eq 0 ]; then
    chown -R postgres "$state/pooler" "$state/tls"
    chmod 755 "$state"
    local dir=$state
    while [ "$dir" != "/" ]; do chmod o+x "$dir"; dir=$(dirname "$dir"); done
  fi
  echo "$pooler_port" >"$state/pooler/port"
  # A port free when picked may be another program's by now (the set-up takes
  # seconds): a new one then, in the pooler's files and the installation's.
  local status
  for _ in 1 2 3 4 5; do
    status=0
    start_pooler "$state" || status=$?
    [ $status -eq 2 ] || return $status
    pooler_port=$(free_port)
    sed -i "s/^listen_port = .*/listen_port = $pooler_port/" "$state/pooler/loopback.ini"
    sed -i "s/^DB_PORT=.*/DB_PORT=$pooler_port/" "$state/env.release"
    echo "$pooler_port" >"$state/pooler/port"
  done
  return 1
}

# start_pooler STATE_DIR: the pooler up on its port; 2 when another program
# holds that port on one of the two addresses (PgBouncer starts when it binds
# either, and something else answering there is no sign of it being up).
start_pooler() {
  local state=$1 port log=$1/pooler/log
  port=$(cat "$state/pooler/port")
  [ ! -f "$log" ] || mv "$log" "$log.before"
  as_postgres "$(command -v pgbouncer || echo /usr/sbin/pgbouncer)" -d -q "$state/pooler/loopback.ini" || return 1
  # Its log says "process up" once it has bound what it could.
  for _ in $(seq 1 100); do grep -q "process up\|cannot listen on" "$log" 2>/dev/null && break; sleep 0.1; done
  if grep -q "cannot listen on" "$log" 2>/dev/null; then
    stop_pooler "$state" || true
    return 2
  fi
  if grep -q "process up" "$log" 2>/dev/null; then
    for _ in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0; sleep 0.1; done
  fi
  echo "deployed_server.sh: the pooler did not start" >&2
  cat "$log" >&2 || true
  return 1
}

stop_pooler() {
  local state=$1 pid
  pid=$(cat "$state/pooler/pid" 2>/dev/null) || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

case "$cmd" in
  start) start "${2:?source folder}" "${3:?state folder}" ;;
  stop) stop "${2:?state folder}" ;;
  stop-pooler) stop_pooler "${2:?state folder}" ;;
  start-pooler) start_pooler "${2:?state folder}" ;;
  *) echo "usage: $0 start SOURCE_DIR STATE_DIR | stop STATE_DIR | stop-pooler STATE_DIR | start-pooler STATE_DIR" >&2; exit 2 ;;
esac
