-- A message row is changed directly only by its sender (edits, re-sealing,
-- refusals), and stays his: receivers move statuses through
-- update_message_status_batch. Before, any member could rewrite another
-- member's message, or put it under another name.
DROP POLICY IF EXISTS messages_update ON public.messages;
CREATE POLICY messages_update ON public.messages FOR UPDATE TO authenticated
  USING (sender_id = auth.uid() AND public.is_active_participant(conversation_id))
  WITH CHECK (sender_id = auth.uid() AND public.is_active_participant(conversation_id));
