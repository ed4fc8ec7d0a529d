-- Chat tables of the hosted backend. Idempotent: every statement may run again.

CREATE TABLE IF NOT EXISTS public.profiles (
  id uuid PRIMARY KEY REFERENCES auth.users(id) ON DELETE CASCADE,
  username text UNIQUE,
  display_name text,
  full_name text,
  avatar_url text,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS public.conversations (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  is_group boolean NOT NULL DEFAULT false,
  name text,
  avatar_url text,
  photo_url text,
  created_by uuid DEFAULT auth.uid(),
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS public.participants (
  conversation_id uuid NOT NULL REFERENCES public.conversations(id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES public.profiles(id) ON DELETE CASCADE,
  role text NOT NULL DEFAULT 'member' CHECK (role IN ('admin', 'member')),
  invite_status text NOT NULL DEFAULT 'accepted' CHECK (invite_status IN ('accepted', 'pending')),
  joined_at timestamptz NOT NULL DEFAULT now(),
  left_at timestamptz,
  PRIMARY KEY (conversation_id, user_id)
);
CREATE INDEX IF NOT EXISTS participants_user_idx ON public.participants (user_id);

CREATE TABLE IF NOT EXISTS public.messages (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  conversation_id uuid NOT NULL REFERENCES public.conversations(id) ON DELETE CASCADE,
  sender_id uuid NOT NULL REFERENCES public.profiles(id),
  content text NOT NULL DEFAULT '',
  type text,
  message_type text NOT NULL DEFAULT 'text',
  encrypted_content text,
  encryption_metadata jsonb,
  is_encrypted boolean NOT NULL DEFAULT false,
  encryption_epoch integer,
  reply_to_message_id uuid,
  encrypted_reply_preview text,
  reply_encryption_metadata jsonb,
  media_url text,
  media_path text,
  media_duration integer,
  media_size bigint,
  media_mime_type text,
  waveform_data text,
  original_filename text,
  thumbnail_path text,
  video_dimensions text,
  status text NOT NULL DEFAULT 'sent'
    CHECK (status IN ('sending', 'sent', 'delivered', 'read', 'failed', 'decryption_failed')),
  status_order integer NOT NULL DEFAULT 1,
  delivered_at timestamptz,
  read_at timestamptz,
  media_downloaded_at timestamptz,
  is_forwarded boolean NOT NULL DEFAULT false,
  forward_count integer NOT NULL DEFAULT 0,
  forwarded_from text,
  is_announcement boolean NOT NULL DEFAULT false,
  is_edited boolean NOT NULL DEFAULT false,
  edited_at timestamptz,
  reactions jsonb NOT NULL DEFAULT '{}',
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS messages_conversation_idx ON public.messages (conversation_id, created_at);
-- A status update carries the whole old row to the sender's realtime channel.
ALTER TABLE public.messages REPLICA IDENTITY FULL;

CREATE TABLE IF NOT EXISTS public.message_delivery_receipts (
  message_id uuid NOT NULL REFERENCES public.messages(id) ON DELETE CASCADE,
  user_id uuid NOT NULL REFERENCES public.profiles(id) ON DELETE CASCADE,
  status text NOT NULL CHECK (status IN ('delivered', 'read')),
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (message_id, user_id)
);

CREATE TABLE IF NOT EXISTS public.user_public_keys (
  key_id uuid PRIMARY KEY,
  user_id uuid NOT NULL REFERENCES public.profiles(id) ON DELETE CASCADE,
  public_key text NOT NULL,
  key_version integer NOT NULL DEFAULT 1,
  algorithm text NOT NULL DEFAULT 'ECDH_P256',
  key_type text NOT NULL DEFAULT 'master',
  is_active boolean NOT NULL DEFAULT true,
  created_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (user_id, key_version)
);

CREATE TABLE IF NOT EXISTS public.group_encryption_epochs (
  conversation_id uuid NOT NULL REFERENCES public.conversations(id) ON DELETE CASCADE,
  epoch integer NOT NULL,
  created_by uuid NOT NULL REFERENCES public.profiles(id),
  reason text,
  created_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (conversation_id, epoch)
);

CREATE TABLE IF NOT EXISTS public.group_key_wraps (
  conversation_id uuid NOT NULL,
  epoch integer NOT NULL,
  target_user_id uuid NOT NULL REFERENCES public.profiles(id) ON DELETE CASCADE,
  ciphertext text NOT NULL,
  iv text NOT NULL,
  auth_tag text,
  created_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (conversation_id, epoch, target_user_id),
  FOREIGN KEY (conversation_id, epoch) REFERENCES public.group_encryption_epochs ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS public.group_peer_rekey_signals (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  conversation_id uuid NOT NULL REFERENCES public.conversations(id) ON DELETE CASCADE,
  affected_user_id uuid NOT NULL,
  public_key_id text NOT NULL,
  created_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS public.call_signals (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  call_id text NOT NULL,
  from_user_id uuid NOT NULL DEFAULT auth.uid(),
  to_user_id uuid NOT NULL,
  signal_type text NOT NULL,
  payload jsonb,
  created_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS public.badge_counts (
  user_id uuid PRIMARY KEY REFERENCES public.profiles(id) ON DELETE CASCADE,
  count integer NOT NULL DEFAULT 0 CHECK (count >= 0),
  updated_at timestamptz NOT NULL DEFAULT now()
);

-- A new auth user gets a profile; the user name comes from the metadata or the e-mail's local part.
CREATE OR REPLACE FUNCTION public.handle_new_user() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public AS $$
BEGIN
  INSERT INTO public.profiles (id, username, display_name, full_name)
  VALUES (NEW.id,
          coalesce(NEW.raw_user_meta_data ->> 'username', split_part(NEW.email, '@', 1)),
          NEW.raw_user_meta_data ->> 'display_name',
          NEW.raw_user_meta_data ->> 'full_name')
  ON CONFLICT (id) DO NOTHING;
  RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS on_auth_user_created ON auth.users;
CREATE TRIGGER on_auth_user_created AFTER INSERT ON auth.users
  FOR EACH ROW EXECUTE FUNCTION public.handle_new_user();

DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['messages', 'conversations', 'participants', 'group_encryption_epochs',
                           'group_peer_rekey_signals', 'call_signals'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_publication_tables
                    WHERE pubname = 'supabase_realtime' AND schemaname = 'public' AND tablename = t) THEN
      EXECUTE format('ALTER PUBLICATION supabase_realtime ADD TABLE public.%I', t);
    END IF;
  END LOOP;
END $$;
