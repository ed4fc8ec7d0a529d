-- The sync's change marks, made by the owner of the business's tables for a
-- user who may only read and write their rows.
-- Adds one table's change marks (columns, index, trigger) when they are
-- missing; the fixed form only, on a table of the owner's. Answers whether it
-- made them. Rows written before the marks existed read as mark 0, so a first
-- pull takes them all; `sync_edits` holds, per field, when it was last edited
-- and by which device, what a push that meets another device's edit compares.
-- pg_temp is named last: left out, a caller's temporary tables are searched
-- first and one named like a catalog would answer for it.
CREATE OR REPLACE FUNCTION public.orvo_ensure_change_marks(p_schema TEXT, p_table TEXT) RETURNS BOOLEAN
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp SET lock_timeout = '10s' AS $$
DECLARE
  target REGCLASS;
BEGIN
  SELECT c.oid INTO target FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
   WHERE n.nspname = p_schema AND c.relname = p_table AND c.relkind IN ('r', 'p')
     AND n.nspname NOT LIKE 'pg\_%' AND n.nspname <> 'information_schema'
     AND pg_has_role(c.relowner, 'USAGE');
  IF target IS NULL THEN
    RAISE EXCEPTION 'no table %.% of this business', p_schema, p_table USING ERRCODE = '42P01';
  END IF;
  IF EXISTS (SELECT 1 FROM pg_trigger t WHERE t.tgrelid = target AND t.tgname = 'zz_sync_change_mark')
     AND EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = target AND a.attname = 'sync_xid' AND NOT a.attisdropped)
     AND EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = target AND a.attname = 'sync_edits' AND NOT a.attisdropped) THEN
    RETURN false;
  END IF;
  PERFORM pg_advisory_xact_lock(hashtext('sync_change_mark'));
  -- The mark is the writing transaction's id; an update that changes nothing
  -- keeps the old mark, so re-sending an unchanged row is invisible to pulls.
  -- Named to fire after the tables' updated_at triggers (alphabetical order).
  EXECUTE $mark$
CREATE OR REPLACE FUNCTION public.sync_change_mark() RETURNS trigger LANGUAGE plpgsql AS $fn$
BEGIN
  IF TG_OP = 'INSERT' OR (to_jsonb(NEW) - 'sync_xid') IS DISTINCT FROM (to_jsonb(OLD) - 'sync_xid') THEN
    NEW.sync_xid := pg_current_xact_id()::text::bigint;
  ELSE
    NEW.sync_xid := OLD.sync_xid;
  END IF;
  RETURN NEW;
END;
$fn$
$mark$;
  -- Where two devices changed one field of one row: kept on the server so the
  -- device whose edit was replaced learns of it too.
  CREATE TABLE IF NOT EXISTS public.sync_conflicts (
    id TEXT PRIMARY KEY,
    table_name TEXT NOT NULL,
    row_id TEXT NOT NULL,
    column_name TEXT NOT NULL,
    kept_value TEXT,
    lost_value TEXT,
    kept_device TEXT NOT NULL,
    lost_device TEXT NOT NULL,
    kept_at TIMESTAMPTZ,
    lost_at TIMESTAMPTZ,
    recorded_at TIMESTAMPTZ NOT NULL DEFAULT now()
  );
  CREATE INDEX IF NOT EXISTS sync_conflicts_recorded_idx ON public.sync_conflicts (table_name, recorded_at);
  EXECUTE format('ALTER TABLE %s ADD COLUMN IF NOT EXISTS sync_xid BIGINT NOT NULL DEFAULT 0', target);
  EXECUTE format('ALTER TABLE %s ADD COLUMN IF NOT EXISTS sync_edits JSONB', target);
  EXECUTE format('CREATE INDEX IF NOT EXISTS %I ON %s (sync_xid, id)', p_table || '_sync_xid_idx', target);
  EXECUTE format('DROP TRIGGER IF EXISTS zz_sync_change_mark ON %s', target);
  EXECUTE format('CREATE TRIGGER zz_sync_change_mark BEFORE INSERT OR UPDATE ON %s '
                 'FOR EACH ROW EXECUTE FUNCTION public.sync_change_mark()', target);
  RETURN true;
END $$;
