-- Group members ask each other for a new group key epoch: a member who leaves
-- a group ("leave"), and a member who publishes a new device key (its key id),
-- leave a row in group_peer_rekey_signals for every group concerned. The other
-- members' devices hear the row and rotate the epoch. Idempotent.

CREATE INDEX IF NOT EXISTS group_peer_rekey_signals_created_idx
  ON public.group_peer_rekey_signals (created_at DESC);

CREATE OR REPLACE FUNCTION public.signal_group_leave() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
BEGIN
  IF (TG_OP = 'UPDATE' AND OLD.left_at IS NULL AND NEW.left_at IS NOT NULL) OR TG_OP = 'DELETE' THEN
    INSERT INTO group_peer_rekey_signals (conversation_id, affected_user_id, public_key_id)
    SELECT c.id, OLD.user_id, 'leave' FROM conversations c
     WHERE c.id = OLD.conversation_id AND c.is_group;
  END IF;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS participants_signal_leave ON public.participants;
CREATE TRIGGER participants_signal_leave AFTER UPDATE OF left_at OR DELETE ON public.participants
  FOR EACH ROW EXECUTE FUNCTION public.signal_group_leave();

CREATE OR REPLACE FUNCTION public.signal_group_key_publication() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public AS $$
BEGIN
  IF NEW.is_active THEN
    INSERT INTO group_peer_rekey_signals (conversation_id, affected_user_id, public_key_id)
    SELECT p.conversation_id, NEW.user_id, NEW.key_id::text
      FROM participants p JOIN conversations c ON c.id = p.conversation_id
     WHERE p.user_id = NEW.user_id AND p.left_at IS NULL AND c.is_group;
  END IF;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS user_public_keys_signal_publication ON public.user_public_keys;
CREATE TRIGGER user_public_keys_signal_publication AFTER INSERT ON public.user_public_keys
  FOR EACH ROW EXECUTE FUNCTION public.signal_group_key_publication();
