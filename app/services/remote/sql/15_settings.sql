CREATE TABLE IF NOT EXISTS public.settings (
  id BIGSERIAL PRIMARY KEY,
  company_name TEXT,
  server_name TEXT,
  logo_b64 TEXT,
  main_currency TEXT NOT NULL DEFAULT 'USD',
  exchange_rate NUMERIC(18,6) NOT NULL DEFAULT 1.0,
  tax_percentage NUMERIC(18,6) NOT NULL DEFAULT 10.0,
  show_taxes BOOLEAN NOT NULL DEFAULT true,
  tax_included BOOLEAN NOT NULL DEFAULT false,
  payment_methods JSONB NOT NULL DEFAULT '[]',
  show_price_in_labels BOOLEAN NOT NULL DEFAULT true,
  show_qr_code_in_labels BOOLEAN NOT NULL DEFAULT true,
  label_ratio TEXT DEFAULT '52:26',
  default_warehouse_id UUID,
  enable_pos_returns BOOLEAN NOT NULL DEFAULT false,
  allow_unreferenced_returns BOOLEAN NOT NULL DEFAULT false,
  require_pos_session_before_selling BOOLEAN NOT NULL DEFAULT false,
  usd_decimal_places INTEGER DEFAULT 2,
  usd_rounding_increment NUMERIC(18,6) DEFAULT 0.01,
  lbp_decimal_places INTEGER DEFAULT 0,
  lbp_rounding_increment NUMERIC(18,6) DEFAULT 1000.0,
  round_intermediate_values BOOLEAN DEFAULT true,
  show_customer_phone_on_receipt BOOLEAN DEFAULT true,
  show_product_item_count_on_receipt BOOLEAN DEFAULT true,
  app_version TEXT,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),
  deleted_at TIMESTAMPTZ
);
--@ constraint settings fk_settings_default_warehouse FOREIGN KEY (default_warehouse_id) REFERENCES public.warehouses (id)
--@ updated_at_trigger settings
--@ row_security settings
