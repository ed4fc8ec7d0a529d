# Chat users: the signed-in user's own row and the profiles of other users.

NOW_TEXT = sql("(CURRENT_TIMESTAMP)")

table(
    "users",
    row="User",
    columns=[
        col("id", TEXT, min_length=36, max_length=36),
        col("username", TEXT, "UNIQUE", min_length=3, max_length=30),
        col("display_name", TEXT, min_length=1, max_length=50),
        col("phone_number", TEXT, null=True),
        col("email", TEXT, "UNIQUE", null=True),
        col("profile_picture_url", TEXT, null=True),
        col("bio", TEXT, null=True, max_length=140),
        col("is_current_user", BOOL, default=False),
        col("last_seen", DATETIME, null=True),
        col("is_online", BOOL, default=False),
        col("preferred_theme", TEXT),
        col("read_receipts_enabled", BOOL, default=True),
        col("typing_indicators_enabled", BOOL, default=True),
        col("created_at", DATETIME, default=NOW_TEXT),
        col("updated_at", DATETIME, default=NOW_TEXT),
        col("is_contact", BOOL, default=False),
        col("is_blocked", BOOL, default=False),
        col("is_archived", BOOL, default=False),
        col("nickname", TEXT, null=True, max_length=50),
        col("notes", TEXT, null=True, max_length=500),
    ],
)
