# Attendance: the legacy per-student day rows, events, subjects and the
# links between them, per-subject records and per-group figures.
# Declared in creation order: every referenced table comes first.

# Local copy of the remote student attendance; no created_at.
synced_table(
    "student_attendance",
    row="StudentAttendanceData",
    aliased=True,
    autoincrement=True,
    created=False,
    columns=[
        col("student_id", INTEGER, "REFERENCES students (id)"),
        col("attendance_date", DATETIME),
        col("check_in_time", DATETIME, null=True),
        col("check_out_time", DATETIME, null=True),
        col("status", TEXT, default="present"),
        col("notes", TEXT, null=True),
        col("checked_in_by", TEXT, null=True),
        col("checked_out_by", TEXT, null=True),
    ],
    indexes=[
        "student_id",
        "attendance_date",
        "CREATE INDEX idx_student_attendance_student_date ON student_attendance (student_id, attendance_date)",
    ],
    remote_id_index=False,
    sync_indexes=["is_pushed"],
)

# The default "one_time" is not one of the engine's type names; the engine
# reads any unknown type as a one-time event.
table(
    "attendance_events",
    row="AttendanceEvent",
    aliased=True,
    columns=[
        col("id", INTEGER, "PRIMARY KEY AUTOINCREMENT"),
        col("remote_id", INTEGER, null=True),
        col("name", TEXT),
        col("description", TEXT, null=True),
        col("event_type", TEXT, default="one_time"),
        col("location_type", TEXT, null=True),
        col("location_name", TEXT, null=True),
        col("location_address", TEXT, null=True),
        col("location_url", TEXT, null=True),
        col("start_time", DATETIME, null=True),
        col("end_time", DATETIME, null=True),
        col("is_open_time", BOOL, default=False),
        col("capacity", INTEGER, null=True),
        col("requires_checkout", BOOL, default=False),
        col("recurrence_pattern", TEXT, null=True),
        col("created_by", TEXT, null=True),
        col("color", TEXT, null=True),
        col("event_date", DATETIME, null=True),
        col("recurrence_start_date", DATETIME, null=True),
        col("recurrence_end_date", DATETIME, null=True),
        *sync_columns(),
        col("is_pushed_to_supabase", BOOL, default=False),
    ],
    indexes=[
        "CREATE INDEX idx_attendance_events_remote_id ON attendance_events (remote_id)",
        "CREATE INDEX idx_attendance_events_event_type ON attendance_events (event_type)",
        "CREATE INDEX idx_attendance_events_is_pushed ON attendance_events (is_pushed)",
        "CREATE INDEX idx_attendance_events_is_pushed_to_supabase ON attendance_events (is_pushed_to_supabase)",
    ],
)

# Every column has a default or accepts NULL: an insert needs no value.
synced_table(
    "attendance_subjects",
    row="AttendanceSubject",
    aliased=True,
    autoincrement=True,
    columns=[
        col("subject_type", TEXT, default="individual"),
        col("individual_contact_id", TEXT, "REFERENCES contacts (id)", null=True),
        col("student_id", INTEGER, "REFERENCES students (id)", null=True),
        col("group_id", INTEGER, 'REFERENCES "groups" (id)', null=True),
        col("student_group_id", INTEGER, "REFERENCES student_groups (id)", null=True),
        col("subscription_id", INTEGER, "REFERENCES subscriptions (id)", null=True),
    ],
    indexes=["subject_type", "individual_contact_id", "group_id", "student_group_id", "subscription_id"],
    sync_indexes=["is_pushed"],
)

# No unique key on (event_id, subject_id): one live link per pair is kept
# by the writers.
synced_table(
    "event_subject_links",
    row="EventSubjectLink",
    aliased=True,
    autoincrement=True,
    columns=[
        col("event_id", INTEGER, "REFERENCES attendance_events (id)"),
        col("subject_id", INTEGER, "REFERENCES attendance_subjects (id)"),
        col("starting_date", DATETIME, null=True),
    ],
    indexes=["event_id", "subject_id"],
    sync_indexes=["is_pushed"],
)

synced_table(
    "attendance_records",
    row="AttendanceRecord",
    aliased=True,
    autoincrement=True,
    columns=[
        col("event_id", INTEGER, "REFERENCES attendance_events (id)"),
        col("subject_id", INTEGER, "REFERENCES attendance_subjects (id)"),
        col("attendance_date", DATETIME),
        col("check_in_time", DATETIME, null=True),
        col("check_out_time", DATETIME, null=True),
        col("status", TEXT, default="present"),
        col("notes", TEXT, null=True),
        col("checked_in_by", TEXT, null=True),
        col("checked_out_by", TEXT, null=True),
        col("is_bonus_session", BOOL, default=False),
    ],
    indexes=["event_id", "subject_id", "attendance_date"],
    sync_indexes=["is_pushed"],
)

# Local only; a row names a contact group or a student group (the engine
# gives one, the table does not insist).
synced_table(
    "event_group_settings",
    row="EventGroupSetting",
    aliased=True,
    autoincrement=True,
    columns=[
        col("event_id", INTEGER, "REFERENCES attendance_events (id)"),
        col("group_id", INTEGER, 'REFERENCES "groups" (id)', null=True),
        col("student_group_id", INTEGER, "REFERENCES student_groups (id)", null=True),
        col("threshold_type", TEXT, default="none"),
        col("percentage_threshold", REAL, null=True),
        col("minimum_count_threshold", INTEGER, null=True),
        col("apply_to_recurring_instances", BOOL, default=False),
    ],
    indexes=["event_id", "group_id", "student_group_id"],
    sync_indexes=["is_pushed", "updated_at", "sync_updated"],
)

# meets_threshold is NULL when the group has no threshold for the event.
synced_table(
    "group_attendance_stats",
    row="GroupAttendanceStat",
    aliased=True,
    autoincrement=True,
    columns=[
        col("event_id", INTEGER, "REFERENCES attendance_events (id)"),
        col("attendance_date", DATETIME),
        col("group_id", INTEGER, 'REFERENCES "groups" (id)', null=True),
        col("student_group_id", INTEGER, "REFERENCES student_groups (id)", null=True),
        col("total_members", INTEGER),
        col("present_count", INTEGER),
        col("absent_count", INTEGER),
        col("late_count", INTEGER, null=True),
        col("excused_count", INTEGER, null=True),
        col("present_percentage", REAL),
        col("group_status", TEXT, default="not_configured"),
        col("meets_threshold", BOOL, null=True),
        col("notes", TEXT, null=True),
    ],
    indexes=["event_id", "attendance_date", "group_id", "student_group_id"],
    sync_indexes=["is_pushed", "updated_at", "sync_updated"],
)

# Alerts and aggregates are part of the schema but nothing writes them yet:
# no companion, never aliased.
synced_table(
    "group_attendance_alerts",
    row="GroupAttendanceAlert",
    companion=False,
    autoincrement=True,
    columns=[
        col("group_stats_id", INTEGER, "REFERENCES group_attendance_stats (id)"),
        col("event_id", INTEGER, "REFERENCES attendance_events (id)"),
        col("group_id", INTEGER, 'REFERENCES "groups" (id)', null=True),
        col("student_group_id", INTEGER, "REFERENCES student_groups (id)", null=True),
        col("alert_type", TEXT),
        col("severity", TEXT),
        col("message", TEXT),
        col("alert_date", DATETIME),
        col("notification_sent", BOOL, default=False),
        col("notification_sent_at", DATETIME, null=True),
        col("notified_user_id", INTEGER, null=True),
        col("acknowledged", BOOL, default=False),
        col("acknowledged_at", DATETIME, null=True),
    ],
    indexes=["group_stats_id", "event_id", "group_id", "student_group_id"],
    sync_indexes=["is_pushed", "updated_at", "sync_updated"],
)

synced_table(
    "group_attendance_aggregates",
    row="GroupAttendanceAggregate",
    companion=False,
    autoincrement=True,
    columns=[
        col("group_id", INTEGER, 'REFERENCES "groups" (id)', null=True),
        col("student_group_id", INTEGER, "REFERENCES student_groups (id)", null=True),
        col("event_id", INTEGER, "REFERENCES attendance_events (id)", null=True),
        col("period_type", TEXT),
        col("period_start", DATETIME),
        col("period_end", DATETIME),
        col("total_sessions", INTEGER),
        col("sessions_present", INTEGER),
        col("sessions_absent", INTEGER),
        col("sessions_partial", INTEGER),
        col("average_attendance_rate", REAL),
        col("consistency_score", REAL),
        col("trend", TEXT),
        col("best_attendance_rate", REAL),
        col("best_attendance_date", DATETIME, null=True),
        col("worst_attendance_rate", REAL),
        col("worst_attendance_date", DATETIME, null=True),
    ],
    indexes=["group_id", "student_group_id", "event_id"],
    sync_indexes=["is_pushed", "updated_at", "sync_updated"],
)
