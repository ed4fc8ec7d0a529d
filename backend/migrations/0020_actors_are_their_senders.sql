-- A group's system message names its actor ("by"), and receivers show it: a
-- member's row must name himself, and may tell only of what he may do (adding,
-- removing others and renaming are an admin's). A call signal of a known call
-- goes between its two parties only, so no one else ends it. Before, any
-- member could post "X removed Y" in X's name, and anyone who knew a call's
-- id could cancel it. The service role keeps its rights. Idempotent.
CREATE OR REPLACE FUNCTION public.check_system_message_actor() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  body jsonb;
  kind text;
  beyond_self boolean;
BEGIN
  IF coalesce(auth.role(), 'service_role') = 'service_role'
     OR coalesce(NEW.message_type, '') <> 'system' AND coalesce(NEW.type, '') <> 'system' THEN
    RETURN NEW;
  END IF;
  -- A sealed body is not read here; its receivers name the row's sender.
  BEGIN
    body := NEW.content::jsonb;
  EXCEPTION WHEN others THEN
    RETURN NEW;
  END;
  IF jsonb_typeof(body) <> 'object' THEN
    RETURN NEW;
  END IF;
  IF body ? 'by' AND body ->> 'by' IS DISTINCT FROM NEW.sender_id::text THEN
    RAISE EXCEPTION 'a system message names its sender as its actor' USING ERRCODE = '42501';
  END IF;
  kind := body ->> 'k';
  -- Taking oneself out is leaving; anything more is an admin's.
  SELECT EXISTS (SELECT 1 FROM jsonb_array_elements_text(
                   CASE WHEN jsonb_typeof(body -> 'added') = 'array' THEN body -> 'added' ELSE '[]' END ||
                   CASE WHEN jsonb_typeof(body -> 'removed') = 'array' THEN body -> 'removed' ELSE '[]' END) AS id
                  WHERE id IS DISTINCT FROM NEW.sender_id::text)
    INTO beyond_self;
  IF (kind = 'group_name_changed' OR (kind IN ('group_member_added', 'group_member_removed') AND beyond_self))
     AND NOT public.is_group_admin(NEW.conversation_id) THEN
    RAISE EXCEPTION 'only a group admin may %', kind USING ERRCODE = '42501';
  END IF;
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS messages_check_system_actor ON public.messages;
CREATE TRIGGER messages_check_system_actor BEFORE INSERT OR UPDATE OF content, message_type, type ON public.messages
  FOR EACH ROW EXECUTE FUNCTION public.check_system_message_actor();

CREATE OR REPLACE FUNCTION public.check_call_signal_parties() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  c record;
BEGIN
  IF coalesce(auth.role(), 'service_role') = 'service_role' THEN
    RETURN NEW;
  END IF;
  IF NEW.from_user_id IS DISTINCT FROM auth.uid() THEN
    RAISE EXCEPTION 'a call signal is sent in its sender''s name' USING ERRCODE = '42501';
  END IF;
  SELECT caller_id, callee_id INTO c FROM calls WHERE id::text = lower(NEW.call_id);
  IF FOUND AND NOT ((NEW.from_user_id = c.caller_id AND NEW.to_user_id = c.callee_id)
                    OR (NEW.from_user_id = c.callee_id AND NEW.to_user_id = c.caller_id)) THEN
    RAISE EXCEPTION 'only the two parties of a call signal it' USING ERRCODE = '42501';
  END IF;
  IF FOUND AND NEW.signal_type = 'call:cancel' AND NEW.from_user_id <> c.caller_id THEN
    RAISE EXCEPTION 'only the caller cancels a call' USING ERRCODE = '42501';
  END IF;
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS call_signals_check_parties ON public.call_signals;
CREATE TRIGGER call_signals_check_parties BEFORE INSERT OR UPDATE ON public.call_signals
  FOR EACH ROW EXECUTE FUNCTION public.check_call_signal_parties();
