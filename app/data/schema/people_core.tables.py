# People management: core records, organisation, reporting lines and
# employment history. Ids are text UUIDs supplied by the writer; the sync
# columns close every table. Tables without a companion are written only by
# the people-data sync with its own statements. Codes are unique among live
# rows only, so a code freed by a soft delete can be given again.

synced_table(
    "employees",
    row="Employee",
    aliased=True,
    created=False,
    columns=[
        col("employee_number", TEXT, null=True),
        col("contact_id", TEXT, null=True),
        col("first_name", TEXT),
        col("middle_name", TEXT, null=True),
        col("last_name", TEXT),
        col("preferred_name", TEXT, null=True),
        col("date_of_birth", DATETIME, null=True),
        col("nationality", TEXT, null=True),
        col("photo", BLOB, null=True),
        col("email", TEXT, null=True),
        col("phone", TEXT, null=True),
        col("address", TEXT, null=True),
        col("emergency_contact_name", TEXT, null=True),
        col("emergency_contact_phone", TEXT, null=True),
        col("employment_status", TEXT, default="active"),
        col("hire_date", DATETIME, null=True),
        col("termination_date", DATETIME, null=True),
        col("termination_reason", TEXT, null=True),
        col("rehire_eligible", BOOL, default=False),
        col("work_schedule", TEXT, null=True),
        col("employment_type", TEXT, null=True),
        col("base_salary", REAL, null=True),
        col("currency", TEXT, null=True),
        col("pay_group", TEXT, null=True),
        col("work_location_id", INTEGER, null=True),
        col("legal_entity_id", INTEGER, null=True),
        col("cost_center", TEXT, null=True),
        col("department_id", TEXT, null=True),
    ],
    indexes=[
        "contact_id",
        "CREATE UNIQUE INDEX idx_employees_employee_number ON employees (employee_number) WHERE deleted_at IS NULL",
        "employment_status",
        "department_id",
    ],
    sync_indexes=["is_pushed", "updated_at", "sync_updated"],
)

table(
    "organizational_units",
    row="OrganizationalUnit",
    aliased=True,
    columns=[
        col("id", TEXT),
        col("remote_id", INTEGER, null=True),
        col("name", TEXT),
        col("type", TEXT),
        col("parent_id", TEXT, null=True),
        col("manager_id", TEXT, null=True),
        col("description", TEXT, null=True),
        col("is_active", BOOL, default=True),
        *sync_columns(created=False),
    ],
    indexes=[
        "CREATE INDEX idx_org_units_remote_id ON organizational_units (remote_id)",
        "CREATE INDEX idx_org_units_parent_id ON organizational_units (parent_id)",
        "CREATE INDEX idx_org_units_manager_id ON organizational_units (manager_id)",
        "CREATE INDEX idx_org_units_type ON organizational_units (type)",
        "CREATE INDEX idx_org_units_is_active ON organizational_units (is_active)",
        "CREATE INDEX idx_org_units_is_pushed ON organizational_units (is_pushed)",
        "CREATE INDEX idx_org_units_sync_updated ON organizational_units (updated_at, deleted_at)",
    ],
)

synced_table(
    "jobs",
    row="Job",
    aliased=True,
    created=False,
    columns=[
        col("job_code", TEXT, null=True),
        col("title", TEXT),
        col("job_family", TEXT, null=True),
        col("description", TEXT, null=True),
        col("required_skills", TEXT, null=True),
        col("typical_career_progression", TEXT, null=True),
    ],
    indexes=[
        "CREATE UNIQUE INDEX idx_jobs_job_code ON jobs (job_code) WHERE deleted_at IS NULL",
    ],
)

synced_table(
    "positions",
    row="Position",
    aliased=True,
    created=False,
    columns=[
        col("position_code", TEXT, null=True),
        col("job_id", TEXT, null=True),
        col("department_id", TEXT, null=True),
        col("location_id", INTEGER, null=True),
        col("fte", REAL, default=1.0),
        col("budget_owner_id", TEXT, null=True),
        col("status", TEXT, default="vacant"),
        col("current_employee_id", TEXT, null=True),
    ],
    indexes=[
        "CREATE UNIQUE INDEX idx_positions_position_code ON positions (position_code) WHERE deleted_at IS NULL",
        "job_id",
        "department_id",
        "current_employee_id",
        "status",
    ],
)

synced_table(
    "employee_managers",
    row="EmployeeManager",
    aliased=True,
    created=False,
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("manager_id", TEXT, "REFERENCES employees (id)"),
        col("relationship_type", TEXT, default="line_manager"),
        col("is_primary", BOOL, default=True),
        col("effective_date", DATETIME),
        col("end_date", DATETIME, null=True),
    ],
    indexes=["employee_id", "manager_id", "is_primary"],
)

# Job history rows are never soft-deleted here; deleted_at is what the sync
# reads a removal from, as on every synchronised table.
synced_table(
    "employee_job_history",
    row="EmployeeJobHistoryData",
    aliased=True,
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("job_id", TEXT, null=True),
        col("position_id", TEXT, null=True),
        col("department_id", TEXT, null=True),
        col("job_title", TEXT),
        col("job_grade", TEXT, null=True),
        col("effective_date", DATETIME),
        col("end_date", DATETIME, null=True),
    ],
    indexes=["employee_id", "effective_date"],
    sync_indexes=["is_pushed"],
)

synced_table(
    "employee_salary_history",
    row="EmployeeSalaryHistoryData",
    companion=False,
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("base_salary", REAL),
        col("currency", TEXT, null=True),
        col("pay_group", TEXT, null=True),
        col("effective_date", DATETIME),
        col("end_date", DATETIME, null=True),
        col("change_reason", TEXT, null=True),
    ],
    indexes=["employee_id", "effective_date"],
    sync_indexes=["is_pushed"],
)

synced_table(
    "hr_events",
    row="HrEvent",
    aliased=True,
    columns=[
        col("event_type", TEXT),
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("timestamp", DATETIME, default=NOW),
        col("payload", TEXT, null=True),
        col("user_id", TEXT, null=True),
    ],
    indexes=["employee_id", "event_type", "timestamp"],
    sync_indexes=["is_pushed"],
)
