-- Row-level security of the chat tables: a user sees the conversations he takes
-- part in, their members, messages and keys. Idempotent.

-- Membership checks run as their owner so that the policies of participants do
-- not recurse into themselves.
CREATE OR REPLACE FUNCTION public.is_participant(p_conversation_id uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public AS $$
  SELECT EXISTS (SELECT 1 FROM public.participants
                  WHERE conversation_id = p_conversation_id AND user_id = auth.uid())
$$;
CREATE OR REPLACE FUNCTION public.is_active_participant(p_conversation_id uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public AS $$
  SELECT EXISTS (SELECT 1 FROM public.participants
                  WHERE conversation_id = p_conversation_id AND user_id = auth.uid()
                    AND left_at IS NULL AND invite_status = 'accepted')
$$;
CREATE OR REPLACE FUNCTION public.is_group_admin(p_conversation_id uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public AS $$
  SELECT EXISTS (SELECT 1 FROM public.participants
                  WHERE conversation_id = p_conversation_id AND user_id = auth.uid()
                    AND role = 'admin' AND left_at IS NULL)
$$;

DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['profiles', 'conversations', 'participants', 'messages', 'message_delivery_receipts',
                           'user_public_keys', 'group_encryption_epochs', 'group_key_wraps',
                           'group_peer_rekey_signals', 'call_signals', 'badge_counts'] LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('REVOKE ALL ON public.%I FROM anon', t);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON public.%I TO authenticated, service_role', t);
  END LOOP;
END $$;

DROP POLICY IF EXISTS profiles_read ON public.profiles;
CREATE POLICY profiles_read ON public.profiles FOR SELECT TO authenticated USING (true);
DROP POLICY IF EXISTS profiles_write_own ON public.profiles;
CREATE POLICY profiles_write_own ON public.profiles FOR UPDATE TO authenticated
  USING (id = auth.uid()) WITH CHECK (id = auth.uid());

DROP POLICY IF EXISTS conversations_read ON public.conversations;
CREATE POLICY conversations_read ON public.conversations FOR SELECT TO authenticated
  USING (public.is_participant(id) OR created_by = auth.uid());
DROP POLICY IF EXISTS conversations_create ON public.conversations;
CREATE POLICY conversations_create ON public.conversations FOR INSERT TO authenticated
  WITH CHECK (created_by = auth.uid());
DROP POLICY IF EXISTS conversations_admin_update ON public.conversations;
CREATE POLICY conversations_admin_update ON public.conversations FOR UPDATE TO authenticated
  USING (public.is_group_admin(id)) WITH CHECK (public.is_group_admin(id));

DROP POLICY IF EXISTS participants_read ON public.participants;
CREATE POLICY participants_read ON public.participants FOR SELECT TO authenticated
  USING (user_id = auth.uid() OR public.is_participant(conversation_id));
-- The creator of a group enters it as its first admin; admins add others.
DROP POLICY IF EXISTS participants_join ON public.participants;
CREATE POLICY participants_join ON public.participants FOR INSERT TO authenticated
  WITH CHECK (public.is_group_admin(conversation_id)
              OR (user_id = auth.uid() AND EXISTS (SELECT 1 FROM public.conversations c
                                                    WHERE c.id = conversation_id AND c.created_by = auth.uid())));
-- A member marks his own leaving; an admin removes others.
DROP POLICY IF EXISTS participants_update ON public.participants;
CREATE POLICY participants_update ON public.participants FOR UPDATE TO authenticated
  USING (user_id = auth.uid() OR public.is_group_admin(conversation_id))
  WITH CHECK (user_id = auth.uid() OR public.is_group_admin(conversation_id));

DROP POLICY IF EXISTS messages_read ON public.messages;
-- A subquery rather than the per-row membership function: evaluated once per
-- statement, so reading a long conversation costs one membership lookup.
CREATE POLICY messages_read ON public.messages FOR SELECT TO authenticated
  USING (conversation_id IN (SELECT p.conversation_id FROM public.participants p WHERE p.user_id = auth.uid()));
DROP POLICY IF EXISTS messages_send ON public.messages;
CREATE POLICY messages_send ON public.messages FOR INSERT TO authenticated
  WITH CHECK (sender_id = auth.uid() AND public.is_active_participant(conversation_id));
DROP POLICY IF EXISTS messages_update ON public.messages;
CREATE POLICY messages_update ON public.messages FOR UPDATE TO authenticated
  USING (public.is_active_participant(conversation_id))
  WITH CHECK (public.is_active_participant(conversation_id));
DROP POLICY IF EXISTS messages_delete_own ON public.messages;
CREATE POLICY messages_delete_own ON public.messages FOR DELETE TO authenticated
  USING (sender_id = auth.uid());

DROP POLICY IF EXISTS receipts_read ON public.message_delivery_receipts;
CREATE POLICY receipts_read ON public.message_delivery_receipts FOR SELECT TO authenticated
  USING (user_id = auth.uid() OR EXISTS (SELECT 1 FROM public.messages m WHERE m.id = message_id));

DROP POLICY IF EXISTS keys_read ON public.user_public_keys;
CREATE POLICY keys_read ON public.user_public_keys FOR SELECT TO authenticated USING (true);
DROP POLICY IF EXISTS keys_write_own ON public.user_public_keys;
CREATE POLICY keys_write_own ON public.user_public_keys FOR ALL TO authenticated
  USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());

DROP POLICY IF EXISTS epochs_read ON public.group_encryption_epochs;
CREATE POLICY epochs_read ON public.group_encryption_epochs FOR SELECT TO authenticated
  USING (public.is_participant(conversation_id));
DROP POLICY IF EXISTS wraps_read ON public.group_key_wraps;
CREATE POLICY wraps_read ON public.group_key_wraps FOR SELECT TO authenticated
  USING (public.is_participant(conversation_id));

DROP POLICY IF EXISTS rekey_read ON public.group_peer_rekey_signals;
CREATE POLICY rekey_read ON public.group_peer_rekey_signals FOR SELECT TO authenticated
  USING (public.is_participant(conversation_id));
DROP POLICY IF EXISTS rekey_signal ON public.group_peer_rekey_signals;
CREATE POLICY rekey_signal ON public.group_peer_rekey_signals FOR INSERT TO authenticated
  WITH CHECK (public.is_participant(conversation_id));

DROP POLICY IF EXISTS call_signals_read ON public.call_signals;
CREATE POLICY call_signals_read ON public.call_signals FOR SELECT TO authenticated
  USING (to_user_id = auth.uid() OR from_user_id = auth.uid());
DROP POLICY IF EXISTS call_signals_send ON public.call_signals;
CREATE POLICY call_signals_send ON public.call_signals FOR INSERT TO authenticated
  WITH CHECK (from_user_id = auth.uid());

DROP POLICY IF EXISTS badge_own ON public.badge_counts;
CREATE POLICY badge_own ON public.badge_counts FOR ALL TO authenticated
  USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());
