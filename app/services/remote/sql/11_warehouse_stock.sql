CREATE TABLE IF NOT EXISTS public.warehouse_stock (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  old_id BIGINT,
  warehouse_id UUID NOT NULL,
  product_id UUID NOT NULL,
  stock_quantity INTEGER NOT NULL DEFAULT 0,
  min_stock_level INTEGER,
  max_stock_level INTEGER,
  reorder_point INTEGER,
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  CONSTRAINT unique_warehouse_product UNIQUE (warehouse_id, product_id)
);
--@ constraint warehouse_stock fk_warehouse_stock_warehouse FOREIGN KEY (warehouse_id) REFERENCES public.warehouses (id) ON DELETE CASCADE
--@ constraint warehouse_stock fk_warehouse_stock_product FOREIGN KEY (product_id) REFERENCES public.products (id) ON DELETE CASCADE
-- The stock bookings upsert on this pair, so it must be unique under any name.
DO $$
DECLARE
  warehouse_col SMALLINT;
  product_col SMALLINT;
BEGIN
  SELECT attnum INTO warehouse_col FROM pg_attribute
   WHERE attrelid = 'public.warehouse_stock'::regclass AND attname = 'warehouse_id';
  SELECT attnum INTO product_col FROM pg_attribute
   WHERE attrelid = 'public.warehouse_stock'::regclass AND attname = 'product_id';
  IF NOT EXISTS (SELECT 1 FROM pg_constraint
                  WHERE conrelid = 'public.warehouse_stock'::regclass AND contype = 'u'
                    AND conkey = ARRAY[warehouse_col, product_col]) THEN
    ALTER TABLE public.warehouse_stock ADD CONSTRAINT unique_warehouse_product UNIQUE (warehouse_id, product_id);
  END IF;
END $$;
CREATE INDEX IF NOT EXISTS idx_warehouse_stock_warehouse ON public.warehouse_stock (warehouse_id);
CREATE INDEX IF NOT EXISTS idx_warehouse_stock_product ON public.warehouse_stock (product_id);
CREATE INDEX IF NOT EXISTS idx_warehouse_stock_updated ON public.warehouse_stock (updated_at);
--@ updated_at_trigger warehouse_stock
--@ row_security warehouse_stock
