#!/usr/bin/env bash
# deploy/orvo-server against a throw-away PostgreSQL 15 cluster: the set-up, a
# business with its schema made as its owner, its users, the sign-in as an
# installation does it, what a user's session starts with and may do, the
# upgrade run again, the pooler's files and the connection budget's refusal.
#
#   deploy_command_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
src=${1:?source folder}
scratch=${2:?scratch folder}
mkdir -p "$scratch"
work=$(mktemp -d "$scratch/run.XXXXXX")
cluster="$work/pg"
cleanup() { "$src/tests/support/pg_cluster.sh" stop "$cluster" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
"$src/tests/support/pg_cluster.sh" start "$cluster" >/dev/null
value() { sed -n "s/^$1=//p" "$cluster/env"; }
export PGHOST=localhost PGPORT=$(value ORVO_TEST_PG_PORT) PGUSER=$(value ORVO_TEST_PG_USER)
export PGPASSWORD=$(value ORVO_TEST_PG_PASSWORD) PGSSLMODE=verify-full PGSSLROOTCERT=$(value ORVO_TEST_PG_SSLROOTCERT)
export ORVO_MAIN_DB=orvo_main ORVO_PUBLIC_PORT=$PGPORT ORVO_SSLROOTCERT=$PGSSLROOTCERT
export ORVO_ENV_GROUP=$(id -gn)
admin_pw=$PGPASSWORD
failures=0
check() {  # label, expected, actual
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: expected [$2], got [$3]" >&2; failures=$((failures + 1)); fi
}
q() { psql -X -tA -v ON_ERROR_STOP=1 "$@"; }

# Every program the set-up starts writes down its command line first (what
# any local user reads in /proc/PID/cmdline while it runs): no secret the
# set-up makes may be on one. The shell's own printf and echo start nothing.
seen=$work/command-lines
mkdir -p "$work/recorders"
for program in psql python3 mktemp chmod chgrp chown mv cat getent groupadd id find sort sed mkdir dirname; do
  real=$(command -v "$program") || continue
  printf '#!/bin/sh\nprintf "%%s\\n" "%s $*" >>"%s"\nexec "%s" "$@"\n' "$program" "$seen" "$real" >"$work/recorders/$program"
  chmod 755 "$work/recorders/$program"
done
orvo_server() { PATH="$work/recorders:$PATH" "$src/deploy/orvo-server" "$@"; }

# An env file left readable by everyone is made private to the users' group.
printf 'old\n' >"$work/env"
chmod 644 "$work/env"
orvo_server setup till_one "$work/env" >/dev/null
check "the env file is the users' group's alone" "640 $ORVO_ENV_GROUP" "$(stat -c '%a %G' "$work/env")"
check "a business is refused whole while the schema tool is missing" "1 0" \
  "$(ORVO_ACCOUNT_SCHEMA=$work/no-such-tool orvo_server add-business early 2>&1 | grep -c 'nothing was changed') $(q -d postgres -c "SELECT count(*) FROM pg_database WHERE datname = 'real_early_db'")"
orvo_server add-business acme >/dev/null
echo 'alice-password-1' | orvo_server add-user acme alice >/dev/null
orvo_server add-user acme bob </dev/null >"$work/bob"
check "a user without a given password is told the one made" 1 "$(grep -c '^user bob of acme: password ' "$work/bob")"
check "a second user of one name is refused" 1 \
  "$(echo 'x-password-2' | orvo_server add-user acme bob 2>&1 >/dev/null | grep -c 'user bob exists')"
# A forgotten password is replaced: the stored hash changes, the user's role stays.
bob_before=$(q -d orvo_main -F ' ' -c "SELECT u.password_hash, r.role_name FROM users u JOIN user_roles r USING (username) WHERE username = 'real_bob'")
echo 'bob-password-2' | orvo_server set-password acme bob >/dev/null
check "a new password changes the stored hash alone" "f t" \
  "$(q -d orvo_main -F ' ' -c "SELECT u.password_hash = '${bob_before% *}', r.role_name = '${bob_before#* }' FROM users u JOIN user_roles r USING (username) WHERE username = 'real_bob'")"
check "a new password for a user the business lacks is refused" 1 \
  "$(echo 'x-password-3' | orvo_server set-password acme carol 2>&1 >/dev/null | grep -c 'no user carol of acme')"

env_value() { sed -n "s/^$1=//p" "$work/env"; }
check "the env file names the main database" orvo_main "$(env_value DB_NAME)"
check "the env file verifies the server's name" verify-full "$(env_value DB_SSLMODE)"

# The sign-in as the installation's role: the form of the stored hash, the
# proof derived from the typed password, the user's own role handed back.
export PGUSER=$(env_value DB_USERNAME) PGPASSWORD=$(env_value DB_PASSWORD)
params=$(q -d orvo_main -F ' ' -c "SELECT form, iterations, salt, hash_bytes FROM orvo_sign_in_params('real_alice')")
read -r form rounds salt length <<<"$params"
check "the stored hash is the PBKDF2 form" pbkdf2_sha256 "$form"
proof=$(python3 -c 'import base64, hashlib, sys
print(base64.b64encode(hashlib.pbkdf2_hmac("sha256", b"alice-password-1", base64.b64decode(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]))).decode())' \
  "$salt" "$rounds" "$length")
answer=$(q -d orvo_main -F ' ' -c "SELECT db_name, account_role, account_password FROM orvo_sign_in('real_alice', '$proof')")
read -r db role password <<<"$answer"
check "the sign-in names the business's database" real_acme_db "$db"
check "the installation's role reaches no account database" 1 \
  "$(q -d real_acme_db -c 'SELECT 1' 2>&1 | grep -c 'permission denied')"

# The user's own session: her own role with the database's defaults the
# program relies on, writing the business's rows and making nothing.
export PGUSER=$role PGPASSWORD=$password
session=$(q -d real_acme_db -F ' ' -c "SELECT current_user = '$role', current_user <> 'orvo_account_acme', current_setting('TimeZone'), current_setting('DateStyle') = 'ISO, MDY', current_setting('statement_timeout')")
check "a user's session is her own and starts as the program needs" "t t UTC t 10min" "$session"
q -d real_acme_db -c "INSERT INTO contacts (id, name) VALUES ('0f6f3c1e-6d1a-4c5e-9a43-3c2b1a000001', 'Rana')" >/dev/null
check "a user writes the business's rows" 1 "$(q -d real_acme_db -c "SELECT count(*) FROM contacts")"
check "a user makes no table" 1 "$(q -d real_acme_db -c "CREATE TABLE made_by_alice (id INT)" 2>&1 | grep -c 'permission denied')"
check "the maintenance databases admit no client role" 1 "$(q -d postgres -c 'SELECT 1' 2>&1 | grep -c 'permission denied')"

export PGUSER=$(value ORVO_TEST_PG_USER) PGPASSWORD=$admin_pw
check "the schema the administrator's step made belongs to the business" "t 0" \
  "$(q -d real_acme_db -F ' ' -c "SELECT count(*) > 20, count(*) FILTER (WHERE tableowner <> 'orvo_account_acme') FROM pg_tables WHERE schemaname = 'public'")"
check "the business's users share its database's limit" 4 \
  "$(q -d postgres -c "SELECT datconnlimit FROM pg_database WHERE datname = 'real_acme_db'")"
check "each user holds fewer sessions than his business" "3 3" \
  "$(q -d orvo_main -c "SELECT string_agg(r.rolconnlimit::text, ' ') FROM user_roles u JOIN pg_roles r ON r.rolname = u.role_name")"

# Functions an older set-up made with its owner's rights and a search path
# that searched a caller's temporary tables first.
q -d orvo_main -c "ALTER FUNCTION orvo_sign_in(TEXT, TEXT) SET search_path = pg_catalog, public" >/dev/null
q -d real_acme_db -c "ALTER FUNCTION public.orvo_pooler_lookup(TEXT) SET search_path = pg_catalog" >/dev/null
# Run again, the upgrade changes nothing that works.
orvo_server upgrade >/dev/null
orvo_server upgrade >/dev/null
unsafe_definers() {
  q -d "$1" -c "SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE p.prosecdef
    AND n.nspname NOT LIKE 'pg\_%' AND NOT EXISTS (SELECT 1 FROM unnest(p.proconfig) c WHERE c ~ '^search_path=.*pg_temp\$')"
}
check "an upgrade leaves no function of the owner's rights searching temporary tables first" "0 0" \
  "$(unsafe_definers orvo_main) $(unsafe_definers real_acme_db)"
check "an upgrade keeps the users" 2 "$(q -d orvo_main -c "SELECT count(*) FROM users")"
check "an upgrade keeps the business's rows" 1 "$(q -d real_acme_db -c "SELECT count(*) FROM contacts")"

# The pooler's files as written, with the cluster's certificate where the
# administrator puts the server's.
mkdir -p "$work/tls"
cp "$(value ORVO_TEST_PG_DATA)/tls/server.crt" "$(value ORVO_TEST_PG_DATA)/tls/server.key" "$work/tls/"
cp "$PGSSLROOTCERT" "$work/tls/server-root.crt"
pooler_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
ORVO_PUBLIC_PORT=$pooler_port ORVO_POOLER_TLS_DIR=$work/tls orvo_server pooler-config "$work/pooler" >/dev/null
check "the pooler pools transactions" 1 "$(grep -c '^pool_mode = transaction$' "$work/pooler/pgbouncer.ini")"
check "the pooler's files are readable by the pooler only" "640 600" "$(stat -c %a "$work/pooler/pgbouncer.ini" "$work/pooler/userlist.txt" | tr '\n' ' ' | sed 's/ $//')"
if [ "$(id -u)" -eq 0 ]; then
  check "the pooler's files belong to the user PgBouncer runs as" "postgres postgres" \
    "$(stat -c %U "$work/pooler/pgbouncer.ini" "$work/pooler/userlist.txt" | tr '\n' ' ' | sed 's/ $//')"
fi
check "a business's devices share one pool" 1 \
  "$(grep -c '^real_acme_db = .* user=orvo_account_acme_pool ' "$work/pooler/pgbouncer.ini")"
check "a server connection keeps nothing of one user for the next" "2" \
  "$(grep -c '^server_reset_query = DISCARD ALL$\|^server_reset_query_always = 1$' "$work/pooler/pgbouncer.ini")"
# Run again over files an earlier set-up left open to everyone.
chmod 644 "$work/pooler/pgbouncer.ini" "$work/pooler/userlist.txt"
ORVO_PUBLIC_PORT=$pooler_port ORVO_POOLER_TLS_DIR=$work/tls orvo_server pooler-config "$work/pooler" >/dev/null
check "files made 0644 before are private again" "640 600" "$(stat -c %a "$work/pooler/pgbouncer.ini" "$work/pooler/userlist.txt" | tr '\n' ' ' | sed 's/ $//')"
check "the look-up role holds a session per database and pooler" 3 \
  "$(q -d postgres -c "SELECT rolconnlimit FROM pg_roles WHERE rolname = 'orvo_pooler'")"
check "the look-up reads only the program's roles" "0 1" \
  "$(q -d postgres -c "CREATE ROLE not_orvo LOGIN PASSWORD 'not-orvo-secret'" >/dev/null;
     q -d orvo_main -c "SELECT count(passwd) FROM orvo_pooler_lookup('not_orvo')") $(q -d orvo_main -c "SELECT count(passwd) FROM orvo_pooler_lookup('$role')")"

# Debian's PgBouncer runs those files, only held to the loopback and without
# a socket file: the installation's sign-in and the user's writes go through
# it in transaction mode, its look-up role finding the client roles' secrets.
bouncer=$(command -v pgbouncer || echo /usr/sbin/pgbouncer)
sed -e 's/^listen_addr = \*$/listen_addr = 127.0.0.1/' \
  -e "/^\\[pgbouncer\\]\$/a unix_socket_dir =\\npidfile = $work/pooler/pid\\nlogfile = $work/pooler/log" \
  "$work/pooler/pgbouncer.ini" >"$work/pooler/loopback.ini"
chmod 600 "$work/pooler/loopback.ini"
as_bouncer() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
if [ "$(id -u)" -eq 0 ]; then chown -R postgres "$work/pooler" "$work/tls"; chmod 755 "$work"; fi
as_bouncer "$bouncer" -d -q "$work/pooler/loopback.ini"
stop_bouncer() {
  [ -f "$work/pooler/pid" ] && kill "$(cat "$work/pooler/pid")" 2>/dev/null || true
  for _ in $(seq 1 50); do [ -f "$work/pooler/pid" ] && kill -0 "$(cat "$work/pooler/pid")" 2>/dev/null || break; sleep 0.1; done
}
trap 'stop_bouncer; cleanup' EXIT
for _ in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/$pooler_port") 2>/dev/null && break; sleep 0.1; done
pooled() {  # role, password, database, statement
  PGHOST=127.0.0.1 PGPORT=$pooler_port PGUSER=$1 PGPASSWORD=$2 PGSSLMODE=require q -q -d "$3" -c "$4"
}
# An attempt is begun and answered from one address: here the pooler's.
pooled "$(env_value DB_USERNAME)" "$(env_value DB_PASSWORD)" orvo_main "SELECT 1 FROM orvo_sign_in_params('real_alice')" >/dev/null
check "an installation's sign-in goes through the pooler" real_acme_db \
  "$(pooled "$(env_value DB_USERNAME)" "$(env_value DB_PASSWORD)" orvo_main "SELECT db_name FROM orvo_sign_in('real_alice', '$proof')")"
check "a user writes through the pooler in a transaction of its own" "2 UTC" \
  "$(pooled "$role" "$password" real_acme_db "INSERT INTO contacts (id, name) VALUES ('0f6f3c1e-6d1a-4c5e-9a43-3c2b1a000002', 'Omar');
     SELECT count(*) || ' ' || current_setting('TimeZone') FROM contacts")"
check "a wrong password is refused by the pooler" 1 \
  "$(pooled "$role" not-her-password real_acme_db "SELECT 1" 2>&1 | grep -c 'authentication failed')"
# A device's run is a new connection to the pooler: its key exchange uses the
# curve with fast arithmetic (PgBouncer's own choice, P-384, cost twice the
# processor time).
check "the pooler's key exchange is on P-256" 1 \
  "$(echo | timeout 10 openssl s_client -connect "127.0.0.1:$pooler_port" -starttls postgres -brief 2>&1 | grep -c 'Temp Key: ECDH, prime256v1')"
# Behind the pooler every installation has the pooler's address: another
# installation's many failures (past the address's free ones) hold back its
# own sign-ins only.
orvo_server add-installation till_two "$work/env_two" >/dev/null
guesses=()
for i in $(seq 1 55); do
  guesses+=(-c "SELECT 1 FROM orvo_sign_in_params('real_guess_$i')")
done
PGHOST=127.0.0.1 PGPORT=$pooler_port PGUSER=$(sed -n 's/^DB_USERNAME=//p' "$work/env_two") \
  PGPASSWORD=$(sed -n 's/^DB_PASSWORD=//p' "$work/env_two") PGSSLMODE=require q -q -d orvo_main "${guesses[@]}" >/dev/null
check "another installation's guesses behind the pooler are held back" waiting \
  "$(pooled "$(sed -n 's/^DB_USERNAME=//p' "$work/env_two")" "$(sed -n 's/^DB_PASSWORD=//p' "$work/env_two")" orvo_main \
     "SELECT form FROM orvo_sign_in_params('real_zoe')")"
check "an installation behind the same pooler signs in meanwhile" pbkdf2_sha256 \
  "$(pooled "$(env_value DB_USERNAME)" "$(env_value DB_PASSWORD)" orvo_main "SELECT form FROM orvo_sign_in_params('real_alice')")"

# A user's own rights suffice for a push: its batch goes through a temporary
# table dropped at commit.
check "a user's push makes its batch table through the pooler" 0 \
  "$(pooled "$role" "$password" real_acme_db "BEGIN; CREATE TEMP TABLE sync_push_batch ON COMMIT DROP AS SELECT id, name FROM contacts WITH NO DATA; COMMIT" >/dev/null 2>&1; echo $?)"

# One user cannot hold colleagues out. Three idle sessions of hers hold no
# server session; her transaction left open over a row is ended by the
# pooler within seconds, so a colleague's edit of that row goes through.
bob_answer=$(q -d orvo_main -F ' ' -c "SELECT role_name, role_password FROM user_roles WHERE username = 'real_bob'")
read -r bob_role bob_password <<<"$bob_answer"
idle=()
for _ in 1 2 3; do
  ( sleep 60 | PGHOST=127.0.0.1 PGPORT=$pooler_port PGUSER=$role PGPASSWORD=$password PGSSLMODE=require \
      psql -X -q -d real_acme_db >/dev/null 2>&1 ) &
  idle+=($!)
done
( { echo "BEGIN; UPDATE contacts SET name = 'held by alice' WHERE id = '0f6f3c1e-6d1a-4c5e-9a43-3c2b1a000002';"; sleep 60; } |
    PGHOST=127.0.0.1 PGPORT=$pooler_port PGUSER=$role PGPASSWORD=$password PGSSLMODE=require \
      psql -X -q -d real_acme_db >/dev/null 2>&1 ) &
holder=$!
# Her update holds the row once the server shows it waiting in her transaction.
for _ in $(seq 1 300); do
  [ "$(q -d real_acme_db -c "SELECT count(*) FROM pg_stat_activity WHERE state = 'idle in transaction' AND datname = 'real_acme_db'")" = 1 ] && break
  sleep 0.1
done
check "a colleague edits the row she held" "UPDATE 1" \
  "$(PGHOST=127.0.0.1 PGPORT=$pooler_port PGUSER=$bob_role PGPASSWORD=$bob_password PGSSLMODE=require \
       psql -X -d real_acme_db -c "UPDATE contacts SET name = 'Omar' WHERE id = '0f6f3c1e-6d1a-4c5e-9a43-3c2b1a000002'" 2>&1 | tail -n 1)"
kill "${idle[@]}" "$holder" 2>/dev/null || true

# Eight devices of the business at once, each in a transaction that lasts a
# while: they wait their turn in the business's pool of 4 instead of being
# refused for the database's limit.
busy=()
for i in 1 2 3 4 5 6 7 8; do
  if [ $((i % 2)) -eq 0 ]; then who=$role; pw=$password; else who=$bob_role; pw=$bob_password; fi
  ( PGHOST=127.0.0.1 PGPORT=$pooler_port PGUSER=$who PGPASSWORD=$pw PGSSLMODE=require \
      psql -X -tA -d real_acme_db -c "SELECT count(*) >= 0 FROM (SELECT pg_sleep(0.5)) s" >"$work/device_$i" 2>&1 ) &
  busy+=($!)
done
wait "${busy[@]}" || true
check "eight devices at once all get their turn" "t t t t t t t t" "$(cat "$work"/device_? | tr '\n' ' ' | sed 's/ $//')"

# A typo of her own, after others failed with her name from 20 other
# sources, waits no longer than a typo alone: not at all.
# A guess (no password) sends a made-up proof of the same form: as wrong as a
# derived one, without 600,000 rounds of PBKDF2 each (a hundred of them
# outlasted the test's time on two loaded cores).
attempt() {  # env file, name, password or nothing: the form answered, then whether signed in
  local u p params form rounds salt length proof
  u=$(sed -n 's/^DB_USERNAME=//p' "$1"); p=$(sed -n 's/^DB_PASSWORD=//p' "$1")
  params=$(PGUSER=$u PGPASSWORD=$p q -d orvo_main -F ' ' -c "SELECT form, iterations, salt, hash_bytes FROM orvo_sign_in_params('$2')")
  read -r form rounds salt length <<<"$params"
  if [ "$form" != pbkdf2_sha256 ]; then echo "$form"; return; fi
  if [ -z "${3:-}" ]; then
    proof=$(head -c "$length" /dev/urandom | base64 -w0)
  else
    proof=$(python3 -c 'import base64, hashlib, sys
print(base64.b64encode(hashlib.pbkdf2_hmac("sha256", sys.argv[4].encode(), base64.b64decode(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]))).decode())' \
      "$salt" "$rounds" "$length" "$3")
  fi
  echo "$form $(PGUSER=$u PGPASSWORD=$p q -d orvo_main -c "SELECT count(*) FROM orvo_sign_in('$2', '$proof')")"
}
for i in $(seq 1 20); do
  orvo_server add-installation "guesser_$i" "$work/guesser_$i" >/dev/null
  for _ in 1 2 3 4 5; do attempt "$work/guesser_$i" real_alice >/dev/null; done
done
check "her own typo after 100 failures elsewhere is answered" "pbkdf2_sha256 0" "$(attempt "$work/env" real_alice alice-pasword-1)"
check "and her right password signs her in at once" "pbkdf2_sha256 1" "$(attempt "$work/env" real_alice alice-password-1)"

# The sign-in log keeps a bounded number of rows per source and per name,
# however many new names a caller tries.
for i in $(seq 1 90); do echo "SELECT 1 FROM orvo_sign_in_params('real_$(printf 'x%.0s' $(seq 1 210))_$i');"; done |
  PGUSER=$(sed -n 's/^DB_USERNAME=//p' "$work/guesser_1") PGPASSWORD=$(sed -n 's/^DB_PASSWORD=//p' "$work/guesser_1") \
  q -q -d orvo_main >/dev/null 2>&1 || true
check "one source's new names are logged at most 60 a minute" "t" \
  "$(q -d orvo_main -c "SELECT count(*) <= 60 FROM sign_in_log WHERE username LIKE 'real_xxx%'")"
[ $failures -eq 0 ] || { echo "--- pgbouncer log" >&2; tail -n 30 "$work/pooler/log" >&2; }

# A business database made by hand before its business is adopted whole.
q -d postgres -c "CREATE DATABASE real_older_db" >/dev/null
q -d real_older_db -c "CREATE TABLE kept_note (body TEXT); INSERT INTO kept_note VALUES ('kept')" >/dev/null
orvo_server add-business older >/dev/null
check "a database made before its business is handed to its role, rows kept" "orvo_account_older 1" \
  "$(q -d real_older_db -F ' ' -c "SELECT tableowner, (SELECT count(*) FROM kept_note) FROM pg_tables WHERE tablename = 'kept_note'")"

# The budget: a business database without a limit counts each user's in
# full, and the server's slots run out; one with a limit shares it.
room=$(q -d postgres -c "SELECT current_setting('max_connections')::int - current_setting('superuser_reserved_connections')::int - 10")
orvo_server add-business wide >/dev/null
q -d postgres -c "ALTER DATABASE real_wide_db CONNECTION LIMIT -1" >/dev/null
users=$(( room / 3 + 1 ))
q -d orvo_main -c "INSERT INTO users (username, db_name, password_hash)
  SELECT 'real_wide_' || g, 'real_wide_db', repeat('0', 64) FROM generate_series(1, $users) g" 2>"$work/refusal" >/dev/null || true
check "users past the server's slots are refused" 1 "$(grep -c 'the login roles would hold' "$work/refusal")"
q -d postgres -c "ALTER DATABASE real_wide_db CONNECTION LIMIT 4" >/dev/null
q -d orvo_main -c "INSERT INTO users (username, db_name, password_hash)
  SELECT 'real_wide_' || g, 'real_wide_db', repeat('0', 64) FROM generate_series(1, $users) g" >/dev/null
check "as many users share a limited database" "$users" \
  "$(q -d orvo_main -c "SELECT count(*) FROM user_roles WHERE username LIKE 'real_wide_%'")"

check "the set-up's command lines were read" t "$(grep -q '^psql ' "$seen" && echo t || echo f)"
secrets=$work/secrets
{
  sed -n 's/^DB_PASSWORD=//p' "$work"/env "$work"/env_two "$work"/guesser_*
  sed -n 's/^"[^"]*" "\(.*\)"$/\1/p' "$work/pooler/userlist.txt"
  q -d orvo_main -c "SELECT role_password FROM account_roles UNION ALL SELECT role_password FROM user_roles
                     UNION ALL SELECT split_part(password_hash, '$', 4) FROM users WHERE password_hash LIKE 'pbkdf2%'"
  echo alice-password-1
  echo bob-password-2
} | grep -v '^$' >"$secrets"
check "no secret of the set-up was on a command line" 0 "$(grep -c -F -f "$secrets" "$seen" || true)"

[ $failures -eq 0 ] || { echo "$failures checks failed" >&2; exit 1; }
