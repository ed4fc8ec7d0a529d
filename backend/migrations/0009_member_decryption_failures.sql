-- A message's status is one column, but in a group every member reports for
-- himself. A member's "decryption_failed" is kept per member: it stands until
-- that member reports the message delivered or read, or the sender writes the
-- message anew. While one stands, another member's receipt leaves the row
-- untouched ("decryption_failed"), so the sender still learns of the failure;
-- when the last one is answered the status is the best reported, the group
-- delivery receipts included.
-- Idempotent.

CREATE TABLE IF NOT EXISTS public.message_decryption_failures (
  message_id uuid NOT NULL REFERENCES public.messages(id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES public.profiles(id) ON DELETE CASCADE,
  reported_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (message_id, user_id)
);
-- Written only by the procedures below.
ALTER TABLE public.message_decryption_failures ENABLE ROW LEVEL SECURITY;
REVOKE ALL ON public.message_decryption_failures FROM anon, authenticated;
GRANT SELECT ON public.message_decryption_failures TO service_role;

CREATE OR REPLACE FUNCTION public.update_message_status_batch(updates jsonb) RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
DECLARE
  u jsonb;
  total integer := 0;
  ok integer := 0;
  msg messages%ROWTYPE;
  new_status text;
  failing boolean;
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
      IF new_status = 'decryption_failed' THEN
        INSERT INTO message_decryption_failures (message_id, user_id) VALUES (msg.id, auth.uid())
          ON CONFLICT (message_id, user_id) DO UPDATE SET reported_at = now();
      ELSIF new_status IN ('delivered', 'read') THEN
        DELETE FROM message_decryption_failures WHERE message_id = msg.id AND user_id = auth.uid();
      END IF;
      failing := EXISTS (SELECT 1 FROM message_decryption_failures WHERE message_id = msg.id);
      -- Another member still cannot read it: the row stays as it is, and the
      -- sender hears no change that would look like a second failure.
      IF failing AND msg.status = 'decryption_failed' AND new_status IS DISTINCT FROM 'decryption_failed' THEN
        ok := ok + 1;
        CONTINUE;
      END IF;
      UPDATE messages SET
        status = CASE WHEN new_status = 'decryption_failed' THEN new_status
                      -- The last failure answered: the best status reported of the message.
                      WHEN status = 'decryption_failed' AND public.status_rank(new_status) IS NOT NULL THEN
                        (ARRAY['sending', 'sent', 'delivered', 'read'])[1 + greatest(status_order, public.status_rank(new_status),
                          (SELECT max(public.status_rank(r.status)) FROM message_delivery_receipts r WHERE r.message_id = msg.id))]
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

-- The sender's rewrite (a new ciphertext, or the status set back to "sent")
-- answers every failure reported of the old one.
CREATE OR REPLACE FUNCTION public.forget_answered_decryption_failures() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
BEGIN
  IF NEW.encrypted_content IS DISTINCT FROM OLD.encrypted_content
     OR NEW.encryption_metadata IS DISTINCT FROM OLD.encryption_metadata
     OR (OLD.status = 'decryption_failed' AND NEW.status = 'sent') THEN
    DELETE FROM message_decryption_failures WHERE message_id = NEW.id;
  END IF;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS messages_forget_answered_failures ON public.messages;
CREATE TRIGGER messages_forget_answered_failures AFTER UPDATE OF status, encrypted_content, encryption_metadata
  ON public.messages FOR EACH ROW EXECUTE FUNCTION public.forget_answered_decryption_failures();
