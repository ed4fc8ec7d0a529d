# Recruiting and onboarding tables of the people-management module.
# Rows arrive through the people-data sync (its own SQL upserts keyed by id)
# and, for all but onboarding_documents, through companions from the services.
# checked=True: a write through a table class is checked field by field first and
# refused with a message naming every failing field.

synced_table(
    "job_requisitions",
    row="JobRequisition",
    checked=True,
    aliased=True,
    columns=[
        col("requisition_number", TEXT, null=True),
        col("position_id", TEXT, "REFERENCES positions (id)"),
        col("hiring_manager_id", TEXT, "REFERENCES employees (id)"),
        col("status", TEXT, default="draft"),
        col("open_date", DATETIME, null=True),
        col("close_date", DATETIME, null=True),
        col("approved_by_id", TEXT, null=True),
        col("approved_at", DATETIME, null=True),
        col("notes", TEXT, null=True),
    ],
    indexes=[
        "CREATE UNIQUE INDEX idx_job_requisitions_number ON job_requisitions (requisition_number) "
        "WHERE deleted_at IS NULL",
        "position_id",
        "status",
    ],
    sync_indexes=["is_pushed"],
)

# A candidate is an employee row, hence candidate_id references employees.
synced_table(
    "applications",
    row="Application",
    checked=True,
    aliased=True,
    columns=[
        col("requisition_id", TEXT, "REFERENCES job_requisitions (id)"),
        col("candidate_id", TEXT, "REFERENCES employees (id)"),
        col("stage", TEXT, default="applied"),
        col("stage_date", DATETIME, default=NOW),
        col("stage_updated_by_id", TEXT, null=True),
        col("notes", TEXT, null=True),
        col("resume_url", TEXT, null=True),
    ],
    indexes=["requisition_id", "candidate_id", "stage"],
    sync_indexes=["is_pushed"],
)

synced_table(
    "interviews",
    row="Interview",
    checked=True,
    aliased=True,
    columns=[
        col("application_id", TEXT, "REFERENCES applications (id)"),
        col("scheduled_date", DATETIME),
        col("interview_type", TEXT),
        col("interviewer_id", TEXT, "REFERENCES employees (id)"),
        col("location", TEXT, null=True),
        col("status", TEXT, default="scheduled"),
        col("feedback", TEXT, null=True),
        col("rating", INTEGER, null=True),
        col("completed_at", DATETIME, null=True),
    ],
    indexes=[
        "application_id",
        "CREATE INDEX idx_interviews_date ON interviews (scheduled_date)",
    ],
    sync_indexes=["is_pushed"],
)

synced_table(
    "offers",
    row="Offer",
    checked=True,
    aliased=True,
    columns=[
        col("application_id", TEXT, "REFERENCES applications (id)"),
        col("salary", REAL, null=True),
        col("currency", TEXT, null=True),
        col("employment_type", TEXT, null=True),
        col("start_date", DATETIME, null=True),
        col("status", TEXT, default="pending"),
        col("extended_by_id", TEXT, null=True),
        col("extended_at", DATETIME, null=True),
        col("expires_at", DATETIME, null=True),
        col("notes", TEXT, null=True),
    ],
    indexes=["application_id", "status"],
    sync_indexes=["is_pushed"],
)

synced_table(
    "onboarding_checklists",
    row="OnboardingChecklist",
    checked=True,
    aliased=True,
    columns=[
        col("name", TEXT),
        col("role", TEXT, null=True),
        col("description", TEXT, null=True),
        col("is_active", BOOL, default=True),
    ],
    indexes=["role"],
    sync_indexes=["is_pushed"],
)

synced_table(
    "onboarding_tasks",
    row="OnboardingTask",
    checked=True,
    aliased=True,
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("checklist_id", TEXT, "REFERENCES onboarding_checklists (id)"),
        col("title", TEXT),
        col("description", TEXT, null=True),
        col("category", TEXT, null=True),
        col("assigned_to_id", TEXT, null=True),
        col("status", TEXT, default="pending"),
        col("due_date", DATETIME, null=True),
        col("completed_at", DATETIME, null=True),
        col("completed_by_id", TEXT, null=True),
        col("notes", TEXT, null=True),
        col("sort_order", INTEGER, default=0),
    ],
    indexes=["employee_id", "checklist_id", "status"],
    sync_indexes=["is_pushed"],
)

# Written only by the people-data sync; the services read it.
synced_table(
    "onboarding_documents",
    row="OnboardingDocument",
    checked=True,
    companion=False,
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("document_type", TEXT),
        col("name", TEXT),
        col("file_url", TEXT, null=True),
        col("status", TEXT, default="pending"),
        col("verified_by_id", TEXT, null=True),
        col("verified_at", DATETIME, null=True),
        col("verification_notes", TEXT, null=True),
        col("expiry_date", DATETIME, null=True),
    ],
    indexes=[
        "employee_id",
        "CREATE INDEX idx_onboarding_documents_type ON onboarding_documents (document_type)",
    ],
    sync_indexes=["is_pushed"],
)
