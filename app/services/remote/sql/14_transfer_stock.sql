-- Transfer orders move stock: the source gives the shipped quantities while
-- the order is in the shipped set, the destination holds the received ones
-- while it is in the received set. Leaving a set (cancelled, back to draft,
-- soft-deleted) gives the booking back.

CREATE OR REPLACE FUNCTION public.update_warehouse_stock_from_transfer_line()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
  o RECORD;
  old_target UUID; old_items INTEGER;
  new_target UUID; new_items INTEGER;
  old_source UUID; old_destination UUID; old_shipped INTEGER := 0; old_received INTEGER := 0;
  new_source UUID; new_destination UUID; new_shipped INTEGER := 0; new_received INTEGER := 0;
BEGIN
  IF TG_OP <> 'INSERT' THEN
    IF OLD.product_id IS NOT NULL AND OLD.deleted_at IS NULL THEN
      SELECT status, source_warehouse_id, destination_warehouse_id, deleted_at INTO o
        FROM public.transfer_orders WHERE id = OLD.transfer_order_id;
      IF FOUND THEN
        SELECT t.target_product_id, t.items_per_unit INTO old_target, old_items
          FROM public.stock_booking_target(OLD.product_id) t;
        IF public.transfer_status_ships(o.status, o.deleted_at) THEN
          old_source := o.source_warehouse_id;
          old_shipped := -GREATEST(COALESCE(OLD.quantity_shipped, 0), 0) * old_items;
        END IF;
        IF public.transfer_status_receives(o.status, o.deleted_at) THEN
          old_destination := o.destination_warehouse_id;
          old_received := GREATEST(COALESCE(OLD.quantity_received, 0), 0) * old_items;
        END IF;
      END IF;
    END IF;
  END IF;
  IF TG_OP <> 'DELETE' THEN
    IF NEW.product_id IS NOT NULL AND NEW.deleted_at IS NULL THEN
      SELECT status, source_warehouse_id, destination_warehouse_id, deleted_at INTO o
        FROM public.transfer_orders WHERE id = NEW.transfer_order_id;
      IF FOUND THEN
        SELECT t.target_product_id, t.items_per_unit INTO new_target, new_items
          FROM public.stock_booking_target(NEW.product_id) t;
        IF public.transfer_status_ships(o.status, o.deleted_at) THEN
          new_source := o.source_warehouse_id;
          new_shipped := -GREATEST(COALESCE(NEW.quantity_shipped, 0), 0) * new_items;
        END IF;
        IF public.transfer_status_receives(o.status, o.deleted_at) THEN
          new_destination := o.destination_warehouse_id;
          new_received := GREATEST(COALESCE(NEW.quantity_received, 0), 0) * new_items;
        END IF;
      END IF;
    END IF;
  END IF;
  PERFORM public.book_warehouse_stock_change(old_source, old_target, old_shipped,
                                             new_source, new_target, new_shipped, false);
  PERFORM public.book_warehouse_stock_change(old_destination, old_target, old_received,
                                             new_destination, new_target, new_received, false);
  RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS trg_transfer_order_lines_update_warehouse_stock ON public.transfer_order_lines;
CREATE TRIGGER trg_transfer_order_lines_update_warehouse_stock
  AFTER INSERT OR UPDATE OR DELETE ON public.transfer_order_lines
  FOR EACH ROW EXECUTE FUNCTION public.update_warehouse_stock_from_transfer_line();

CREATE OR REPLACE FUNCTION public.update_warehouse_stock_on_transfer_status()
RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
  line RECORD;
  v_target UUID; v_items INTEGER; v_shipped INTEGER; v_received INTEGER;
  old_ships BOOLEAN := false; old_receives BOOLEAN := false;
  old_source UUID; old_destination UUID;
  new_ships BOOLEAN := public.transfer_status_ships(NEW.status, NEW.deleted_at);
  new_receives BOOLEAN := public.transfer_status_receives(NEW.status, NEW.deleted_at);
BEGIN
  IF TG_OP = 'UPDATE' THEN
    old_ships := public.transfer_status_ships(OLD.status, OLD.deleted_at);
    old_receives := public.transfer_status_receives(OLD.status, OLD.deleted_at);
    old_source := OLD.source_warehouse_id;
    old_destination := OLD.destination_warehouse_id;
  END IF;
  IF old_ships = new_ships AND old_receives = new_receives
     AND (NOT new_ships OR old_source IS NOT DISTINCT FROM NEW.source_warehouse_id)
     AND (NOT new_receives OR old_destination IS NOT DISTINCT FROM NEW.destination_warehouse_id) THEN
    RETURN NULL;
  END IF;
  FOR line IN
    SELECT product_id, quantity_shipped, quantity_received FROM public.transfer_order_lines
     WHERE transfer_order_id = NEW.id AND deleted_at IS NULL AND product_id IS NOT NULL
  LOOP
    SELECT t.target_product_id, t.items_per_unit INTO v_target, v_items
      FROM public.stock_booking_target(line.product_id) t;
    v_shipped := GREATEST(COALESCE(line.quantity_shipped, 0), 0) * v_items;
    v_received := GREATEST(COALESCE(line.quantity_received, 0), 0) * v_items;
    PERFORM public.book_warehouse_stock_change(
      CASE WHEN old_ships THEN old_source END, v_target, CASE WHEN old_ships THEN -v_shipped ELSE 0 END,
      CASE WHEN new_ships THEN NEW.source_warehouse_id END, v_target, CASE WHEN new_ships THEN -v_shipped ELSE 0 END,
      false);
    PERFORM public.book_warehouse_stock_change(
      CASE WHEN old_receives THEN old_destination END, v_target, CASE WHEN old_receives THEN v_received ELSE 0 END,
      CASE WHEN new_receives THEN NEW.destination_warehouse_id END, v_target, CASE WHEN new_receives THEN v_received ELSE 0 END,
      false);
  END LOOP;
  RETURN NULL;
END;
$$;

DROP TRIGGER IF EXISTS trg_transfer_orders_update_warehouse_stock ON public.transfer_orders;
CREATE TRIGGER trg_transfer_orders_update_warehouse_stock
  AFTER INSERT OR UPDATE ON public.transfer_orders
  FOR EACH ROW EXECUTE FUNCTION public.update_warehouse_stock_on_transfer_status();
