CREATE TABLE IF NOT EXISTS public.floors (
  id UUID NOT NULL PRIMARY KEY,
  name TEXT NOT NULL,
  display_order INTEGER NOT NULL DEFAULT 0,
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
CREATE INDEX IF NOT EXISTS idx_floors_updated ON public.floors (updated_at);
--@ row_security floors

CREATE TABLE IF NOT EXISTS public.sections (
  id UUID NOT NULL PRIMARY KEY,
  floor_id UUID NOT NULL REFERENCES public.floors (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  display_order INTEGER NOT NULL DEFAULT 0,
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
CREATE INDEX IF NOT EXISTS idx_sections_floor_id ON public.sections (floor_id);
--@ row_security sections

CREATE TABLE IF NOT EXISTS public.restaurant_tables (
  id UUID NOT NULL PRIMARY KEY,
  section_id UUID NOT NULL REFERENCES public.sections (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  capacity INTEGER NOT NULL DEFAULT 2,
  shape TEXT NOT NULL DEFAULT 'rectangle',
  position_x INTEGER NOT NULL DEFAULT 0,
  position_y INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'available',
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
CREATE INDEX IF NOT EXISTS idx_restaurant_tables_section_id ON public.restaurant_tables (section_id);
CREATE INDEX IF NOT EXISTS idx_restaurant_tables_status ON public.restaurant_tables (status);
--@ row_security restaurant_tables

CREATE TABLE IF NOT EXISTS public.table_orders (
  id UUID NOT NULL PRIMARY KEY,
  table_id UUID NOT NULL REFERENCES public.restaurant_tables (id) ON DELETE CASCADE,
  invoice_id BIGINT NOT NULL REFERENCES public.invoices (id) ON DELETE CASCADE,
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
CREATE INDEX IF NOT EXISTS idx_table_orders_table_id ON public.table_orders (table_id);
CREATE INDEX IF NOT EXISTS idx_table_orders_invoice_id ON public.table_orders (invoice_id);
--@ row_security table_orders
