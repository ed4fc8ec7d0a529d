#!/usr/bin/env bash
# scripts/add-user on a brand-new home: the development server it makes is the
# administrator's (deploy/orvo-server's set-up, the demo business, PgBouncer on
# pooler-config's files), its users sign in and push through that pooler with
# the rights the command gives, and a second start or a reset keeps the
# business's rows.
#
#   dev_server_test.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR
set -euo pipefail
src=${1:?source folder}
build=${2:?build folder}
scratch=${3:?scratch folder}
mkdir -p "$scratch"
work=$(mktemp -d "$scratch/run.XXXXXX")
export XDG_DATA_HOME=$work/data ORVO_DEV_BUILD=$build
dev=$XDG_DATA_HOME/orvo-dev
pgbin=/usr/lib/postgresql/15/bin
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
stop_pid() {  # the process in a pid file, and waits for it to end
  local pid
  [ -s "$1" ] || return 0
  pid=$(cat "$1")
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
}
cleanup() {
  stop_pid "$dev/pooler/pid"
  stop_pid "$dev/standin/pid"
  [ -d "$dev/pg/data/db" ] && as_pg "$pgbin/pg_ctl" -D "$dev/pg/data/db" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # label, expected, actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: expected [$2], got [$3]" >&2; failures=$((failures + 1)); fi
}
q() { psql -X -tA -v ON_ERROR_STOP=1 "$@"; }

"$src/scripts/add-user" --for-run demo >"$work/first"
check "the demo account is made on a new home" 1 "$(grep -c 'The demo account was made' "$work/first")"
password=$(cat "$dev/pg/demo_password")
env_value() { sed -n "s/^$1=//p" "$dev/server/installation.env"; }
cluster() { sed -n "s/^$1=//p" "$dev/pg/env"; }
admin() {
  PGHOST=localhost PGPORT=$(cluster ORVO_TEST_PG_PORT) PGUSER=$(cluster ORVO_TEST_PG_USER) \
    PGPASSWORD=$(cluster ORVO_TEST_PG_PASSWORD) PGSSLMODE=verify-full PGSSLROOTCERT=$(cluster ORVO_TEST_PG_SSLROOTCERT) q "$@"
}
# The demo's hosted account is kept by the development cluster, whatever test
# cluster the caller's environment names (a second home's demo account would
# otherwise meet the first one's there).
check "the demo's hosted account is kept by the development cluster" 1 \
  "$(admin -d orvo_backend -c "SELECT count(*) FROM auth.users WHERE email = 'demo@orvo.local'" 2>&1)"
# Through the pooler, verifying it as installations do. Its port is read at
# each call, as scripts/run reads it at each start: a start after the pooler
# was stopped takes a new one when another program took the kept one.
pooled() {  # role, password, database, SQL
  PGHOST=$(env_value DB_HOST) PGPORT=$(cat "$dev/pooler/port") PGUSER=$1 PGPASSWORD=$2 PGSSLMODE=verify-full \
    PGSSLROOTCERT=$(env_value DB_SSLROOTCERT) q -d "$3" -F ' ' -c "$4"
}
check "the installation's env file is the command's, for the pooler" "640 orvo_login verify-full" \
  "$(stat -c %a "$dev/server/installation.env") $(env_value DB_USERNAME) $(env_value DB_SSLMODE)"
check "the pooler runs on the files pooler-config wrote" 1 "$(grep -c '^pool_mode = transaction$' "$dev/pooler/loopback.ini")"

# The sign-in as the program does it, through the pooler.
sign_in() {  # password: prints the business's database, its user's role and password
  local params form rounds salt length proof
  params=$(pooled "$(env_value DB_USERNAME)" "$(env_value DB_PASSWORD)" orvo \
    "SELECT form, iterations, salt, hash_bytes FROM orvo_sign_in_params('real_demo')")
  read -r form rounds salt length <<<"$params"
  proof=$(python3 -c 'import base64, hashlib, sys
print(base64.b64encode(hashlib.pbkdf2_hmac("sha256", sys.argv[4].encode(), base64.b64decode(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]))).decode())' \
    "$salt" "$rounds" "$length" "$1")
  pooled "$(env_value DB_USERNAME)" "$(env_value DB_PASSWORD)" orvo \
    "SELECT db_name, account_role, account_password FROM orvo_sign_in('real_demo', '$proof')"
}
read -r db role role_password <<<"$(sign_in "$password")"
check "the demo account signs in to the demo business through the pooler" real_user_demo_db "$db"
check "the demo user has a role of his own, not the business's" "t" \
  "$(admin -d orvo -c "SELECT '$role' LIKE 'orvo_user_%' AND NOT pg_has_role('$role', 'orvo_account_user_demo', 'USAGE')")"
# What a push does: its batch table and a row, as the user through the pooler.
check "the user pushes a batch through the pooler with his own rights" 0 \
  "$(pooled "$role" "$role_password" "$db" "BEGIN; CREATE TEMP TABLE sync_push_batch ON COMMIT DROP AS SELECT id, name FROM contacts WITH NO DATA;
    INSERT INTO contacts (id, name) VALUES ('0f6f3c1e-6d1a-4c5e-9a43-3c2b1a000002', 'Rana'); COMMIT" >/dev/null; echo $?)"
check "the user makes no table" 1 \
  "$(pooled "$role" "$role_password" "$db" "CREATE TABLE made_by_demo (id INT)" 2>&1 | grep -c 'permission denied')"
check "the business's database has the command's limit" 4 \
  "$(admin -d postgres -c "SELECT datconnlimit FROM pg_database WHERE datname = 'real_user_demo_db'")"
check "the business's tables belong to its role" "t 0" \
  "$(admin -d real_user_demo_db -F ' ' -c "SELECT count(*) > 20, count(*) FILTER (WHERE tableowner <> 'orvo_account_user_demo') FROM pg_tables WHERE schemaname = 'public'")"

# A second start keeps the password and the rows; the pooler, gone meanwhile, starts again.
stop_pid "$dev/pooler/pid"
"$src/scripts/add-user" --for-run demo >"$work/second"
check "a second start keeps the password" "$password" "$(sed -n 's/.*password: \([^ ]*\) .*/\1/p' "$work/second")"
read -r db role role_password <<<"$(sign_in "$password")"
check "a second start keeps the business's rows, through the pooler started again" 1 \
  "$(pooled "$role" "$role_password" "$db" "SELECT count(*) FROM contacts")"

# A colleague shares the business; a reset gives the demo account a new password.
"$src/scripts/add-user" rana >"$work/rana"
check "a colleague is a user of the demo business" real_user_demo_db \
  "$(admin -d orvo -c "SELECT db_name FROM users WHERE username = 'real_rana'")"
"$src/scripts/add-user" --for-run --reset demo >"$work/reset"
new_password=$(cat "$dev/pg/demo_password")
check "a reset says so and keeps the new password" "1 t" \
  "$(grep -c 'given a new password' "$work/reset") $([ "$new_password" != "$password" ] && echo t)"
check "the old password no longer signs in" "" "$(sign_in "$password" 2>/dev/null | tr -d ' ')"
read -r db role role_password <<<"$(sign_in "$new_password")"
check "the new password signs in and the rows stay" "real_user_demo_db 1" \
  "$db $(pooled "$role" "$role_password" "$db" "SELECT count(*) FROM contacts")"

[ $failures -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
