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
--@ unique_pair warehouse_stock unique_warehouse_product warehouse_id product_id
CREATE INDEX IF NOT EXISTS idx_warehouse_stock_warehouse ON public.warehouse_stock (warehouse_id);
CREATE INDEX IF NOT EXISTS idx_warehouse_stock_product ON public.warehouse_stock (product_id);
CREATE INDEX IF NOT EXISTS idx_warehouse_stock_updated ON public.warehouse_stock (updated_at);
--@ updated_at_trigger warehouse_stock
--@ row_security warehouse_stock
