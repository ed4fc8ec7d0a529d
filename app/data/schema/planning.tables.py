# Calendars, the tasks filed in them with their assigned contacts, and the
# business's recorded expenses. Declared in registry order.

# A new file is seeded with the default calendar by the database creation.
# color is a 32-bit ARGB value kept non-negative.
synced_table(
    "calendars",
    row="Calendar",
    aliased=True,
    autoincrement=True,
    columns=[
        col("name", TEXT),
        col("description", TEXT, null=True),
        col("color", INTEGER),
        col("is_default", BOOL, default=False),
        col("group_id", INTEGER, "REFERENCES student_groups (id)", null=True),
    ],
    indexes=["group_id", "is_default"],
    sync_indexes=["is_pushed"],
)

# Related tasks (original, postponed-from, series parent) are local ids kept
# as decimal text without a reference, so the file does not check them.
table(
    "tasks",
    row="Task",
    aliased=True,
    columns=[
        col("id", INTEGER, "PRIMARY KEY AUTOINCREMENT"),
        col("remote_id", INTEGER, null=True),
        col("title", TEXT),
        col("description", TEXT),
        col("task_date_time", DATETIME),
        col("is_completed", BOOL, default=False),
        col("is_cancelled", BOOL, default=False),
        col("color", INTEGER),
        col("priority", TEXT, null=True),
        col("category", TEXT, null=True),
        col("assigned_student_id", INTEGER, "REFERENCES students (id)", null=True),
        col("is_postponed", BOOL, default=False),
        col("original_task_id", TEXT, null=True),
        col("postponed_from_task_id", TEXT, null=True),
        col("duration_minutes", INTEGER, default=30),
        col("is_recurring", BOOL, default=False),
        col("recurring_days", TEXT, null=True),
        col("recurring_occurrences", INTEGER, null=True),
        col("recurring_end_date", DATETIME, null=True),
        col("recurring_parent_id", TEXT, null=True),
        col("attachment_names", TEXT, null=True),
        col("attachment_data", TEXT, null=True),
        col("attachment_types", TEXT, null=True),
        col("calendar_id", INTEGER, "REFERENCES calendars (id)", null=True),
        *sync_columns(created=False),
        col("is_pushed_to_supabase", BOOL, default=False),
    ],
    indexes=[
        "CREATE INDEX idx_tasks_remote_id ON tasks (remote_id)",
        "CREATE INDEX idx_tasks_calendar_id ON tasks (calendar_id)",
        "CREATE INDEX idx_tasks_assigned_student_id ON tasks (assigned_student_id)",
        "CREATE INDEX idx_tasks_task_date_time ON tasks (task_date_time)",
        "CREATE INDEX idx_tasks_is_completed ON tasks (is_completed)",
        "CREATE INDEX idx_tasks_is_cancelled ON tasks (is_cancelled)",
        "CREATE INDEX idx_tasks_is_recurring ON tasks (is_recurring)",
        "CREATE INDEX idx_tasks_is_pushed ON tasks (is_pushed)",
        "CREATE INDEX idx_tasks_is_pushed_to_supabase ON tasks (is_pushed_to_supabase)",
        "CREATE INDEX idx_tasks_updated_at ON tasks (updated_at)",
        "CREATE INDEX idx_tasks_sync_updated ON tasks (updated_at, deleted_at)",
        "CREATE INDEX idx_tasks_push_sync ON tasks (is_pushed, deleted_at, updated_at)",
    ],
)

# A contact is linked to a task at most once, even after a soft delete.
# Neither reference cascades: the task service removes links itself.
synced_table(
    "task_contacts",
    row="TaskContact",
    aliased=True,
    autoincrement=True,
    columns=[
        col("task_id", INTEGER, "REFERENCES tasks (id)"),
        col("contact_id", TEXT, "REFERENCES contacts (id)"),
    ],
    unique_keys=[["task_id", "contact_id"]],
    indexes=["task_id", "contact_id"],
    sync_indexes=["is_pushed"],
)

# Keyed by the writer's text UUID; the amount is always in US dollars.
synced_table(
    "expenses",
    row="Expense",
    aliased=True,
    created=False,
    columns=[
        col("title", TEXT),
        col("description", TEXT),
        col("amount", REAL),
        col("category", TEXT),
        col("expense_date_time", DATETIME),
        col("color", INTEGER),
        col("notes", TEXT, null=True),
    ],
    primary_key=["id"],
    indexes=["expense_date_time", "category"],
    sync_indexes=["is_pushed", "updated_at", "sync_updated"],
)
