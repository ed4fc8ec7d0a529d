-- Shared pieces of the stock triggers. Every trigger books a row's
-- contribution: the old row's is taken back and the new row's is added, so
-- quantity edits, soft deletes, restores and moves between products or
-- warehouses all balance.

-- A package product books on the product that holds its stock, times its
-- items per package: a package of a package is followed down the chain, the
-- items multiplied on the way, as the till does. A relation of no items, or
-- a chain that comes back to a product it passed (a loop), books the product
-- on itself.
CREATE OR REPLACE FUNCTION public.stock_booking_target(
  p_product_id UUID,
  OUT target_product_id UUID,
  OUT items_per_unit INTEGER,
  OUT is_package BOOLEAN)
LANGUAGE plpgsql
STABLE
AS $$
DECLARE
  v_base UUID;
  v_items INTEGER;
  v_seen UUID[] := ARRAY[p_product_id];
BEGIN
  target_product_id := p_product_id;
  items_per_unit := 1;
  is_package := false;
  LOOP
    SELECT base_product_id, quantity INTO v_base, v_items
      FROM public.product_packages
     WHERE package_product_id = target_product_id AND deleted_at IS NULL
     ORDER BY id
     LIMIT 1;
    EXIT WHEN NOT FOUND;
    IF COALESCE(v_items, 0) <= 0 OR v_base = ANY(v_seen) THEN
      target_product_id := p_product_id;
      items_per_unit := 1;
      is_package := false;
      RETURN;
    END IF;
    v_seen := v_seen || v_base;
    target_product_id := v_base;
    items_per_unit := items_per_unit * v_items;
    is_package := true;
  END LOOP;
END;
$$;

-- Stock effect of a live document line by its document's order type.
CREATE OR REPLACE FUNCTION public.stock_line_effect(p_order_type TEXT, p_quantity INTEGER, p_received INTEGER)
RETURNS INTEGER
LANGUAGE sql
IMMUTABLE
AS $$
  SELECT CASE p_order_type
           WHEN 'purchaseOrder' THEN COALESCE(p_received, 0)
           WHEN 'salesReturn' THEN COALESCE(p_quantity, 0)
           WHEN 'stockAdjustment' THEN COALESCE(p_quantity, 0)
           WHEN 'posOrder' THEN -COALESCE(p_quantity, 0)
           WHEN 'salesOrder' THEN -COALESCE(p_quantity, 0)
           WHEN 'purchaseReturn' THEN -COALESCE(p_quantity, 0)
           ELSE 0
         END
$$;

-- Whether a delivery order holds its document's lines out of stock.
CREATE OR REPLACE FUNCTION public.delivery_order_is_booked(p_status TEXT, p_deleted_at TIMESTAMPTZ)
RETURNS BOOLEAN
LANGUAGE sql
IMMUTABLE
AS $$
  SELECT p_deleted_at IS NULL AND COALESCE(p_status, '') IN ('packed', 'delivered')
$$;

-- What a live document line contributes to stock while its document has the
-- given order type and deletion mark, before package mapping: nothing for a
-- deleted or missing document (a null type), else its order type's effect,
-- less its quantity while a delivery of the document is booked.
CREATE OR REPLACE FUNCTION public.stock_document_line_movement(p_invoice_id BIGINT, p_order_type TEXT,
  p_document_deleted_at TIMESTAMPTZ, p_quantity INTEGER, p_received INTEGER)
RETURNS INTEGER
LANGUAGE plpgsql
AS $$
DECLARE
  v_delivered BOOLEAN;
BEGIN
  IF p_order_type IS NULL OR p_document_deleted_at IS NOT NULL THEN
    RETURN 0;
  END IF;
  v_delivered := EXISTS (SELECT 1 FROM public.delivery_orders d
                          WHERE d.invoice_id = p_invoice_id
                            AND public.delivery_order_is_booked(d.delivery_status, d.deleted_at));
  RETURN public.stock_line_effect(p_order_type, p_quantity, p_received)
         - CASE WHEN v_delivered THEN COALESCE(p_quantity, 0) ELSE 0 END;
END;
$$;

-- The same for the document as it is stored now.
CREATE OR REPLACE FUNCTION public.stock_line_movement(p_invoice_id BIGINT, p_quantity INTEGER, p_received INTEGER)
RETURNS INTEGER
LANGUAGE plpgsql
AS $$
DECLARE
  v_order_type TEXT;
  v_deleted_at TIMESTAMPTZ;
BEGIN
  SELECT order_type, deleted_at INTO v_order_type, v_deleted_at FROM public.invoices WHERE id = p_invoice_id;
  RETURN public.stock_document_line_movement(p_invoice_id, v_order_type, v_deleted_at, p_quantity, p_received);
END;
$$;

CREATE OR REPLACE FUNCTION public.transfer_status_ships(p_status TEXT, p_deleted_at TIMESTAMPTZ)
RETURNS BOOLEAN
LANGUAGE sql
IMMUTABLE
AS $$
  SELECT p_deleted_at IS NULL AND COALESCE(p_status, '') IN ('in_transit', 'partial_received', 'received', 'completed')
$$;

CREATE OR REPLACE FUNCTION public.transfer_status_receives(p_status TEXT, p_deleted_at TIMESTAMPTZ)
RETURNS BOOLEAN
LANGUAGE sql
IMMUTABLE
AS $$
  SELECT p_deleted_at IS NULL AND COALESCE(p_status, '') IN ('partial_received', 'received', 'completed')
$$;

-- A product's total follows its warehouse rows (product_stock_from_rows):
-- a document's booking on the product itself moves nothing any more, so no
-- movement is counted twice. Kept for the triggers that call it.
CREATE OR REPLACE FUNCTION public.book_product_stock(p_product_id UUID, p_movement INTEGER, p_recalculate_packages BOOLEAN)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
  RETURN;
END;
$$;

-- Takes back the old contribution and adds the new one; only the difference
-- when both fall on the same product.
CREATE OR REPLACE FUNCTION public.book_product_stock_change(
  p_old_product UUID, p_old_movement INTEGER, p_old_package BOOLEAN,
  p_new_product UUID, p_new_movement INTEGER, p_new_package BOOLEAN)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
  IF p_old_product IS NOT NULL AND p_new_product IS NOT NULL AND p_old_product = p_new_product THEN
    PERFORM public.book_product_stock(p_new_product, p_new_movement - p_old_movement, p_old_package OR p_new_package);
    RETURN;
  END IF;
  PERFORM public.book_product_stock(p_old_product, -p_old_movement, p_old_package);
  PERFORM public.book_product_stock(p_new_product, p_new_movement, p_new_package);
END;
$$;

CREATE OR REPLACE FUNCTION public.ensure_warehouse_stock(p_warehouse_id UUID, p_product_id UUID)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
  INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity, updated_at)
  VALUES (p_warehouse_id, p_product_id, 0, now())
  ON CONFLICT (warehouse_id, product_id) DO NOTHING;
END;
$$;

-- Adds a movement to a warehouse's stock of a product, making the row when
-- the pair is new. A soft-deleted row takes no bookings.
CREATE OR REPLACE FUNCTION public.book_warehouse_stock(p_warehouse_id UUID, p_product_id UUID, p_movement INTEGER)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
  IF p_warehouse_id IS NULL OR p_product_id IS NULL THEN
    RETURN;
  END IF;
  INSERT INTO public.warehouse_stock AS ws (warehouse_id, product_id, stock_quantity, updated_at)
  VALUES (p_warehouse_id, p_product_id, COALESCE(p_movement, 0), now())
  ON CONFLICT (warehouse_id, product_id) DO UPDATE
    SET stock_quantity = ws.stock_quantity + EXCLUDED.stock_quantity,
        updated_at = now()
    WHERE ws.deleted_at IS NULL;
END;
$$;

-- As book_product_stock_change, per warehouse. With p_book_zero a zero
-- contribution still makes the pair's row.
CREATE OR REPLACE FUNCTION public.book_warehouse_stock_change(
  p_old_warehouse UUID, p_old_product UUID, p_old_movement INTEGER,
  p_new_warehouse UUID, p_new_product UUID, p_new_movement INTEGER,
  p_book_zero BOOLEAN)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
  has_old BOOLEAN := p_old_warehouse IS NOT NULL AND p_old_product IS NOT NULL;
  has_new BOOLEAN := p_new_warehouse IS NOT NULL AND p_new_product IS NOT NULL;
BEGIN
  IF has_old AND has_new AND p_old_warehouse = p_new_warehouse AND p_old_product = p_new_product THEN
    IF p_new_movement <> p_old_movement OR p_book_zero THEN
      PERFORM public.book_warehouse_stock(p_new_warehouse, p_new_product, p_new_movement - p_old_movement);
    END IF;
    RETURN;
  END IF;
  IF has_old AND p_old_movement <> 0 THEN
    PERFORM public.book_warehouse_stock(p_old_warehouse, p_old_product, -p_old_movement);
  END IF;
  IF has_new AND (p_new_movement <> 0 OR p_book_zero) THEN
    PERFORM public.book_warehouse_stock(p_new_warehouse, p_new_product, p_new_movement);
  END IF;
END;
$$;
