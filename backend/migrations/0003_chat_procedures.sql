-- Remote procedures of the chat. Each checks the caller itself: they run as
-- their owner to write rows that the caller's policies would not let him write.

CREATE OR REPLACE FUNCTION public.get_or_create_direct_conversation(user1_id uuid, user2_id uuid) RETURNS uuid
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
DECLARE
  conv uuid;
BEGIN
  IF auth.role() IS DISTINCT FROM 'service_role' AND auth.uid() NOT IN (user1_id, user2_id) THEN
    RAISE EXCEPTION 'not a member of this conversation' USING ERRCODE = '42501';
  END IF;
  IF user1_id = user2_id THEN
    RAISE EXCEPTION 'a direct conversation needs two users' USING ERRCODE = '22023';
  END IF;
  -- One conversation per pair, even when both ask at once.
  PERFORM pg_advisory_xact_lock(hashtext(least(user1_id, user2_id)::text || greatest(user1_id, user2_id)::text));
  SELECT c.id INTO conv FROM conversations c
   WHERE NOT c.is_group
     AND EXISTS (SELECT 1 FROM participants p WHERE p.conversation_id = c.id AND p.user_id = user1_id)
     AND EXISTS (SELECT 1 FROM participants p WHERE p.conversation_id = c.id AND p.user_id = user2_id)
   ORDER BY c.created_at LIMIT 1;
  IF conv IS NULL THEN
    INSERT INTO conversations (is_group, created_by) VALUES (false, coalesce(auth.uid(), user1_id)) RETURNING id INTO conv;
    INSERT INTO participants (conversation_id, user_id) VALUES (conv, user1_id), (conv, user2_id);
  END IF;
  RETURN conv;
END $$;

CREATE OR REPLACE FUNCTION public.invite_to_group(p_conversation_id uuid, p_invitee uuid) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
BEGIN
  IF auth.role() IS DISTINCT FROM 'service_role' AND NOT public.is_group_admin(p_conversation_id) THEN
    RAISE EXCEPTION 'only a group admin may invite' USING ERRCODE = '42501';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM conversations WHERE id = p_conversation_id AND is_group) THEN
    RAISE EXCEPTION 'no such group' USING ERRCODE = 'P0002';
  END IF;
  INSERT INTO participants (conversation_id, user_id, role, invite_status)
  VALUES (p_conversation_id, p_invitee, 'member', 'accepted')
  ON CONFLICT (conversation_id, user_id) DO UPDATE SET left_at = NULL, joined_at = now();
END $$;

CREATE OR REPLACE FUNCTION public.rotate_group_epoch_atomic(p_conversation_id uuid, p_epoch integer,
  p_creator_id uuid, p_reason text, p_wraps jsonb) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
BEGIN
  IF auth.role() IS DISTINCT FROM 'service_role'
     AND (p_creator_id IS DISTINCT FROM auth.uid() OR NOT public.is_active_participant(p_conversation_id)) THEN
    RAISE EXCEPTION 'only an active member may rotate the group key' USING ERRCODE = '42501';
  END IF;
  -- A second epoch of the same number fails with 23505 and writes nothing.
  INSERT INTO group_encryption_epochs (conversation_id, epoch, created_by, reason)
  VALUES (p_conversation_id, p_epoch, p_creator_id, p_reason);
  INSERT INTO group_key_wraps (conversation_id, epoch, target_user_id, ciphertext, iv, auth_tag)
  SELECT p_conversation_id, p_epoch, (w ->> 'target_user_id')::uuid, w ->> 'ciphertext', w ->> 'iv', w ->> 'auth_tag'
    FROM jsonb_array_elements(coalesce(p_wraps, '[]')) AS w;
END $$;

CREATE OR REPLACE FUNCTION public.reset_badge_count(p_count integer) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = public AS $$
  INSERT INTO badge_counts (user_id, count, updated_at) VALUES (auth.uid(), greatest(p_count, 0), now())
  ON CONFLICT (user_id) DO UPDATE SET count = EXCLUDED.count, updated_at = now()
$$;

CREATE OR REPLACE FUNCTION public.status_rank(p_status text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_status WHEN 'sending' THEN 0 WHEN 'sent' THEN 1 WHEN 'delivered' THEN 2 WHEN 'read' THEN 3 ELSE NULL END
$$;

-- Receivers report deliveries, reads, media downloads and decryption failures of
-- other people's messages. Statuses only move forward.
CREATE OR REPLACE FUNCTION public.update_message_status_batch(updates jsonb) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
DECLARE
  u jsonb;
  total integer := 0;
  ok integer := 0;
  msg messages%ROWTYPE;
  new_status text;
BEGIN
  IF auth.uid() IS NULL THEN
    RAISE EXCEPTION 'sign-in required' USING ERRCODE = '42501';
  END IF;
  FOR u IN SELECT * FROM jsonb_array_elements(coalesce(updates, '[]')) LOOP
    total := total + 1;
    BEGIN
      SELECT * INTO msg FROM messages WHERE id = (u ->> 'message_id')::uuid FOR UPDATE;
      IF NOT FOUND OR msg.sender_id = auth.uid() OR NOT public.is_participant(msg.conversation_id) THEN
        CONTINUE;
      END IF;
      new_status := u ->> 'status';
      UPDATE messages SET
        status = CASE WHEN new_status = 'decryption_failed' THEN new_status
                      WHEN public.status_rank(new_status) > coalesce(public.status_rank(status), -1) THEN new_status
                      ELSE status END,
        status_order = greatest(status_order, coalesce(public.status_rank(new_status), status_order)),
        delivered_at = coalesce(delivered_at, (u ->> 'delivered_at')::timestamptz),
        read_at = coalesce(read_at, (u ->> 'read_at')::timestamptz),
        media_downloaded_at = coalesce(media_downloaded_at, (u ->> 'media_downloaded_at')::timestamptz),
        updated_at = now()
      WHERE id = msg.id;
      ok := ok + 1;
    EXCEPTION WHEN invalid_text_representation OR invalid_datetime_format OR datetime_field_overflow THEN
      NULL;
    END;
  END LOOP;
  RETURN jsonb_build_object('success', true,
    'results', jsonb_build_object('total_updates', total, 'successful', ok, 'failed', total - ok));
END $$;

CREATE OR REPLACE FUNCTION public.record_message_delivery_receipts_batch(p_updates jsonb) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
BEGIN
  IF auth.uid() IS NULL THEN
    RAISE EXCEPTION 'sign-in required' USING ERRCODE = '42501';
  END IF;
  INSERT INTO message_delivery_receipts (message_id, user_id, status, updated_at)
  SELECT m.id, auth.uid(), r ->> 'status', now()
    FROM jsonb_array_elements(coalesce(p_updates, '[]')) AS r
    JOIN messages m ON m.id = (r ->> 'message_id')::uuid
   WHERE r ->> 'status' IN ('delivered', 'read') AND public.is_participant(m.conversation_id)
  ON CONFLICT (message_id, user_id) DO UPDATE
    SET status = CASE WHEN EXCLUDED.status = 'read' THEN 'read' ELSE message_delivery_receipts.status END,
        updated_at = now();
END $$;

REVOKE EXECUTE ON FUNCTION public.get_or_create_direct_conversation(uuid, uuid), public.invite_to_group(uuid, uuid),
  public.rotate_group_epoch_atomic(uuid, integer, uuid, text, jsonb), public.reset_badge_count(integer),
  public.update_message_status_batch(jsonb), public.record_message_delivery_receipts_batch(jsonb) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_or_create_direct_conversation(uuid, uuid), public.invite_to_group(uuid, uuid),
  public.rotate_group_epoch_atomic(uuid, integer, uuid, text, jsonb), public.reset_badge_count(integer),
  public.update_message_status_batch(jsonb), public.record_message_delivery_receipts_batch(jsonb)
  TO authenticated, service_role;
