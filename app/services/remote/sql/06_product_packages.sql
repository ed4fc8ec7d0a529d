CREATE TABLE IF NOT EXISTS public.product_packages (
  id BIGSERIAL PRIMARY KEY,
  package_product_id UUID NOT NULL,
  base_product_id UUID NOT NULL,
  quantity INTEGER NOT NULL CHECK (quantity > 0),
  package_barcode TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  CONSTRAINT fk_product_packages_package_product FOREIGN KEY (package_product_id) REFERENCES public.products (id) ON DELETE CASCADE,
  CONSTRAINT fk_product_packages_base_product FOREIGN KEY (base_product_id) REFERENCES public.products (id) ON DELETE CASCADE,
  CONSTRAINT unique_product_package UNIQUE (package_product_id, base_product_id)
);
CREATE INDEX IF NOT EXISTS idx_product_packages_package_product ON public.product_packages (package_product_id);
CREATE INDEX IF NOT EXISTS idx_product_packages_base_product ON public.product_packages (base_product_id);
CREATE INDEX IF NOT EXISTS idx_product_packages_updated ON public.product_packages (updated_at);
CREATE INDEX IF NOT EXISTS idx_product_packages_deleted ON public.product_packages (deleted_at);
CREATE INDEX IF NOT EXISTS idx_product_packages_active ON public.product_packages (deleted_at) WHERE deleted_at IS NULL;
--@ updated_at_trigger product_packages
--@ row_security product_packages

-- A package's stock is derived: its base product's stock divided by the
-- items per package, truncated.
CREATE OR REPLACE FUNCTION public.recalculate_package_quantities(base_product_id_param UUID)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
  base_stock INTEGER;
  pkg RECORD;
BEGIN
  SELECT stock_qty INTO base_stock FROM public.products WHERE id = base_product_id_param;
  IF NOT FOUND OR base_stock IS NULL THEN
    RETURN;
  END IF;
  FOR pkg IN
    SELECT package_product_id, quantity FROM public.product_packages
    WHERE base_product_id = base_product_id_param AND deleted_at IS NULL
  LOOP
    UPDATE public.products
       SET stock_qty = CASE WHEN pkg.quantity > 0 THEN base_stock / pkg.quantity ELSE 0 END,
           updated_at = now()
     WHERE id = pkg.package_product_id;
  END LOOP;
END;
$$;

CREATE OR REPLACE FUNCTION public.recalculate_packages_on_base_stock_change()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM public.product_packages WHERE base_product_id = NEW.id AND deleted_at IS NULL) THEN
    PERFORM public.recalculate_package_quantities(NEW.id);
  END IF;
  RETURN NEW;
END;
$$;

DROP TRIGGER IF EXISTS trg_recalculate_packages_on_stock_change ON public.products;
CREATE TRIGGER trg_recalculate_packages_on_stock_change
  AFTER UPDATE OF stock_qty ON public.products
  FOR EACH ROW WHEN (OLD.stock_qty IS DISTINCT FROM NEW.stock_qty)
  EXECUTE FUNCTION public.recalculate_packages_on_base_stock_change();

DROP VIEW IF EXISTS public.product_packages_with_calculated_qty;
CREATE VIEW public.product_packages_with_calculated_qty AS
SELECT pp.id,
       pp.package_product_id,
       pp.base_product_id,
       pp.quantity AS items_per_package,
       pp.package_barcode,
       bp.stock_qty AS base_product_stock_qty,
       CASE WHEN pp.quantity = 0 THEN NULL ELSE COALESCE(bp.stock_qty, 0) / pp.quantity END AS calculated_package_qty,
       pp.created_at,
       pp.updated_at,
       pp.deleted_at
  FROM public.product_packages pp
  JOIN public.products bp ON bp.id = pp.base_product_id
 WHERE pp.deleted_at IS NULL;
