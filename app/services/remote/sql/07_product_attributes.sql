CREATE TABLE IF NOT EXISTS public.product_attribute_groups (
  id UUID NOT NULL PRIMARY KEY,
  name TEXT NOT NULL,
  type TEXT NOT NULL,
  selection_type TEXT NOT NULL,
  required BOOLEAN NOT NULL DEFAULT false,
  min_selections INTEGER NOT NULL DEFAULT 0,
  max_selections INTEGER NOT NULL DEFAULT 0,
  display_order INTEGER NOT NULL DEFAULT 0,
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
CREATE INDEX IF NOT EXISTS idx_product_attribute_groups_updated ON public.product_attribute_groups (updated_at);
--@ row_security product_attribute_groups

CREATE TABLE IF NOT EXISTS public.product_attribute_options (
  id UUID NOT NULL PRIMARY KEY,
  attribute_group_id UUID NOT NULL REFERENCES public.product_attribute_groups (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  price_adjustment DOUBLE PRECISION NOT NULL DEFAULT 0,
  default_selected BOOLEAN NOT NULL DEFAULT false,
  display_order INTEGER NOT NULL DEFAULT 0,
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
CREATE INDEX IF NOT EXISTS idx_product_attribute_options_group ON public.product_attribute_options (attribute_group_id);
--@ row_security product_attribute_options

CREATE TABLE IF NOT EXISTS public.product_attribute_assignments (
  id UUID NOT NULL PRIMARY KEY,
  product_id UUID NOT NULL REFERENCES public.products (id) ON DELETE CASCADE,
  category_name TEXT,
  attribute_group_id UUID NOT NULL REFERENCES public.product_attribute_groups (id) ON DELETE CASCADE,
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
CREATE INDEX IF NOT EXISTS idx_product_attribute_assignments_product ON public.product_attribute_assignments (product_id);
CREATE INDEX IF NOT EXISTS idx_product_attribute_assignments_group ON public.product_attribute_assignments (attribute_group_id);
--@ row_security product_attribute_assignments
