# Published public keys of chat users, one row per key version.

NOW_TEXT = sql("(CURRENT_TIMESTAMP)")

table(
    "user_public_keys",
    row="UserPublicKey",
    primary_key=["key_id"],
    columns=[
        col("key_id", TEXT, min_length=36, max_length=36),
        col("user_id", TEXT, min_length=36, max_length=36),
        col("public_key", TEXT),
        col("key_version", INTEGER),
        col("algorithm", TEXT, default="ECDH_P256"),
        col("created_at", DATETIME, default=NOW_TEXT),
        col("expires_at", DATETIME, null=True),
        col("is_active", BOOL, default=True),
        col("key_type", TEXT, default="master"),
    ],
)
