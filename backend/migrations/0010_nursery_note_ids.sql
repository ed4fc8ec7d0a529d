-- A published note is its own row: matched on the note's id in the account
-- database within the company, not on its student and creation second (two
-- notes written within one second became one row).
ALTER TABLE nursery.student_notes ADD COLUMN IF NOT EXISTS external_note_id text;
ALTER TABLE nursery.student_notes DROP CONSTRAINT IF EXISTS student_notes_student_external_id_company_id_created_at_key;
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'student_notes_company_note_key') THEN
    ALTER TABLE nursery.student_notes
      ADD CONSTRAINT student_notes_company_note_key UNIQUE (company_id, external_note_id);
  END IF;
END $$;
