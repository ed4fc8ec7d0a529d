-- Takes an account database out of the hands of those who use it: the
-- database itself passes to `orvo_database_owner`, a role nobody logs in as
-- or is a member of, so no user can change its defaults (read-only, search
-- path), its connection limit or whether it admits connections, revoke
-- others' connect, or drop it. The business's role (orvo.account_role) keeps
-- the schemas and what is in them, and may connect and create schemas; once
-- its users have their own roles nobody logs in as it. The users' group
-- (`<business role>_rows`, made by main_access.sql's orvo_ensure_rows_role,
-- or here) may connect, read and write rows and use sequences: no DDL, no
-- triggers, no TRUNCATE. Run by an administrator connected to that database
-- after adopt_account.sql and main_access.sql; safe to run again.
DO $$
DECLARE
  account TEXT := current_setting('orvo.account_role');
  rows_role TEXT := current_setting('orvo.account_role') || '_rows';
  item RECORD;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = rows_role) THEN
    EXECUTE format('CREATE ROLE %I NOLOGIN', rows_role);
  END IF;
  EXECUTE format('GRANT orvo_account TO %I', rows_role);
  -- The public schema follows the database's owner unless it has one of its own.
  EXECUTE format('ALTER SCHEMA public OWNER TO %I', account);
  EXECUTE format('ALTER DATABASE %I OWNER TO orvo_database_owner', current_database());
  EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database());
  EXECUTE format('GRANT CONNECT, CREATE ON DATABASE %I TO %I', current_database(), account);
  -- TEMPORARY too: a push COPYs its batch into a temporary table dropped at
  -- commit, then upserts from it (the fastest road the server reads). A
  -- temporary table is its session's alone, and the pooler discards what a
  -- session made before a colleague's transaction gets it.
  EXECUTE format('GRANT CONNECT, TEMPORARY ON DATABASE %I TO %I', current_database(), rows_role);
  -- What the schema steps make from now on, as the business's role.
  EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE %I GRANT USAGE ON SCHEMAS TO %I', account, rows_role);
  EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE %I GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %I',
                 account, rows_role);
  EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE %I GRANT USAGE, SELECT ON SEQUENCES TO %I', account, rows_role);
  -- What they made before.
  FOR item IN
    SELECT n.nspname FROM pg_namespace n
     WHERE n.nspname NOT LIKE 'pg\_%' AND n.nspname NOT IN ('information_schema', 'orvo_warden', 'orvo_maintenance')
  LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I', item.nspname, rows_role);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO %I', item.nspname, rows_role);
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO %I', item.nspname, rows_role);
  END LOOP;
  -- The schema maintenance's claim is the owner's alone: users run no maintenance.
  IF to_regclass('orvo_maintenance.claim') IS NOT NULL THEN
    EXECUTE format('REVOKE INSERT, UPDATE, DELETE ON orvo_maintenance.claim FROM %I', rows_role);
  END IF;
  -- Nor its version record: no user may say the schema is done, or newer.
  IF to_regclass('public.schema_version') IS NOT NULL THEN
    EXECUTE format('REVOKE INSERT, UPDATE, DELETE ON public.schema_version FROM %I', rows_role);
  END IF;
END $$;

-- A lock of a whole table that blocks writers cannot be refused to a role
-- that may write the table (LOCK TABLE asks only for UPDATE, DELETE or
-- TRUNCATE), and a session may lift its own time-outs. So every device, as it
-- connects, asks this function to end the sessions of this database that hold
-- such a lock (SHARE mode or stronger on a table of the business; the program
-- itself takes one only for the moment it adds a table's change marks, and
-- then retries). It runs as `orvo_lock_warden`, a role nobody logs in as that
-- may end other non-superuser sessions; it ends only sessions of this
-- database, never an administrator's nor one acting with the rights of the
-- table's owner (the schema steps).
DO $$ BEGIN
  CREATE ROLE orvo_lock_warden NOLOGIN;
EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
END $$;
-- Roles are the cluster's: another account database's run may grant it at the same moment.
DO $$ BEGIN
  IF NOT pg_has_role('orvo_lock_warden', 'pg_signal_backend', 'MEMBER') THEN
    GRANT pg_signal_backend TO orvo_lock_warden;
  END IF;
EXCEPTION WHEN unique_violation THEN NULL;
END $$;
CREATE SCHEMA IF NOT EXISTS orvo_warden AUTHORIZATION orvo_lock_warden;
REVOKE ALL ON SCHEMA orvo_warden FROM PUBLIC;
CREATE OR REPLACE FUNCTION orvo_warden.end_lock_holders() RETURNS INTEGER
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  ended INTEGER := 0;
  holder RECORD;
BEGIN
  FOR holder IN
    SELECT DISTINCT l.pid FROM pg_locks l
      JOIN pg_class c ON c.oid = l.relation
      JOIN pg_namespace n ON n.oid = c.relnamespace
      JOIN pg_stat_activity a ON a.pid = l.pid
      JOIN pg_roles r ON r.rolname = a.usename
     WHERE l.locktype = 'relation' AND l.granted
       AND l.database = (SELECT d.oid FROM pg_database d WHERE d.datname = current_database())
       AND l.mode IN ('ShareLock', 'ShareRowExclusiveLock', 'ExclusiveLock', 'AccessExclusiveLock')
       AND n.nspname NOT LIKE 'pg\_%' AND n.nspname <> 'information_schema'
       AND l.pid <> pg_backend_pid() AND NOT r.rolsuper
       -- The owner's own sessions (its schema steps) are left alone.
       AND NOT pg_has_role(r.oid, c.relowner, 'USAGE')
  LOOP
    IF pg_terminate_backend(holder.pid, 5000) THEN
      ended := ended + 1;
    END IF;
  END LOOP;
  RETURN ended;
END $$;
ALTER FUNCTION orvo_warden.end_lock_holders() OWNER TO orvo_lock_warden;
REVOKE ALL ON FUNCTION orvo_warden.end_lock_holders() FROM PUBLIC;
DO $$ BEGIN
  EXECUTE format('GRANT USAGE ON SCHEMA orvo_warden TO %I, %I', current_setting('orvo.account_role'),
                 current_setting('orvo.account_role') || '_rows');
  EXECUTE format('GRANT EXECUTE ON FUNCTION orvo_warden.end_lock_holders() TO %I, %I',
                 current_setting('orvo.account_role'), current_setting('orvo.account_role') || '_rows');
END $$;
