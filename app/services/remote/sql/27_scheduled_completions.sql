-- A scheduled order is completed once, whichever devices try: the two tills
-- that completed it before either pulled meet here. Its document carries the
-- order's number and time; a second new document under both is refused with
-- that number, and a completed order keeps the number it was completed as.
-- Rows stored before this check (duplicates of older programs) stay as they
-- are and may still be edited: only a new document is refused.
CREATE OR REPLACE FUNCTION public.scheduled_completion_once()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF NEW.scheduled_date IS NULL OR NEW.deleted_at IS NOT NULL OR COALESCE(NEW.order_number, '') = ''
     OR NEW.order_type LIKE '%\_CANCELLED' THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' AND EXISTS (SELECT 1 FROM public.invoices WHERE id = NEW.id) THEN
    RETURN NEW;  -- a re-sent document (the upsert's update follows)
  END IF;
  -- Two pushes of one order's documents wait for each other here, so the
  -- second sees the first once it committed.
  PERFORM pg_advisory_xact_lock(hashtext('scheduled completion ' || NEW.order_number));
  IF EXISTS (SELECT 1 FROM public.invoices
              WHERE order_number = NEW.order_number AND scheduled_date = NEW.scheduled_date
                AND id <> NEW.id AND deleted_at IS NULL AND order_type NOT LIKE '%\_CANCELLED') THEN
    RAISE EXCEPTION 'This scheduled order was already completed as %', NEW.order_number
      USING ERRCODE = 'check_violation';
  END IF;
  RETURN NEW;
END;
$$;

DROP TRIGGER IF EXISTS trg_invoices_scheduled_completion_once ON public.invoices;
CREATE TRIGGER trg_invoices_scheduled_completion_once
  BEFORE INSERT ON public.invoices
  FOR EACH ROW EXECUTE FUNCTION public.scheduled_completion_once();

CREATE OR REPLACE FUNCTION public.order_event_completed_once()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF OLD.is_completed AND COALESCE(OLD.order_number, '') <> ''
     AND (NOT NEW.is_completed OR NEW.is_cancelled OR NEW.order_number IS DISTINCT FROM OLD.order_number) THEN
    RAISE EXCEPTION 'This scheduled order was already completed as %', OLD.order_number
      USING ERRCODE = 'check_violation';
  END IF;
  RETURN NEW;
END;
$$;

DROP TRIGGER IF EXISTS trg_order_events_completed_once ON public.order_events;
CREATE TRIGGER trg_order_events_completed_once
  BEFORE UPDATE OF is_completed, is_cancelled, order_number ON public.order_events
  FOR EACH ROW EXECUTE FUNCTION public.order_event_completed_once();
