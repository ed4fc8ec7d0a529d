CREATE TABLE IF NOT EXISTS public.contacts (
  id UUID NOT NULL PRIMARY KEY,
  name TEXT NOT NULL,
  username TEXT,
  phone_number TEXT,
  address TEXT,
  type TEXT NOT NULL DEFAULT 'individual',
  business_type TEXT,
  email TEXT,
  company TEXT,
  position TEXT,
  avatar_b64 TEXT,
  is_customer BOOLEAN DEFAULT false,
  is_vendor BOOLEAN DEFAULT false,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
CREATE UNIQUE INDEX IF NOT EXISTS contacts_username_unique ON public.contacts (username) WHERE username IS NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS contacts_phone_number_unique ON public.contacts (phone_number) WHERE phone_number IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_contacts_name ON public.contacts (name);
CREATE INDEX IF NOT EXISTS idx_contacts_is_customer ON public.contacts (is_customer) WHERE is_customer = true;
CREATE INDEX IF NOT EXISTS idx_contacts_is_vendor ON public.contacts (is_vendor) WHERE is_vendor = true;
CREATE INDEX IF NOT EXISTS idx_contacts_type ON public.contacts (type);
CREATE INDEX IF NOT EXISTS idx_contacts_updated ON public.contacts (updated_at);
CREATE INDEX IF NOT EXISTS idx_contacts_deleted ON public.contacts (deleted_at) WHERE deleted_at IS NOT NULL;
--@ updated_at_trigger contacts
--@ row_security contacts
--@ constraint contacts contacts_username_unique_constraint UNIQUE (username)
--@ constraint contacts contacts_phone_number_unique_constraint UNIQUE (phone_number)
