# Contacts (customers, vendors, other people and companies), their contact
# groups and the notes written about them. Declared in registry order:
# groups first, since contacts refer to it.

# "groups" is an SQL keyword: every generated text quotes it, the index
# statements included.
table(
    "groups",
    row="Group",
    aliased=True,
    columns=[
        col("id", INTEGER, "PRIMARY KEY AUTOINCREMENT"),
        col("remote_id", INTEGER, null=True),
        col("name", TEXT, "UNIQUE"),
        col("description", TEXT, null=True),
        col("group_type", TEXT, default="custom"),
        col("capacity", INTEGER, null=True),
        col("coach_user_id", TEXT, null=True),
        col("image", BLOB, null=True),
        *sync_columns(),
    ],
    indexes=[
        'CREATE INDEX idx_groups_remote_id ON "groups" (remote_id)',
        'CREATE INDEX idx_groups_group_type ON "groups" (group_type)',
        'CREATE INDEX idx_groups_coach_user_id ON "groups" (coach_user_id)',
        'CREATE INDEX idx_groups_is_pushed ON "groups" (is_pushed)',
    ],
)

# Text UUID key made by the writer; user name and phone number are each
# unique when set.
table(
    "contacts",
    row="Contact",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("remote_id", INTEGER, null=True),
        col("name", TEXT),
        col("username", TEXT, "UNIQUE", null=True),
        col("phone_number", TEXT, "UNIQUE", null=True),
        col("address", TEXT, null=True),
        col("type", TEXT, default="individual"),
        col("business_type", TEXT, null=True),
        col("email", TEXT, null=True),
        col("company", TEXT, null=True),
        col("position", TEXT, null=True),
        col("avatar", BLOB, null=True),
        col("group_id", INTEGER, 'REFERENCES "groups" (id)', null=True),
        *sync_columns(),
        col("is_customer", BOOL, default=False),
        col("is_vendor", BOOL, default=False),
    ],
    indexes=[
        "CREATE INDEX idx_contacts_remote_id ON contacts (remote_id)",
        "CREATE INDEX idx_contacts_type ON contacts (type)",
        "CREATE INDEX idx_contacts_group_id ON contacts (group_id)",
        "CREATE INDEX idx_contacts_is_pushed ON contacts (is_pushed)",
        "CREATE INDEX idx_contacts_updated_at ON contacts (updated_at)",
        "CREATE INDEX idx_contacts_sync_updated ON contacts (updated_at, deleted_at)",
    ],
)

# Local only: no sync reads these, though they keep the common row shape.
# Removing a contact outright removes its notes.
table(
    "contact_notes",
    row="ContactNote",
    aliased=True,
    columns=[
        col("id", INTEGER, "PRIMARY KEY AUTOINCREMENT"),
        col("remote_id", INTEGER, null=True),
        col("contact_id", TEXT, "REFERENCES contacts (id) ON DELETE CASCADE"),
        col("note", TEXT),
        col("created_at", DATETIME, default=NOW),
        col("updated_at", DATETIME, default=NOW),
        col("created_by", TEXT, null=True),
        col("attachment_names", TEXT, null=True),
        col("attachment_data", TEXT, null=True),
        col("attachment_types", TEXT, null=True),
        col("deleted_at", DATETIME, null=True),
        col("is_pushed", BOOL, default=False),
    ],
    indexes=[
        "CREATE INDEX idx_contact_notes_contact_id ON contact_notes (contact_id)",
        "CREATE INDEX idx_contact_notes_remote_id ON contact_notes (remote_id)",
        "CREATE INDEX idx_contact_notes_is_pushed ON contact_notes (is_pushed)",
        "CREATE INDEX idx_contact_notes_updated_at ON contact_notes (updated_at)",
        "CREATE INDEX idx_contact_notes_sync_updated ON contact_notes (updated_at, deleted_at)",
    ],
)
