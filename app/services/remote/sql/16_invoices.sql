CREATE TABLE IF NOT EXISTS public.invoices (
  id BIGSERIAL PRIMARY KEY,
  customer_id UUID,
  date TIMESTAMPTZ NOT NULL DEFAULT now(),
  subtotal NUMERIC(15,2) NOT NULL DEFAULT 0.0,
  tax NUMERIC(15,2) NOT NULL DEFAULT 0.0,
  total NUMERIC(15,2) NOT NULL DEFAULT 0.0,
  order_type TEXT NOT NULL DEFAULT 'posOrder',
  payment_status TEXT NOT NULL DEFAULT 'unpaid',
  payment_method TEXT,
  amount_paid NUMERIC(15,2) NOT NULL DEFAULT 0.0,
  historical_tax_percentage NUMERIC(5,2) NOT NULL DEFAULT 10.0,
  historical_tax_included BOOLEAN NOT NULL DEFAULT false,
  historical_main_currency TEXT NOT NULL DEFAULT 'USD',
  historical_exchange_rate NUMERIC(15,6) NOT NULL DEFAULT 1.0,
  order_discount_percent NUMERIC(5,2) DEFAULT 0.0,
  confirmed_sales_order_id BIGINT,
  cancellation_reason TEXT,
  warehouse_id UUID,
  original_invoice_id BIGINT,
  preparation_status TEXT,
  notes TEXT,
  scheduled_date TIMESTAMPTZ,
  order_number TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
-- The number the till gave the document ("007", "S01-004"); older tables lack it.
ALTER TABLE public.invoices ADD COLUMN IF NOT EXISTS order_number TEXT;
--@ constraint invoices fk_invoices_original_invoice FOREIGN KEY (original_invoice_id) REFERENCES public.invoices (id)
--@ constraint invoices fk_invoices_customer FOREIGN KEY (customer_id) REFERENCES public.contacts (id) ON DELETE SET NULL
--@ constraint invoices fk_invoices_warehouse FOREIGN KEY (warehouse_id) REFERENCES public.warehouses (id)
CREATE INDEX IF NOT EXISTS idx_invoices_customer_id ON public.invoices (customer_id);
CREATE INDEX IF NOT EXISTS idx_invoices_date ON public.invoices (date DESC);
CREATE INDEX IF NOT EXISTS idx_invoices_order_type ON public.invoices (order_type);
CREATE INDEX IF NOT EXISTS idx_invoices_payment_status ON public.invoices (payment_status);
CREATE INDEX IF NOT EXISTS idx_invoices_updated_at ON public.invoices (updated_at);
CREATE INDEX IF NOT EXISTS idx_invoices_deleted_at ON public.invoices (deleted_at) WHERE deleted_at IS NULL;
CREATE INDEX IF NOT EXISTS idx_invoices_original_invoice_id ON public.invoices (original_invoice_id);
--@ updated_at_trigger invoices
--@ row_security invoices

CREATE TABLE IF NOT EXISTS public.invoice_lines (
  id BIGSERIAL PRIMARY KEY,
  invoice_id BIGINT NOT NULL,
  product_id UUID,
  product_barcode TEXT,
  product_name TEXT NOT NULL,
  quantity INTEGER NOT NULL DEFAULT 1,
  price NUMERIC(18,6) NOT NULL DEFAULT 0.0,
  taxes NUMERIC(15,2) NOT NULL DEFAULT 0.0,
  discount_percent NUMERIC(5,2) DEFAULT 0.0,
  line_total NUMERIC(15,2) NOT NULL DEFAULT 0.0,
  historical_tax_percentage NUMERIC(5,2) NOT NULL DEFAULT 10.0,
  historical_tax_included BOOLEAN NOT NULL DEFAULT false,
  historical_main_currency TEXT NOT NULL DEFAULT 'USD',
  historical_exchange_rate NUMERIC(15,6) NOT NULL DEFAULT 1.0,
  warehouse_id UUID,
  received_quantity INTEGER DEFAULT 0,
  notes TEXT,
  attribute_options TEXT,
  cost NUMERIC(18,6) NOT NULL DEFAULT 0,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  CONSTRAINT invoice_lines_price_check CHECK (price >= 0),
  CONSTRAINT invoice_lines_taxes_check CHECK (taxes >= 0),
  CONSTRAINT invoice_lines_line_total_check CHECK (line_total >= 0)
);
-- Older tables lack these three (the line's unit cost at the sale, for profit).
ALTER TABLE public.invoice_lines ADD COLUMN IF NOT EXISTS notes TEXT;
ALTER TABLE public.invoice_lines ADD COLUMN IF NOT EXISTS attribute_options TEXT;
ALTER TABLE public.invoice_lines ADD COLUMN IF NOT EXISTS cost NUMERIC(18,6) NOT NULL DEFAULT 0;
-- Per field, when it was last edited and by which device: a line's received
-- quantity is summed over the devices that received goods, and a device's
-- own receipt sent again is not added twice.
ALTER TABLE public.invoice_lines ADD COLUMN IF NOT EXISTS sync_edits JSONB;
-- A unit price is kept as the device keeps it (a product's price has six
-- places): a column of two rounded 1.335 to 1.34, so the devices and the
-- server disagreed on the line. The line's totals stay amounts of money.
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM information_schema.columns
              WHERE table_schema = 'public' AND table_name = 'invoice_lines' AND column_name = 'price'
                AND numeric_scale < 6) THEN
    ALTER TABLE public.invoice_lines ALTER COLUMN price TYPE NUMERIC(18,6);
  END IF;
END $$;
--@ constraint invoice_lines fk_invoice_lines_invoice FOREIGN KEY (invoice_id) REFERENCES public.invoices (id) ON DELETE CASCADE
--@ constraint invoice_lines fk_invoice_lines_product FOREIGN KEY (product_id) REFERENCES public.products (id) ON DELETE SET NULL
--@ constraint invoice_lines fk_invoice_lines_warehouse FOREIGN KEY (warehouse_id) REFERENCES public.warehouses (id)
CREATE INDEX IF NOT EXISTS idx_invoice_lines_invoice_id ON public.invoice_lines (invoice_id);
CREATE INDEX IF NOT EXISTS idx_invoice_lines_product_id ON public.invoice_lines (product_id);
CREATE INDEX IF NOT EXISTS idx_invoice_lines_product_barcode ON public.invoice_lines (product_barcode);
CREATE INDEX IF NOT EXISTS idx_invoice_lines_product_name ON public.invoice_lines (product_name);
CREATE INDEX IF NOT EXISTS idx_invoice_lines_updated_at ON public.invoice_lines (updated_at);
CREATE INDEX IF NOT EXISTS idx_invoice_lines_deleted_at ON public.invoice_lines (deleted_at) WHERE deleted_at IS NULL;
--@ updated_at_trigger invoice_lines
--@ row_security invoice_lines
