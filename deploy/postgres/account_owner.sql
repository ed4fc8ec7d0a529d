-- Takes an account database out of the hands of those who use it: the
-- database itself passes to `orvo_database_owner`, a role nobody logs in as
-- or is a member of, so no user can change its defaults (read-only, search
-- path), its connection limit or whether it admits connections, revoke
-- others' connect, or drop it. The business's role (orvo.account_role) keeps
-- the schemas and what is in them, and may connect and create schemas; the
-- users' own roles, its members, connect through it. Run
-- by an administrator connected to that database after adopt_account.sql and
-- main_access.sql; safe to run again.
DO $$
DECLARE
  account TEXT := current_setting('orvo.account_role');
  item RECORD;
BEGIN
  -- The public schema follows the database's owner unless it has one of its own.
  EXECUTE format('ALTER SCHEMA public OWNER TO %I', account);
  EXECUTE format('ALTER DATABASE %I OWNER TO orvo_database_owner', current_database());
  EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database());
  EXECUTE format('GRANT CONNECT, CREATE ON DATABASE %I TO %I', current_database(), account);
END $$;
