-- The school publication is written by each desktop under its signed-in user:
-- a user's company comes from a membership table that no client role may
-- write (provisioned with the service key), and every row, key and stored
-- file is scoped to that company.

CREATE TABLE IF NOT EXISTS nursery.company_members (
  user_id uuid PRIMARY KEY,
  company_id text NOT NULL
);
ALTER TABLE nursery.company_members ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON nursery.company_members FROM PUBLIC, anon, authenticated;
GRANT ALL ON nursery.company_members TO service_role;

-- Security definer: a user reads his own company without any right on the table.
CREATE OR REPLACE FUNCTION nursery.current_company_id() RETURNS text
  LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT m.company_id FROM nursery.company_members m WHERE m.user_id = auth.uid()
$$;
REVOKE ALL ON FUNCTION nursery.current_company_id() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION nursery.current_company_id() TO authenticated, service_role;
GRANT USAGE ON SCHEMA nursery TO authenticated;

-- External ids come from each account's own database and repeat across companies.
ALTER TABLE nursery.calendar_events DROP CONSTRAINT IF EXISTS calendar_events_external_event_id_key;
ALTER TABLE nursery.attendance_events DROP CONSTRAINT IF EXISTS attendance_events_external_event_id_key;
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'calendar_events_company_external_key') THEN
    ALTER TABLE nursery.calendar_events
      ADD CONSTRAINT calendar_events_company_external_key UNIQUE (company_id, external_event_id);
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'attendance_events_company_external_key') THEN
    ALTER TABLE nursery.attendance_events
      ADD CONSTRAINT attendance_events_company_external_key UNIQUE (company_id, external_event_id);
  END IF;
END $$;

DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['calendar_events', 'student_notes', 'attendance_events'] LOOP
    EXECUTE format('GRANT SELECT, INSERT, UPDATE ON nursery.%I TO authenticated', t);
    EXECUTE format('DROP POLICY IF EXISTS %I ON nursery.%I', t || '_company_read', t);
    EXECUTE format('CREATE POLICY %I ON nursery.%I FOR SELECT TO authenticated'
                   ' USING (company_id = nursery.current_company_id())', t || '_company_read', t);
    EXECUTE format('DROP POLICY IF EXISTS %I ON nursery.%I', t || '_company_insert', t);
    EXECUTE format('CREATE POLICY %I ON nursery.%I FOR INSERT TO authenticated'
                   ' WITH CHECK (company_id = nursery.current_company_id())', t || '_company_insert', t);
    EXECUTE format('DROP POLICY IF EXISTS %I ON nursery.%I', t || '_company_update', t);
    EXECUTE format('CREATE POLICY %I ON nursery.%I FOR UPDATE TO authenticated'
                   ' USING (company_id = nursery.current_company_id())'
                   ' WITH CHECK (company_id = nursery.current_company_id())', t || '_company_update', t);
  END LOOP;
END $$;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA nursery TO authenticated;

-- "<company>/<folder>/<file>": a user writes, lists and removes only under his
-- company's folder; reading stays public (published rows carry public addresses).
DO $$
DECLARE b text;
BEGIN
  FOREACH b IN ARRAY ARRAY['task_attachments', 'student_note_attachments'] LOOP
    EXECUTE format('DROP POLICY IF EXISTS %I ON storage.objects', b || '_company');
    EXECUTE format('CREATE POLICY %I ON storage.objects FOR ALL TO authenticated'
                   ' USING (bucket_id = %L AND (storage.foldername(name))[1] = nursery.current_company_id())'
                   ' WITH CHECK (bucket_id = %L AND (storage.foldername(name))[1] = nursery.current_company_id())',
                   b || '_company', b, b);
  END LOOP;
END $$;
