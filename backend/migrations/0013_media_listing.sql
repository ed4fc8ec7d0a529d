-- Chat media stay publicly readable by their exact name (the bytes are sealed,
-- the name carries 128 random bits), but a signed-in user lists or selects
-- only the objects of conversations he takes part in, and his own uploads.
--
-- Names: "<folder>/<sender id>/<conversation id>/<random>.enc"; objects sent
-- before carry "<folder>/<sender id>/<message id>.enc" and belong to the
-- conversation of that message.

-- The conversation an object belongs to, or NULL when the name says none.
-- Runs with the caller's rights: a message he may not read names nothing.
CREATE OR REPLACE FUNCTION public.media_object_conversation(p_name text) RETURNS uuid
LANGUAGE plpgsql STABLE SECURITY INVOKER SET search_path = public AS $$
DECLARE
  parts text[] := string_to_array(p_name, '/');
  uuid_re CONSTANT text := '^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$';
  found uuid;
BEGIN
  IF array_length(parts, 1) = 4 AND parts[3] ~ uuid_re THEN
    RETURN parts[3]::uuid;
  END IF;
  IF array_length(parts, 1) = 3 AND parts[3] LIKE '%.enc' AND left(parts[3], -4) ~ uuid_re THEN
    SELECT m.conversation_id INTO found FROM public.messages m WHERE m.id = left(parts[3], -4)::uuid;
    RETURN found;
  END IF;
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION public.media_object_conversation(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.media_object_conversation(text) TO authenticated;

DROP POLICY IF EXISTS media_files_read ON storage.objects;
CREATE POLICY media_files_read ON storage.objects FOR SELECT TO authenticated
  USING (bucket_id = 'media_files'
         AND ((storage.foldername(name))[2] = auth.uid()::text
              OR public.is_participant(public.media_object_conversation(name))));

-- An object named after a conversation goes only into one its sender takes
-- part in; the sender's other names (those of messages stored before) stay his.
DROP POLICY IF EXISTS media_files_write ON storage.objects;
CREATE POLICY media_files_write ON storage.objects FOR INSERT TO authenticated
  WITH CHECK (bucket_id = 'media_files' AND (storage.foldername(name))[2] = auth.uid()::text
              AND (public.media_object_conversation(name) IS NULL
                   OR public.is_participant(public.media_object_conversation(name))));
