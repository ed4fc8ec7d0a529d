# The catalogue: products and what hangs off them (vendor links, custom
# fields, package relations, recurring price plans, subscriptions and the
# attribute groups offered at the point of sale). Declared in registry order.

# Text UUID key made by the writer; barcode unique but optional.
table(
    "products",
    row="Product",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("remote_id", INTEGER, null=True),
        col("barcode", TEXT, "UNIQUE", null=True),
        col("qr_code", TEXT, null=True),
        col("name", TEXT),
        col("price", REAL),
        col("cost", REAL),
        col("image", BLOB, null=True),
        col("subcategory_name", TEXT, null=True),
        col("category_name", TEXT, null=True),
        col("stock_qty", INTEGER, default=0),
        col("display_stock_qty", INTEGER, default=0),
        col("is_active", BOOL, default=True),
        col("custom_fields", TEXT, null=True),
        col("vendor_ids", TEXT, null=True),
        col("vendor_id_types", TEXT, null=True),
        col("type", TEXT, default="product"),
        col("is_recurring", BOOL, default=False),
        *sync_columns(created=False),
        col("stock_manually_adjusted", BOOL, default=False),
    ],
    indexes=[
        "CREATE INDEX idx_products_remote_id ON products (remote_id)",
        "CREATE INDEX idx_products_category_name ON products (category_name)",
        "CREATE INDEX idx_products_subcategory_name ON products (subcategory_name)",
        "CREATE INDEX idx_products_is_active ON products (is_active)",
        "CREATE INDEX idx_products_type ON products (type)",
        "CREATE INDEX idx_products_is_recurring ON products (is_recurring)",
        "CREATE INDEX idx_products_updated_at ON products (updated_at)",
        "CREATE INDEX idx_products_is_pushed ON products (is_pushed)",
        "CREATE INDEX idx_products_category_subcategory ON products (category_name, subcategory_name)",
        "CREATE INDEX idx_products_sync_updated ON products (updated_at, deleted_at)",
    ],
)

# One link per product and vendor contact, live or soft-deleted; removing
# either side outright removes the link.
table(
    "product_vendors",
    row="ProductVendor",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("product_id", TEXT, "REFERENCES products (id) ON DELETE CASCADE"),
        col("contact_id", TEXT, "REFERENCES contacts (id) ON DELETE CASCADE"),
        col("remote_id", INTEGER, null=True),
        *sync_columns(),
    ],
    unique_keys=[["product_id", "contact_id"]],
    indexes=[
        "CREATE INDEX idx_product_vendors_product_id ON product_vendors (product_id)",
        "CREATE INDEX idx_product_vendors_contact_id ON product_vendors (contact_id)",
        "CREATE INDEX idx_product_vendors_remote_id ON product_vendors (remote_id)",
        "CREATE INDEX idx_product_vendors_is_pushed ON product_vendors (is_pushed)",
    ],
)

# Local only, no sync columns. The product reference has no delete action:
# a product that still has fields cannot be deleted outright.
table(
    "product_custom_fields",
    row="ProductCustomField",
    aliased=True,
    columns=[
        col("id", INTEGER, "PRIMARY KEY AUTOINCREMENT"),
        col("product_id", TEXT, "REFERENCES products (id)"),
        col("field_name", TEXT),
        col("field_value", TEXT),
        col("field_type", TEXT, default="text"),
        col("is_required", BOOL, default=False),
        col("sort_order", INTEGER, default=0),
    ],
    indexes=[
        "CREATE INDEX idx_product_custom_fields_product_id ON product_custom_fields (product_id)",
    ],
)

# A package product holds `quantity` units of a base product; one row per pair.
table(
    "product_packages",
    row="ProductPackage",
    aliased=True,
    columns=[
        col("id", INTEGER, "PRIMARY KEY AUTOINCREMENT"),
        col("remote_id", INTEGER, null=True),
        col("package_product_id", TEXT, "REFERENCES products (id) ON DELETE CASCADE"),
        col("base_product_id", TEXT, "REFERENCES products (id) ON DELETE CASCADE"),
        col("quantity", INTEGER),
        col("package_barcode", TEXT, null=True),
        *sync_columns(),
    ],
    unique_keys=[["package_product_id", "base_product_id"]],
    indexes=[
        "CREATE INDEX idx_product_packages_package_product_id ON product_packages (package_product_id)",
        "CREATE INDEX idx_product_packages_base_product_id ON product_packages (base_product_id)",
        "CREATE INDEX idx_product_packages_remote_id ON product_packages (remote_id)",
        "CREATE INDEX idx_product_packages_is_pushed ON product_packages (is_pushed)",
        "CREATE INDEX idx_product_packages_sync_updated ON product_packages (updated_at, deleted_at)",
    ],
)

# Price plans of recurring products. The natural key also covers soft-deleted
# rows; NULL session limits never collide, so unlimited plans rely on the
# service's own lookup.
synced_table(
    "recurring_prices",
    row="RecurringPrice",
    aliased=True,
    columns=[
        col("product_id", TEXT, "REFERENCES products (id)"),
        col("period_value", INTEGER),
        col("period_unit", TEXT, default="months"),
        col("price_list", TEXT),
        col("price", REAL),
        col("is_active", BOOL, default=True),
        col("notes", TEXT, null=True),
        col("session_limit", INTEGER, null=True),
    ],
    unique_keys=[["product_id", "period_value", "period_unit", "price_list", "session_limit"]],
    indexes=[
        "product_id",
        "CREATE INDEX idx_recurring_prices_period ON recurring_prices (period_value, period_unit)",
        "price_list",
        "is_active",
    ],
    remote_id_index=False,
)

# A customer's subscription to a recurring product, optionally for a student.
# Matched with the remote table by remote_id, never by the local id.
synced_table(
    "subscriptions",
    row="Subscription",
    aliased=True,
    autoincrement=True,
    columns=[
        col("customer_id", TEXT, "REFERENCES contacts (id)"),
        col("product_id", TEXT, "REFERENCES products (id)"),
        col("start_date", DATETIME),
        col("end_date", DATETIME, null=True),
        col("is_active", BOOL, default=True),
        col("paused_at", DATETIME, null=True),
        col("cancelled_at", DATETIME, null=True),
        col("last_invoice_date", DATETIME, null=True),
        col("next_invoice_date", DATETIME, null=True),
        col("quantity", INTEGER, default=1),
        col("notes", TEXT, null=True),
        col("recurring_price_id", TEXT, "REFERENCES recurring_prices (id)", null=True),
        col("student_id", INTEGER, "REFERENCES students (id)", null=True),
        col("session_limit_override", INTEGER, null=True),
    ],
    indexes=["customer_id", "product_id", "student_id", "recurring_price_id", "is_active", "next_invoice_date"],
    remote_id_index=False,
    sync_indexes=["is_pushed", "updated_at", "sync_updated"],
)

# Attribute groups and options are written only by hand-written SQL, so they
# get neither a companion nor an alias; they are still read and mapped here.
table(
    "product_attribute_groups",
    row="ProductAttributeGroup",
    companion=False,
    columns=[
        col("id", TEXT),
        col("name", TEXT),
        col("type", TEXT),
        col("selection_type", TEXT),
        col("required", BOOL, default=False),
        col("min_selections", INTEGER, default=0),
        col("max_selections", INTEGER, default=0),
        col("display_order", INTEGER, default=0),
        *sync_columns(created=False),
    ],
    indexes=[
        "CREATE INDEX idx_product_attribute_groups_is_pushed ON product_attribute_groups (is_pushed)",
        "CREATE INDEX idx_product_attribute_groups_sync_updated ON product_attribute_groups (updated_at, deleted_at)",
    ],
)

table(
    "product_attribute_options",
    row="ProductAttributeOption",
    companion=False,
    columns=[
        col("id", TEXT),
        col("attribute_group_id", TEXT, "REFERENCES product_attribute_groups (id) ON DELETE CASCADE"),
        col("name", TEXT),
        col("price_adjustment", REAL, default=0.0),
        col("default_selected", BOOL, default=False),
        col("display_order", INTEGER, default=0),
        *sync_columns(created=False),
    ],
    indexes=[
        "CREATE INDEX idx_product_attribute_options_group_id ON product_attribute_options (attribute_group_id)",
        "CREATE INDEX idx_product_attribute_options_is_pushed ON product_attribute_options (is_pushed)",
        "CREATE INDEX idx_product_attribute_options_sync_updated ON product_attribute_options (updated_at, deleted_at)",
    ],
)

# A group applies to one product or to every product of a category; the
# table itself does not insist on either.
table(
    "product_attribute_assignments",
    row="ProductAttributeAssignment",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("product_id", TEXT, "REFERENCES products (id) ON DELETE CASCADE", null=True),
        col("category_name", TEXT, null=True),
        col("attribute_group_id", TEXT, "REFERENCES product_attribute_groups (id) ON DELETE CASCADE"),
        *sync_columns(created=False),
    ],
    indexes=[
        "CREATE INDEX idx_product_attribute_assignments_product_id ON product_attribute_assignments (product_id)",
        "CREATE INDEX idx_product_attribute_assignments_group_id ON product_attribute_assignments (attribute_group_id)",
        "CREATE INDEX idx_product_attribute_assignments_is_pushed ON product_attribute_assignments (is_pushed)",
        "CREATE INDEX idx_product_attribute_assignments_sync_updated ON product_attribute_assignments (updated_at, deleted_at)",
    ],
)
