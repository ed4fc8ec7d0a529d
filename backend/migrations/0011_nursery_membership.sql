-- Who publishes for which company: a hosted account's company is the
-- "company_id" of its app metadata, which only the service key can set (the
-- admin API where the business's accounts are made); a user cannot change his
-- own. The membership follows that value, so an account made or moved by the
-- provisioning step may publish for its company at once, and for no other.

CREATE OR REPLACE FUNCTION nursery.follow_account_company() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  company text;
BEGIN
  IF TG_OP = 'DELETE' THEN
    DELETE FROM nursery.company_members WHERE user_id = OLD.id;
    RETURN NULL;
  END IF;
  company := nullif(btrim(NEW.raw_app_meta_data ->> 'company_id'), '');
  IF TG_OP = 'UPDATE' AND company IS NOT DISTINCT FROM nullif(btrim(OLD.raw_app_meta_data ->> 'company_id'), '') THEN
    RETURN NULL;  -- a password or profile change leaves the membership as it is
  END IF;
  IF company IS NULL THEN
    -- An account taken out of its company; one made without a company keeps
    -- what was provisioned for it otherwise.
    IF TG_OP = 'UPDATE' THEN
      DELETE FROM nursery.company_members WHERE user_id = NEW.id;
    END IF;
  ELSE
    INSERT INTO nursery.company_members (user_id, company_id) VALUES (NEW.id, company)
      ON CONFLICT (user_id) DO UPDATE SET company_id = EXCLUDED.company_id;
  END IF;
  RETURN NULL;
END $$;
REVOKE ALL ON FUNCTION nursery.follow_account_company() FROM PUBLIC;

DROP TRIGGER IF EXISTS nursery_company_member ON auth.users;
CREATE TRIGGER nursery_company_member
  AFTER INSERT OR UPDATE OF raw_app_meta_data OR DELETE ON auth.users
  FOR EACH ROW EXECUTE FUNCTION nursery.follow_account_company();

-- Accounts provisioned before this step.
INSERT INTO nursery.company_members (user_id, company_id)
  SELECT u.id, btrim(u.raw_app_meta_data ->> 'company_id') FROM auth.users u
   WHERE nullif(btrim(u.raw_app_meta_data ->> 'company_id'), '') IS NOT NULL
  ON CONFLICT (user_id) DO UPDATE SET company_id = EXCLUDED.company_id;
