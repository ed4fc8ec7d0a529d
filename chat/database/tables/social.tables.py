# Friendships between users and invitations into groups.

UUID = {"min_length": 36, "max_length": 36}
NOW_TEXT = sql("(CURRENT_TIMESTAMP)")

table(
    "friendships",
    row="Friendship",
    primary_key=["user_a", "user_b"],
    columns=[
        col("user_a", TEXT, **UUID),
        col("user_b", TEXT, **UUID),
        col("status", TEXT),
        col("requested_by", TEXT, **UUID),
        col("created_at", DATETIME, default=NOW_TEXT),
        col("responded_at", DATETIME, null=True),
    ],
)

table(
    "group_invites",
    row="GroupInvite",
    primary_key=["conversation_id", "invitee_user_id"],
    columns=[
        col("conversation_id", TEXT, **UUID),
        col("invitee_user_id", TEXT, **UUID),
        col("inviter_user_id", TEXT, null=True, **UUID),
        col("conversation_name", TEXT, null=True),
        col("inviter_username", TEXT, null=True),
        col("inviter_display_name", TEXT, null=True),
        col("inviter_avatar_url", TEXT, null=True),
        col("invitee_username", TEXT, null=True),
        col("invitee_display_name", TEXT, null=True),
        col("invitee_avatar_url", TEXT, null=True),
        col("invited_at", DATETIME, default=NOW_TEXT),
    ],
)
