# Business configuration and bookkeeping: the one-row settings table, the
# feature switches, the sync engine's per-entity watermarks and the pulled
# rows it parked.

# One wide row (id 1). Several nullable columns carry defaults: leaving them
# out of an insert stores the default, an explicit NULL stays NULL.
table(
    "settings",
    row="Setting",
    aliased=True,
    columns=[
        col("id", INTEGER, "PRIMARY KEY AUTOINCREMENT"),
        col("company_name", TEXT, null=True),
        col("server_name", TEXT, null=True),
        col("logo", BLOB, null=True),
        col("main_currency", TEXT, default="USD"),
        col("exchange_rate", REAL, default=1.0),
        col("tax_percentage", REAL, default=10.0),
        col("show_taxes", BOOL, default=True),
        col("tax_included", BOOL, default=False),
        col("payment_methods", TEXT, null=True),
        col("show_price_in_labels", BOOL, default=True),
        col("show_qr_code_in_labels", BOOL, default=True),
        col("label_ratio", TEXT, null=True, default="52:26"),
        col("default_warehouse_id", TEXT, "REFERENCES warehouses (id)", null=True),
        col("enable_pos_returns", BOOL, default=False),
        col("allow_unreferenced_returns", BOOL, default=False),
        col("require_pos_session_before_selling", BOOL, default=False),
        col("usd_decimal_places", INTEGER, null=True, default=2),
        col("usd_rounding_increment", REAL, null=True, default=0.01),
        col("lbp_decimal_places", INTEGER, null=True, default=0),
        col("lbp_rounding_increment", REAL, null=True, default=1000.0),
        col("round_intermediate_values", BOOL, null=True, default=True),
        col("show_customer_phone_on_receipt", BOOL, null=True, default=True),
        col("show_product_item_count_on_receipt", BOOL, null=True, default=True),
        col("product_tile_style", TEXT, null=True, default="classic"),
        col("show_price_in_grid", BOOL, null=True, default=True),
        col("show_stock_in_grid", BOOL, null=True, default=True),
        col("slim_cart_style", BOOL, null=True, default=False),
        *sync_columns(created=False),
    ],
)

# feature_name is deliberately not unique in the file; writers keep one row
# per feature themselves.
table(
    "schema_features",
    row="SchemaFeature",
    aliased=True,
    columns=[
        col("id", INTEGER, "PRIMARY KEY AUTOINCREMENT"),
        col("remote_id", INTEGER, null=True),
        col("feature_name", TEXT),
        col("is_enabled", BOOL, default=False),
        col("enabled_at", DATETIME, null=True),
        col("created_at", DATETIME, default=NOW),
        col("updated_at", DATETIME, default=NOW),
        col("is_pushed", BOOL, default=False),
    ],
    indexes=[
        "CREATE INDEX idx_schema_features_is_enabled ON schema_features (is_enabled)",
        "CREATE INDEX idx_schema_features_is_pushed ON schema_features (is_pushed)",
        "CREATE INDEX idx_schema_features_remote_id ON schema_features (remote_id)",
    ],
)

# The watermarks are the sync services' own ISO-8601 texts, stored untouched.
table(
    "sync_states",
    row="SyncState",
    aliased=True,
    columns=[
        col("entity", TEXT),
        col("last_pulled_at", TEXT, null=True),
        col("last_pushed_at", TEXT, null=True),
    ],
    primary_key=["entity"],
)

# Pulled rows that could not be stored here (a parent that never comes, a
# refused write): parked so the pull cursor moves on, retried on a schedule,
# shown on the sync settings page. Keyed by the entity and the server's id.
table(
    "sync_parked_rows",
    row="SyncParkedRow",
    aliased=True,
    columns=[
        col("entity", TEXT),
        col("row_id", TEXT),
        col("reason", TEXT),
        col("parked_at", INTEGER),
        col("attempts", INTEGER, default=0),
        col("next_retry_at", INTEGER),
    ],
    primary_key=["entity", "row_id"],
)

# The sync engine's change tracking. One row per field this device changed
# since the server version it last saw (written by a trigger the engine puts
# on every synchronised table, so every writer of the file is covered): the
# value before the first change (stored untouched: any type), when the field
# last changed (the row's updated_at), and what the edit was based on (the
# server's change mark of this device's own last push of the row, and the
# table's pull cursor when the field first changed).
table(
    "sync_changes",
    row="SyncChange",
    aliased=True,
    columns=[
        col("table_name", TEXT),
        col("row_id", TEXT),
        col("column_name", TEXT),
        col("base_value", BLOB, null=True),
        col("changed_at", INTEGER, null=True),
        col("base_mark", INTEGER, null=True),
        col("base_xmin", INTEGER, null=True),
    ],
    primary_key=["table_name", "row_id", "column_name"],
)

# Stock moved here by documents the server has not booked yet: one row per
# movement, named by its document ("invoices:12", "transfer_orders:<id>",
# "delivery_orders:3"). A pulled stock figure is the server's plus these, so a
# sale made here is not taken back by a pull before its document went up; a
# document's rows go when its push committed. Rows live only while documents
# wait to go up, so the table stays small and needs no index.
table(
    "sync_unbooked_stock",
    row="SyncUnbookedStock",
    aliased=True,
    columns=[
        col("id", INTEGER, "PRIMARY KEY AUTOINCREMENT"),
        col("document", TEXT),
        col("warehouse_id", TEXT),
        col("product_id", TEXT),
        col("quantity", INTEGER),
    ],
)

# Documents of this device a push held back because a limit they share with
# other devices' documents would be passed (a return over what is still
# refundable on the server): the reason, shown on the document, until the
# document goes up or is removed. Keyed by the table and the local row id.
table(
    "sync_holds",
    row="SyncHold",
    aliased=True,
    columns=[
        col("table_name", TEXT),
        col("row_id", TEXT),
        col("reason", TEXT),
        col("held_at", INTEGER),
        # A sales order confirmed here from a quotation that another device's
        # order was confirmed from first: the quotation's server id. Such an
        # order stays held (sent, it would sell the goods twice) until removed.
        col("lost_claim", INTEGER, null=True),
    ],
    primary_key=["table_name", "row_id"],
)

# The server's change mark of each row this device pushed, as the push left it.
table(
    "sync_row_marks",
    row="SyncRowMark",
    aliased=True,
    columns=[
        col("table_name", TEXT),
        col("row_id", TEXT),
        col("mark", INTEGER),
    ],
    primary_key=["table_name", "row_id"],
)

# Where two devices changed one field of one row: the value kept and the one
# replaced, with the device and the edit time (server clock, ms) of each.
# Written by the device that resolved it and shared through the server, so
# the device whose edit lost sees it too. `seen` is this device's own.
table(
    "sync_conflicts",
    row="SyncConflictRecord",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("table_name", TEXT),
        col("row_id", TEXT),
        col("column_name", TEXT),
        col("kept_value", TEXT, null=True),
        col("lost_value", TEXT, null=True),
        col("kept_device", TEXT),
        col("lost_device", TEXT),
        col("kept_at", INTEGER, null=True),
        col("lost_at", INTEGER, null=True),
        col("recorded_at", INTEGER),
        col("seen", BOOL, default=False),
    ],
    indexes=[
        "CREATE INDEX idx_sync_conflicts_row ON sync_conflicts (table_name, row_id)",
    ],
)

# This file's device: the id and name its edits carry to the server.
table(
    "sync_device",
    row="SyncDevice",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("name", TEXT),
    ],
)
