CREATE TABLE IF NOT EXISTS public.transfer_orders (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  transfer_number TEXT NOT NULL UNIQUE,
  source_warehouse_id UUID NOT NULL,
  destination_warehouse_id UUID NOT NULL,
  status TEXT NOT NULL DEFAULT 'draft',
  transfer_type TEXT NOT NULL DEFAULT 'standard',
  requested_date TIMESTAMPTZ,
  expected_date TIMESTAMPTZ,
  completed_date TIMESTAMPTZ,
  reason TEXT,
  notes TEXT,
  created_by TEXT,
  approved_by TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
--@ constraint transfer_orders fk_transfer_orders_source FOREIGN KEY (source_warehouse_id) REFERENCES public.warehouses (id) ON DELETE RESTRICT
--@ constraint transfer_orders fk_transfer_orders_dest FOREIGN KEY (destination_warehouse_id) REFERENCES public.warehouses (id) ON DELETE RESTRICT
CREATE INDEX IF NOT EXISTS idx_transfer_orders_source ON public.transfer_orders (source_warehouse_id);
CREATE INDEX IF NOT EXISTS idx_transfer_orders_dest ON public.transfer_orders (destination_warehouse_id);
CREATE INDEX IF NOT EXISTS idx_transfer_orders_status ON public.transfer_orders (status);
--@ updated_at_trigger transfer_orders
--@ row_security transfer_orders

CREATE TABLE IF NOT EXISTS public.transfer_order_lines (
  id BIGSERIAL PRIMARY KEY,
  transfer_order_id UUID NOT NULL,
  product_id UUID NOT NULL,
  quantity INTEGER NOT NULL,
  quantity_shipped INTEGER NOT NULL DEFAULT 0,
  quantity_received INTEGER NOT NULL DEFAULT 0,
  notes TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
--@ constraint transfer_order_lines fk_transfer_order_lines_transfer FOREIGN KEY (transfer_order_id) REFERENCES public.transfer_orders (id) ON DELETE CASCADE
--@ constraint transfer_order_lines fk_transfer_order_lines_product FOREIGN KEY (product_id) REFERENCES public.products (id) ON DELETE RESTRICT
CREATE INDEX IF NOT EXISTS idx_transfer_order_lines_transfer ON public.transfer_order_lines (transfer_order_id);
CREATE INDEX IF NOT EXISTS idx_transfer_order_lines_product ON public.transfer_order_lines (product_id);
--@ updated_at_trigger transfer_order_lines
--@ row_security transfer_order_lines
