# The chat's key/value settings.

NOW_TEXT = sql("(CURRENT_TIMESTAMP)")

table(
    "settings",
    row="Setting",
    primary_key=["key"],
    columns=[
        col("key", TEXT, max_length=100),
        col("value", TEXT),
        col("data_type", TEXT),
        col("category", TEXT, max_length=50),
        col("display_name", TEXT, null=True, max_length=100),
        col("description", TEXT, null=True, max_length=500),
        col("requires_restart", BOOL, default=False),
        col("is_user_configurable", BOOL, default=True),
        col("default_value", TEXT, null=True),
        col("min_value", TEXT, null=True),
        col("max_value", TEXT, null=True),
        col("valid_options", TEXT, null=True),
        col("created_at", DATETIME, default=NOW_TEXT),
        col("updated_at", DATETIME, default=NOW_TEXT),
    ],
)
