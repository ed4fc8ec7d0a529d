-- Voice calls: one row per call, and the blocks a callee keeps. The caller
-- writes the call; either side may end it; only the callee records that its
-- device saw a missed call. A user reads and writes only his own blocks.

CREATE TABLE IF NOT EXISTS public.calls (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  conversation_id uuid REFERENCES public.conversations(id) ON DELETE CASCADE,
  caller_id uuid NOT NULL DEFAULT auth.uid(),
  callee_id uuid NOT NULL,
  kind text NOT NULL DEFAULT 'audio',
  status text NOT NULL DEFAULT 'ringing',
  end_reason text,
  created_at timestamptz NOT NULL DEFAULT now(),
  ended_at timestamptz,
  callee_recorded_at timestamptz
);

CREATE TABLE IF NOT EXISTS public.blocked_users (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  blocker_id uuid NOT NULL DEFAULT auth.uid(),
  blocked_id uuid NOT NULL,
  created_at timestamptz NOT NULL DEFAULT now(),
  unblocked_at timestamptz
);
CREATE INDEX IF NOT EXISTS blocked_users_pair ON public.blocked_users (blocker_id, blocked_id);

DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['calls', 'blocked_users'] LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('REVOKE ALL ON public.%I FROM anon', t);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON public.%I TO authenticated, service_role', t);
  END LOOP;
END $$;

DROP POLICY IF EXISTS calls_read ON public.calls;
CREATE POLICY calls_read ON public.calls FOR SELECT TO authenticated
  USING (caller_id = auth.uid() OR callee_id = auth.uid());
DROP POLICY IF EXISTS calls_start ON public.calls;
CREATE POLICY calls_start ON public.calls FOR INSERT TO authenticated
  WITH CHECK (caller_id = auth.uid());
DROP POLICY IF EXISTS calls_answer ON public.calls;
CREATE POLICY calls_answer ON public.calls FOR UPDATE TO authenticated
  USING (caller_id = auth.uid() OR callee_id = auth.uid())
  WITH CHECK (caller_id = auth.uid() OR callee_id = auth.uid());

DROP POLICY IF EXISTS blocked_users_own ON public.blocked_users;
CREATE POLICY blocked_users_own ON public.blocked_users FOR ALL TO authenticated
  USING (blocker_id = auth.uid()) WITH CHECK (blocker_id = auth.uid());
