-- One stock figure: a product's stock_qty is the sum of its live warehouse
-- rows, kept by the rows themselves; documents book into the rows only.
CREATE OR REPLACE FUNCTION public.product_stock_total(p_product_id UUID)
RETURNS INTEGER
LANGUAGE sql
STABLE
AS $$
  SELECT COALESCE(SUM(stock_quantity), 0)::INTEGER FROM public.warehouse_stock
   WHERE product_id = p_product_id AND deleted_at IS NULL
$$;

CREATE OR REPLACE FUNCTION public.product_stock_from_rows()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
  v_product UUID;
BEGIN
  FOR v_product IN
    SELECT DISTINCT p FROM unnest(ARRAY[
      CASE WHEN TG_OP <> 'INSERT' THEN OLD.product_id END,
      CASE WHEN TG_OP <> 'DELETE' THEN NEW.product_id END]) AS p WHERE p IS NOT NULL
  LOOP
    UPDATE public.products SET stock_qty = public.product_stock_total(v_product), updated_at = now()
     WHERE id = v_product AND stock_qty IS DISTINCT FROM public.product_stock_total(v_product);
  END LOOP;
  RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS trg_warehouse_stock_product_total ON public.warehouse_stock;
CREATE TRIGGER trg_warehouse_stock_product_total
  AFTER INSERT OR UPDATE OF stock_quantity, deleted_at, product_id OR DELETE ON public.warehouse_stock
  FOR EACH ROW EXECUTE FUNCTION public.product_stock_from_rows();

-- A device's write of stock_qty is not a second figure: a product with rows
-- keeps their sum, a new one starts from none (its opening stock comes as a
-- move), and an existing one without rows keeps what it had. Writes made by
-- the stock triggers themselves (nested) pass.
CREATE OR REPLACE FUNCTION public.products_stock_is_derived()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF pg_trigger_depth() > 1 THEN
    RETURN NEW;
  END IF;
  IF EXISTS (SELECT 1 FROM public.warehouse_stock WHERE product_id = NEW.id AND deleted_at IS NULL) THEN
    NEW.stock_qty := public.product_stock_total(NEW.id);
  ELSIF TG_OP = 'INSERT' THEN
    NEW.stock_qty := 0;
  ELSE
    NEW.stock_qty := OLD.stock_qty;
  END IF;
  RETURN NEW;
END;
$$;

DROP TRIGGER IF EXISTS trg_products_stock_is_derived ON public.products;
CREATE TRIGGER trg_products_stock_is_derived
  BEFORE INSERT OR UPDATE OF stock_qty ON public.products
  FOR EACH ROW EXECUTE FUNCTION public.products_stock_is_derived();

-- Accounts from before: a product's stock that lived only in its own figure
-- (no warehouse row at all) becomes the default warehouse's row; where rows
-- exist they win, being what every device showed and what the documents
-- booked, and the product's figure is set to their sum. Package products keep
-- theirs, worked out from their base product. Does nothing once done.
DO $$
DECLARE
  v_default UUID;
BEGIN
  SELECT id INTO v_default FROM public.warehouses
   WHERE is_default = true AND deleted_at IS NULL ORDER BY created_at, id LIMIT 1;
  IF v_default IS NOT NULL THEN
    INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity, updated_at)
    SELECT v_default, p.id, p.stock_qty, now() FROM public.products p
     WHERE COALESCE(p.stock_qty, 0) <> 0
       AND NOT EXISTS (SELECT 1 FROM public.warehouse_stock s WHERE s.product_id = p.id AND s.deleted_at IS NULL)
       AND NOT EXISTS (SELECT 1 FROM public.product_packages k
                        WHERE k.package_product_id = p.id AND k.deleted_at IS NULL)
    ON CONFLICT (warehouse_id, product_id) DO NOTHING;
  END IF;
  UPDATE public.products p SET stock_qty = t.total
    FROM (SELECT product_id, SUM(stock_quantity)::INTEGER AS total FROM public.warehouse_stock
           WHERE deleted_at IS NULL GROUP BY product_id) t
   WHERE p.id = t.product_id AND p.stock_qty IS DISTINCT FROM t.total;
END $$;

-- Counts ("New Total"). The count's move is its adjustment document; this
-- record says what was counted against which figure and how many counts of
-- the pair its device had seen (count_mark as last pulled). A count is a
-- figure, not a move: of counts that did not see each other, the later to
-- arrive sets the figure. Its device counted over a figure without the
-- other counts' effects, so those are taken back from the pair (kept in
-- `correction`), and each count it replaced leaves a conflict record.
ALTER TABLE public.warehouse_stock ADD COLUMN IF NOT EXISTS count_mark BIGINT NOT NULL DEFAULT 0;

CREATE TABLE IF NOT EXISTS public.stock_counts (
  id UUID PRIMARY KEY,
  warehouse_id UUID NOT NULL,
  product_id UUID NOT NULL,
  counted INTEGER NOT NULL,
  seen INTEGER NOT NULL,
  base_mark BIGINT NOT NULL DEFAULT 0,
  mark BIGINT NOT NULL DEFAULT 0,
  device_id TEXT NOT NULL DEFAULT '',
  device_name TEXT NOT NULL DEFAULT '',
  recorded_at TIMESTAMPTZ NOT NULL DEFAULT now()
);
ALTER TABLE public.stock_counts ADD COLUMN IF NOT EXISTS correction INTEGER NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS idx_stock_counts_pair ON public.stock_counts (warehouse_id, product_id, mark);

-- A count says what was there when it was made, so the moves made before it
-- are in its figure whichever device made them and whenever they arrive.
-- Devices that send when they counted and the count's own adjustment
-- document get that rule: the pair's figure becomes the count plus the moves
-- of documents dated after it, and a document dated before the pair's last
-- count books nothing there, then or later. Counts of older devices (no
-- time) keep the rule above.
ALTER TABLE public.stock_counts ADD COLUMN IF NOT EXISTS counted_at TIMESTAMPTZ;
ALTER TABLE public.stock_counts ADD COLUMN IF NOT EXISTS document_id BIGINT;

CREATE OR REPLACE FUNCTION public.stock_count_covers(p_warehouse_id UUID, p_product_id UUID, p_invoice_id BIGINT)
RETURNS BOOLEAN
LANGUAGE plpgsql
STABLE
AS $$
DECLARE
  v_count public.stock_counts%ROWTYPE;
  v_date TIMESTAMPTZ;
BEGIN
  IF p_warehouse_id IS NULL OR p_product_id IS NULL THEN
    RETURN false;
  END IF;
  SELECT * INTO v_count FROM public.stock_counts
   WHERE warehouse_id = p_warehouse_id AND product_id = p_product_id
   ORDER BY mark DESC LIMIT 1;
  IF NOT FOUND OR v_count.counted_at IS NULL THEN
    RETURN false;
  END IF;
  IF p_invoice_id = v_count.document_id THEN
    RETURN true;
  END IF;
  -- Documents are dated to the second: within the count's second, one that
  -- reached the server before the count's document is before it.
  SELECT date INTO v_date FROM public.invoices WHERE id = p_invoice_id;
  RETURN v_date IS NOT NULL AND (v_date < v_count.counted_at
                                 OR (v_date = v_count.counted_at AND p_invoice_id < v_count.document_id));
END;
$$;

-- What a product's own figure books beside its rows is put back to their sum
-- where a count left a move unbooked in its row.
CREATE OR REPLACE FUNCTION public.products_stock_follow_rows(p_first UUID, p_second UUID)
RETURNS void
LANGUAGE sql
AS $$
  UPDATE public.products p SET stock_qty = public.product_stock_total(p.id), updated_at = now()
   WHERE p.id IN (p_first, p_second)
     AND EXISTS (SELECT 1 FROM public.warehouse_stock s WHERE s.product_id = p.id AND s.deleted_at IS NULL)
     AND p.stock_qty IS DISTINCT FROM public.product_stock_total(p.id)
$$;

-- The moves of a pair's documents dated after `p_after` (in its second, those
-- that reached the server after `p_count_document`), counts' own adjustments
-- left out (a later count replaces them).
CREATE OR REPLACE FUNCTION public.stock_moves_after(p_warehouse_id UUID, p_product_id UUID, p_after TIMESTAMPTZ,
                                                    p_count_document BIGINT)
RETURNS BIGINT
LANGUAGE sql
STABLE
AS $$
  SELECT COALESCE(SUM(public.stock_document_line_movement(i.id, i.order_type, i.deleted_at, l.quantity,
                                                          l.received_quantity) * t.items_per_unit), 0)
    FROM public.invoice_lines l
    JOIN public.invoices i ON i.id = l.invoice_id
    CROSS JOIN LATERAL public.stock_booking_target(l.product_id) t
   WHERE l.deleted_at IS NULL AND i.deleted_at IS NULL
     AND l.product_id IN (WITH RECURSIVE packed(id) AS (
                              SELECT p_product_id
                              UNION
                              SELECT pp.package_product_id FROM public.product_packages pp
                                JOIN packed ON pp.base_product_id = packed.id
                               WHERE pp.deleted_at IS NULL)
                          SELECT id FROM packed)
     AND t.target_product_id = p_product_id
     AND COALESCE(l.warehouse_id, i.warehouse_id) = p_warehouse_id
     AND (i.date > p_after OR (i.date = p_after AND i.id > p_count_document))
     AND NOT EXISTS (SELECT 1 FROM public.stock_counts c WHERE c.document_id = i.id
                       AND c.warehouse_id = p_warehouse_id AND c.product_id = p_product_id)
$$;

CREATE OR REPLACE FUNCTION public.stock_count_meets()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
  v_mark BIGINT;
  v_unseen BIGINT;
  v_other public.stock_counts%ROWTYPE;
  v_now BIGINT;
  v_target BIGINT;
BEGIN
  PERFORM public.ensure_warehouse_stock(NEW.warehouse_id, NEW.product_id);
  IF NEW.counted_at IS NULL AND NEW.document_id IS NOT NULL THEN
    SELECT date INTO NEW.counted_at FROM public.invoices WHERE id = NEW.document_id;
  END IF;
  IF NEW.counted_at IS NOT NULL THEN
    -- The figure is the count plus what moved after it (its own document is
    -- dated when it counted); the correction is what its arrival changed.
    SELECT stock_quantity INTO v_now FROM public.warehouse_stock
     WHERE warehouse_id = NEW.warehouse_id AND product_id = NEW.product_id;
    v_target := NEW.counted + public.stock_moves_after(NEW.warehouse_id, NEW.product_id, NEW.counted_at,
                                                            NEW.document_id);
    v_unseen := COALESCE(v_now, 0) - v_target;
  ELSE
  -- What the counts this one did not see did to the pair: their moves and their own corrections.
  SELECT COALESCE(SUM(counted - seen + correction), 0) INTO v_unseen FROM public.stock_counts
   WHERE warehouse_id = NEW.warehouse_id AND product_id = NEW.product_id
     AND device_id <> NEW.device_id AND mark > NEW.base_mark;
  END IF;
  NEW.correction := -v_unseen;
  UPDATE public.warehouse_stock SET count_mark = count_mark + 1,
         stock_quantity = stock_quantity - v_unseen,
         updated_at = CASE WHEN v_unseen <> 0 THEN now() ELSE updated_at END
   WHERE warehouse_id = NEW.warehouse_id AND product_id = NEW.product_id
  RETURNING count_mark INTO v_mark;
  NEW.mark := COALESCE(v_mark, 0);
  -- The conflict records are the sync engine's; it makes their table at a device's first run.
  IF to_regclass('public.sync_conflicts') IS NOT NULL THEN
    FOR v_other IN SELECT * FROM public.stock_counts
     WHERE warehouse_id = NEW.warehouse_id AND product_id = NEW.product_id
       AND device_id <> NEW.device_id AND mark > NEW.base_mark
     ORDER BY mark DESC
    LOOP
      INSERT INTO public.sync_conflicts (id, table_name, row_id, column_name, kept_value, lost_value,
                                         kept_device, lost_device, kept_at, lost_at)
      VALUES (CASE WHEN v_other.mark = NEW.mark - 1 THEN NEW.id::text
                   ELSE NEW.id::text || ':' || v_other.id::text END,
              'warehouse_stock', NEW.product_id::text, 'stock_quantity',
              format('counted %s (from %s)', NEW.counted, NEW.seen),
              format('counted %s (from %s)', v_other.counted, v_other.seen),
              NEW.device_name, v_other.device_name, now(), v_other.recorded_at)
      ON CONFLICT (id) DO NOTHING;
    END LOOP;
  END IF;
  RETURN NEW;
END;
$$;

DROP TRIGGER IF EXISTS trg_stock_counts_meet ON public.stock_counts;
CREATE TRIGGER trg_stock_counts_meet
  BEFORE INSERT ON public.stock_counts
  FOR EACH ROW EXECUTE FUNCTION public.stock_count_meets();
--@ row_security stock_counts
