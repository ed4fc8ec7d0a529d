CREATE TABLE IF NOT EXISTS public.products (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  barcode TEXT,
  qr_code TEXT,
  name TEXT NOT NULL,
  price NUMERIC(18,6) NOT NULL DEFAULT 0,
  cost NUMERIC(18,6) NOT NULL DEFAULT 0,
  category TEXT NOT NULL DEFAULT '',
  subcategory TEXT,
  stock_qty INTEGER NOT NULL DEFAULT 0,
  is_active BOOLEAN NOT NULL DEFAULT true,
  vendor_ids JSONB NOT NULL DEFAULT '[]',
  image_b64 TEXT,
  is_recurring BOOLEAN NOT NULL DEFAULT false,
  type TEXT NOT NULL DEFAULT 'product',
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
CREATE UNIQUE INDEX IF NOT EXISTS products_barcode_unique ON public.products (barcode) WHERE barcode IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_products_updated ON public.products (updated_at);
CREATE INDEX IF NOT EXISTS idx_products_deleted ON public.products (deleted_at);
--@ updated_at_trigger products
--@ row_security products
--@ constraint products products_barcode_unique_constraint UNIQUE (barcode)
CREATE UNIQUE INDEX IF NOT EXISTS products_name_unique_when_barcode_null ON public.products (name) WHERE barcode IS NULL;
