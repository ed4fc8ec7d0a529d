# Talent tables of the people-management module. Skills, employee skills and
# talent profiles come only from the people-data sync; succession plans,
# career paths and talent pools are also written by the services.
# checked=True: a write through a table class is checked field by field first and
# refused with a message naming every failing field.

synced_table(
    "skills",
    row="Skill",
    checked=True,
    companion=False,
    columns=[
        col("name", TEXT),
        col("category", TEXT, null=True),
        col("description", TEXT, null=True),
        col("proficiency_levels", TEXT, null=True),
    ],
    indexes=["name", "category"],
)

# verified_by names an employee but carries no reference on purpose.
synced_table(
    "employee_skills",
    row="EmployeeSkill",
    checked=True,
    companion=False,
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("skill_id", TEXT, "REFERENCES skills (id)"),
        col("proficiency_level", TEXT),
        col("proficiency_score", REAL, null=True),
        col("verified_at", DATETIME, null=True),
        col("verified_by", TEXT, null=True),
        col("evidence", TEXT, null=True),
    ],
    indexes=["employee_id", "skill_id"],
)

synced_table(
    "talent_profiles",
    row="TalentProfile",
    checked=True,
    companion=False,
    columns=[
        col("employee_id", TEXT, "REFERENCES employees (id)"),
        col("summary", TEXT, null=True),
        col("strengths", TEXT, null=True),
        col("development_areas", TEXT, null=True),
        col("career_aspirations", TEXT, null=True),
        col("mobility_preferences", TEXT, null=True),
        col("overall_potential", REAL, null=True),
        col("performance_rating", REAL, null=True),
        col("risk_factors", TEXT, null=True),
    ],
    indexes=["employee_id"],
)

synced_table(
    "succession_plans",
    row="SuccessionPlan",
    checked=True,
    aliased=True,
    columns=[
        col("position_id", TEXT, "REFERENCES positions (id)"),
        col("candidate_id", TEXT, "REFERENCES employees (id)"),
        col("status", TEXT, default="identified"),
        col("readiness_level", TEXT, null=True),
        col("readiness_score", REAL, null=True),
        col("development_plan", TEXT, null=True),
        col("target_date", DATETIME, null=True),
        col("notes", TEXT, null=True),
    ],
    indexes=["position_id", "status"],
)

synced_table(
    "career_paths",
    row="CareerPath",
    checked=True,
    aliased=True,
    columns=[
        col("from_job_id", TEXT, "REFERENCES jobs (id)"),
        col("to_job_id", TEXT, "REFERENCES jobs (id)"),
        col("path_type", TEXT),
        col("requirements", TEXT, null=True),
        col("typical_timeframe", TEXT, null=True),
        col("description", TEXT, null=True),
    ],
    indexes=["from_job_id", "to_job_id"],
)

# employee_ids holds the members as JSON text; it is passed through unchanged.
synced_table(
    "talent_pools",
    row="TalentPool",
    checked=True,
    aliased=True,
    columns=[
        col("name", TEXT),
        col("description", TEXT, null=True),
        col("criteria", TEXT, null=True),
        col("employee_ids", TEXT, null=True),
    ],
    indexes=["name"],
)
