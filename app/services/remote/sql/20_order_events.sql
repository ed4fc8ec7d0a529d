CREATE TABLE IF NOT EXISTS public.order_events (
  id BIGSERIAL PRIMARY KEY,
  title TEXT NOT NULL,
  event_date_time TIMESTAMPTZ NOT NULL,
  total NUMERIC(10,2) NOT NULL,
  customer_name TEXT,
  customer_id UUID,
  items TEXT NOT NULL,
  details TEXT,
  is_completed BOOLEAN NOT NULL DEFAULT false,
  is_cancelled BOOLEAN NOT NULL DEFAULT false,
  payment_status TEXT NOT NULL DEFAULT 'unpaid',
  is_postponed BOOLEAN NOT NULL DEFAULT false,
  original_order_id TEXT,
  postponed_from_order_id TEXT,
  notes TEXT,
  order_discount_percent NUMERIC(10,2) DEFAULT 0.0,
  order_number TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  CONSTRAINT fk_order_events_customer FOREIGN KEY (customer_id) REFERENCES public.contacts (id) ON DELETE SET NULL
);
CREATE INDEX IF NOT EXISTS idx_order_events_customer_id ON public.order_events (customer_id);
CREATE INDEX IF NOT EXISTS idx_order_events_event_date_time ON public.order_events (event_date_time);
CREATE INDEX IF NOT EXISTS idx_order_events_updated ON public.order_events (updated_at);
CREATE INDEX IF NOT EXISTS idx_order_events_deleted ON public.order_events (deleted_at);
CREATE INDEX IF NOT EXISTS idx_order_events_is_completed ON public.order_events (is_completed);
CREATE INDEX IF NOT EXISTS idx_order_events_is_cancelled ON public.order_events (is_cancelled);
CREATE INDEX IF NOT EXISTS idx_order_events_payment_status ON public.order_events (payment_status);
--@ updated_at_trigger order_events
--@ row_security order_events
