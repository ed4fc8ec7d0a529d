#!/usr/bin/env bash
# Runs the backend stand-in beside a PostgreSQL cluster. The cluster comes from
# ORVO_TEST_PG_* variables, else from PG_ENV (the file pg_cluster.sh writes).
# Clients find the stand-in through STATE_DIR/env (SUPABASE_URL,
# SUPABASE_ANON_KEY, SUPABASE_SERVICE_ROLE_KEY).
#
#   standin.sh start STATE_DIR BINARY PG_ENV     start one, write STATE_DIR/env
#   standin.sh stop STATE_DIR                    stop it
#   standin.sh ensure STATE_DIR BINARY PG_ENV    start one unless ORVO_TEST_STANDIN_ENV is set or one runs
#   standin.sh release STATE_DIR                 stop it only when `ensure` started it
#   standin.sh dev STATE_DIR BINARY PG_ENV       a lasting one (database orvo_backend, signing secret kept)
set -euo pipefail

cmd=${1:?command}
state=$(realpath -m "${2:?state folder}")

running() {
  [ -f "$state/pid" ] && kill -0 "$(cat "$state/pid")" 2>/dev/null
}

pg_value() {
  local key=$1 file=$2
  if [ -n "${!key:-}" ]; then printf '%s' "${!key}"; else sed -n "s/^$key=//p" "$file"; fi
}

# start BINARY PG_ENV DATABASE [extra arguments]
launch() {
  local binary=$1 pg_env=$2 database=$3
  shift 3
  mkdir -p "$state"
  chmod 700 "$state"
  rm -f "$state/env" "$state/log"
  local conninfo
  conninfo="host=$(pg_value ORVO_TEST_PG_HOST "$pg_env") port=$(pg_value ORVO_TEST_PG_PORT "$pg_env")"
  conninfo+=" user=$(pg_value ORVO_TEST_PG_USER "$pg_env") sslmode=verify-full"
  conninfo+=" sslrootcert=$(pg_value ORVO_TEST_PG_SSLROOTCERT "$pg_env")"
  # The password travels in the environment, not on the command line.
  PGPASSWORD=$(pg_value ORVO_TEST_PG_PASSWORD "$pg_env") setsid "$binary" --pg "$conninfo" --database "$database" \
    --env-file "$state/env" "$@" >"$state/log" 2>&1 </dev/null &
  echo $! >"$state/pid"
  local waited=0
  until grep -q '^READY ' "$state/log" 2>/dev/null; do
    if ! running || [ $waited -ge 600 ]; then
      cat "$state/log" >&2
      exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
}

stop() {
  if running; then
    local pid
    pid=$(cat "$state/pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$state/pid" "$state/env" "$state/owned"
}

case "$cmd" in
  start) launch "${3:?binary}" "${4:?pg env}" "standin_$(date +%s)_$$" ;;
  stop) stop ;;
  ensure)
    if [ -n "${ORVO_TEST_STANDIN_ENV:-}" ] || running; then exit 0; fi
    launch "${3:?binary}" "${4:?pg env}" "standin_$(date +%s)_$$"
    touch "$state/owned"
    ;;
  release)
    if [ -f "$state/owned" ]; then stop; fi
    ;;
  dev)
    running && [ -f "$state/env" ] && exit 0
    mkdir -p "$state"
    chmod 700 "$state"
    [ -f "$state/jwt_secret" ] || (umask 077; openssl rand -hex 32 >"$state/jwt_secret")
    launch "${3:?binary}" "${4:?pg env}" orvo_backend --jwt-secret-file "$state/jwt_secret"
    ;;
  *) echo "usage: $0 start|stop|ensure|release|dev STATE_DIR [BINARY PG_ENV]" >&2; exit 2 ;;
esac
