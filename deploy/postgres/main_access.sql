-- What the installations' login role may do in the main database: call these
-- functions, nothing else. It never reads a password hash nor any account's
-- credentials but the one it has just proved it may have. Run by an
-- administrator on the main database (psql -f, or the test support); safe to
-- run again.

DO $$ BEGIN
  CREATE ROLE orvo_sign_in NOLOGIN;  -- granted to the installations' login role
EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
END $$;
DO $$ BEGIN
  CREATE ROLE orvo_account NOLOGIN;  -- granted to every account's own role
EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
END $$;
-- Owner of the account databases themselves (not of what is in them):
-- nobody logs in as it or is a member of it (deploy/postgres/account_owner.sql).
DO $$ BEGIN
  CREATE ROLE orvo_database_owner NOLOGIN;
EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
END $$;

-- Each account database's own role, owner of that database and of nothing
-- else. Its password is handed only to a caller who proved a user's password.
CREATE TABLE IF NOT EXISTS account_roles (
  db_name TEXT PRIMARY KEY,
  role_name TEXT NOT NULL UNIQUE,
  role_password TEXT NOT NULL
);
REVOKE ALL ON users FROM PUBLIC;
REVOKE ALL ON account_roles FROM PUBLIC;

-- Each user's own login role, member of his business's role; once a business
-- is in this form its role cannot log in, so nobody holds a password that
-- admits another user, and a removed user's role is gone with him.
CREATE TABLE IF NOT EXISTS user_roles (
  username TEXT PRIMARY KEY,
  role_name TEXT NOT NULL UNIQUE,
  role_password TEXT NOT NULL
);
REVOKE ALL ON user_roles FROM PUBLIC;

-- How many sessions each kind of login role may hold, and their time limits
-- (a user's sync may keep its connection idle between runs: no idle limit).
-- A user holds fewer than his business's database admits (its CONNECTION
-- LIMIT, which the administrator sets), so no user takes all of them.
CREATE OR REPLACE FUNCTION orvo_role_limits(p_kind TEXT)
RETURNS TABLE(connections INTEGER, statement_timeout TEXT, idle_session_timeout TEXT, idle_in_transaction TEXT)
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $$
  SELECT t.c, t.s, t.i, t.t FROM (VALUES ('installation', 4, '30s', '10min', '30s'),
                        ('user', 3, '10min', '0', '5min')) AS t(kind, c, s, i, t)
   WHERE t.kind = p_kind
$$;

-- Refuses a new limit that would let the limited login roles together take the
-- slots left once the superuser's reserve and a margin for maintenance are kept.
-- The client roles reach only their own databases, so what they can hold is
-- counted per database: the installations in the main database, the users
-- (members of its users' group, and a business role that still logs in) in
-- their business's, each at most
-- what that database's own CONNECTION LIMIT admits. A business's users share
-- its limit, as a pooler shares its server connections among them; a
-- database without a limit counts every one of its roles' limits in full.
-- `p_business` names the business role of a new user's role (NULL: an
-- installation's role).
DROP FUNCTION IF EXISTS orvo_check_connection_budget(TEXT, INTEGER);  -- the form before businesses shared a limit
CREATE OR REPLACE FUNCTION orvo_check_connection_budget(p_role TEXT, p_limit INTEGER, p_business TEXT DEFAULT NULL)
RETURNS VOID LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  taken BIGINT;
  room BIGINT := current_setting('max_connections')::BIGINT - current_setting('superuser_reserved_connections')::BIGINT - 10;
BEGIN
  WITH logins AS (
    SELECT r.oid, r.rolconnlimit AS lim FROM pg_roles r
     WHERE r.rolcanlogin AND r.rolconnlimit > 0 AND r.rolname <> p_role),
  sign_in AS (SELECT oid FROM pg_roles WHERE rolname = 'orvo_sign_in'),
  installations AS (
    SELECT coalesce(sum(l.lim), 0) + CASE WHEN p_business IS NULL THEN p_limit ELSE 0 END AS n
      FROM logins l WHERE EXISTS (SELECT 1 FROM pg_auth_members m, sign_in s WHERE m.member = l.oid AND m.roleid = s.oid)),
  businesses AS (
    SELECT d.datconnlimit AS db_limit,
           (SELECT coalesce(sum(l.lim), 0) FROM logins l
             WHERE l.oid = b.oid OR EXISTS (
               SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
                WHERE m.member = l.oid AND (g.oid = b.oid OR g.rolname = b.rolname || '_rows')))
           + CASE WHEN a.role_name = p_business THEN p_limit ELSE 0 END AS users
      FROM account_roles a JOIN pg_roles b ON b.rolname = a.role_name
      LEFT JOIN pg_database d ON d.datname = a.db_name)
  SELECT CASE WHEN d.datconnlimit >= 0 THEN least(d.datconnlimit, i.n) ELSE i.n END
       + coalesce((SELECT sum(CASE WHEN b.db_limit >= 0 THEN least(b.db_limit, b.users) ELSE b.users END)
                     FROM businesses b), 0)
    INTO taken FROM installations i LEFT JOIN pg_database d ON d.datname = current_database();
  IF taken > room THEN
    RAISE EXCEPTION 'the login roles would hold % sessions, the server admits % for them', taken, room
      USING ERRCODE = '53400', HINT = 'raise max_connections, set the databases'' connection limits or remove unused login roles';
  END IF;
END $$;

-- An installation's own login role (one per installation's environment file):
-- it may only call the sign-in functions, holds a few sessions at most, and
-- changing its own password or session defaults reaches nobody else. The
-- password may be given as a SCRAM secret. Run by the administrator.
CREATE OR REPLACE FUNCTION orvo_provision_installation(p_role TEXT, p_password TEXT) RETURNS VOID
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  l RECORD;
BEGIN
  IF p_role IS NULL OR p_role !~ '^[a-z_][a-z0-9_]{0,62}$' THEN
    RAISE EXCEPTION 'not a role name: %', p_role USING ERRCODE = '22023';
  END IF;
  IF coalesce(length(p_password), 0) < 16 THEN
    RAISE EXCEPTION 'an installation password has 16 characters at least' USING ERRCODE = '22023';
  END IF;
  SELECT * INTO l FROM orvo_role_limits('installation');
  PERFORM orvo_check_connection_budget(p_role, l.connections);
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = p_role) THEN
    EXECUTE format('CREATE ROLE %I LOGIN', p_role);
  END IF;
  EXECUTE format('ALTER ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS'
                 ' CONNECTION LIMIT %s PASSWORD %L', p_role, l.connections, p_password);
  EXECUTE format('GRANT orvo_sign_in TO %I', p_role);
  EXECUTE format('ALTER ROLE %I SET statement_timeout = %L', p_role, l.statement_timeout);
  EXECUTE format('ALTER ROLE %I SET idle_session_timeout = %L', p_role, l.idle_session_timeout);
  EXECUTE format('ALTER ROLE %I SET idle_in_transaction_session_timeout = %L', p_role, l.idle_in_transaction);
END $$;

-- The group of a business's users: it may read and write the rows of the
-- business's tables and nothing else (deploy/postgres/account_owner.sql gives
-- it those rights in the account database). The business's role owns the
-- tables and admits nobody; no user is a member of it.
CREATE OR REPLACE FUNCTION orvo_rows_role(p_business TEXT) RETURNS TEXT
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $$
  SELECT p_business || '_rows'
$$;

CREATE OR REPLACE FUNCTION orvo_ensure_rows_role(p_business TEXT) RETURNS TEXT
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  rows_role TEXT := orvo_rows_role(p_business);
BEGIN
  IF length(rows_role) > 63 THEN
    RAISE EXCEPTION 'the business role name % is too long for its users'' group', p_business USING ERRCODE = '22023';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = rows_role) THEN
    EXECUTE format('CREATE ROLE %I NOLOGIN', rows_role);
  END IF;
  EXECUTE format('GRANT orvo_account TO %I', rows_role);
  RETURN rows_role;
END $$;

-- A user's own login role, member of his business's users' group: his
-- sessions may read and write the business's rows, never act as the owner of
-- its tables (no DDL, no triggers, no ALTER or DROP). Safe to run again: a
-- role made when users acted as the business is moved to the group.
CREATE OR REPLACE FUNCTION orvo_provision_user_role(p_username TEXT) RETURNS TEXT
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  business TEXT;
  rows_role TEXT;
  own TEXT;
  l RECORD;
BEGIN
  SELECT r.role_name INTO business FROM users u JOIN account_roles r ON r.db_name = u.db_name
   WHERE u.username = p_username;
  IF business IS NULL THEN
    RAISE EXCEPTION 'user % has no business role', p_username USING ERRCODE = '22023';
  END IF;
  rows_role := orvo_ensure_rows_role(business);
  SELECT ur.role_name INTO own FROM user_roles ur WHERE ur.username = p_username;
  IF own IS NULL THEN
    SELECT * INTO l FROM orvo_role_limits('user');
    own := 'orvo_user_' || replace(gen_random_uuid()::TEXT, '-', '');
    PERFORM orvo_check_connection_budget(own, l.connections, business);
    INSERT INTO user_roles (username, role_name, role_password)
      VALUES (p_username, own, replace(gen_random_uuid()::TEXT || gen_random_uuid()::TEXT, '-', ''));
    EXECUTE format('CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS'
                   ' CONNECTION LIMIT %s PASSWORD %L', own, l.connections,
                   (SELECT role_password FROM user_roles WHERE username = p_username));
    EXECUTE format('ALTER ROLE %I SET statement_timeout = %L', own, l.statement_timeout);
    EXECUTE format('ALTER ROLE %I SET idle_session_timeout = %L', own, l.idle_session_timeout);
    EXECUTE format('ALTER ROLE %I SET idle_in_transaction_session_timeout = %L', own, l.idle_in_transaction);
  END IF;
  EXECUTE format('ALTER ROLE %I INHERIT', own);
  EXECUTE format('GRANT %I TO %I', rows_role, own);
  -- Made when users acted as the business: no longer its member, nor starting as it.
  IF pg_has_role(own, business, 'MEMBER') THEN
    EXECUTE format('REVOKE %I FROM %I', business, own);
  END IF;
  EXECUTE format('ALTER ROLE %I RESET role', own);
  RETURN own;
END $$;

-- Moves a business to per-user roles: every user gets his own, in the
-- business's users' group, then the business's role stops admitting anyone
-- (a changed password of it opens nothing). Users added later get theirs from
-- the trigger below. Safe to run again.
CREATE OR REPLACE FUNCTION orvo_provision_business_users(p_db_name TEXT) RETURNS INTEGER
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  business TEXT;
  made INTEGER := 0;
  u RECORD;
BEGIN
  SELECT r.role_name INTO business FROM account_roles r WHERE r.db_name = p_db_name;
  IF business IS NULL THEN
    RAISE EXCEPTION 'no business role for %', p_db_name USING ERRCODE = '22023';
  END IF;
  PERFORM orvo_ensure_rows_role(business);
  FOR u IN SELECT username FROM users WHERE db_name = p_db_name LOOP
    PERFORM orvo_provision_user_role(u.username);
    made := made + 1;
  END LOOP;
  EXECUTE format('ALTER ROLE %I NOLOGIN', business);
  PERFORM pg_terminate_backend(a.pid) FROM pg_stat_activity a WHERE a.usename = business;
  RETURN made;
END $$;

-- A user removed, or moved to another business, loses his role at once: it
-- can no longer log in and its open sessions end. These run as the
-- administrator who writes `users` (a role default cannot be set from a
-- security-definer function, and no client role may write `users`).
CREATE OR REPLACE FUNCTION orvo_follow_user_role() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  own TEXT;
BEGIN
  IF TG_OP IN ('DELETE', 'UPDATE') THEN
    IF TG_OP = 'UPDATE' AND NEW.db_name IS NOT DISTINCT FROM OLD.db_name AND NEW.username = OLD.username THEN
      RETURN NULL;
    END IF;
    DELETE FROM user_roles WHERE username = OLD.username RETURNING role_name INTO own;
    IF own IS NOT NULL THEN
      EXECUTE format('ALTER ROLE %I NOLOGIN', own);
      PERFORM pg_terminate_backend(a.pid) FROM pg_stat_activity a WHERE a.usename = own;
      BEGIN
        EXECUTE format('DROP ROLE %I', own);
      EXCEPTION WHEN dependent_objects_still_exist THEN
        NULL;  -- it owns something after all: kept, unable to log in
      END;
    END IF;
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') THEN
    -- A business already in the per-user form gives its new user his own role.
    IF EXISTS (SELECT 1 FROM account_roles r JOIN pg_roles p ON p.rolname = r.role_name
                WHERE r.db_name = NEW.db_name AND NOT p.rolcanlogin) THEN
      PERFORM orvo_provision_user_role(NEW.username);
    END IF;
  END IF;
  RETURN NULL;
END $$;
REVOKE ALL ON FUNCTION orvo_follow_user_role() FROM PUBLIC;
DROP TRIGGER IF EXISTS orvo_user_role ON users;
CREATE TRIGGER orvo_user_role AFTER INSERT OR UPDATE OF username, db_name OR DELETE ON users
  FOR EACH ROW EXECUTE FUNCTION orvo_follow_user_role();

-- Whether `proof` is what the stored hash says a right password derives to:
-- the 64 hex digits of the provisioned form, or the hash part of the slow form.
CREATE OR REPLACE FUNCTION orvo_proof_matches(stored TEXT, proof TEXT) RETURNS BOOLEAN
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $$
  SELECT coalesce(length(proof), 0) > 0 AND CASE
    WHEN stored ~ '^[0-9a-f]{64}$' THEN stored = proof
    WHEN stored ~ '^pbkdf2_sha256\$[0-9]{1,8}\$[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+$' THEN split_part(stored, '$', 4) = proof
    ELSE false END
$$;

-- Guessing is slowed on the server: every sign-in begins with
-- orvo_sign_in_params, which counts the attempt in its own committed
-- transaction before any proof is looked at; orvo_sign_in accepts a proof only
-- for an attempt begun in an earlier transaction, so rolling back does not
-- undo a count. Counts are kept per (name, address) first, per address, and
-- per name across addresses. After a few failures each attempt waits twice as
-- long as the one before, and many failures lock for a while. The
-- administrator reads sign_in_log.
--
-- No caller can turn the throttle into a lock on others: a count waits at
-- most a tenth of a second for a record another transaction holds. The
-- (name, address) and address records then refuse the attempt (only that
-- address is held up); the name's record is left uncounted, so a transaction
-- left open after an attempt never delays the name from another address.
CREATE TABLE IF NOT EXISTS sign_in_failures (
  subject TEXT PRIMARY KEY,  -- 'pair:<name>|<address>', 'addr:<address>' or 'user:<name>'
  failures INTEGER NOT NULL DEFAULT 0,
  last_attempt TIMESTAMPTZ NOT NULL,
  locked_until TIMESTAMPTZ
);
CREATE INDEX IF NOT EXISTS sign_in_failures_last_attempt ON sign_in_failures (last_attempt);
CREATE TABLE IF NOT EXISTS sign_in_attempts (
  id BIGSERIAL PRIMARY KEY,
  username TEXT NOT NULL,
  client_addr TEXT NOT NULL,
  begun_at TIMESTAMPTZ NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX IF NOT EXISTS sign_in_attempts_begun_at ON sign_in_attempts (begun_at);
CREATE TABLE IF NOT EXISTS sign_in_log (
  id BIGSERIAL PRIMARY KEY,
  at TIMESTAMPTZ NOT NULL,
  username TEXT,
  client_addr TEXT,
  outcome TEXT NOT NULL  -- attempt, waiting, locked, busy, failed, signed_in, no_attempt
);
CREATE INDEX IF NOT EXISTS sign_in_log_at ON sign_in_log (at);
CREATE INDEX IF NOT EXISTS sign_in_log_subject ON sign_in_log (username, client_addr, outcome, at);
CREATE INDEX IF NOT EXISTS sign_in_log_source ON sign_in_log (client_addr, at);
-- The throttle's clock: the server's, moved by an offset, or held at a fixed
-- time; only the administrator may write it (tests hold and move it instead
-- of waiting).
CREATE TABLE IF NOT EXISTS sign_in_clock (
  only_row BOOLEAN PRIMARY KEY DEFAULT true CHECK (only_row),
  shift INTERVAL NOT NULL DEFAULT '0',
  held_at TIMESTAMPTZ
);
ALTER TABLE sign_in_clock ADD COLUMN IF NOT EXISTS held_at TIMESTAMPTZ;
INSERT INTO sign_in_clock DEFAULT VALUES ON CONFLICT DO NOTHING;
REVOKE ALL ON sign_in_failures, sign_in_attempts, sign_in_log, sign_in_clock FROM PUBLIC;
-- Counts of the earlier form (one per name) become the name-wide counts;
-- functions whose answer changed form are made anew.
DROP FUNCTION IF EXISTS orvo_sign_in_count(TEXT, TIMESTAMPTZ);
DROP FUNCTION IF EXISTS orvo_sign_in_wait(TEXT, TIMESTAMPTZ);

CREATE OR REPLACE FUNCTION orvo_sign_in_now() RETURNS TIMESTAMPTZ
LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT coalesce((SELECT held_at FROM sign_in_clock), clock_timestamp())
         + coalesce((SELECT shift FROM sign_in_clock), '0')
$$;

-- Where an attempt comes from: the client's address and the installation's
-- login role. Behind a pooler every installation has the pooler's address, so
-- the address alone would let one installation's failures hold back every
-- other one's sign-ins.
CREATE OR REPLACE FUNCTION orvo_sign_in_source() RETURNS TEXT
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $$
  SELECT coalesce(host(inet_client_addr()), 'local') || ' ' || session_user
$$;

-- Free failures, then the delay doubles from one second up to a quarter of an
-- hour; at the lock threshold the subject is locked for an hour. An address
-- may carry many users (one office): its figures are ten times the pair's.
-- A name guessed from many addresses is slowed by its own, higher figures.
CREATE OR REPLACE FUNCTION orvo_sign_in_rules(p_subject TEXT)
RETURNS TABLE(free INTEGER, lock_after INTEGER, max_delay INTERVAL, lock_for INTERVAL)
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $$
  SELECT CASE WHEN p_subject LIKE 'addr:%' THEN 50 WHEN p_subject LIKE 'user:%' THEN 20 ELSE 5 END,
         CASE WHEN p_subject LIKE 'addr:%' THEN 200 WHEN p_subject LIKE 'user:%' THEN 100 ELSE 20 END,
         INTERVAL '15 minutes', INTERVAL '1 hour'
$$;

-- Seconds `p_subject` must still wait (0: may try now) and whether it is
-- locked; `failures` is its count. Reads only: never waits for a lock.
CREATE OR REPLACE FUNCTION orvo_sign_in_wait(p_subject TEXT, p_now TIMESTAMPTZ,
                                             OUT seconds INTEGER, OUT locked BOOLEAN, OUT failures INTEGER)
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  f sign_in_failures%ROWTYPE;
  r RECORD;
  ready TIMESTAMPTZ;
BEGIN
  seconds := 0;
  locked := false;
  failures := 0;
  SELECT * INTO f FROM sign_in_failures WHERE subject = p_subject;
  IF NOT FOUND THEN RETURN; END IF;
  SELECT * INTO r FROM orvo_sign_in_rules(p_subject);
  IF f.locked_until IS NOT NULL AND f.locked_until > p_now THEN
    locked := true;
    failures := f.failures;
    seconds := ceil(extract(epoch FROM f.locked_until - p_now))::INTEGER;
    RETURN;
  END IF;
  failures := f.failures;
  IF f.locked_until IS NOT NULL THEN RETURN; END IF;  -- a lock that ended: its next count starts afresh
  IF f.failures < r.free THEN RETURN; END IF;
  ready := f.last_attempt + least(r.max_delay, make_interval(secs => power(2, least(f.failures - r.free, 20))));
  IF ready > p_now THEN seconds := ceil(extract(epoch FROM ready - p_now))::INTEGER; END IF;
END $$;

-- Counts one attempt of `p_subject` (a failure until a sign-in with it
-- succeeds). False when another transaction holds the subject's record past
-- the short lock time-out: nothing was counted and nothing waited long.
CREATE OR REPLACE FUNCTION orvo_sign_in_count(p_subject TEXT, p_now TIMESTAMPTZ) RETURNS BOOLEAN
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public, pg_temp SET lock_timeout = '100ms' AS $$
DECLARE
  r RECORD;
BEGIN
  SELECT * INTO r FROM orvo_sign_in_rules(p_subject);
  BEGIN
    INSERT INTO sign_in_failures AS f (subject, failures, last_attempt) VALUES (p_subject, 1, p_now)
      ON CONFLICT (subject) DO UPDATE
        SET failures = CASE WHEN f.locked_until IS NOT NULL AND f.locked_until <= p_now THEN 1 ELSE f.failures + 1 END,
            locked_until = CASE WHEN f.locked_until IS NOT NULL AND f.locked_until <= p_now THEN NULL
                                WHEN f.locked_until IS NULL AND f.failures + 1 >= r.lock_after THEN p_now + r.lock_for
                                ELSE f.locked_until END,
            last_attempt = p_now;
  EXCEPTION WHEN lock_not_available THEN
    RETURN false;
  END;
  RETURN true;
END $$;

-- Drops a subject's count after a right proof, unless another transaction
-- holds it (then it stays, and nobody waits).
CREATE OR REPLACE FUNCTION orvo_sign_in_clear(p_subject TEXT) RETURNS VOID
LANGUAGE sql VOLATILE SET search_path = pg_catalog, public, pg_temp AS $$
  DELETE FROM sign_in_failures WHERE subject IN
    (SELECT subject FROM sign_in_failures WHERE subject = p_subject FOR UPDATE SKIP LOCKED)
$$;

-- One row of sign_in_log. A refusal repeated by the same name and address is
-- written once a minute at most, and rows older than 30 days go, a few at each
-- call, so the log stays bounded however fast a caller repeats itself.
-- Past that, a name and a source each write at most 60 rows a minute: a caller
-- trying a new name at every call (each an attempt, never a repeat) is
-- bounded by its source, and one name tried from many sources by its name. A
-- right sign-in is always written. Names are kept to 200 characters, and
-- compared as kept, so a longer name repeats like any other.
CREATE OR REPLACE FUNCTION orvo_sign_in_note(p_username TEXT, p_addr TEXT, p_outcome TEXT, p_now TIMESTAMPTZ) RETURNS VOID
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  kept TEXT := left(p_username, 200);
BEGIN
  IF p_outcome IN ('waiting', 'locked', 'busy', 'no_attempt') AND EXISTS (
       SELECT 1 FROM sign_in_log l WHERE l.username = kept AND l.client_addr = p_addr AND l.outcome = p_outcome
          AND l.at > p_now - INTERVAL '1 minute' AND l.at <= p_now) THEN
    RETURN;
  END IF;
  IF p_outcome <> 'signed_in' AND (
       (SELECT count(*) FROM (SELECT 1 FROM sign_in_log l WHERE l.client_addr = p_addr
           AND l.at > p_now - INTERVAL '1 minute' AND l.at <= p_now LIMIT 60) s) >= 60
    OR (SELECT count(*) FROM (SELECT 1 FROM sign_in_log l WHERE l.username = kept
           AND l.at > p_now - INTERVAL '1 minute' AND l.at <= p_now LIMIT 60) s) >= 60) THEN
    RETURN;
  END IF;
  INSERT INTO sign_in_log (at, username, client_addr, outcome) VALUES (p_now, kept, p_addr, p_outcome);
  DELETE FROM sign_in_log WHERE id IN
    (SELECT id FROM sign_in_log WHERE at < p_now - INTERVAL '30 days' LIMIT 100 FOR UPDATE SKIP LOCKED);
END $$;

-- Begins one attempt for `p_username` from this client: 'waiting' or 'locked'
-- (with the seconds left) when it must wait, 'busy' (one second) when
-- another transaction holds this address's records, else counted.
-- The name-wide figures hold back an address only once it has used its own
-- free failures with that name: the owner of the right password is never held
-- by what others did with her name, not even after a typo of her own.
CREATE OR REPLACE FUNCTION orvo_sign_in_begin(p_username TEXT, OUT outcome TEXT, OUT seconds INTEGER)
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  now_at TIMESTAMPTZ := orvo_sign_in_now();
  addr TEXT := orvo_sign_in_source();
  -- Counts keep at most 200 characters of a name, as the log does: no real
  -- name is longer, and a guesser's long names cost no more room.
  pair_subject TEXT := 'pair:' || left(p_username, 200) || '|' || addr;
  by_pair RECORD;
  by_addr RECORD;
  by_name RECORD;
BEGIN
  SELECT * INTO by_pair FROM orvo_sign_in_wait(pair_subject, now_at);
  SELECT * INTO by_addr FROM orvo_sign_in_wait('addr:' || addr, now_at);
  SELECT * INTO by_name FROM orvo_sign_in_wait('user:' || left(p_username, 200), now_at);
  IF by_pair.failures < (SELECT free FROM orvo_sign_in_rules(pair_subject)) AND NOT by_pair.locked THEN
    by_name.seconds := 0;
    by_name.locked := false;
  END IF;
  seconds := greatest(by_pair.seconds, by_addr.seconds, by_name.seconds);
  IF seconds > 0 THEN
    outcome := CASE WHEN by_pair.locked OR by_addr.locked OR by_name.locked THEN 'locked' ELSE 'waiting' END;
  ELSIF NOT orvo_sign_in_count(pair_subject, now_at) OR NOT orvo_sign_in_count('addr:' || addr, now_at) THEN
    -- Another transaction of this address holds its count: try again shortly.
    outcome := 'busy';
    seconds := 1;
  ELSE
    outcome := 'attempt';
    PERFORM orvo_sign_in_count('user:' || left(p_username, 200), now_at);
    -- An attempt is good for ten minutes; older ones were never finished.
    DELETE FROM sign_in_attempts WHERE id IN
      (SELECT id FROM sign_in_attempts WHERE begun_at < clock_timestamp() - INTERVAL '10 minutes'
        LIMIT 100 FOR UPDATE SKIP LOCKED);
    -- Counts that ended long ago are forgotten, a few at each call.
    DELETE FROM sign_in_failures WHERE subject IN
      (SELECT subject FROM sign_in_failures
        WHERE last_attempt < now_at - INTERVAL '1 day' AND (locked_until IS NULL OR locked_until < now_at)
        LIMIT 100 FOR UPDATE SKIP LOCKED);
    INSERT INTO sign_in_attempts (username, client_addr) VALUES (p_username, addr);
  END IF;
  PERFORM orvo_sign_in_note(p_username, addr, outcome, now_at);
END $$;

-- How the client derives its proof from a password: the form, and for the slow
-- form its rounds, salt and length. No row: no such user.
CREATE OR REPLACE FUNCTION orvo_sign_in_params(p_username TEXT)
-- While the name or the address must wait, the form is 'waiting' or 'locked'
-- and `iterations` the seconds left; nothing else is told.
RETURNS TABLE(form TEXT, iterations INTEGER, salt TEXT, hash_bytes INTEGER)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  stored TEXT;
  begun RECORD;
BEGIN
  SELECT * INTO begun FROM orvo_sign_in_begin(p_username);
  IF begun.outcome <> 'attempt' THEN
    RETURN QUERY SELECT begun.outcome, begun.seconds, ''::TEXT, 0;
    RETURN;
  END IF;
  SELECT u.password_hash INTO stored FROM users u WHERE u.username = p_username;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  IF stored ~ '^[0-9a-f]{64}$' THEN
    RETURN QUERY SELECT 'sha256'::TEXT, 0, ''::TEXT, 32;
    RETURN;
  END IF;
  IF stored ~ '^pbkdf2_sha256\$[0-9]{1,8}\$[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+$' THEN
    BEGIN
      RETURN QUERY SELECT 'pbkdf2_sha256'::TEXT, split_part(stored, '$', 2)::INTEGER, split_part(stored, '$', 3),
                          octet_length(decode(split_part(stored, '$', 4), 'base64'));
      RETURN;
    EXCEPTION WHEN others THEN
      NULL;  -- a damaged hash: no password matches it
    END;
  END IF;
  RETURN QUERY SELECT 'unknown'::TEXT, 0, ''::TEXT, 0;
END $$;

-- The user's row and the credentials he reaches his account with, when the
-- proof is right: his own role, else (a business not yet moved to per-user
-- roles) the business's. No role at all (provisioned before roles): both null.
-- A proof is looked at only for an attempt orvo_sign_in_params began in an
-- earlier, committed transaction (one attempt, one proof); a right one clears
-- the failures of the name and of the address.
-- Whether `p_proof` is right for `p_username`, spending one attempt begun in
-- an earlier, committed transaction (none: false, the proof not looked at);
-- a right proof clears the failures of the name and of the address.
CREATE OR REPLACE FUNCTION orvo_sign_in_check(p_username TEXT, p_proof TEXT) RETURNS BOOLEAN
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  addr TEXT := orvo_sign_in_source();
  attempt BIGINT;
  matched BOOLEAN;
BEGIN
  DELETE FROM sign_in_attempts a
   WHERE a.id = (SELECT b.id FROM sign_in_attempts b
                  WHERE b.username = p_username AND b.client_addr = addr AND b.begun_at < transaction_timestamp()
                    AND b.begun_at > clock_timestamp() - INTERVAL '10 minutes'
                  ORDER BY b.id LIMIT 1 FOR UPDATE SKIP LOCKED)
  RETURNING a.id INTO attempt;
  IF attempt IS NULL THEN
    PERFORM orvo_sign_in_note(p_username, addr, 'no_attempt', orvo_sign_in_now());
    RETURN false;
  END IF;
  SELECT EXISTS (SELECT 1 FROM users u WHERE u.username = p_username AND orvo_proof_matches(u.password_hash, p_proof))
    INTO matched;
  PERFORM orvo_sign_in_note(p_username, addr, CASE WHEN matched THEN 'signed_in' ELSE 'failed' END, orvo_sign_in_now());
  IF matched THEN
    PERFORM orvo_sign_in_clear('pair:' || left(p_username, 200) || '|' || addr);
    PERFORM orvo_sign_in_clear('addr:' || addr);
    PERFORM orvo_sign_in_clear('user:' || left(p_username, 200));
  END IF;
  RETURN matched;
END $$;

CREATE OR REPLACE FUNCTION orvo_sign_in(p_username TEXT, p_proof TEXT)
RETURNS TABLE(id TEXT, username TEXT, db_name TEXT, account_role TEXT, account_password TEXT)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF NOT orvo_sign_in_check(p_username, p_proof) THEN RETURN; END IF;
  RETURN QUERY
  SELECT u.id::TEXT, u.username, u.db_name, coalesce(ur.role_name, r.role_name),
         CASE WHEN ur.role_name IS NOT NULL THEN ur.role_password ELSE r.role_password END
    FROM users u LEFT JOIN account_roles r ON r.db_name = u.db_name
         LEFT JOIN user_roles ur ON ur.username = u.username
   WHERE u.username = p_username;
END $$;

-- A new password hash for a user who proves the current password (an attempt
-- begun by orvo_sign_in_params first); checked and written in one statement,
-- so a change made meanwhile elsewhere is kept.
CREATE OR REPLACE FUNCTION orvo_replace_password(p_username TEXT, p_proof TEXT, p_new_hash TEXT)
RETURNS BOOLEAN
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  changed INTEGER;
BEGIN
  IF p_new_hash IS NULL OR p_new_hash !~ '^pbkdf2_sha256\$[0-9]{4,8}\$[A-Za-z0-9+/=]{16,}\$[A-Za-z0-9+/=]{24,}$' THEN
    RAISE EXCEPTION 'not a password hash of the slow form' USING ERRCODE = '22023';
  END IF;
  -- The same guard as a sign-in: this too answers whether a proof is right.
  IF NOT orvo_sign_in_check(p_username, p_proof) THEN
    RETURN false;
  END IF;
  UPDATE users SET password_hash = p_new_hash
   WHERE username = p_username AND orvo_proof_matches(password_hash, p_proof);
  GET DIAGNOSTICS changed = ROW_COUNT;
  RETURN changed = 1;
END $$;

-- Whether a user of that name exists. Name checks are counted per client
-- address (100 in ten minutes), apart from sign-in failures, so a restored
-- session's check never slows its owner's sign-in; past the figure the check
-- is refused (SQLSTATE 54000) until the ten minutes end. Like a count, it
-- never waits long for a record another transaction holds.
DROP FUNCTION IF EXISTS orvo_user_exists(TEXT);
CREATE FUNCTION orvo_user_exists(p_username TEXT) RETURNS BOOLEAN
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp SET lock_timeout = '100ms' AS $$
DECLARE
  now_at TIMESTAMPTZ := orvo_sign_in_now();
  addr TEXT := orvo_sign_in_source();
  checks INTEGER;
  window_end TIMESTAMPTZ;
BEGIN
  BEGIN
    INSERT INTO sign_in_failures AS f (subject, failures, last_attempt, locked_until)
      VALUES ('check:' || addr, 1, now_at, now_at + INTERVAL '10 minutes')
      ON CONFLICT (subject) DO UPDATE
        SET failures = CASE WHEN f.locked_until <= now_at THEN 1 ELSE f.failures + 1 END,
            locked_until = CASE WHEN f.locked_until <= now_at THEN now_at + INTERVAL '10 minutes' ELSE f.locked_until END,
            last_attempt = now_at
      RETURNING f.failures, f.locked_until INTO checks, window_end;
  EXCEPTION WHEN lock_not_available THEN
    checks := NULL;
  END;
  IF checks IS NULL OR checks > 100 THEN
    PERFORM orvo_sign_in_note(p_username, addr, 'waiting', now_at);
    RAISE EXCEPTION 'too many name checks from this address; try again in % seconds',
      greatest(1, ceil(extract(epoch FROM coalesce(window_end, now_at + INTERVAL '1 second') - now_at)))::INTEGER
      USING ERRCODE = '54000';
  END IF;
  RETURN EXISTS (SELECT 1 FROM users WHERE username = p_username);
END $$;

-- The users of an account, for that account's own role (or an administrator).
CREATE OR REPLACE FUNCTION orvo_account_users(p_db_name TEXT)
RETURNS TABLE(id TEXT, username TEXT, created_at TIMESTAMPTZ)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT u.id::TEXT, u.username, u.created_at
    FROM users u
   WHERE u.db_name = p_db_name
     AND (EXISTS (SELECT 1 FROM account_roles r
                   WHERE r.db_name = p_db_name
                     AND (pg_has_role(session_user, r.role_name, 'MEMBER')
                          OR CASE WHEN to_regrole(orvo_rows_role(r.role_name)) IS NULL THEN false
                                  ELSE pg_has_role(session_user, to_regrole(orvo_rows_role(r.role_name))::OID, 'MEMBER') END))
          OR EXISTS (SELECT 1 FROM pg_roles WHERE rolname = session_user AND rolsuper))
   ORDER BY u.created_at
$$;

-- The session limits that apply to the caller here (-1: none), so a device
-- refused later for a limit can say which one.
CREATE OR REPLACE FUNCTION orvo_session_limit(OUT role_limit INTEGER, OUT database_limit INTEGER)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT (SELECT r.rolconnlimit FROM pg_roles r WHERE r.rolname = session_user),
         (SELECT d.datconnlimit FROM pg_database d WHERE d.datname = current_database())
$$;

REVOKE ALL ON FUNCTION orvo_proof_matches(TEXT, TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_sign_in_params(TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_sign_in(TEXT, TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_replace_password(TEXT, TEXT, TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_user_exists(TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_account_users(TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_role_limits(TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_sign_in_now() FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_sign_in_rules(TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_sign_in_wait(TEXT, TIMESTAMPTZ) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_sign_in_count(TEXT, TIMESTAMPTZ) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_sign_in_clear(TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_sign_in_note(TEXT, TEXT, TEXT, TIMESTAMPTZ) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_sign_in_begin(TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_sign_in_check(TEXT, TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_check_connection_budget(TEXT, INTEGER, TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_provision_installation(TEXT, TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_provision_user_role(TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_rows_role(TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_ensure_rows_role(TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_session_limit() FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_provision_business_users(TEXT) FROM PUBLIC;
-- The names of other databases and roles, their settings and sessions are no
-- business of the client roles connected here: PostgreSQL lets every role
-- read these catalogues unless they are closed, database by database (what
-- stays visible is in docs/server-roles.md).
REVOKE SELECT ON pg_catalog.pg_database, pg_catalog.pg_roles, pg_catalog.pg_user, pg_catalog.pg_auth_members,
                 pg_catalog.pg_db_role_setting, pg_catalog.pg_shdescription, pg_catalog.pg_shseclabel,
                 pg_catalog.pg_stat_activity, pg_catalog.pg_stat_database, pg_catalog.pg_stat_database_conflicts,
                 pg_catalog.pg_stat_ssl, pg_catalog.pg_stat_gssapi, pg_catalog.pg_group
  FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION pg_catalog.pg_stat_get_activity(INTEGER), pg_catalog.pg_stat_get_backend_userid(INTEGER),
                            pg_catalog.pg_stat_get_backend_dbid(INTEGER), pg_catalog.pg_stat_get_db_numbackends(OID),
                            pg_catalog.pg_database_size(NAME), pg_catalog.pg_database_size(OID)
  FROM PUBLIC;

GRANT EXECUTE ON FUNCTION orvo_sign_in_params(TEXT) TO orvo_sign_in;
GRANT EXECUTE ON FUNCTION orvo_sign_in(TEXT, TEXT) TO orvo_sign_in;
GRANT EXECUTE ON FUNCTION orvo_replace_password(TEXT, TEXT, TEXT) TO orvo_sign_in;
GRANT EXECUTE ON FUNCTION orvo_user_exists(TEXT) TO orvo_sign_in;
GRANT EXECUTE ON FUNCTION orvo_account_users(TEXT) TO orvo_account;
GRANT EXECUTE ON FUNCTION orvo_session_limit() TO orvo_sign_in, orvo_account;

-- Users' roles made when they acted as their business are moved, once, into
-- its users' group (their rights in each account database come with
-- deploy/postgres/account_owner.sql, run next for every account database).
DO $$
DECLARE
  u RECORD;
BEGIN
  FOR u IN SELECT ur.username FROM user_roles ur JOIN users us ON us.username = ur.username
            JOIN account_roles r ON r.db_name = us.db_name LOOP
    PERFORM orvo_provision_user_role(u.username);
  END LOOP;
END $$;
