CREATE TABLE IF NOT EXISTS public.attendance_events (
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT,
  event_type TEXT DEFAULT 'one_time',
  location_type TEXT,
  location_name TEXT,
  location_address TEXT,
  location_url TEXT,
  start_time TIMESTAMPTZ,
  end_time TIMESTAMPTZ,
  is_open_time BOOLEAN DEFAULT false,
  capacity INTEGER,
  requires_checkout BOOLEAN DEFAULT false,
  recurrence_pattern TEXT,
  created_by TEXT,
  event_date TIMESTAMPTZ,
  recurrence_start_date TIMESTAMPTZ,
  recurrence_end_date TIMESTAMPTZ,
  color TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);

CREATE TABLE IF NOT EXISTS public.attendance_subjects (
  id BIGSERIAL PRIMARY KEY,
  subject_type TEXT DEFAULT 'individual',
  individual_contact_id UUID,
  student_id INTEGER,
  group_id INTEGER,
  student_group_id INTEGER,
  subscription_id INTEGER,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  CONSTRAINT fk_attendance_subjects_contact FOREIGN KEY (individual_contact_id) REFERENCES public.contacts (id) ON DELETE SET NULL,
  CONSTRAINT fk_attendance_subjects_student FOREIGN KEY (student_id) REFERENCES public.students (id) ON DELETE SET NULL
);
-- The subscription link is left out on purpose: subscriptions are made after
-- this group, so a new account database never had it.
--@ constraint attendance_subjects fk_attendance_subjects_student_group FOREIGN KEY (student_group_id) REFERENCES public.student_groups (id) ON DELETE SET NULL
--@ constraint attendance_subjects fk_attendance_subjects_group FOREIGN KEY (group_id) REFERENCES public.groups (id) ON DELETE SET NULL

CREATE TABLE IF NOT EXISTS public.event_subject_links (
  id BIGSERIAL PRIMARY KEY,
  event_id BIGINT NOT NULL,
  subject_id BIGINT NOT NULL,
  starting_date DATE,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  CONSTRAINT fk_event_subject_links_event FOREIGN KEY (event_id) REFERENCES public.attendance_events (id) ON DELETE CASCADE,
  CONSTRAINT fk_event_subject_links_subject FOREIGN KEY (subject_id) REFERENCES public.attendance_subjects (id) ON DELETE CASCADE
);
-- At most one live link between an event and a subject.
CREATE UNIQUE INDEX IF NOT EXISTS unique_event_subject_link ON public.event_subject_links (event_id, subject_id)
  WHERE deleted_at IS NULL;

-- What the event attendance page takes: one record per event, subject and day.
CREATE TABLE IF NOT EXISTS public.attendance_records (
  id BIGSERIAL PRIMARY KEY,
  event_id BIGINT NOT NULL,
  subject_id BIGINT NOT NULL,
  attendance_date DATE NOT NULL,
  check_in_time TIMESTAMPTZ,
  check_out_time TIMESTAMPTZ,
  status TEXT NOT NULL DEFAULT 'present',
  notes TEXT,
  checked_in_by TEXT,
  checked_out_by TEXT,
  is_bonus_session BOOLEAN NOT NULL DEFAULT false,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  CONSTRAINT fk_attendance_records_event FOREIGN KEY (event_id) REFERENCES public.attendance_events (id) ON DELETE CASCADE,
  CONSTRAINT fk_attendance_records_subject FOREIGN KEY (subject_id) REFERENCES public.attendance_subjects (id) ON DELETE CASCADE
);
-- At most one live record of a subject for one day of an event.
CREATE UNIQUE INDEX IF NOT EXISTS unique_attendance_record_day ON public.attendance_records (event_id, subject_id, attendance_date)
  WHERE deleted_at IS NULL;
CREATE INDEX IF NOT EXISTS idx_attendance_records_updated ON public.attendance_records (updated_at);

CREATE INDEX IF NOT EXISTS idx_attendance_events_name ON public.attendance_events (name);
CREATE INDEX IF NOT EXISTS idx_attendance_events_event_type ON public.attendance_events (event_type);
CREATE INDEX IF NOT EXISTS idx_attendance_events_start_time ON public.attendance_events (start_time);
CREATE INDEX IF NOT EXISTS idx_attendance_events_updated ON public.attendance_events (updated_at);
CREATE INDEX IF NOT EXISTS idx_attendance_events_deleted ON public.attendance_events (deleted_at) WHERE deleted_at IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_attendance_subjects_subject_type ON public.attendance_subjects (subject_type);
CREATE INDEX IF NOT EXISTS idx_attendance_subjects_individual_contact_id ON public.attendance_subjects (individual_contact_id)
  WHERE individual_contact_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_attendance_subjects_student_id ON public.attendance_subjects (student_id) WHERE student_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_attendance_subjects_group_id ON public.attendance_subjects (group_id) WHERE group_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_attendance_subjects_student_group_id ON public.attendance_subjects (student_group_id)
  WHERE student_group_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_attendance_subjects_subscription_id ON public.attendance_subjects (subscription_id)
  WHERE subscription_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_attendance_subjects_updated ON public.attendance_subjects (updated_at);
CREATE INDEX IF NOT EXISTS idx_attendance_subjects_deleted ON public.attendance_subjects (deleted_at) WHERE deleted_at IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_event_subject_links_event_id ON public.event_subject_links (event_id);
CREATE INDEX IF NOT EXISTS idx_event_subject_links_subject_id ON public.event_subject_links (subject_id);
CREATE INDEX IF NOT EXISTS idx_event_subject_links_updated ON public.event_subject_links (updated_at);
CREATE INDEX IF NOT EXISTS idx_event_subject_links_deleted ON public.event_subject_links (deleted_at) WHERE deleted_at IS NOT NULL;

--@ updated_at_trigger attendance_events
--@ updated_at_trigger attendance_subjects
--@ updated_at_trigger event_subject_links
--@ updated_at_trigger attendance_records
--@ row_security attendance_events
--@ row_security attendance_subjects
--@ row_security event_subject_links
--@ row_security attendance_records
