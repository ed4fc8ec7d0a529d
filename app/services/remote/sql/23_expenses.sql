-- amount is DOUBLE PRECISION: single-precision REAL loses cents on large
-- amounts, and double matches what the program stores locally.
CREATE TABLE IF NOT EXISTS public.expenses (
  id UUID NOT NULL DEFAULT gen_random_uuid() PRIMARY KEY,
  old_id BIGINT,
  title TEXT NOT NULL,
  description TEXT,
  amount DOUBLE PRECISION NOT NULL,
  category TEXT NOT NULL,
  date_time TIMESTAMPTZ NOT NULL,
  color BIGINT,
  notes TEXT,
  created_at TIMESTAMPTZ DEFAULT now(),
  updated_at TIMESTAMPTZ DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
-- Tables made by earlier releases hold REAL; widen through the text form so
-- 12.34 stays 12.34 rather than becoming 12.3400001525879.
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM information_schema.columns
              WHERE table_schema = 'public' AND table_name = 'expenses' AND column_name = 'amount'
                AND data_type = 'real') THEN
    ALTER TABLE public.expenses ALTER COLUMN amount TYPE DOUBLE PRECISION USING amount::text::double precision;
  END IF;
END $$;
CREATE INDEX IF NOT EXISTS idx_expenses_date_time ON public.expenses (date_time);
CREATE INDEX IF NOT EXISTS idx_expenses_category ON public.expenses (category);
CREATE INDEX IF NOT EXISTS idx_expenses_amount ON public.expenses (amount);
CREATE INDEX IF NOT EXISTS idx_expenses_updated_at ON public.expenses (updated_at);
CREATE INDEX IF NOT EXISTS idx_expenses_deleted_at ON public.expenses (deleted_at);
--@ updated_at_trigger expenses
--@ row_security expenses
