-- The people-management schema: 37 tables keyed by UUID. Their indexes,
-- named foreign keys, update triggers and policies follow in CoreHrSchema.
-- A table that exists already is left as it is.
CREATE SCHEMA IF NOT EXISTS hr;

CREATE TABLE IF NOT EXISTS hr.organizational_units (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  name TEXT NOT NULL,
  type TEXT NOT NULL,
  parent_id UUID,
  manager_id UUID,
  description TEXT,
  is_active BOOLEAN DEFAULT true,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.jobs (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  job_code TEXT,
  title TEXT NOT NULL,
  job_family TEXT,
  description TEXT,
  required_skills TEXT,
  typical_career_progression TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

-- Pay is DOUBLE PRECISION: single precision loses cents on large amounts.
CREATE TABLE IF NOT EXISTS hr.employees (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_number TEXT,
  contact_id UUID,
  first_name TEXT NOT NULL,
  middle_name TEXT,
  last_name TEXT NOT NULL,
  preferred_name TEXT,
  date_of_birth TIMESTAMPTZ,
  nationality TEXT,
  photo_b64 TEXT,
  email TEXT,
  phone TEXT,
  address TEXT,
  emergency_contact_name TEXT,
  emergency_contact_phone TEXT,
  employment_status TEXT DEFAULT 'active',
  hire_date TIMESTAMPTZ,
  termination_date TIMESTAMPTZ,
  termination_reason TEXT,
  rehire_eligible BOOLEAN DEFAULT false,
  work_schedule TEXT,
  employment_type TEXT,
  base_salary DOUBLE PRECISION,
  currency TEXT,
  pay_group TEXT,
  work_location_id INTEGER,
  legal_entity_id INTEGER,
  cost_center TEXT,
  department_id UUID,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.positions (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  position_code TEXT,
  job_id UUID,
  department_id UUID,
  location_id INTEGER,
  fte REAL DEFAULT 1.0,
  status TEXT DEFAULT 'vacant',
  current_employee_id UUID,
  budget_owner_id UUID,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.employee_managers (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL REFERENCES hr.employees (id) ON DELETE CASCADE,
  manager_id UUID NOT NULL REFERENCES hr.employees (id) ON DELETE CASCADE,
  relationship_type TEXT DEFAULT 'line_manager',
  is_primary BOOLEAN DEFAULT true,
  effective_date TIMESTAMPTZ NOT NULL,
  end_date TIMESTAMPTZ,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.employee_job_history (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL,
  job_id UUID,
  position_id UUID,
  department_id UUID,
  job_title TEXT NOT NULL,
  job_grade TEXT,
  effective_date TIMESTAMPTZ NOT NULL,
  end_date TIMESTAMPTZ,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.employee_salary_history (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL REFERENCES hr.employees (id) ON DELETE CASCADE,
  base_salary DOUBLE PRECISION NOT NULL,
  currency TEXT,
  pay_group TEXT,
  effective_date TIMESTAMPTZ NOT NULL,
  end_date TIMESTAMPTZ,
  change_reason TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.hr_events (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  event_type TEXT NOT NULL,
  employee_id UUID NOT NULL,
  "timestamp" TIMESTAMPTZ NOT NULL DEFAULT now(),
  payload TEXT,
  user_id TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.leave_types (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  code TEXT NOT NULL,
  name TEXT NOT NULL,
  description TEXT,
  is_paid BOOLEAN DEFAULT true,
  requires_approval BOOLEAN DEFAULT true,
  is_active BOOLEAN DEFAULT true,
  max_days_per_request INTEGER,
  max_days_per_year INTEGER,
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.leave_requests (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL REFERENCES hr.employees (id) ON DELETE CASCADE,
  leave_type_id UUID NOT NULL REFERENCES hr.leave_types (id) ON DELETE CASCADE,
  start_date TIMESTAMPTZ NOT NULL,
  end_date TIMESTAMPTZ NOT NULL,
  days_requested REAL NOT NULL,
  reason TEXT,
  status TEXT DEFAULT 'pending',
  approver_id UUID REFERENCES hr.employees (id),
  approved_at TIMESTAMPTZ,
  approval_notes TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.leave_balances (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL,
  leave_type_id UUID NOT NULL,
  balance REAL DEFAULT 0.0,
  accrued REAL DEFAULT 0.0,
  used REAL DEFAULT 0.0,
  last_accrual_date TIMESTAMPTZ,
  period_start_date TIMESTAMPTZ,
  period_end_date TIMESTAMPTZ,
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  UNIQUE (employee_id, leave_type_id)
);

CREATE TABLE IF NOT EXISTS hr.accrual_rules (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  leave_type_id UUID NOT NULL REFERENCES hr.leave_types (id) ON DELETE CASCADE,
  accrual_type TEXT NOT NULL,
  accrual_rate REAL NOT NULL,
  accrual_frequency INTEGER DEFAULT 1,
  effective_date TIMESTAMPTZ NOT NULL,
  end_date TIMESTAMPTZ,
  is_active BOOLEAN DEFAULT true,
  conditions TEXT,
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.holidays (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  name TEXT NOT NULL,
  date TIMESTAMPTZ NOT NULL,
  is_recurring BOOLEAN DEFAULT false,
  description TEXT,
  is_paid BOOLEAN DEFAULT true,
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.timesheets (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL REFERENCES hr.employees (id) ON DELETE CASCADE,
  week_start_date TIMESTAMPTZ NOT NULL,
  status TEXT DEFAULT 'draft',
  approver_id UUID,
  submitted_at TIMESTAMPTZ,
  approved_at TIMESTAMPTZ,
  notes TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.time_entries (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  timesheet_id UUID NOT NULL REFERENCES hr.timesheets (id) ON DELETE CASCADE,
  date TIMESTAMPTZ NOT NULL,
  hours REAL DEFAULT 0.0,
  pay_code TEXT,
  notes TEXT,
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.job_requisitions (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  requisition_number TEXT,
  position_id UUID NOT NULL,
  hiring_manager_id UUID NOT NULL,
  status TEXT DEFAULT 'draft',
  open_date TIMESTAMPTZ,
  close_date TIMESTAMPTZ,
  approved_by_id UUID,
  approved_at TIMESTAMPTZ,
  notes TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.applications (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  requisition_id UUID NOT NULL REFERENCES hr.job_requisitions (id) ON DELETE CASCADE,
  candidate_id UUID NOT NULL REFERENCES hr.employees (id) ON DELETE CASCADE,
  stage TEXT DEFAULT 'applied',
  stage_date TIMESTAMPTZ NOT NULL DEFAULT now(),
  stage_updated_by_id UUID REFERENCES hr.employees (id),
  notes TEXT,
  resume_url TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.interviews (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  application_id UUID NOT NULL,
  scheduled_date TIMESTAMPTZ NOT NULL,
  interview_type TEXT NOT NULL,
  interviewer_id UUID NOT NULL,
  location TEXT,
  status TEXT DEFAULT 'scheduled',
  feedback TEXT,
  rating INTEGER,
  completed_at TIMESTAMPTZ,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.offers (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  application_id UUID NOT NULL REFERENCES hr.applications (id) ON DELETE CASCADE,
  salary DOUBLE PRECISION,
  currency TEXT,
  employment_type TEXT,
  start_date TIMESTAMPTZ,
  status TEXT DEFAULT 'pending',
  extended_by_id UUID REFERENCES hr.employees (id),
  extended_at TIMESTAMPTZ,
  expires_at TIMESTAMPTZ,
  notes TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.onboarding_checklists (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  name TEXT NOT NULL,
  role TEXT,
  description TEXT,
  is_active BOOLEAN DEFAULT true,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.onboarding_tasks (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL,
  checklist_id UUID NOT NULL,
  title TEXT NOT NULL,
  description TEXT,
  category TEXT,
  assigned_to_id UUID,
  status TEXT DEFAULT 'pending',
  due_date TIMESTAMPTZ,
  completed_at TIMESTAMPTZ,
  completed_by_id UUID REFERENCES hr.employees (id),
  notes TEXT,
  sort_order INTEGER DEFAULT 0,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.onboarding_documents (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL REFERENCES hr.employees (id) ON DELETE CASCADE,
  document_type TEXT NOT NULL,
  name TEXT NOT NULL,
  file_url TEXT,
  status TEXT DEFAULT 'pending',
  verified_by_id UUID REFERENCES hr.employees (id),
  verified_at TIMESTAMPTZ,
  verification_notes TEXT,
  expiry_date TIMESTAMPTZ,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.payroll_exports (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL,
  pay_period_start TIMESTAMPTZ NOT NULL,
  pay_period_end TIMESTAMPTZ NOT NULL,
  vendor_name TEXT NOT NULL,
  export_format TEXT NOT NULL,
  status TEXT DEFAULT 'pending',
  export_data JSONB,
  export_file_url TEXT,
  error_message TEXT,
  exported_at TIMESTAMPTZ,
  confirmed_at TIMESTAMPTZ,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.payslips (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL,
  pay_period_start TIMESTAMPTZ NOT NULL,
  pay_period_end TIMESTAMPTZ NOT NULL,
  pay_date TIMESTAMPTZ NOT NULL,
  gross_pay DOUBLE PRECISION NOT NULL,
  net_pay DOUBLE PRECISION NOT NULL,
  total_taxes DOUBLE PRECISION DEFAULT 0.0,
  total_deductions DOUBLE PRECISION DEFAULT 0.0,
  taxes_breakdown JSONB,
  deductions_breakdown JSONB,
  pdf_url TEXT,
  vendor_name TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.benefits_eligibility (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL,
  benefit_type TEXT NOT NULL,
  eligible BOOLEAN DEFAULT false,
  enrollment_date TIMESTAMPTZ,
  coverage_level TEXT,
  plan_name TEXT,
  employee_contribution DOUBLE PRECISION DEFAULT 0.0,
  employer_contribution DOUBLE PRECISION DEFAULT 0.0,
  effective_date TIMESTAMPTZ,
  end_date TIMESTAMPTZ,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.goals (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL,
  review_cycle_id UUID,
  parent_goal_id UUID,
  title TEXT NOT NULL,
  description TEXT,
  category TEXT,
  status TEXT DEFAULT 'active',
  target_value REAL,
  current_value REAL DEFAULT 0.0,
  target_unit TEXT,
  start_date TIMESTAMPTZ NOT NULL,
  end_date TIMESTAMPTZ NOT NULL,
  progress_notes TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.review_cycles (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  name TEXT NOT NULL,
  cycle_type TEXT NOT NULL,
  start_date TIMESTAMPTZ NOT NULL,
  end_date TIMESTAMPTZ NOT NULL,
  review_period_start TIMESTAMPTZ NOT NULL,
  review_period_end TIMESTAMPTZ NOT NULL,
  status TEXT DEFAULT 'draft',
  description TEXT,
  competencies TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.reviews (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL REFERENCES hr.employees (id) ON DELETE CASCADE,
  review_cycle_id UUID NOT NULL REFERENCES hr.review_cycles (id) ON DELETE CASCADE,
  reviewer_id UUID NOT NULL REFERENCES hr.employees (id) ON DELETE SET NULL,
  review_type TEXT NOT NULL,
  status TEXT DEFAULT 'draft',
  review_date TIMESTAMPTZ,
  overall_rating REAL,
  summary TEXT,
  strengths TEXT,
  development_areas TEXT,
  action_items TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.review_ratings (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  review_id UUID NOT NULL REFERENCES hr.reviews (id) ON DELETE CASCADE,
  competency TEXT NOT NULL,
  rating REAL NOT NULL,
  comments TEXT,
  evidence TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.feedback (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL REFERENCES hr.employees (id) ON DELETE CASCADE,
  giver_id UUID NOT NULL REFERENCES hr.employees (id) ON DELETE SET NULL,
  feedback_type TEXT NOT NULL,
  category TEXT,
  content TEXT NOT NULL,
  context TEXT,
  is_anonymous BOOLEAN DEFAULT false,
  is_public BOOLEAN DEFAULT false,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.calibration_sessions (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  review_cycle_id UUID NOT NULL REFERENCES hr.review_cycles (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT,
  session_date TIMESTAMPTZ NOT NULL,
  status TEXT DEFAULT 'scheduled',
  participants TEXT,
  calibration_rules TEXT,
  outcomes TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.skills (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  name TEXT NOT NULL,
  category TEXT,
  description TEXT,
  proficiency_levels TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.employee_skills (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL REFERENCES hr.employees (id) ON DELETE CASCADE,
  skill_id UUID NOT NULL REFERENCES hr.skills (id) ON DELETE CASCADE,
  proficiency_level TEXT NOT NULL,
  proficiency_score REAL,
  verified_at TIMESTAMPTZ,
  verified_by UUID REFERENCES hr.employees (id),
  evidence TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.talent_profiles (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  employee_id UUID NOT NULL REFERENCES hr.employees (id) ON DELETE CASCADE,
  summary TEXT,
  strengths TEXT,
  development_areas TEXT,
  career_aspirations TEXT,
  mobility_preferences TEXT,
  overall_potential REAL,
  performance_rating REAL,
  risk_factors TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.succession_plans (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  position_id UUID NOT NULL REFERENCES hr.positions (id) ON DELETE CASCADE,
  candidate_id UUID NOT NULL REFERENCES hr.employees (id) ON DELETE CASCADE,
  status TEXT DEFAULT 'identified',
  readiness_level TEXT,
  readiness_score REAL,
  development_plan TEXT,
  target_date TIMESTAMPTZ,
  notes TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.career_paths (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  from_job_id UUID NOT NULL REFERENCES hr.jobs (id) ON DELETE CASCADE,
  to_job_id UUID NOT NULL REFERENCES hr.jobs (id) ON DELETE CASCADE,
  path_type TEXT NOT NULL,
  requirements TEXT,
  typical_timeframe TEXT,
  description TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS hr.talent_pools (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT,
  criteria TEXT,
  employee_ids TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

-- Tables made by earlier releases hold pay as REAL; widen through the text
-- form so 1234.56 stays 1234.56.
DO $$
DECLARE
  money RECORD;
BEGIN
  FOR money IN
    SELECT c.table_name, c.column_name
      FROM information_schema.columns c
      JOIN (VALUES ('employees', 'base_salary'), ('employee_salary_history', 'base_salary'), ('offers', 'salary'),
                   ('payslips', 'gross_pay'), ('payslips', 'net_pay'), ('payslips', 'total_taxes'),
                   ('payslips', 'total_deductions'), ('benefits_eligibility', 'employee_contribution'),
                   ('benefits_eligibility', 'employer_contribution')) AS m(table_name, column_name)
        ON m.table_name = c.table_name AND m.column_name = c.column_name
     WHERE c.table_schema = 'hr' AND c.data_type = 'real'
  LOOP
    EXECUTE format('ALTER TABLE hr.%I ALTER COLUMN %I TYPE DOUBLE PRECISION USING %I::text::double precision',
                   money.table_name, money.column_name, money.column_name);
  END LOOP;
END $$;

-- Job history syncs like the other tables, so it carries deleted_at too.
ALTER TABLE hr.employee_job_history ADD COLUMN IF NOT EXISTS deleted_at TIMESTAMPTZ;

-- Codes are unique among live rows only (the partial indexes of hr_indexes.sql):
-- a soft-deleted row no longer holds its code. Earlier releases made them
-- unique over every row, by constraint and by index.
DO $$
DECLARE
  code RECORD;
BEGIN
  FOR code IN
    SELECT con.conname, rel.relname
      FROM pg_constraint con
      JOIN pg_class rel ON rel.oid = con.conrelid
      JOIN pg_namespace ns ON ns.oid = rel.relnamespace
      JOIN pg_attribute att ON att.attrelid = rel.oid AND att.attnum = con.conkey[1]
      JOIN (VALUES ('employees', 'employee_number'), ('jobs', 'job_code'), ('positions', 'position_code'),
                   ('leave_types', 'code'), ('job_requisitions', 'requisition_number')) AS c(table_name, column_name)
        ON c.table_name = rel.relname AND c.column_name = att.attname
     WHERE ns.nspname = 'hr' AND con.contype = 'u' AND array_length(con.conkey, 1) = 1
  LOOP
    EXECUTE format('ALTER TABLE hr.%I DROP CONSTRAINT %I', code.relname, code.conname);
  END LOOP;
END $$;
DROP INDEX IF EXISTS hr.idx_employees_employee_number;
DROP INDEX IF EXISTS hr.idx_jobs_job_code;
DROP INDEX IF EXISTS hr.idx_positions_position_code;
