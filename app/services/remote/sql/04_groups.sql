CREATE TABLE IF NOT EXISTS public.groups (
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  description TEXT,
  group_type TEXT NOT NULL DEFAULT 'custom',
  capacity INTEGER,
  coach_user_id UUID,
  image_b64 TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ,
  CONSTRAINT fk_groups_coach_user FOREIGN KEY (coach_user_id) REFERENCES public.contacts (id) ON DELETE SET NULL
);
CREATE INDEX IF NOT EXISTS idx_groups_name ON public.groups (name);
CREATE INDEX IF NOT EXISTS idx_groups_group_type ON public.groups (group_type);
CREATE INDEX IF NOT EXISTS idx_groups_coach_user_id ON public.groups (coach_user_id) WHERE coach_user_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_groups_updated ON public.groups (updated_at);
CREATE INDEX IF NOT EXISTS idx_groups_deleted ON public.groups (deleted_at) WHERE deleted_at IS NOT NULL;
--@ updated_at_trigger groups
--@ row_security groups
-- The contacts' group link comes last in contacts because it needs groups.
ALTER TABLE public.contacts ADD COLUMN IF NOT EXISTS group_id BIGINT REFERENCES public.groups (id) ON DELETE SET NULL;
CREATE INDEX IF NOT EXISTS idx_contacts_group_id ON public.contacts (group_id) WHERE group_id IS NOT NULL;
