# Stock locations, the stock of every product per location, and transfers of
# stock between locations. Within this file a referenced table is declared
# before its referrers.

# code and the single default flag are rules of the warehouse service; the
# table enforces neither.
synced_table(
    "warehouses",
    row="Warehouse",
    aliased=True,
    columns=[
        col("name", TEXT),
        col("code", TEXT),
        col("address", TEXT, null=True),
        col("contact_info", TEXT, null=True),
        col("manager_name", TEXT, null=True),
        col("is_active", BOOL, default=True),
        col("is_default", BOOL, default=False),
        col("warehouse_type", TEXT, null=True),
        col("timezone", TEXT, null=True),
        col("custom_fields", TEXT, null=True),
    ],
    indexes=["is_active", "is_default"],
    remote_id_index=False,
    sync_indexes=["updated_at", "is_pushed", "sync_updated"],
)

# One row per (warehouse, product); the pair is the conflict target of the
# stock upserts, so it must stay a unique key. product_id has no reference.
table(
    "warehouse_stock",
    row="WarehouseStockData",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("remote_id", INTEGER, null=True),
        col("warehouse_id", TEXT, "REFERENCES warehouses (id) ON DELETE CASCADE"),
        col("product_id", TEXT),
        col("stock_quantity", INTEGER, default=0),
        col("display_stock_quantity", INTEGER, default=0),
        col("min_stock_level", INTEGER, null=True),
        col("max_stock_level", INTEGER, null=True),
        col("reorder_point", INTEGER, null=True),
        *sync_columns(created=False),
        col("stock_manually_adjusted", BOOL, default=False),
        # How many counts the server had taken of the pair when it was last
        # pulled: a count made here names it, so the server knows whether
        # another device's count came in unseen.
        col("count_mark", INTEGER, default=0),
    ],
    unique_keys=[["warehouse_id", "product_id"]],
    indexes=[
        "CREATE INDEX idx_warehouse_stock_warehouse ON warehouse_stock (warehouse_id)",
        "CREATE INDEX idx_warehouse_stock_product ON warehouse_stock (product_id)",
        "CREATE INDEX idx_warehouse_stock_updated ON warehouse_stock (updated_at)",
        "CREATE INDEX idx_warehouse_stock_is_pushed ON warehouse_stock (is_pushed)",
        "CREATE INDEX idx_warehouse_stock_sync_updated ON warehouse_stock (updated_at, deleted_at)",
    ],
)

# A warehouse named by a transfer cannot be deleted (RESTRICT); the same text
# id is the transfer's key in the remote database.
synced_table(
    "transfer_orders",
    row="TransferOrder",
    aliased=True,
    columns=[
        col("transfer_number", TEXT),
        col("source_warehouse_id", TEXT, "REFERENCES warehouses (id) ON DELETE RESTRICT"),
        col("destination_warehouse_id", TEXT, "REFERENCES warehouses (id) ON DELETE RESTRICT"),
        col("status", TEXT, default="draft"),
        col("transfer_type", TEXT, default="standard"),
        col("requested_date", DATETIME, null=True),
        col("expected_date", DATETIME, null=True),
        col("completed_date", DATETIME, null=True),
        col("reason", TEXT, null=True),
        col("notes", TEXT, null=True),
        col("created_by", TEXT, null=True),
        col("approved_by", TEXT, null=True),
    ],
    indexes=[
        "CREATE INDEX idx_transfer_orders_source ON transfer_orders (source_warehouse_id)",
        "CREATE INDEX idx_transfer_orders_dest ON transfer_orders (destination_warehouse_id)",
        "status",
    ],
    remote_id_index=False,
)

# Lines go with their transfer; a product named by a line cannot be deleted.
table(
    "transfer_order_lines",
    row="TransferOrderLine",
    aliased=True,
    columns=[
        col("id", INTEGER, "PRIMARY KEY AUTOINCREMENT"),
        col("remote_id", INTEGER, null=True),
        col("transfer_order_id", TEXT, "REFERENCES transfer_orders (id) ON DELETE CASCADE"),
        col("product_id", TEXT, "REFERENCES products (id) ON DELETE RESTRICT"),
        col("quantity", INTEGER),
        col("quantity_shipped", INTEGER, default=0),
        col("quantity_received", INTEGER, default=0),
        col("notes", TEXT, null=True),
        *sync_columns(),
    ],
    indexes=[
        "CREATE INDEX idx_transfer_order_lines_transfer ON transfer_order_lines (transfer_order_id)",
        "CREATE INDEX idx_transfer_order_lines_product ON transfer_order_lines (product_id)",
        "CREATE INDEX idx_transfer_order_lines_remote_id ON transfer_order_lines (remote_id)",
        "CREATE INDEX idx_transfer_order_lines_is_pushed ON transfer_order_lines (is_pushed)",
        "CREATE INDEX idx_transfer_order_lines_sync_updated ON transfer_order_lines (updated_at, deleted_at)",
    ],
)

# Counts ("New Total") made here and not yet on the server. The count itself
# moves the stock through its adjustment document; this record only tells the
# server what was counted against which figure, so two devices counting one
# pair leave a conflict record. Rows go once the server has them.
table(
    "stock_counts",
    row="StockCount",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("warehouse_id", TEXT),
        col("product_id", TEXT),
        col("counted", INTEGER),
        col("seen", INTEGER),
        col("base_mark", INTEGER, default=0),
        col("counted_at", INTEGER),
        col("is_pushed", BOOL, default=False),
    ],
    primary_key=["id"],
)
