-- Reactions travel as rows of their own ("reaction" messages), each under the
-- name of the member who sent it. A message row's reactions column is kept by
-- no client: its author could otherwise write reactions under other members'
-- names there, and every receiver would show them. It stays empty.
-- Idempotent.
CREATE OR REPLACE FUNCTION public.keep_message_reactions_empty() RETURNS trigger
LANGUAGE plpgsql SET search_path = public AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    NEW.reactions := '{}'::jsonb;
  ELSE
    NEW.reactions := OLD.reactions;
  END IF;
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS messages_keep_reactions_empty ON public.messages;
CREATE TRIGGER messages_keep_reactions_empty BEFORE INSERT OR UPDATE OF reactions ON public.messages
  FOR EACH ROW EXECUTE FUNCTION public.keep_message_reactions_empty();
