CREATE TABLE IF NOT EXISTS public.delivery_orders (
  id SERIAL PRIMARY KEY,
  remote_id INTEGER,
  invoice_id INTEGER NOT NULL UNIQUE,
  order_barcode TEXT,
  address2 TEXT,
  custom_request TEXT,
  delivery_type TEXT,
  delivery_date_time_window TEXT,
  attentions TEXT,
  number_of_bags INTEGER,
  delivery_status TEXT NOT NULL DEFAULT 'new',
  phone_number2 TEXT,
  time_to_receive TEXT,
  notes TEXT,
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  is_pushed BOOLEAN NOT NULL DEFAULT false,
  CONSTRAINT fk_delivery_orders_invoice FOREIGN KEY (invoice_id) REFERENCES public.invoices (id) ON DELETE CASCADE
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_delivery_orders_invoice_id ON public.delivery_orders (invoice_id);
CREATE INDEX IF NOT EXISTS idx_delivery_orders_remote_id ON public.delivery_orders (remote_id);
CREATE INDEX IF NOT EXISTS idx_delivery_orders_delivery_status ON public.delivery_orders (delivery_status);
CREATE INDEX IF NOT EXISTS idx_delivery_orders_updated_at ON public.delivery_orders (updated_at);
CREATE INDEX IF NOT EXISTS idx_delivery_orders_is_pushed ON public.delivery_orders (is_pushed);
--@ updated_at_trigger delivery_orders
--@ row_security delivery_orders

-- Books (p_sign -1) or gives back (+1) the live lines of a document for a
-- delivery, on products or on warehouses (the line's, else the document's).
-- A deleted or removed document holds nothing: its own delete took back its
-- lines' whole contribution, the delivery's part included.
CREATE OR REPLACE FUNCTION public.book_delivery_stock(p_invoice_id BIGINT, p_sign INTEGER, p_on_warehouses BOOLEAN)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
  line RECORD;
  v_invoice_warehouse UUID;
  v_target UUID;
  v_items INTEGER;
  v_package BOOLEAN;
  v_movement INTEGER;
BEGIN
  SELECT warehouse_id INTO v_invoice_warehouse FROM public.invoices
   WHERE id = p_invoice_id AND deleted_at IS NULL;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  FOR line IN
    SELECT product_id, quantity, warehouse_id FROM public.invoice_lines
     WHERE invoice_id = p_invoice_id AND deleted_at IS NULL AND product_id IS NOT NULL
  LOOP
    SELECT t.target_product_id, t.items_per_unit, t.is_package INTO v_target, v_items, v_package
      FROM public.stock_booking_target(line.product_id) t;
    v_movement := p_sign * COALESCE(line.quantity, 0) * v_items;
    IF v_movement = 0 THEN
      CONTINUE;
    END IF;
    IF p_on_warehouses THEN
      PERFORM public.book_warehouse_stock(COALESCE(line.warehouse_id, v_invoice_warehouse), v_target, v_movement);
    ELSE
      PERFORM public.book_product_stock(v_target, v_movement, v_package);
    END IF;
  END LOOP;
END;
$$;

-- A delivery lowers stock once when it becomes packed or delivered and gives
-- it back when it leaves those states, is soft-deleted or deleted. Shared by
-- the product and the warehouse trigger.
CREATE OR REPLACE FUNCTION public.delivery_order_trigger_change(p_operation TEXT, p_on_warehouses BOOLEAN,
  p_old_status TEXT, p_old_deleted_at TIMESTAMPTZ, p_old_invoice BIGINT,
  p_new_status TEXT, p_new_deleted_at TIMESTAMPTZ, p_new_invoice BIGINT)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
  old_booked BOOLEAN := p_operation <> 'INSERT' AND public.delivery_order_is_booked(p_old_status, p_old_deleted_at);
  new_booked BOOLEAN := p_operation <> 'DELETE' AND public.delivery_order_is_booked(p_new_status, p_new_deleted_at);
BEGIN
  IF old_booked AND (NOT new_booked OR p_old_invoice IS DISTINCT FROM p_new_invoice) THEN
    PERFORM public.book_delivery_stock(p_old_invoice, 1, p_on_warehouses);
  END IF;
  IF new_booked AND (NOT old_booked OR p_old_invoice IS DISTINCT FROM p_new_invoice) THEN
    PERFORM public.book_delivery_stock(p_new_invoice, -1, p_on_warehouses);
  END IF;
END;
$$;

CREATE OR REPLACE FUNCTION public.update_product_stock_on_delivery_packed()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM public.delivery_order_trigger_change(TG_OP, false, NULL, NULL, NULL,
                                                 NEW.delivery_status, NEW.deleted_at, NEW.invoice_id);
  ELSIF TG_OP = 'UPDATE' THEN
    PERFORM public.delivery_order_trigger_change(TG_OP, false, OLD.delivery_status, OLD.deleted_at, OLD.invoice_id,
                                                 NEW.delivery_status, NEW.deleted_at, NEW.invoice_id);
  ELSE
    PERFORM public.delivery_order_trigger_change(TG_OP, false, OLD.delivery_status, OLD.deleted_at, OLD.invoice_id,
                                                 NULL, NULL, NULL);
  END IF;
  RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS trg_delivery_orders_update_stock_on_packed ON public.delivery_orders;
CREATE TRIGGER trg_delivery_orders_update_stock_on_packed
  AFTER INSERT OR UPDATE OR DELETE ON public.delivery_orders
  FOR EACH ROW EXECUTE FUNCTION public.update_product_stock_on_delivery_packed();

CREATE OR REPLACE FUNCTION public.update_warehouse_stock_on_delivery_packed()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM public.delivery_order_trigger_change(TG_OP, true, NULL, NULL, NULL,
                                                 NEW.delivery_status, NEW.deleted_at, NEW.invoice_id);
  ELSIF TG_OP = 'UPDATE' THEN
    PERFORM public.delivery_order_trigger_change(TG_OP, true, OLD.delivery_status, OLD.deleted_at, OLD.invoice_id,
                                                 NEW.delivery_status, NEW.deleted_at, NEW.invoice_id);
  ELSE
    PERFORM public.delivery_order_trigger_change(TG_OP, true, OLD.delivery_status, OLD.deleted_at, OLD.invoice_id,
                                                 NULL, NULL, NULL);
  END IF;
  RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS trg_delivery_orders_update_warehouse_stock ON public.delivery_orders;
CREATE TRIGGER trg_delivery_orders_update_warehouse_stock
  AFTER INSERT OR UPDATE OR DELETE ON public.delivery_orders
  FOR EACH ROW EXECUTE FUNCTION public.update_warehouse_stock_on_delivery_packed();
