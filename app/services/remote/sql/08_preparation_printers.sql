CREATE TABLE IF NOT EXISTS public.preparation_printers (
  id UUID NOT NULL PRIMARY KEY,
  name TEXT NOT NULL,
  paper_width INTEGER NOT NULL DEFAULT 80,
  category_filter TEXT,
  auto_print BOOLEAN NOT NULL DEFAULT true,
  display_order INTEGER NOT NULL DEFAULT 0,
  system_printer_url TEXT,
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
CREATE INDEX IF NOT EXISTS idx_preparation_printers_updated ON public.preparation_printers (updated_at);
--@ row_security preparation_printers
