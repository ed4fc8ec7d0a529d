# Sales documents and what hangs off them: cash sessions, documents, their
# lines and payments, delivery details, scheduled orders and parked carts.
# Within this file a referenced table is declared before its referrers.

# Local only: no sync columns. A session is open while closed_at is NULL.
table(
    "pos_sessions",
    row="PosSession",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("user_id", TEXT, null=True),
        col("opened_at", DATETIME),
        col("closed_at", DATETIME, null=True),
        col("opening_balance", REAL, default=0.0),
        col("expected_closing_balance", REAL, null=True),
        col("actual_closing_balance", REAL, null=True),
        col("notes", TEXT, null=True),
    ],
    indexes=[
        "CREATE INDEX idx_pos_sessions_user_id ON pos_sessions (user_id)",
        "CREATE INDEX idx_pos_sessions_closed_at ON pos_sessions (closed_at)",
    ],
)

# Cash put into or taken out of the till; the direction lies in type.
table(
    "pos_session_movements",
    row="PosSessionMovement",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("pos_session_id", TEXT, "REFERENCES pos_sessions (id)"),
        col("type", TEXT),
        col("amount", REAL),
        col("reason", TEXT, null=True),
        col("created_at", DATETIME, default=NOW),
    ],
    indexes=[
        "CREATE INDEX idx_pos_session_movements_session_id ON pos_session_movements (pos_session_id)",
    ],
)

# One business document of any order type. original_invoice_id and
# confirmed_sales_order_id deliberately carry no reference.
table(
    "invoices",
    row="Invoice",
    aliased=True,
    columns=[
        col("id", INTEGER, "PRIMARY KEY AUTOINCREMENT"),
        col("remote_id", INTEGER, null=True),
        col("date", DATETIME),
        col("customer_id", TEXT, "REFERENCES contacts (id)"),
        col("subtotal", REAL),
        col("tax", REAL),
        col("total", REAL),
        col("order_type", TEXT, default="posOrder"),
        col("payment_status", TEXT, default="unpaid"),
        col("payment_method", TEXT, null=True),
        col("amount_paid", REAL, default=0.0),
        col("historical_tax_percentage", REAL, default=10.0),
        col("historical_tax_included", BOOL, default=False),
        col("historical_main_currency", TEXT, default="USD"),
        col("historical_exchange_rate", REAL, default=1.0),
        col("order_discount_percent", REAL, null=True, default=0.0),
        col("subscription_id", INTEGER, "REFERENCES subscriptions (id)", null=True),
        col("confirmed_sales_order_id", INTEGER, null=True),
        col("cancellation_reason", TEXT, null=True),
        col("original_invoice_id", INTEGER, null=True),
        col("warehouse_id", TEXT, "REFERENCES warehouses (id)", null=True),
        col("pos_session_id", TEXT, "REFERENCES pos_sessions (id)", null=True),
        *sync_columns(created=False),
        col("preparation_status", TEXT, null=True),
        col("notes", TEXT, null=True),
        col("scheduled_date", DATETIME, null=True),
        # The till's number of the sale, printed on its receipt ("014", "S02-007").
        col("order_number", TEXT, null=True),
        # A subscription's renewal: the due moment of the period it bills (one renewal a period).
        col("renewal_period", DATETIME, null=True),
    ],
    indexes=[
        "CREATE INDEX idx_invoices_remote_id ON invoices (remote_id)",
        "CREATE INDEX idx_invoices_customer_id ON invoices (customer_id)",
        "CREATE INDEX idx_invoices_date ON invoices (date)",
        "CREATE INDEX idx_invoices_order_type ON invoices (order_type)",
        "CREATE INDEX idx_invoices_payment_status ON invoices (payment_status)",
        "CREATE INDEX idx_invoices_subscription_id ON invoices (subscription_id)",
        "CREATE INDEX idx_invoices_is_pushed ON invoices (is_pushed)",
        "CREATE INDEX idx_invoices_updated_at ON invoices (updated_at)",
        "CREATE INDEX idx_invoices_sync_updated ON invoices (updated_at, deleted_at)",
    ],
)

# Lines keep a copy of the product's barcode and name and the tax and
# currency settings in force when they were written.
table(
    "invoice_lines",
    row="InvoiceLine",
    aliased=True,
    columns=[
        col("id", INTEGER, "PRIMARY KEY AUTOINCREMENT"),
        col("remote_id", INTEGER, null=True),
        col("invoice_id", INTEGER, "REFERENCES invoices (id)"),
        col("product_id", TEXT, "REFERENCES products (id)", null=True),
        col("product_barcode", TEXT, null=True),
        col("product_name", TEXT, null=True),
        col("quantity", INTEGER),
        col("received_quantity", INTEGER, default=0),
        col("price", REAL),
        col("taxes", REAL),
        col("discount_percent", REAL, null=True, default=0.0),
        col("line_total", REAL),
        col("cost", REAL, default=0.0),
        col("historical_tax_percentage", REAL, default=10.0),
        col("historical_tax_included", BOOL, default=False),
        col("historical_main_currency", TEXT, default="USD"),
        col("historical_exchange_rate", REAL, default=1.0),
        *sync_columns(created=False),
        col("warehouse_id", TEXT, "REFERENCES warehouses (id)", null=True),
        col("notes", TEXT, null=True),
        col("attribute_options", TEXT, null=True),
    ],
    indexes=[
        "CREATE INDEX idx_invoice_lines_remote_id ON invoice_lines (remote_id)",
        "CREATE INDEX idx_invoice_lines_invoice_id ON invoice_lines (invoice_id)",
        "CREATE INDEX idx_invoice_lines_product_id ON invoice_lines (product_id)",
        "CREATE INDEX idx_invoice_lines_is_pushed ON invoice_lines (is_pushed)",
        "CREATE INDEX idx_invoice_lines_updated_at ON invoice_lines (updated_at)",
    ],
)

# Kept for files that already hold payments rows; nothing writes it through
# the generated classes, so it has no companion and no alias.
table(
    "payments",
    row="Payment",
    companion=False,
    columns=[
        col("id", INTEGER, "PRIMARY KEY AUTOINCREMENT"),
        col("invoice_id", INTEGER, "REFERENCES invoices (id)"),
        col("amount", REAL),
        col("date", DATETIME),
        col("payment_method", TEXT),
        col("notes", TEXT, null=True),
    ],
    indexes=[
        "CREATE INDEX idx_payments_invoice_id ON payments (invoice_id)",
        "CREATE INDEX idx_payments_date ON payments (date)",
    ],
)

# At most one delivery row per document (column UNIQUE plus a unique index);
# it goes with its document.
table(
    "delivery_orders",
    row="DeliveryOrder",
    aliased=True,
    columns=[
        col("id", INTEGER, "PRIMARY KEY AUTOINCREMENT"),
        col("remote_id", INTEGER, null=True),
        col("invoice_id", INTEGER, "UNIQUE REFERENCES invoices (id) ON DELETE CASCADE"),
        col("order_barcode", TEXT, null=True),
        col("address2", TEXT, null=True),
        col("custom_request", TEXT, null=True),
        col("delivery_type", TEXT, null=True),
        col("delivery_date_time_window", TEXT, null=True),
        col("attentions", TEXT, null=True),
        col("number_of_bags", INTEGER, null=True),
        col("delivery_status", TEXT, default="new"),
        col("phone_number2", TEXT, null=True),
        col("time_to_receive", TEXT, null=True),
        col("notes", TEXT, null=True),
        *sync_columns(created=False),
    ],
    indexes=[
        "CREATE UNIQUE INDEX idx_delivery_orders_invoice_id ON delivery_orders (invoice_id)",
        "CREATE INDEX idx_delivery_orders_remote_id ON delivery_orders (remote_id)",
        "CREATE INDEX idx_delivery_orders_delivery_status ON delivery_orders (delivery_status)",
        "CREATE INDEX idx_delivery_orders_updated_at ON delivery_orders (updated_at)",
        "CREATE INDEX idx_delivery_orders_is_pushed ON delivery_orders (is_pushed)",
        "CREATE INDEX idx_delivery_orders_sync_updated ON delivery_orders (updated_at, deleted_at)",
    ],
)

# Scheduled orders: items and details are JSON texts the table never parses.
synced_table(
    "order_events",
    row="OrderEvent",
    aliased=True,
    autoincrement=True,
    columns=[
        col("title", TEXT),
        col("event_date_time", DATETIME),
        col("total", REAL),
        col("customer_name", TEXT, null=True),
        col("customer_id", TEXT, "REFERENCES contacts (id)", null=True),
        col("items", TEXT),
        col("details", TEXT, null=True),
        col("is_completed", BOOL, default=False),
        col("is_cancelled", BOOL, default=False),
        col("payment_status", TEXT, default="unpaid"),
        col("is_postponed", BOOL, default=False),
        col("original_order_id", TEXT, null=True),
        col("postponed_from_order_id", TEXT, null=True),
        col("notes", TEXT, null=True),
        col("order_discount_percent", REAL, null=True, default=0.0),
        col("order_number", TEXT, null=True),
    ],
    indexes=["customer_id", "event_date_time", "is_completed", "is_cancelled", "payment_status"],
    sync_indexes=["is_pushed", "updated_at", "sync_updated"],
)

# Parked cart tabs of this machine only. Both time stamps are written by the
# caller: there is deliberately no default.
table(
    "draft_cart_sessions",
    row="DraftCartSession",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("session_data", TEXT),
        col("created_at", DATETIME),
        col("updated_at", DATETIME),
    ],
    indexes=[],
)
