# Conversations, one row per direct or group conversation of the backend.

UUID = {"min_length": 36, "max_length": 36}
NOW_TEXT = sql("(CURRENT_TIMESTAMP)")

table(
    "chats",
    row="Chat",
    columns=[
        col("id", TEXT, **UUID),
        col("type", TEXT),
        col("name", TEXT, null=True, max_length=100),
        col("description", TEXT, null=True, max_length=500),
        col("avatar_url", TEXT, null=True),
        col("participant_id", TEXT, null=True),
        col("participant_ids", TEXT),
        col("last_message_id", TEXT, null=True),
        col("last_message_text", TEXT, null=True, max_length=200),
        col("last_message_at", DATETIME, null=True),
        col("last_message_sender_id", TEXT, null=True),
        col("last_message_status", TEXT, null=True),
        col("unread_count", INTEGER, default=0),
        col("is_pinned", BOOL, default=False),
        col("is_archived", BOOL, default=False),
        col("is_muted", BOOL, default=False),
        col("mute_expires_at", DATETIME, null=True),
        col("notification_settings", TEXT),
        col("typing_indicators_enabled", BOOL, default=True),
        col("read_receipts_enabled", BOOL, default=True),
        col("created_at", DATETIME, default=NOW_TEXT),
        col("last_opened_at", DATETIME, null=True),
        col("updated_at", DATETIME, default=NOW_TEXT),
        col("invite_token", TEXT, null=True),
        col("is_public", BOOL, default=False),
        col("max_participants", INTEGER, default=256),
        col("admin_ids", TEXT),
        col("permissions", TEXT),
    ],
)
