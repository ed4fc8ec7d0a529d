CREATE TABLE IF NOT EXISTS public.calendars (
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT,
  color BIGINT NOT NULL DEFAULT 0,
  is_default BOOLEAN NOT NULL DEFAULT false,
  group_id BIGINT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
--@ constraint calendars fk_calendars_group FOREIGN KEY (group_id) REFERENCES public.student_groups (id)
CREATE INDEX IF NOT EXISTS idx_calendars_updated ON public.calendars (updated_at);
CREATE INDEX IF NOT EXISTS idx_calendars_deleted ON public.calendars (deleted_at);
--@ updated_at_trigger calendars
--@ row_security calendars

CREATE TABLE IF NOT EXISTS public.tasks (
  id BIGSERIAL PRIMARY KEY,
  title TEXT NOT NULL,
  description TEXT NOT NULL,
  task_date_time TIMESTAMPTZ NOT NULL,
  is_completed BOOLEAN NOT NULL DEFAULT false,
  is_cancelled BOOLEAN NOT NULL DEFAULT false,
  color BIGINT NOT NULL DEFAULT 0,
  priority TEXT,
  category TEXT,
  assigned_student_id BIGINT,
  is_postponed BOOLEAN NOT NULL DEFAULT false,
  original_task_id TEXT,
  postponed_from_task_id TEXT,
  duration_minutes INTEGER NOT NULL DEFAULT 30,
  is_recurring BOOLEAN NOT NULL DEFAULT false,
  recurring_days TEXT,
  recurring_occurrences INTEGER,
  recurring_end_date TIMESTAMPTZ,
  recurring_parent_id TEXT,
  attachment_names TEXT,
  attachment_data TEXT,
  attachment_types TEXT,
  calendar_id BIGINT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  CONSTRAINT fk_tasks_calendar FOREIGN KEY (calendar_id) REFERENCES public.calendars (id) ON DELETE SET NULL
);
CREATE INDEX IF NOT EXISTS idx_tasks_calendar_id ON public.tasks (calendar_id);
CREATE INDEX IF NOT EXISTS idx_tasks_task_date_time ON public.tasks (task_date_time);
CREATE INDEX IF NOT EXISTS idx_tasks_updated ON public.tasks (updated_at);
CREATE INDEX IF NOT EXISTS idx_tasks_deleted ON public.tasks (deleted_at);
--@ updated_at_trigger tasks
--@ row_security tasks

CREATE TABLE IF NOT EXISTS public.task_contacts (
  id BIGSERIAL PRIMARY KEY,
  task_id BIGINT NOT NULL,
  contact_id UUID NOT NULL,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  CONSTRAINT fk_task_contacts_task FOREIGN KEY (task_id) REFERENCES public.tasks (id) ON DELETE CASCADE,
  CONSTRAINT fk_task_contacts_contact FOREIGN KEY (contact_id) REFERENCES public.contacts (id) ON DELETE CASCADE,
  CONSTRAINT unique_task_contact UNIQUE (task_id, contact_id)
);
CREATE INDEX IF NOT EXISTS idx_task_contacts_task_id ON public.task_contacts (task_id);
CREATE INDEX IF NOT EXISTS idx_task_contacts_contact_id ON public.task_contacts (contact_id);
CREATE INDEX IF NOT EXISTS idx_task_contacts_updated ON public.task_contacts (updated_at);
CREATE INDEX IF NOT EXISTS idx_task_contacts_deleted ON public.task_contacts (deleted_at);
--@ updated_at_trigger task_contacts
--@ row_security task_contacts
