-- The session settings the program relies on, made the defaults of the
-- database this runs in (the main database and every account database). A
-- pooler in transaction mode hands each transaction whichever server
-- connection is free, so a SET the program sends reaches one of them only;
-- with these defaults every server connection starts as the program needs,
-- and the program sets nothing at connect. Its users cannot change them: the
-- database belongs to the administrator or to `orvo_database_owner`. Run by
-- the administrator in each database; safe to run again.
DO $$
DECLARE
  s RECORD;
BEGIN
  FOR s IN SELECT * FROM (VALUES
      ('default_transaction_read_only', 'off'),
      ('default_transaction_isolation', 'read committed'),
      ('search_path', 'public'),
      ('datestyle', 'ISO, MDY'),
      ('intervalstyle', 'postgres'),
      ('timezone', 'UTC'),
      ('standard_conforming_strings', 'on'),
      ('bytea_output', 'hex'),
      ('synchronous_commit', 'on'),
      ('row_security', 'on'),
      ('lock_timeout', '20s'),
      ('idle_session_timeout', '0'),
      ('statement_timeout', '300000'),
      ('idle_in_transaction_session_timeout', '300000')) AS v(name, value)
  LOOP
    EXECUTE format('ALTER DATABASE %I SET %s = %L', current_database(), s.name, s.value);
  END LOOP;
END $$;
