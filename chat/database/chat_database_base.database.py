database(
    "ChatDatabaseBase",
    namespace="orvo::chat",
    datetime="text",
    integrity_messages=True,
    datetime_codec=("chat/database/chat_time_text.h", "orvo::chat::ChatTimeText"),
    tables=[
        "users", "chats", "messages", "settings", "user_public_keys", "status_retry_queue",
        "outgoing_ack_queue", "sticker_packs", "stickers", "recent_stickers", "friendships", "group_invites",
        "pending_message_queue",
    ],
)
