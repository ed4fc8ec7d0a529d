# People management: leave, holidays, timesheets and payroll. Ids are text
# UUIDs supplied by the writer. Tables without a companion (leave types,
# balances, payslips, benefits) are written only by the people-data sync.

synced_table(
    "leave_types",
    row="LeaveType",
    companion=False,
    created=False,
    columns=[
        col("code", TEXT),
        col("name", TEXT),
        col("description", TEXT, null=True),
        col("is_paid", BOOL, default=True),
        col("requires_approval", BOOL, default=True),
        col("is_active", BOOL, default=True),
        col("max_days_per_request", INTEGER, null=True),
        col("max_days_per_year", INTEGER, null=True),
    ],
    indexes=[
        "CREATE UNIQUE INDEX idx_leave_types_code ON leave_types (code) WHERE deleted_at IS NULL",
        "is_active",
    ],
    sync_indexes=["is_pushed"],
)

# Only ever updated (a decision on a request), so no "excluded" alias. The
# half-day flags are this device's own: the server's table has no columns for
# them, and a pull leaves them as they are.
synced_table(
    "leave_requests",
    row="LeaveRequest",
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("leave_type_id", TEXT, "REFERENCES leave_types (id)"),
        col("start_date", DATETIME),
        col("end_date", DATETIME),
        col("days_requested", REAL),
        col("half_day_start", BOOL, default=False),
        col("half_day_end", BOOL, default=False),
        col("reason", TEXT, null=True),
        col("status", TEXT, default="pending"),
        col("approver_id", TEXT, null=True),
        col("approved_at", DATETIME, null=True),
        col("approval_notes", TEXT, null=True),
    ],
    indexes=["employee_id", "leave_type_id", "status", "start_date"],
    sync_indexes=["is_pushed"],
)

# One balance per employee and leave type; id is carried but is not the key.
synced_table(
    "leave_balances",
    row="LeaveBalance",
    companion=False,
    created=False,
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("leave_type_id", TEXT, "REFERENCES leave_types (id)"),
        col("balance", REAL, default=0.0),
        col("accrued", REAL, default=0.0),
        col("used", REAL, default=0.0),
        col("last_accrual_date", DATETIME, null=True),
        col("period_start_date", DATETIME, null=True),
        col("period_end_date", DATETIME, null=True),
    ],
    primary_key=["employee_id", "leave_type_id"],
    indexes=["employee_id", "leave_type_id"],
    sync_indexes=["is_pushed"],
)

synced_table(
    "accrual_rules",
    row="AccrualRule",
    aliased=True,
    created=False,
    columns=[
        col("leave_type_id", TEXT, "REFERENCES leave_types (id)"),
        col("accrual_type", TEXT),
        col("accrual_rate", REAL),
        col("accrual_frequency", INTEGER, default=1),
        col("effective_date", DATETIME),
        col("end_date", DATETIME, null=True),
        col("is_active", BOOL, default=True),
        col("conditions", TEXT, null=True),
    ],
    indexes=["leave_type_id", "is_active"],
    sync_indexes=["is_pushed"],
)

synced_table(
    "holidays",
    row="Holiday",
    aliased=True,
    created=False,
    columns=[
        col("name", TEXT),
        col("date", DATETIME),
        col("is_recurring", BOOL, default=False),
        col("description", TEXT, null=True),
        col("is_paid", BOOL, default=True),
    ],
    indexes=["date"],
    sync_indexes=["is_pushed"],
)

synced_table(
    "timesheets",
    row="Timesheet",
    aliased=True,
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("week_start_date", DATETIME),
        col("status", TEXT, default="draft"),
        col("approver_id", TEXT, null=True),
        col("submitted_at", DATETIME, null=True),
        col("approved_at", DATETIME, null=True),
        col("notes", TEXT, null=True),
    ],
    indexes=[
        "employee_id",
        "CREATE INDEX idx_timesheets_week_start ON timesheets (week_start_date)",
        "status",
    ],
    sync_indexes=["is_pushed"],
)

synced_table(
    "time_entries",
    row="TimeEntry",
    aliased=True,
    created=False,
    columns=[
        col("timesheet_id", TEXT, "REFERENCES timesheets (id)"),
        col("date", DATETIME),
        col("hours", REAL, default=0.0),
        col("pay_code", TEXT, null=True),
        col("notes", TEXT, null=True),
    ],
    indexes=["timesheet_id", "date"],
    sync_indexes=["is_pushed"],
)

synced_table(
    "payroll_exports",
    row="PayrollExport",
    aliased=True,
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("pay_period_start", DATETIME),
        col("pay_period_end", DATETIME),
        col("vendor_name", TEXT),
        col("export_format", TEXT),
        col("status", TEXT, default="pending"),
        col("export_data", TEXT, null=True),
        col("export_file_url", TEXT, null=True),
        col("error_message", TEXT, null=True),
        col("exported_at", DATETIME, null=True),
        col("confirmed_at", DATETIME, null=True),
    ],
    indexes=[
        "employee_id",
        "CREATE INDEX idx_payroll_exports_pay_period ON payroll_exports (pay_period_start, pay_period_end)",
        "status",
    ],
    sync_indexes=["is_pushed"],
)

synced_table(
    "payslips",
    row="Payslip",
    companion=False,
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("pay_period_start", DATETIME),
        col("pay_period_end", DATETIME),
        col("pay_date", DATETIME),
        col("gross_pay", REAL),
        col("net_pay", REAL),
        col("total_taxes", REAL, default=0.0),
        col("total_deductions", REAL, default=0.0),
        col("taxes_breakdown", TEXT, null=True),
        col("deductions_breakdown", TEXT, null=True),
        col("pdf_url", TEXT, null=True),
        col("vendor_name", TEXT, null=True),
    ],
    indexes=[
        "employee_id",
        "CREATE INDEX idx_payslips_pay_period ON payslips (pay_period_start, pay_period_end)",
    ],
    sync_indexes=["is_pushed"],
)

synced_table(
    "benefits_eligibility",
    row="BenefitsEligibilityData",
    companion=False,
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("benefit_type", TEXT),
        col("eligible", BOOL, default=False),
        col("enrollment_date", DATETIME, null=True),
        col("coverage_level", TEXT, null=True),
        col("plan_name", TEXT, null=True),
        col("employee_contribution", REAL, default=0.0),
        col("employer_contribution", REAL, default=0.0),
        col("effective_date", DATETIME, null=True),
        col("end_date", DATETIME, null=True),
    ],
    indexes=[
        "employee_id",
        "CREATE INDEX idx_benefits_eligibility_type ON benefits_eligibility (benefit_type)",
    ],
    sync_indexes=["is_pushed"],
)
