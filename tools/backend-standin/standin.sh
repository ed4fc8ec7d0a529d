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
#   standin.sh account STATE_DIR EMAIL USERNAME [COMPANY]
#                                                make or update a confirmed account of the running one,
#                                                the password read from standard input; COMPANY (the
#                                                business's account database) lets it publish for it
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

# account EMAIL USERNAME [COMPANY], password on standard input: made through
# the admin API with the service-role key, or given the new password when it
# exists. Its id is kept in STATE_DIR/accounts, as the admin API looks accounts
# up by id. COMPANY goes into the account's app metadata, which only the
# service key writes: the backend's membership of that company follows it.
account() {
  local email=$1 username=$2 company=${3:-} password
  IFS= read -r password
  running && [ -f "$state/env" ] || { echo "standin.sh: no stand-in runs in $state" >&2; exit 1; }
  mkdir -p "$state/accounts"
  ACCOUNT_PASSWORD=$password ACCOUNT_COMPANY=$company STANDIN_ENV="$state/env" ACCOUNT_FILE="$state/accounts/$email" python3 - "$email" "$username" <<'PY'
import json, os, sys, urllib.error, urllib.request
email, username = sys.argv[1], sys.argv[2]
password = os.environ["ACCOUNT_PASSWORD"]
company = os.environ.get("ACCOUNT_COMPANY", "")
provisioned = {"app_metadata": {"company_id": company}} if company else {}
env = dict(line.rstrip("\n").split("=", 1) for line in open(os.environ["STANDIN_ENV"]) if "=" in line)
key = env["SUPABASE_SERVICE_ROLE_KEY"]
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))  # loopback, never a proxy

def call(method, path, body):
    request = urllib.request.Request(env["SUPABASE_URL"] + "/auth/v1/admin/users" + path, method=method,
                                     data=json.dumps(body).encode(),
                                     headers={"apikey": key, "Authorization": "Bearer " + key,
                                              "Content-Type": "application/json"})
    try:
        with opener.open(request, timeout=30) as answer:
            return answer.status, json.load(answer)
    except urllib.error.HTTPError as error:
        return error.code, json.loads(error.read() or b"{}")

id_file = os.environ["ACCOUNT_FILE"]
status = 404
if os.path.exists(id_file):
    status, user = call("PUT", "/" + open(id_file).read().strip(), dict({"password": password}, **provisioned))
if status == 404:
    status, user = call("POST", "", dict({"email": email, "password": password, "email_confirm": True,
                                          "user_metadata": {"username": username}}, **provisioned))
if status != 200:
    sys.exit("standin.sh: account %s not made: %s" % (email, user.get("msg") or user.get("error_code") or status))
with open(id_file, "w") as out:
    out.write(user["id"] + "\n")
PY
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
    # The development cluster PG_ENV names, never a test cluster the caller's
    # environment names: its accounts would land in that cluster's database.
    unset ORVO_TEST_PG_HOST ORVO_TEST_PG_PORT ORVO_TEST_PG_USER ORVO_TEST_PG_PASSWORD ORVO_TEST_PG_SSLROOTCERT
    launch "${3:?binary}" "${4:?pg env}" orvo_backend --jwt-secret-file "$state/jwt_secret"
    ;;
  account) account "${3:?email}" "${4:?user name}" "${5:-}" ;;
  *) echo "usage: $0 start|stop|ensure|release|dev|account STATE_DIR [BINARY PG_ENV | EMAIL USERNAME [COMPANY]]" >&2; exit 2 ;;
esac
