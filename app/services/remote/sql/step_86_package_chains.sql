-- Once, when a database whose triggers booked a package on its first base
-- product moves to the rule that follows a package of a package down the
-- chain (stock_booking_target): every live line whose product the two rules
-- book differently is taken back where the old rule put it and booked where
-- the new one does, so the rows hold what the new rule would have booked and
-- a later edit or removal of such a line takes back what is there. A move a
-- pair's count already holds (stock_count_covers) is not booked again, as the
-- triggers do. Runs in the migration step's transaction, after the new rule.
DO $$
DECLARE
  -- Older databases have no counts yet (and no function to ask): nothing is covered there.
  v_covers TEXT := CASE WHEN to_regprocedure('public.stock_count_covers(uuid,uuid,bigint)') IS NOT NULL
                        THEN 'public.stock_count_covers(m.warehouse_id, side.product_id, m.invoice_id)'
                        ELSE 'false' END;
  v_default UUID;
  v_move RECORD;
  v_pairs INTEGER := 0;
BEGIN
  IF to_regclass('public.product_packages') IS NULL OR to_regclass('public.warehouse_stock') IS NULL
     OR to_regclass('public.invoice_lines') IS NULL OR to_regclass('public.transfer_order_lines') IS NULL THEN
    RETURN;
  END IF;
  -- A product whose stock still lives in its own figure (no warehouse row at
  -- all) gets the default warehouse's row of it first, as the stock totals'
  -- upgrade does: a row this step makes for it would otherwise hide that figure.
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
  -- A figure the server's INTEGER cannot hold stops the step whole (the
  -- booking raises), so nothing is half moved.
  FOR v_move IN EXECUTE format($query$
    WITH targets AS (
      -- The products the two rules book apart: the old rule's first live
      -- relation against the chain's end.
      SELECT p.id AS product_id, o.base_product_id AS old_target, o.quantity AS old_items,
             t.target_product_id AS new_target, t.items_per_unit AS new_items
        FROM (SELECT DISTINCT package_product_id AS id FROM public.product_packages WHERE deleted_at IS NULL) p
        CROSS JOIN LATERAL (SELECT k.base_product_id, k.quantity FROM public.product_packages k
                             WHERE k.package_product_id = p.id AND k.deleted_at IS NULL
                             ORDER BY k.id LIMIT 1) o
        CROSS JOIN LATERAL public.stock_booking_target(p.id) t
       WHERE (o.base_product_id, o.quantity) IS DISTINCT FROM (t.target_product_id, t.items_per_unit)
    ), document_lines AS (
      SELECT COALESCE(l.warehouse_id, i.warehouse_id) AS warehouse_id, i.id AS invoice_id, t.old_target,
             t.old_items, t.new_target, t.new_items,
             public.stock_document_line_movement(i.id, i.order_type, i.deleted_at, l.quantity,
                                                 l.received_quantity)::BIGINT AS movement
        FROM public.invoice_lines l
        JOIN public.invoices i ON i.id = l.invoice_id
        JOIN targets t ON t.product_id = l.product_id
       WHERE l.deleted_at IS NULL AND i.deleted_at IS NULL
    ), moves AS (
      SELECT m.warehouse_id, side.product_id, side.movement
        FROM document_lines m
       CROSS JOIN LATERAL (VALUES (m.old_target, -m.movement * m.old_items),
                                  (m.new_target, m.movement * m.new_items)) AS side(product_id, movement)
       WHERE m.warehouse_id IS NOT NULL AND m.movement <> 0 AND NOT %s
      UNION ALL
      SELECT side.warehouse_id, side.product_id, side.movement
        FROM public.transfer_order_lines l
        JOIN public.transfer_orders o ON o.id = l.transfer_order_id
        JOIN targets t ON t.product_id = l.product_id
       CROSS JOIN LATERAL (VALUES
         (CASE WHEN public.transfer_status_ships(o.status, o.deleted_at) THEN o.source_warehouse_id END,
          t.old_target, GREATEST(COALESCE(l.quantity_shipped, 0), 0)::BIGINT * t.old_items),
         (CASE WHEN public.transfer_status_ships(o.status, o.deleted_at) THEN o.source_warehouse_id END,
          t.new_target, -GREATEST(COALESCE(l.quantity_shipped, 0), 0)::BIGINT * t.new_items),
         (CASE WHEN public.transfer_status_receives(o.status, o.deleted_at) THEN o.destination_warehouse_id END,
          t.old_target, -GREATEST(COALESCE(l.quantity_received, 0), 0)::BIGINT * t.old_items),
         (CASE WHEN public.transfer_status_receives(o.status, o.deleted_at) THEN o.destination_warehouse_id END,
          t.new_target, GREATEST(COALESCE(l.quantity_received, 0), 0)::BIGINT * t.new_items))
         AS side(warehouse_id, product_id, movement)
       WHERE l.deleted_at IS NULL AND side.warehouse_id IS NOT NULL AND side.movement <> 0
    )
    SELECT warehouse_id, product_id, SUM(movement) AS movement FROM moves
     GROUP BY warehouse_id, product_id HAVING SUM(movement) <> 0 ORDER BY warehouse_id, product_id
    $query$, v_covers)
  LOOP
    PERFORM public.book_warehouse_stock(v_move.warehouse_id, v_move.product_id, v_move.movement::INTEGER);
    v_pairs := v_pairs + 1;
  END LOOP;
  RAISE NOTICE 'Migration 86: % stock rows rebooked for packages of packages', v_pairs;
END $$;
