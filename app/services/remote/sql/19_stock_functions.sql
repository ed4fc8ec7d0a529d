-- Recomputes a product's stock from the documents alone: live lines of live
-- documents by their order type, less the lines held by packed or delivered
-- deliveries. Packages are not mapped here.
CREATE OR REPLACE FUNCTION public.calculate_product_stock_by_id(p_product_id UUID)
RETURNS INTEGER
LANGUAGE plpgsql
AS $$
DECLARE
  from_lines BIGINT;
  from_deliveries BIGINT;
BEGIN
  SELECT COALESCE(SUM(public.stock_line_effect(i.order_type, l.quantity, l.received_quantity)), 0)
    INTO from_lines
    FROM public.invoice_lines l
    JOIN public.invoices i ON i.id = l.invoice_id
   WHERE l.product_id = p_product_id AND l.deleted_at IS NULL AND i.deleted_at IS NULL;
  SELECT COALESCE(SUM(-l.quantity), 0)
    INTO from_deliveries
    FROM public.invoice_lines l
    JOIN public.invoices i ON i.id = l.invoice_id
    JOIN public.delivery_orders d ON d.invoice_id = l.invoice_id
   WHERE l.product_id = p_product_id AND l.deleted_at IS NULL AND i.deleted_at IS NULL
     AND public.delivery_order_is_booked(d.delivery_status, d.deleted_at);
  RETURN (from_lines + from_deliveries)::INTEGER;
END;
$$;

CREATE OR REPLACE FUNCTION public.calculate_product_stock(p_barcode TEXT)
RETURNS INTEGER
LANGUAGE plpgsql
AS $$
DECLARE
  from_lines BIGINT;
  from_deliveries BIGINT;
BEGIN
  SELECT COALESCE(SUM(public.stock_line_effect(i.order_type, l.quantity, l.received_quantity)), 0)
    INTO from_lines
    FROM public.invoice_lines l
    JOIN public.invoices i ON i.id = l.invoice_id
   WHERE l.product_barcode = p_barcode AND l.deleted_at IS NULL AND i.deleted_at IS NULL;
  SELECT COALESCE(SUM(-l.quantity), 0)
    INTO from_deliveries
    FROM public.invoice_lines l
    JOIN public.invoices i ON i.id = l.invoice_id
    JOIN public.delivery_orders d ON d.invoice_id = l.invoice_id
   WHERE l.product_barcode = p_barcode AND l.deleted_at IS NULL AND i.deleted_at IS NULL
     AND public.delivery_order_is_booked(d.delivery_status, d.deleted_at);
  RETURN (from_lines + from_deliveries)::INTEGER;
END;
$$;

-- Keeps products.stock_qty: the old row's contribution is taken back and the
-- new row's added, so soft deletes, restores and product changes balance.
CREATE OR REPLACE FUNCTION public.update_product_stock_from_invoice()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
  old_target UUID; old_items INTEGER; old_package BOOLEAN := false; old_movement INTEGER := 0;
  new_target UUID; new_items INTEGER; new_package BOOLEAN := false; new_movement INTEGER := 0;
BEGIN
  IF TG_OP <> 'INSERT' THEN
    IF OLD.product_id IS NOT NULL AND OLD.deleted_at IS NULL THEN
      SELECT t.target_product_id, t.items_per_unit, t.is_package INTO old_target, old_items, old_package
        FROM public.stock_booking_target(OLD.product_id) t;
      old_movement := public.stock_line_movement(OLD.invoice_id, OLD.quantity, OLD.received_quantity) * old_items;
    END IF;
  END IF;
  IF TG_OP <> 'DELETE' THEN
    IF NEW.product_id IS NOT NULL AND NEW.deleted_at IS NULL THEN
      SELECT t.target_product_id, t.items_per_unit, t.is_package INTO new_target, new_items, new_package
        FROM public.stock_booking_target(NEW.product_id) t;
      new_movement := public.stock_line_movement(NEW.invoice_id, NEW.quantity, NEW.received_quantity) * new_items;
    END IF;
  END IF;
  PERFORM public.book_product_stock_change(old_target, old_movement, old_package,
                                           new_target, new_movement, new_package);
  RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS trg_invoice_lines_update_product_stock ON public.invoice_lines;
CREATE TRIGGER trg_invoice_lines_update_product_stock
  AFTER INSERT OR UPDATE OR DELETE ON public.invoice_lines
  FOR EACH ROW EXECUTE FUNCTION public.update_product_stock_from_invoice();

-- Keeps warehouse_stock: a line books in its own warehouse, else in its
-- document's. A new line makes its pair's row even when it moves nothing.
CREATE OR REPLACE FUNCTION public.update_warehouse_stock_from_invoice()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
  old_warehouse UUID; old_target UUID; old_items INTEGER; old_movement INTEGER := 0;
  new_warehouse UUID; new_target UUID; new_items INTEGER; new_movement INTEGER := 0;
BEGIN
  IF TG_OP <> 'INSERT' THEN
    IF OLD.product_id IS NOT NULL AND OLD.deleted_at IS NULL THEN
      old_warehouse := COALESCE(OLD.warehouse_id, (SELECT warehouse_id FROM public.invoices WHERE id = OLD.invoice_id));
      SELECT t.target_product_id, t.items_per_unit INTO old_target, old_items
        FROM public.stock_booking_target(OLD.product_id) t;
      old_movement := public.stock_line_movement(OLD.invoice_id, OLD.quantity, OLD.received_quantity) * old_items;
    END IF;
  END IF;
  IF TG_OP <> 'DELETE' THEN
    IF NEW.product_id IS NOT NULL AND NEW.deleted_at IS NULL THEN
      new_warehouse := COALESCE(NEW.warehouse_id, (SELECT warehouse_id FROM public.invoices WHERE id = NEW.invoice_id));
      SELECT t.target_product_id, t.items_per_unit INTO new_target, new_items
        FROM public.stock_booking_target(NEW.product_id) t;
      new_movement := public.stock_line_movement(NEW.invoice_id, NEW.quantity, NEW.received_quantity) * new_items;
    END IF;
  END IF;
  -- A move its pair's last count already holds books nothing (see stock_count_covers).
  IF old_movement <> 0 AND public.stock_count_covers(old_warehouse, old_target, OLD.invoice_id) THEN
    old_movement := 0;
  END IF;
  IF new_movement <> 0 AND public.stock_count_covers(new_warehouse, new_target, NEW.invoice_id) THEN
    new_movement := 0;
  END IF;
  PERFORM public.book_warehouse_stock_change(old_warehouse, old_target, old_movement,
                                             new_warehouse, new_target, new_movement, TG_OP = 'INSERT');
  PERFORM public.products_stock_follow_rows(old_target, new_target);
  RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS trg_invoice_lines_update_warehouse_stock ON public.invoice_lines;
CREATE TRIGGER trg_invoice_lines_update_warehouse_stock
  AFTER INSERT OR UPDATE OR DELETE ON public.invoice_lines
  FOR EACH ROW EXECUTE FUNCTION public.update_warehouse_stock_from_invoice();

-- A document's own changes move the stock of its live lines: a soft delete
-- takes their contribution back, a restore books it again, a change of order
-- type books the difference and a change of warehouse moves the lines that
-- book in the document's warehouse. Recounts leave deleted documents out, so
-- this keeps the two in step. The contribution is computed from the old and
-- the new document row, since an AFTER trigger's look-up sees only the new.
CREATE OR REPLACE FUNCTION public.book_invoice_lines_change(p_invoice_id BIGINT,
  p_old_type TEXT, p_old_deleted_at TIMESTAMPTZ, p_old_warehouse UUID,
  p_new_type TEXT, p_new_deleted_at TIMESTAMPTZ, p_new_warehouse UUID)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
  line RECORD;
  v_target UUID; v_items INTEGER; v_package BOOLEAN;
  v_old INTEGER; v_new INTEGER;
BEGIN
  FOR line IN
    SELECT product_id, quantity, received_quantity, warehouse_id FROM public.invoice_lines
     WHERE invoice_id = p_invoice_id AND deleted_at IS NULL AND product_id IS NOT NULL
  LOOP
    SELECT t.target_product_id, t.items_per_unit, t.is_package INTO v_target, v_items, v_package
      FROM public.stock_booking_target(line.product_id) t;
    v_old := public.stock_document_line_movement(p_invoice_id, p_old_type, p_old_deleted_at,
                                                 line.quantity, line.received_quantity) * v_items;
    v_new := public.stock_document_line_movement(p_invoice_id, p_new_type, p_new_deleted_at,
                                                 line.quantity, line.received_quantity) * v_items;
    PERFORM public.book_product_stock_change(v_target, v_old, v_package, v_target, v_new, v_package);
    IF v_old <> 0 AND public.stock_count_covers(COALESCE(line.warehouse_id, p_old_warehouse), v_target, p_invoice_id) THEN
      v_old := 0;
    END IF;
    IF v_new <> 0 AND public.stock_count_covers(COALESCE(line.warehouse_id, p_new_warehouse), v_target, p_invoice_id) THEN
      v_new := 0;
    END IF;
    PERFORM public.book_warehouse_stock_change(COALESCE(line.warehouse_id, p_old_warehouse), v_target, v_old,
                                               COALESCE(line.warehouse_id, p_new_warehouse), v_target, v_new, false);
    PERFORM public.products_stock_follow_rows(v_target, v_target);
  END LOOP;
END;
$$;

-- A hard delete is taken back before the row goes: the cascaded line and
-- delivery deletes then find no document and move nothing.
CREATE OR REPLACE FUNCTION public.update_stock_from_invoice_change()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF TG_OP = 'DELETE' THEN
    PERFORM public.book_invoice_lines_change(OLD.id, OLD.order_type, OLD.deleted_at, OLD.warehouse_id,
                                             NULL, NULL, NULL);
    RETURN OLD;
  END IF;
  PERFORM public.book_invoice_lines_change(NEW.id, OLD.order_type, OLD.deleted_at, OLD.warehouse_id,
                                           NEW.order_type, NEW.deleted_at, NEW.warehouse_id);
  RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS trg_invoices_update_stock ON public.invoices;
CREATE TRIGGER trg_invoices_update_stock
  AFTER UPDATE OF order_type, deleted_at, warehouse_id ON public.invoices
  FOR EACH ROW
  WHEN (OLD.order_type IS DISTINCT FROM NEW.order_type OR OLD.deleted_at IS DISTINCT FROM NEW.deleted_at
        OR OLD.warehouse_id IS DISTINCT FROM NEW.warehouse_id)
  EXECUTE FUNCTION public.update_stock_from_invoice_change();

DROP TRIGGER IF EXISTS trg_invoices_take_back_stock_on_delete ON public.invoices;
CREATE TRIGGER trg_invoices_take_back_stock_on_delete
  BEFORE DELETE ON public.invoices
  FOR EACH ROW EXECUTE FUNCTION public.update_stock_from_invoice_change();

CREATE OR REPLACE VIEW public.product_stock_summary AS
WITH invoice_part AS (
  SELECT l.product_id, l.product_barcode, l.product_name,
         SUM(CASE i.order_type
               WHEN 'purchaseOrder' THEN COALESCE(l.received_quantity, 0)
               WHEN 'posOrder' THEN -l.quantity
               WHEN 'salesOrder' THEN -l.quantity
               ELSE 0
             END) AS stock_change,
         COUNT(DISTINCT i.id) AS invoice_count,
         MAX(l.updated_at) AS last_at
    FROM public.invoice_lines l
    JOIN public.invoices i ON i.id = l.invoice_id
   WHERE l.deleted_at IS NULL AND i.deleted_at IS NULL AND l.product_id IS NOT NULL
   GROUP BY l.product_id, l.product_barcode, l.product_name
), delivery_part AS (
  SELECT l.product_id, l.product_barcode, l.product_name,
         SUM(-l.quantity) AS stock_change,
         MAX(d.updated_at) AS last_at
    FROM public.invoice_lines l
    JOIN public.invoices i ON i.id = l.invoice_id
    JOIN public.delivery_orders d ON d.invoice_id = l.invoice_id
   WHERE l.deleted_at IS NULL AND i.deleted_at IS NULL AND l.product_id IS NOT NULL
     AND d.deleted_at IS NULL AND d.delivery_status IN ('packed', 'delivered')
   GROUP BY l.product_id, l.product_barcode, l.product_name
)
SELECT COALESCE(ip.product_id, dp.product_id) AS product_id,
       COALESCE(ip.product_barcode, dp.product_barcode) AS product_barcode,
       COALESCE(ip.product_name, dp.product_name) AS product_name,
       COALESCE(ip.stock_change, 0) + COALESCE(dp.stock_change, 0) AS stock_change_from_invoices,
       COALESCE(ip.invoice_count, 0) AS total_invoices,
       GREATEST(COALESCE(ip.last_at, 'epoch'::timestamptz), COALESCE(dp.last_at, 'epoch'::timestamptz))
         AS last_transaction_date
  FROM invoice_part ip
  FULL OUTER JOIN delivery_part dp ON ip.product_id = dp.product_id
 ORDER BY 1;
