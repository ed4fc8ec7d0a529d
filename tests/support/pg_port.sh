# Sourced by pg_cluster.sh and pg_replica.sh, which define `as_pg` and `pgbin`;
# pgbouncer_front.sh takes `free_port` only.

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# launch_on_free_port DATA ENV_FILE START_COMMAND...
# The port ENV_FILE names was free when it was picked, but the server binds it
# only later (after initdb or a base backup, or at a start again): another
# process may have taken it in between, so a bind failure moves to a new port,
# written to ENV_FILE. The server starts when it binds one of its two
# addresses, so a port another listener holds on the other one counts as taken
# too: a client reaching that address would talk to the other program.
launch_on_free_port() {
  local data=$1 env_file=$2 attempt log_start
  shift 2
  for attempt in 1 2 3 4 5; do
    log_start=$(($(stat -c %s "$data/server.log" 2>/dev/null || echo 0) + 1))
    if "$@"; then
      tail -c "+$log_start" "$data/server.log" | grep -q "could not bind" || return 0
      as_pg "$pgbin/pg_ctl" -D "$data/db" -m fast -w stop >/dev/null
    fi
    tail -c "+$log_start" "$data/server.log" | grep -q "could not bind" || break
    sed -i "s/^ORVO_TEST_PG_PORT=.*/ORVO_TEST_PG_PORT=$(free_port)/" "$env_file"
  done
  cat "$data/server.log" >&2
  exit 1
}
