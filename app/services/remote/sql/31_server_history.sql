-- Which history of the server this account database has. A promoted replica
-- and a restored dump answer to the same name with another past: devices
-- compare the history (the cluster's identifier and timeline, the object ids
-- of this database and of this table, and the epoch kept here) with the one
-- their cursors and push marks were taken on.
CREATE TABLE IF NOT EXISTS public.sync_history (
  id INT PRIMARY KEY DEFAULT 1 CHECK (id = 1),
  epoch TEXT NOT NULL,
  changed_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  -- The history whose id sequences a device already moved on.
  ids_moved_on TEXT
);
INSERT INTO public.sync_history (id, epoch) VALUES (1, gen_random_uuid()::text) ON CONFLICT (id) DO NOTHING;
--@ row_security sync_history

-- The history as devices record it.
CREATE OR REPLACE FUNCTION public.orvo_history() RETURNS TEXT
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
  SELECT format('%s/%s/%s/%s/%s', (SELECT system_identifier FROM pg_control_system()),
                ('x' || substr(pg_walfile_name(pg_current_wal_lsn()), 1, 8))::bit(32)::bigint,
                (SELECT oid FROM pg_database WHERE datname = current_database()),
                'public.sync_history'::regclass::oid, (SELECT epoch FROM public.sync_history WHERE id = 1))
$$;

-- A device that found what it sent lost under an unchanged history (a dump
-- restored over the same tables) starts a new epoch: every other device sees
-- another history at its next connection and checks what it sent too.
CREATE OR REPLACE FUNCTION public.orvo_history_renew() RETURNS TEXT
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  UPDATE public.sync_history SET epoch = gen_random_uuid()::text, changed_at = now() WHERE id = 1;
  RETURN public.orvo_history();
END $$;

-- Moves every id sequence of the business's tables on, once per history (the
-- caller names the history it saw; another one does nothing): past the
-- largest id the calling device holds of that table (`p_floors`, table name
-- to id, at most a gap past the sequence) and by a gap of a million, more
-- than a lost stretch of history hands out, so no id a device holds from the
-- lost history is handed to another document. Answers how many it moved.
-- A user may write rows but not move sequences: the owner does it here.
CREATE OR REPLACE FUNCTION public.orvo_history_move_ids(p_history TEXT, p_floors JSONB) RETURNS INTEGER
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  gap CONSTANT BIGINT := 1000000;
  moved INTEGER := 0;
  done TEXT;
  item RECORD;
  last BIGINT;
  floor_id BIGINT;
BEGIN
  SELECT ids_moved_on INTO done FROM public.sync_history WHERE id = 1 FOR UPDATE;
  IF p_history IS DISTINCT FROM public.orvo_history() OR done IS NOT DISTINCT FROM p_history THEN
    RETURN 0;
  END IF;
  FOR item IN
    SELECT c.relname, pg_get_serial_sequence(format('public.%I', c.relname), 'id') AS seq
      FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
     WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p') AND pg_has_role(c.relowner, 'USAGE')
  LOOP
    CONTINUE WHEN item.seq IS NULL;
    last := coalesce(pg_sequence_last_value(item.seq::regclass), 0);
    floor_id := least(greatest(coalesce((p_floors ->> item.relname::text)::bigint, 0), last), last + gap);
    PERFORM setval(item.seq::regclass, floor_id + gap);
    moved := moved + 1;
  END LOOP;
  UPDATE public.sync_history SET ids_moved_on = p_history WHERE id = 1;
  RETURN moved;
END $$;
