# Status changes and acknowledgements waiting to be retried against the backend.

NOW_TEXT = sql("(CURRENT_TIMESTAMP)")

table(
    "status_retry_queue",
    row="StatusRetryQueueEntry",
    columns=[
        col("id", TEXT, min_length=36, max_length=36),
        col("message_id", TEXT, min_length=36, max_length=36),
        col("target_status", TEXT),
        col("target_timestamp", DATETIME),
        col("retry_count", INTEGER, default=0),
        col("next_retry_at", DATETIME),
        col("source", TEXT),
        col("metadata", TEXT, null=True),
        col("created_at", DATETIME, default=NOW_TEXT),
        col("updated_at", DATETIME, default=NOW_TEXT),
    ],
)

table(
    "outgoing_ack_queue",
    row="OutgoingAck",
    columns=[
        col("id", TEXT, default=""),
        col("message_ids", TEXT),
        col("type", TEXT),
        col("idempotency_key", TEXT),
        col("payload", TEXT),
        col("attempts", INTEGER, default=0),
        col("next_try_at", DATETIME),
        col("created_at", DATETIME, default=NOW_TEXT),
        col("device_id", TEXT, null=True),
        col("status_version", INTEGER, default=0),
    ],
)

# The last resort of a send whose message row could not be written: the text
# waits here, in the user's own chat file (never in the shared preferences),
# and becomes a "failed" row at the next start. Emptied at reset.
table(
    "pending_message_queue",
    row="PendingQueueEntry",
    primary_key=["message_id"],
    columns=[
        col("message_id", TEXT),
        col("conversation_id", TEXT),
        col("sender_id", TEXT),
        col("type", TEXT, default="text"),
        col("content", TEXT),
        col("media_path", TEXT, null=True),
        col("queued_at", DATETIME, default=NOW_TEXT),
    ],
)
