CREATE TABLE IF NOT EXISTS public.schema_features (
  id BIGSERIAL PRIMARY KEY,
  feature_name TEXT NOT NULL UNIQUE,
  is_enabled BOOLEAN NOT NULL DEFAULT false,
  enabled_at TIMESTAMPTZ,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS idx_schema_features_name ON public.schema_features (feature_name);
--@ updated_at_trigger schema_features
--@ row_security schema_features
