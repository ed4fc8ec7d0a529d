-- Storage buckets and their policies. Media files are encrypted before upload,
-- so their bucket is public for reading; writes stay in the sender's folder.

INSERT INTO storage.buckets (id, name, public) VALUES
  ('media_files', 'media_files', true),
  ('task_attachments', 'task_attachments', true),
  ('student_note_attachments', 'student_note_attachments', true),
  ('avatars', 'avatars', true)
ON CONFLICT (id) DO NOTHING;

-- "<folder>/<sender id>/<message id>.enc": only the sender writes under his id.
DROP POLICY IF EXISTS media_files_read ON storage.objects;
CREATE POLICY media_files_read ON storage.objects FOR SELECT TO authenticated
  USING (bucket_id = 'media_files');
DROP POLICY IF EXISTS media_files_write ON storage.objects;
CREATE POLICY media_files_write ON storage.objects FOR INSERT TO authenticated
  WITH CHECK (bucket_id = 'media_files' AND (storage.foldername(name))[2] = auth.uid()::text);
DROP POLICY IF EXISTS media_files_update ON storage.objects;
CREATE POLICY media_files_update ON storage.objects FOR UPDATE TO authenticated
  USING (bucket_id = 'media_files' AND (storage.foldername(name))[2] = auth.uid()::text);
DROP POLICY IF EXISTS media_files_delete ON storage.objects;
CREATE POLICY media_files_delete ON storage.objects FOR DELETE TO authenticated
  USING (bucket_id = 'media_files' AND (storage.foldername(name))[2] = auth.uid()::text);

-- "avatars/<user id>/...": each user his own folder.
DROP POLICY IF EXISTS avatars_read ON storage.objects;
CREATE POLICY avatars_read ON storage.objects FOR SELECT TO authenticated USING (bucket_id = 'avatars');
DROP POLICY IF EXISTS avatars_write ON storage.objects;
CREATE POLICY avatars_write ON storage.objects FOR ALL TO authenticated
  USING (bucket_id = 'avatars' AND (storage.foldername(name))[1] = auth.uid()::text)
  WITH CHECK (bucket_id = 'avatars' AND (storage.foldername(name))[1] = auth.uid()::text);
-- The school buckets are written only with the service key (which bypasses these policies).
