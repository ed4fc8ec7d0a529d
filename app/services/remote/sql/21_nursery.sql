CREATE TABLE IF NOT EXISTS public.student_groups (
  id SERIAL PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  description TEXT,
  teacher_name TEXT,
  coach_user_id TEXT,
  capacity INTEGER,
  age_range TEXT,
  schedule TEXT,
  is_active BOOLEAN DEFAULT true,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  image_b64 TEXT
);

CREATE TABLE IF NOT EXISTS public.students (
  id SERIAL PRIMARY KEY,
  student_id TEXT UNIQUE,
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL,
  date_of_birth TIMESTAMPTZ NOT NULL,
  gender TEXT,
  blood_type TEXT,
  nationality TEXT,
  photo_b64 TEXT,
  parent_contact_id UUID,
  contact_id UUID,
  parent_name TEXT NOT NULL,
  parent_phone TEXT NOT NULL,
  parent_email TEXT,
  parent_address TEXT,
  parent_occupation TEXT,
  emergency_contact_name TEXT NOT NULL,
  emergency_contact_phone TEXT NOT NULL,
  emergency_contact_relation TEXT,
  medical_info TEXT,
  allergies TEXT,
  medications TEXT,
  dietary_restrictions TEXT,
  doctor_name TEXT,
  doctor_phone TEXT,
  pickup_authorized_persons TEXT,
  enrollment_date TIMESTAMPTZ DEFAULT now(),
  class_group_id INTEGER,
  status TEXT DEFAULT 'active',
  notes TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  CONSTRAINT fk_students_parent_contact FOREIGN KEY (parent_contact_id) REFERENCES public.contacts (id) ON DELETE SET NULL,
  CONSTRAINT fk_students_contact FOREIGN KEY (contact_id) REFERENCES public.contacts (id) ON DELETE SET NULL,
  CONSTRAINT fk_students_class_group FOREIGN KEY (class_group_id) REFERENCES public.student_groups (id) ON DELETE SET NULL
);

CREATE TABLE IF NOT EXISTS public.student_attendance (
  id SERIAL PRIMARY KEY,
  student_id INTEGER NOT NULL,
  attendance_date DATE NOT NULL,
  check_in_time TIMESTAMPTZ,
  check_out_time TIMESTAMPTZ,
  status TEXT NOT NULL DEFAULT 'present',
  notes TEXT,
  checked_in_by TEXT,
  checked_out_by TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  CONSTRAINT fk_attendance_student FOREIGN KEY (student_id) REFERENCES public.students (id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS public.student_notes (
  id SERIAL PRIMARY KEY,
  student_id INTEGER NOT NULL,
  note TEXT NOT NULL,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  created_by TEXT,
  attachment_names TEXT,
  attachment_data TEXT,
  attachment_types TEXT,
  deleted_at TIMESTAMPTZ,
  CONSTRAINT fk_student_notes_student FOREIGN KEY (student_id) REFERENCES public.students (id) ON DELETE CASCADE
);
-- Databases made before the notes carried attachments.
ALTER TABLE public.student_notes ADD COLUMN IF NOT EXISTS attachment_names TEXT;
ALTER TABLE public.student_notes ADD COLUMN IF NOT EXISTS attachment_data TEXT;
ALTER TABLE public.student_notes ADD COLUMN IF NOT EXISTS attachment_types TEXT;
CREATE INDEX IF NOT EXISTS idx_student_notes_student_id ON public.student_notes (student_id);
CREATE INDEX IF NOT EXISTS idx_student_notes_updated_at ON public.student_notes (updated_at);
CREATE INDEX IF NOT EXISTS idx_student_notes_deleted_at ON public.student_notes (deleted_at) WHERE deleted_at IS NOT NULL;

CREATE UNIQUE INDEX IF NOT EXISTS idx_student_groups_name ON public.student_groups (name);
CREATE INDEX IF NOT EXISTS idx_student_groups_is_active ON public.student_groups (is_active);
CREATE INDEX IF NOT EXISTS idx_student_groups_updated ON public.student_groups (updated_at);
CREATE INDEX IF NOT EXISTS idx_student_groups_deleted ON public.student_groups (deleted_at) WHERE deleted_at IS NOT NULL;

CREATE UNIQUE INDEX IF NOT EXISTS idx_students_student_id ON public.students (student_id) WHERE student_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_students_first_name ON public.students (first_name);
CREATE INDEX IF NOT EXISTS idx_students_last_name ON public.students (last_name);
CREATE INDEX IF NOT EXISTS idx_students_parent_phone ON public.students (parent_phone);
CREATE INDEX IF NOT EXISTS idx_students_parent_contact ON public.students (parent_contact_id) WHERE parent_contact_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_students_contact_id ON public.students (contact_id) WHERE contact_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_students_class_group ON public.students (class_group_id) WHERE class_group_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_students_status ON public.students (status);
CREATE INDEX IF NOT EXISTS idx_students_updated ON public.students (updated_at);
CREATE INDEX IF NOT EXISTS idx_students_deleted ON public.students (deleted_at) WHERE deleted_at IS NOT NULL;

CREATE INDEX IF NOT EXISTS idx_attendance_student_id ON public.student_attendance (student_id);
CREATE INDEX IF NOT EXISTS idx_attendance_date ON public.student_attendance (attendance_date);
CREATE INDEX IF NOT EXISTS idx_attendance_status ON public.student_attendance (status);
-- At most one live attendance row per student and day.
CREATE UNIQUE INDEX IF NOT EXISTS idx_attendance_student_date ON public.student_attendance (student_id, attendance_date)
  WHERE deleted_at IS NULL;
CREATE INDEX IF NOT EXISTS idx_attendance_updated ON public.student_attendance (updated_at);
CREATE INDEX IF NOT EXISTS idx_attendance_deleted ON public.student_attendance (deleted_at) WHERE deleted_at IS NOT NULL;

--@ updated_at_trigger student_groups
--@ updated_at_trigger students
--@ updated_at_trigger student_attendance trg_attendance_set_updated_at
--@ row_security student_groups
--@ row_security students
--@ row_security student_attendance
