# Performance tables of the people-management module. Only calibration
# sessions are written through a companion; the other five are filled by the
# people-data sync with its own SQL and only read through their table classes.
# checked=True: a write through a table class is checked field by field first and
# refused with a message naming every failing field.

# review_cycle_id and parent_goal_id deliberately carry no reference: a goal
# may name a cycle or parent goal that is not stored locally.
synced_table(
    "goals",
    row="Goal",
    checked=True,
    companion=False,
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("review_cycle_id", TEXT, null=True),
        col("parent_goal_id", TEXT, null=True),
        col("title", TEXT),
        col("description", TEXT, null=True),
        col("category", TEXT, null=True),
        col("status", TEXT, default="active"),
        col("target_value", REAL, null=True),
        col("current_value", REAL, default=0.0),
        col("target_unit", TEXT, null=True),
        col("start_date", DATETIME),
        col("end_date", DATETIME),
        col("progress_notes", TEXT, null=True),
    ],
    indexes=["employee_id", "review_cycle_id", "status"],
)

synced_table(
    "review_cycles",
    row="ReviewCycle",
    checked=True,
    companion=False,
    columns=[
        col("name", TEXT),
        col("cycle_type", TEXT),
        col("start_date", DATETIME),
        col("end_date", DATETIME),
        col("review_period_start", DATETIME),
        col("review_period_end", DATETIME),
        col("status", TEXT, default="draft"),
        col("description", TEXT, null=True),
        col("competencies", TEXT, null=True),
    ],
    indexes=["name", "status"],
)

synced_table(
    "reviews",
    row="Review",
    checked=True,
    companion=False,
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("review_cycle_id", TEXT, "REFERENCES review_cycles (id)"),
        col("reviewer_id", TEXT, "REFERENCES employees (id)"),
        col("review_type", TEXT),
        col("status", TEXT, default="draft"),
        col("review_date", DATETIME, null=True),
        col("overall_rating", REAL, null=True),
        col("summary", TEXT, null=True),
        col("strengths", TEXT, null=True),
        col("development_areas", TEXT, null=True),
        col("action_items", TEXT, null=True),
    ],
    indexes=["employee_id", "review_cycle_id", "reviewer_id", "status"],
)

synced_table(
    "review_ratings",
    row="ReviewRating",
    checked=True,
    companion=False,
    columns=[
        col("review_id", TEXT, "REFERENCES reviews (id)"),
        col("competency", TEXT),
        col("rating", REAL),
        col("comments", TEXT, null=True),
        col("evidence", TEXT, null=True),
    ],
    indexes=["review_id"],
)

synced_table(
    "feedback",
    row="FeedbackData",
    checked=True,
    companion=False,
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("giver_id", TEXT, "REFERENCES employees (id)"),
        col("feedback_type", TEXT),
        col("category", TEXT, null=True),
        col("content", TEXT),
        col("context", TEXT, null=True),
        col("is_anonymous", BOOL, default=False),
        col("is_public", BOOL, default=False),
    ],
    indexes=[
        "employee_id",
        "giver_id",
        "CREATE INDEX idx_feedback_type ON feedback (feedback_type)",
    ],
)

synced_table(
    "calibration_sessions",
    row="CalibrationSession",
    checked=True,
    aliased=True,
    columns=[
        col("review_cycle_id", TEXT, "REFERENCES review_cycles (id)"),
        col("name", TEXT),
        col("description", TEXT, null=True),
        col("session_date", DATETIME),
        col("status", TEXT, default="scheduled"),
        col("participants", TEXT, null=True),
        col("calibration_rules", TEXT, null=True),
        col("outcomes", TEXT, null=True),
    ],
    indexes=["review_cycle_id", "status"],
)
