CREATE TABLE IF NOT EXISTS public.warehouses (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  name TEXT NOT NULL,
  code TEXT NOT NULL UNIQUE,
  address TEXT,
  contact_info TEXT,
  manager_name TEXT,
  is_active BOOLEAN NOT NULL DEFAULT true,
  is_default BOOLEAN NOT NULL DEFAULT false,
  warehouse_type TEXT,
  timezone TEXT,
  custom_fields TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
-- At most one live default warehouse.
CREATE UNIQUE INDEX IF NOT EXISTS idx_warehouses_single_default ON public.warehouses (is_default)
  WHERE is_default = true AND deleted_at IS NULL;
CREATE INDEX IF NOT EXISTS idx_warehouses_is_active ON public.warehouses (is_active);
CREATE INDEX IF NOT EXISTS idx_warehouses_is_default ON public.warehouses (is_default);
CREATE INDEX IF NOT EXISTS idx_warehouses_updated_at ON public.warehouses (updated_at);
--@ updated_at_trigger warehouses
--@ row_security warehouses
