#!/usr/bin/env bash
# A streaming replica of a cluster that pg_cluster.sh made (its STATE_DIR/env),
# on a port of its own on loopback, with the primary's certificate, so the
# same root verifies both. PostgreSQL's own replication: pg_basebackup, then
# the standby streams from the primary until it is promoted.
#
#   pg_replica.sh start PRIMARY_STATE STATE  make the replica (first time) or start it again
#   pg_replica.sh stop STATE [MODE]          stop it (fast unless told: immediate)
#   pg_replica.sh promote STATE              make it a primary, waiting until it takes writes
#   pg_replica.sh remove STATE               stop it and remove its files
#
# STATE/env holds the same ORVO_TEST_PG_* lines as the primary's, with the
# replica's port and data folder.
set -euo pipefail

cmd=${1:?command}
pgbin=/usr/lib/postgresql/15/bin

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

value_of() { sed -n "s/^$2=//p" "$1/env" 2>/dev/null; }

# free_port, launch_on_free_port
. "$(dirname "${BASH_SOURCE[0]}")/pg_port.sh"

try_launch() {
  local state=$1 data port
  data=$(value_of "$state" ORVO_TEST_PG_DATA)
  port=$(value_of "$state" ORVO_TEST_PG_PORT)
  as_pg "$pgbin/pg_ctl" -D "$data/db" -l "$data/server.log" -w -t 60 -o "\
-c listen_addresses=localhost,::1 -c port=$port -c unix_socket_directories=$data/run -c unix_socket_permissions=0700 \
-c ssl=on -c ssl_cert_file=$data/tls/server.crt -c ssl_key_file=$data/tls/server.key -c hot_standby=on" start >/dev/null
}

# A replica's port may move at any start: its users read it from STATE/env after each.
launch() {
  launch_on_free_port "$(value_of "$1" ORVO_TEST_PG_DATA)" "$1/env" try_launch "$1"
}

make_replica() {
  local primary=$1 state=$2 pdata pport user password data
  pdata=$(value_of "$primary" ORVO_TEST_PG_DATA)
  pport=$(value_of "$primary" ORVO_TEST_PG_PORT)
  user=$(value_of "$primary" ORVO_TEST_PG_USER)
  password=$(value_of "$primary" ORVO_TEST_PG_PASSWORD)
  [ -n "$pdata" ] || { echo "no primary in $primary" >&2; exit 1; }
  # The primary lets its administrator stream, over the socket and TLS alike.
  if ! grep -q '^local replication' "$pdata/db/pg_hba.conf"; then
    printf '%s\n' "local replication all scram-sha-256" "hostssl replication all 127.0.0.1/32 scram-sha-256" \
      "hostssl replication all ::1/128 scram-sha-256" | as_pg tee -a "$pdata/db/pg_hba.conf" >/dev/null
    as_pg "$pgbin/pg_ctl" -D "$pdata/db" reload >/dev/null
  fi
  mkdir -p "$state"
  data=$(mktemp -d /tmp/orvo-pg.XXXXXX)
  chmod 755 "$data"
  mkdir -p "$data/run" "$data/tls"
  chmod 700 "$data/run"
  cp "$pdata/tls/server.crt" "$pdata/tls/server.key" "$data/tls/"
  chmod 600 "$data/tls/server.key"
  if [ "$(id -u)" -eq 0 ]; then chown -R postgres:postgres "$data"; fi
  # -R writes the standby signal and primary_conninfo (the password included,
  # in the replica's own private folder).
  as_pg env PGPASSWORD="$password" "$pgbin/pg_basebackup" -h "$pdata/run" -p "$pport" -U "$user" \
    -D "$data/db" -R -X stream --checkpoint=fast >"$data/basebackup.log" 2>&1 ||
    { cat "$data/basebackup.log" >&2; exit 1; }
  sed -e "s/^ORVO_TEST_PG_PORT=.*/ORVO_TEST_PG_PORT=$(free_port)/" -e "s#^ORVO_TEST_PG_DATA=.*#ORVO_TEST_PG_DATA=$data#" \
    "$primary/env" >"$state/env"
  chmod 600 "$state/env"
}

case "$cmd" in
  start)
    primary=$(realpath -m "${2:?primary state folder}")
    state=$(realpath -m "${3:?state folder}")
    [ -f "$state/env" ] || make_replica "$primary" "$state"
    launch "$state"
    ;;
  stop)
    state=$(realpath -m "${2:?state folder}")
    as_pg "$pgbin/pg_ctl" -D "$(value_of "$state" ORVO_TEST_PG_DATA)/db" -m "${3:-fast}" -w stop >/dev/null
    ;;
  promote)
    state=$(realpath -m "${2:?state folder}")
    as_pg "$pgbin/pg_ctl" -D "$(value_of "$state" ORVO_TEST_PG_DATA)/db" -w -t 60 promote >/dev/null
    ;;
  remove)
    state=$(realpath -m "${2:?state folder}")
    data=$(value_of "$state" ORVO_TEST_PG_DATA)
    if [ -n "$data" ]; then
      as_pg "$pgbin/pg_ctl" -D "$data/db" -m fast -w stop >/dev/null 2>&1 || true
      rm -rf "$data"
    fi
    rm -f "$state/env"
    ;;
  *) echo "usage: $0 start PRIMARY_STATE STATE | stop STATE [MODE] | promote STATE | remove STATE" >&2; exit 2 ;;
esac
