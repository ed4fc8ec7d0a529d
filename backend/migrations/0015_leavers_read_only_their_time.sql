-- A member who left (or was removed) keeps the messages of his time in the
-- conversation, and no later ones: before, every row written after he left
-- still reached him, and its text too while the group key had not moved on.
DROP POLICY IF EXISTS messages_read ON public.messages;
-- The active members' test stays one uncorrelated subquery, evaluated once
-- per statement; only rows it refuses meet the per-row test of leavers.
CREATE POLICY messages_read ON public.messages FOR SELECT TO authenticated
  USING (conversation_id IN (SELECT p.conversation_id FROM public.participants p
                              WHERE p.user_id = auth.uid() AND p.left_at IS NULL)
         OR EXISTS (SELECT 1 FROM public.participants p
                     WHERE p.conversation_id = messages.conversation_id AND p.user_id = auth.uid()
                       AND p.left_at IS NOT NULL AND messages.created_at <= p.left_at));
