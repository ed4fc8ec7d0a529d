-- The epochs of a conversation follow one another. A member could otherwise
-- publish an epoch far ahead, up to the largest integer, after which no member
-- can rotate past it: a member removed later would keep reading under the key
-- that member made. A number already reached stays the unique violation
-- (23505) that tells a loser of a race to adopt the winner's epoch.
CREATE OR REPLACE FUNCTION public.rotate_group_epoch_atomic(p_conversation_id uuid, p_epoch integer,
  p_creator_id uuid, p_reason text, p_wraps jsonb) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
DECLARE
  latest integer;
BEGIN
  IF auth.role() IS DISTINCT FROM 'service_role'
     AND (p_creator_id IS DISTINCT FROM auth.uid() OR NOT public.is_active_participant(p_conversation_id)) THEN
    RAISE EXCEPTION 'only an active member may rotate the group key' USING ERRCODE = '42501';
  END IF;
  -- Publications of one conversation take turns, so the latest epoch read here stays the latest.
  PERFORM pg_advisory_xact_lock(hashtextextended('group_epoch:' || p_conversation_id::text, 0));
  SELECT max(epoch) INTO latest FROM group_encryption_epochs WHERE conversation_id = p_conversation_id;
  IF p_epoch <= coalesce(latest, 0) THEN
    RAISE EXCEPTION 'epoch % of this conversation already exists (latest %)', p_epoch, latest USING ERRCODE = '23505';
  END IF;
  IF p_epoch IS NULL OR p_epoch <> coalesce(latest, 0) + 1 THEN
    RAISE EXCEPTION 'epoch % does not follow the latest epoch %', p_epoch, coalesce(latest, 0) USING ERRCODE = '22023';
  END IF;
  INSERT INTO group_encryption_epochs (conversation_id, epoch, created_by, reason)
  VALUES (p_conversation_id, p_epoch, p_creator_id, p_reason);
  INSERT INTO group_key_wraps (conversation_id, epoch, target_user_id, ciphertext, iv, auth_tag)
  SELECT p_conversation_id, p_epoch, (w ->> 'target_user_id')::uuid, w ->> 'ciphertext', w ->> 'iv', w ->> 'auth_tag'
    FROM jsonb_array_elements(coalesce(p_wraps, '[]')) AS w;
END $$;
