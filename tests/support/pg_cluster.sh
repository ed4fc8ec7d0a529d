#!/usr/bin/env bash
# PostgreSQL 15 clusters on loopback with TLS (a self-signed certificate for
# localhost made with the cluster), on 127.0.0.1 and ::1 where the machine has
# it, so a test can sign in from two client addresses. Clients find a cluster through
# STATE_DIR/env (ORVO_TEST_PG_* lines) and verify it with STATE_DIR/root.crt.
#
#   pg_cluster.sh start STATE_DIR    start a throw-away cluster, write STATE_DIR/env
#   pg_cluster.sh stop STATE_DIR     stop it and remove its files
#   pg_cluster.sh ensure STATE_DIR   start one unless ORVO_TEST_PG_HOST is set or one runs
#   pg_cluster.sh release STATE_DIR  stop the cluster only when `ensure` started it
#   pg_cluster.sh dev STATE_DIR      a lasting cluster kept in STATE_DIR/data:
#                                    made on first use, started again later
#
# ORVO_PG_MAX_CONNECTIONS sets a throw-away cluster's max_connections (300).
set -euo pipefail

cmd=${1:?command}
state=$(realpath -m "${2:?state folder}")
pgbin=/usr/lib/postgresql/15/bin

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

env_value() { sed -n "s/^$1=//p" "$state/env" 2>/dev/null; }

running() {
  local data
  data=$(env_value ORVO_TEST_PG_DATA)
  [ -n "$data" ] && as_pg "$pgbin/pg_ctl" -D "$data/db" status >/dev/null 2>&1
}

# free_port, launch_on_free_port
. "$(dirname "${BASH_SOURCE[0]}")/pg_port.sh"

# A server running as the postgres user must be able to reach its data folder.
open_path_for_postgres() {
  [ "$(id -u)" -eq 0 ] || return 0
  local dir=$1
  while [ "$dir" != "/" ]; do chmod o+x "$dir"; dir=$(dirname "$dir"); done
}

# The password's SCRAM secret with few iterations: each client connection
# derives its key with as many rounds as the stored secret names, and at
# PostgreSQL's 4096 that was about half the processor time of a sanitised
# sync test, which connects for every pull. Only for throw-away test clusters
# (loopback, a random password, removed at stop); the lasting one keeps 4096.
scram_secret() {
  python3 - "$1" <<'PY'
import base64, hashlib, hmac, os, sys
password, iterations, salt = sys.argv[1].encode(), 16, os.urandom(16)
salted = hashlib.pbkdf2_hmac("sha256", password, salt, iterations)
client = hmac.new(salted, b"Client Key", hashlib.sha256).digest()
server = hmac.new(salted, b"Server Key", hashlib.sha256).digest()
b64 = lambda b: base64.b64encode(b).decode()
print(f"SCRAM-SHA-256${iterations}:{b64(salt)}${b64(hashlib.sha256(client).digest())}:{b64(server)}")
PY
}

# Every connection proves its password, the socket's too: a local account
# that reaches the socket is not trusted for being local.
hba() {
  printf '%s\n' "local all all scram-sha-256" "hostssl all all 127.0.0.1/32 scram-sha-256" \
    "hostssl all all ::1/128 scram-sha-256"
}

# A lasting cluster made before those rules gets them: the same hba (a
# running server reloads it) and the private socket folder.
harden_existing() {
  local data
  data=$(env_value ORVO_TEST_PG_DATA)
  [ -n "$data" ] && [ -d "$data/db" ] || return 0
  if grep -q 'trust' "$data/db/pg_hba.conf" 2>/dev/null; then
    hba | as_pg tee "$data/db/pg_hba.conf" >/dev/null
    if running; then as_pg "$pgbin/pg_ctl" -D "$data/db" reload >/dev/null; fi
  fi
  as_pg chmod 700 "$data/run"
}

# Makes a cluster in $1 that will listen on port $2 and writes STATE_DIR/env;
# with a third argument "fast", the password's secret has few iterations.
create() {
  local data=$1 port=$2 password
  mkdir -p "$data/db" "$data/tls" "$data/run"
  # The socket's folder is the server owner's alone: no other local account
  # reaches the socket, whatever it may try.
  chmod 700 "$data/run"
  password=$(openssl rand -hex 16)
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj /CN=localhost \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1" \
    -keyout "$data/tls/server.key" -out "$data/tls/server.crt" >/dev/null 2>&1
  chmod 600 "$data/tls/server.key"
  if [ "${3:-}" = fast ]; then
    scram_secret "$password" >"$data/pwfile"
  else
    printf '%s\n' "$password" >"$data/pwfile"
  fi
  chmod 600 "$data/pwfile"
  if [ "$(id -u)" -eq 0 ]; then chown -R postgres:postgres "$data"; fi

  as_pg "$pgbin/initdb" -D "$data/db" -U orvo_admin --pwfile="$data/pwfile" -E UTF8 --locale=C.UTF-8 \
    --auth-local=scram-sha-256 --auth-host=scram-sha-256 >"$data/initdb.log" 2>&1 || { cat "$data/initdb.log" >&2; exit 1; }
  rm -f "$data/pwfile"
  hba >"$data/db/pg_hba.conf"

  cp "$data/tls/server.crt" "$state/root.crt"
  chmod 644 "$state/root.crt"
  cat >"$state/env" <<EOF
ORVO_TEST_PG_HOST=localhost
ORVO_TEST_PG_PORT=$port
ORVO_TEST_PG_USER=orvo_admin
ORVO_TEST_PG_PASSWORD=$password
ORVO_TEST_PG_SSLROOTCERT=$state/root.crt
ORVO_TEST_PG_DATA=$data
EOF
  chmod 600 "$state/env"
}

try_launch() {
  local data port extra=$1
  data=$(env_value ORVO_TEST_PG_DATA)
  port=$(env_value ORVO_TEST_PG_PORT)
  as_pg "$pgbin/pg_ctl" -D "$data/db" -l "$data/server.log" -w -t 60 -o "\
-c listen_addresses=localhost,::1 -c port=$port -c unix_socket_directories=$data/run -c unix_socket_permissions=0700 \
-c ssl=on -c ssl_cert_file=$data/tls/server.crt -c ssl_key_file=$data/tls/server.key $extra" start >/dev/null
}

launch() {
  try_launch "$1" || { cat "$(env_value ORVO_TEST_PG_DATA)/server.log" >&2; exit 1; }
}

start() {
  mkdir -p "$state"
  local data
  data=$(mktemp -d /tmp/orvo-pg.XXXXXX)
  chmod 755 "$data"
  create "$data" "$(free_port)" fast
  launch_on_free_port "$(env_value ORVO_TEST_PG_DATA)" "$state/env" try_launch \
    "-c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=${ORVO_PG_MAX_CONNECTIONS:-300}"
}

dev() {
  mkdir -p "$state"
  [ "$(id -u)" -eq 0 ] || chmod 700 "$state"
  if [ ! -f "$state/env" ]; then
    mkdir -p "$state/data"
    open_path_for_postgres "$state/data"
    create "$state/data" "$(free_port)"
    # A new cluster's port is nobody's yet: it may move.
    launch_on_free_port "$(env_value ORVO_TEST_PG_DATA)" "$state/env" try_launch ""
    return
  fi
  harden_existing
  running || launch ""
}

stop() {
  local data
  data=$(env_value ORVO_TEST_PG_DATA)
  if [ -n "$data" ]; then
    as_pg "$pgbin/pg_ctl" -D "$data/db" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$data"
  fi
  rm -f "$state/env" "$state/root.crt" "$state/owned"
}

case "$cmd" in
  start) start ;;
  stop) stop ;;
  ensure)
    if [ -n "${ORVO_TEST_PG_HOST:-}" ] || running; then exit 0; fi
    start
    touch "$state/owned"
    ;;
  release)
    if [ -f "$state/owned" ]; then stop; fi
    ;;
  dev) dev ;;
  *) echo "usage: $0 start|stop|ensure|release|dev STATE_DIR" >&2; exit 2 ;;
esac
