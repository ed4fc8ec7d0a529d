-- Functions that run with their owner's rights search the caller's temporary
-- schema last. Left out of the path, pg_temp is searched first for tables, so
-- a session that may make temporary tables could put one named like ours in
-- front of them. Safe to run again.
DO $$
DECLARE
  f RECORD;
BEGIN
  FOR f IN
    SELECT p.oid::regprocedure AS signature, substr(c.setting, length('search_path=') + 1) AS path
      FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace,
           unnest(p.proconfig) AS c(setting)
     WHERE p.prosecdef AND n.nspname IN ('public', 'nursery')
       AND c.setting LIKE 'search_path=%' AND c.setting !~ 'pg_temp$'
  LOOP
    EXECUTE format('ALTER FUNCTION %s SET search_path = %s, pg_temp', f.signature, f.path);
  END LOOP;
END $$;
