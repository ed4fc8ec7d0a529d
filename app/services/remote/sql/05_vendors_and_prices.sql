CREATE TABLE IF NOT EXISTS public.product_vendors (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  product_id UUID NOT NULL,
  contact_id UUID NOT NULL,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  is_pushed BOOLEAN NOT NULL DEFAULT false,
  CONSTRAINT fk_product_vendors_product FOREIGN KEY (product_id) REFERENCES public.products (id) ON DELETE CASCADE,
  CONSTRAINT fk_product_vendors_contact FOREIGN KEY (contact_id) REFERENCES public.contacts (id) ON DELETE CASCADE,
  CONSTRAINT unique_product_vendor UNIQUE (product_id, contact_id)
);
CREATE INDEX IF NOT EXISTS idx_product_vendors_product ON public.product_vendors (product_id);
CREATE INDEX IF NOT EXISTS idx_product_vendors_contact ON public.product_vendors (contact_id);
CREATE INDEX IF NOT EXISTS idx_product_vendors_updated ON public.product_vendors (updated_at);
--@ updated_at_trigger product_vendors

CREATE TABLE IF NOT EXISTS public.recurring_prices (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  product_id UUID NOT NULL,
  period_value INTEGER NOT NULL,
  period_unit TEXT NOT NULL DEFAULT 'months',
  price_list TEXT NOT NULL,
  price NUMERIC(18,6) NOT NULL,
  is_active BOOLEAN NOT NULL DEFAULT true,
  notes TEXT,
  session_limit INTEGER,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  is_pushed BOOLEAN NOT NULL DEFAULT false,
  CONSTRAINT fk_recurring_prices_product FOREIGN KEY (product_id) REFERENCES public.products (id) ON DELETE CASCADE,
  CONSTRAINT unique_recurring_price UNIQUE (product_id, period_value, period_unit, price_list, session_limit)
);
CREATE INDEX IF NOT EXISTS idx_recurring_prices_product ON public.recurring_prices (product_id);
CREATE INDEX IF NOT EXISTS idx_recurring_prices_period_value ON public.recurring_prices (period_value);
CREATE INDEX IF NOT EXISTS idx_recurring_prices_period_unit ON public.recurring_prices (period_unit);
CREATE INDEX IF NOT EXISTS idx_recurring_prices_period ON public.recurring_prices (period_value, period_unit);
CREATE INDEX IF NOT EXISTS idx_recurring_prices_price_list ON public.recurring_prices (price_list);
CREATE INDEX IF NOT EXISTS idx_recurring_prices_updated ON public.recurring_prices (updated_at);
CREATE INDEX IF NOT EXISTS idx_recurring_prices_deleted ON public.recurring_prices (deleted_at);
--@ updated_at_trigger recurring_prices
--@ row_security recurring_prices
--@ row_security product_vendors
