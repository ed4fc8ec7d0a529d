-- Restamps updated_at on the server's clock only when a row really changed,
-- so pulls by updated_at never see a row that merely got rewritten.
CREATE OR REPLACE FUNCTION public.set_updated_at_when_changed()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
  old_data jsonb := to_jsonb(OLD) - 'id' - 'created_at' - 'updated_at';
  new_data jsonb := to_jsonb(NEW) - 'id' - 'created_at' - 'updated_at';
BEGIN
  IF new_data IS DISTINCT FROM old_data THEN
    NEW.updated_at := now();
  ELSE
    NEW.updated_at := OLD.updated_at;
  END IF;
  RETURN NEW;
END;
$$;
