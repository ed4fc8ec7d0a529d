-- A message's creation time is the server's: a member's insert gets the
-- server clock whatever time it names, and no update moves it. Before, a
-- sender's own time set the conversation's order for everyone, and a row dated
-- before a reader's backfill cursor was never fetched by that reader.
-- The service role (the deployment's own jobs) and sessions without request
-- claims (an administrator's restore) keep the times they write.
-- The request's time (now): rows of one request share it, and their ids order them.
-- Idempotent.
CREATE OR REPLACE FUNCTION public.stamp_message_time() RETURNS trigger
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
BEGIN
  IF coalesce(auth.role(), 'service_role') = 'service_role' THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' THEN
    NEW.created_at := now();
  ELSIF NEW.created_at IS DISTINCT FROM OLD.created_at THEN
    RAISE EXCEPTION 'a message''s created_at is set by the server and cannot change' USING ERRCODE = '42501';
  END IF;
  RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS messages_stamp_time ON public.messages;
CREATE TRIGGER messages_stamp_time BEFORE INSERT OR UPDATE OF created_at ON public.messages
  FOR EACH ROW EXECUTE FUNCTION public.stamp_message_time();
