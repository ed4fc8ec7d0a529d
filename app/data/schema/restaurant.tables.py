# Restaurant floor plan (floors -> sections -> dining tables), the documents
# open at each dining table, and the kitchen and bar ticket printers.
# Every parent delete cascades to its children. Text ids are also the rows'
# keys in the remote database, so none of these tables has remote_id.

table(
    "floors",
    row="Floor",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("name", TEXT),
        col("display_order", INTEGER, default=0),
        *sync_columns(created=False),
    ],
    indexes=[
        "CREATE INDEX idx_floors_is_pushed ON floors (is_pushed)",
        "CREATE INDEX idx_floors_sync_updated ON floors (updated_at, deleted_at)",
    ],
)

table(
    "sections",
    row="Section",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("floor_id", TEXT, "REFERENCES floors (id) ON DELETE CASCADE"),
        col("name", TEXT),
        col("display_order", INTEGER, default=0),
        *sync_columns(created=False),
    ],
    indexes=[
        "CREATE INDEX idx_sections_floor_id ON sections (floor_id)",
        "CREATE INDEX idx_sections_is_pushed ON sections (is_pushed)",
        "CREATE INDEX idx_sections_sync_updated ON sections (updated_at, deleted_at)",
    ],
)

# shape and status are free texts without a CHECK.
table(
    "restaurant_tables",
    row="RestaurantTable",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("section_id", TEXT, "REFERENCES sections (id) ON DELETE CASCADE"),
        col("name", TEXT),
        col("capacity", INTEGER, default=2),
        col("shape", TEXT, default="rectangle"),
        col("position_x", INTEGER, default=0),
        col("position_y", INTEGER, default=0),
        col("status", TEXT, default="available"),
        *sync_columns(created=False),
    ],
    indexes=[
        "CREATE INDEX idx_restaurant_tables_section_id ON restaurant_tables (section_id)",
        "CREATE INDEX idx_restaurant_tables_status ON restaurant_tables (status)",
        "CREATE INDEX idx_restaurant_tables_is_pushed ON restaurant_tables (is_pushed)",
        "CREATE INDEX idx_restaurant_tables_sync_updated ON restaurant_tables (updated_at, deleted_at)",
    ],
)

# A row with deleted_at NULL is an open order of its dining table; invoice_id
# is the local integer key of the document.
table(
    "table_orders",
    row="TableOrder",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("table_id", TEXT, "REFERENCES restaurant_tables (id) ON DELETE CASCADE"),
        col("invoice_id", INTEGER, "REFERENCES invoices (id) ON DELETE CASCADE"),
        *sync_columns(created=False),
    ],
    indexes=[
        "CREATE INDEX idx_table_orders_table_id ON table_orders (table_id)",
        "CREATE INDEX idx_table_orders_invoice_id ON table_orders (invoice_id)",
        "CREATE INDEX idx_table_orders_is_pushed ON table_orders (is_pushed)",
        "CREATE INDEX idx_table_orders_sync_updated ON table_orders (updated_at, deleted_at)",
    ],
)

# paper_width is in millimetres; category_filter NULL takes every category.
table(
    "preparation_printers",
    row="PreparationPrinter",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("name", TEXT),
        col("paper_width", INTEGER, default=80),
        col("category_filter", TEXT, null=True),
        col("auto_print", BOOL, default=True),
        col("display_order", INTEGER, default=0),
        col("system_printer_url", TEXT, null=True),
        *sync_columns(created=False),
    ],
    indexes=[
        "CREATE INDEX idx_preparation_printers_is_pushed ON preparation_printers (is_pushed)",
        "CREATE INDEX idx_preparation_printers_sync_updated ON preparation_printers (updated_at, deleted_at)",
    ],
)
