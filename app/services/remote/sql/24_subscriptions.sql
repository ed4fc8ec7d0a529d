CREATE TABLE IF NOT EXISTS public.subscriptions (
  id SERIAL PRIMARY KEY,
  customer_id UUID NOT NULL,
  product_id UUID NOT NULL,
  start_date TIMESTAMPTZ NOT NULL,
  end_date TIMESTAMPTZ,
  is_active BOOLEAN DEFAULT true,
  paused_at TIMESTAMPTZ,
  cancelled_at TIMESTAMPTZ,
  last_invoice_date TIMESTAMPTZ,
  next_invoice_date TIMESTAMPTZ,
  quantity INTEGER DEFAULT 1,
  notes TEXT,
  recurring_price_id UUID,
  student_id INTEGER,
  session_limit_override INTEGER,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
--@ constraint subscriptions fk_subscriptions_customer FOREIGN KEY (customer_id) REFERENCES public.contacts (id)
--@ constraint subscriptions fk_subscriptions_product FOREIGN KEY (product_id) REFERENCES public.products (id)
--@ constraint subscriptions fk_subscriptions_recurring_price FOREIGN KEY (recurring_price_id) REFERENCES public.recurring_prices (id)
--@ constraint subscriptions fk_subscriptions_student FOREIGN KEY (student_id) REFERENCES public.students (id)
CREATE INDEX IF NOT EXISTS idx_subscriptions_customer ON public.subscriptions (customer_id);
CREATE INDEX IF NOT EXISTS idx_subscriptions_product ON public.subscriptions (product_id);
CREATE INDEX IF NOT EXISTS idx_subscriptions_active ON public.subscriptions (is_active, deleted_at) WHERE deleted_at IS NULL;
CREATE INDEX IF NOT EXISTS idx_subscriptions_next_invoice ON public.subscriptions (next_invoice_date, is_active)
  WHERE is_active = true AND cancelled_at IS NULL AND deleted_at IS NULL;
CREATE INDEX IF NOT EXISTS idx_subscriptions_recurring_price ON public.subscriptions (recurring_price_id);
CREATE INDEX IF NOT EXISTS idx_subscriptions_student ON public.subscriptions (student_id);
CREATE INDEX IF NOT EXISTS idx_subscriptions_updated_at ON public.subscriptions (updated_at);
--@ updated_at_trigger subscriptions
--@ row_security subscriptions

-- An invoice that bills a subscription names it. A table that already has
-- the column keeps it as it is.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                  WHERE table_schema = 'public' AND table_name = 'invoices' AND column_name = 'subscription_id') THEN
    ALTER TABLE public.invoices ADD COLUMN subscription_id BIGINT;
    ALTER TABLE public.invoices ADD CONSTRAINT fk_invoices_subscription
      FOREIGN KEY (subscription_id) REFERENCES public.subscriptions (id) ON DELETE SET NULL;
    CREATE INDEX IF NOT EXISTS idx_invoices_subscription_id ON public.invoices (subscription_id);
  END IF;
END $$;

-- A renewal names the due moment of the period it bills: one live renewal
-- per subscription and period, however many devices renewed it while apart.
ALTER TABLE public.invoices ADD COLUMN IF NOT EXISTS renewal_period TIMESTAMPTZ;
CREATE UNIQUE INDEX IF NOT EXISTS invoices_one_renewal_per_period ON public.invoices (subscription_id, renewal_period)
  WHERE renewal_period IS NOT NULL AND deleted_at IS NULL;
