# Sticker packs, their stickers and the recently used ones; deleting a pack
# removes its stickers and their recent-use entries.

NOW_TEXT = sql("(CURRENT_TIMESTAMP)")

table(
    "sticker_packs",
    row="StickerPack",
    columns=[
        col("id", TEXT, min_length=1, max_length=100),
        col("name", TEXT, min_length=1, max_length=120),
        col("author", TEXT, null=True),
        col("tray_icon_path", TEXT, null=True),
        col("source", TEXT, min_length=1, max_length=20),
        col("is_animated", BOOL, default=False),
        col("sort_order", INTEGER, default=0),
        col("created_at", DATETIME, default=NOW_TEXT),
    ],
)

table(
    "stickers",
    row="Sticker",
    columns=[
        col("id", TEXT, min_length=1, max_length=100),
        col("pack_id", TEXT, "REFERENCES sticker_packs (id) ON DELETE CASCADE"),
        col("file_path", TEXT),
        col("emoji", TEXT, null=True),
        col("width", INTEGER, default=512),
        col("height", INTEGER, default=512),
        col("file_size", INTEGER),
        col("is_animated", BOOL, default=False),
        col("sort_order", INTEGER, default=0),
        col("created_at", DATETIME, default=NOW_TEXT),
    ],
)

table(
    "recent_stickers",
    row="RecentSticker",
    primary_key=["sticker_id"],
    columns=[
        col("sticker_id", TEXT, "REFERENCES stickers (id) ON DELETE CASCADE"),
        col("use_count", INTEGER, default=1),
        col("last_used_at", DATETIME, default=NOW_TEXT),
    ],
)
