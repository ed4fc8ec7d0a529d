-- What the installations' login role may do in the main database: call these
-- functions, nothing else. It never reads a password hash nor any account's
-- credentials but the one it has just proved it may have. Run by an
-- administrator on the main database (psql -f, or the test support); safe to
-- run again.

DO $$ BEGIN
  CREATE ROLE orvo_sign_in NOLOGIN;  -- granted to the installations' login role
EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
END $$;
DO $$ BEGIN
  CREATE ROLE orvo_account NOLOGIN;  -- granted to every account's own role
EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
END $$;

-- Each account database's own role, owner of that database and of nothing
-- else. Its password is handed only to a caller who proved a user's password.
CREATE TABLE IF NOT EXISTS account_roles (
  db_name TEXT PRIMARY KEY,
  role_name TEXT NOT NULL UNIQUE,
  role_password TEXT NOT NULL
);
REVOKE ALL ON users FROM PUBLIC;
REVOKE ALL ON account_roles FROM PUBLIC;

-- Whether `proof` is what the stored hash says a right password derives to:
-- the 64 hex digits of the provisioned form, or the hash part of the slow form.
CREATE OR REPLACE FUNCTION orvo_proof_matches(stored TEXT, proof TEXT) RETURNS BOOLEAN
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
  SELECT coalesce(length(proof), 0) > 0 AND CASE
    WHEN stored ~ '^[0-9a-f]{64}$' THEN stored = proof
    WHEN stored ~ '^pbkdf2_sha256\$[0-9]{1,8}\$[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+$' THEN split_part(stored, '$', 4) = proof
    ELSE false END
$$;

-- How the client derives its proof from a password: the form, and for the slow
-- form its rounds, salt and length. No row: no such user.
CREATE OR REPLACE FUNCTION orvo_sign_in_params(p_username TEXT)
RETURNS TABLE(form TEXT, iterations INTEGER, salt TEXT, hash_bytes INTEGER)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
  stored TEXT;
BEGIN
  SELECT u.password_hash INTO stored FROM users u WHERE u.username = p_username;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  IF stored ~ '^[0-9a-f]{64}$' THEN
    RETURN QUERY SELECT 'sha256'::TEXT, 0, ''::TEXT, 32;
    RETURN;
  END IF;
  IF stored ~ '^pbkdf2_sha256\$[0-9]{1,8}\$[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+$' THEN
    BEGIN
      RETURN QUERY SELECT 'pbkdf2_sha256'::TEXT, split_part(stored, '$', 2)::INTEGER, split_part(stored, '$', 3),
                          octet_length(decode(split_part(stored, '$', 4), 'base64'));
      RETURN;
    EXCEPTION WHEN others THEN
      NULL;  -- a damaged hash: no password matches it
    END;
  END IF;
  RETURN QUERY SELECT 'unknown'::TEXT, 0, ''::TEXT, 0;
END $$;

-- The user's row and its account's own credentials, when the proof is right.
-- No own role (an account provisioned before roles): both credentials null.
CREATE OR REPLACE FUNCTION orvo_sign_in(p_username TEXT, p_proof TEXT)
RETURNS TABLE(id TEXT, username TEXT, db_name TEXT, account_role TEXT, account_password TEXT)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
  SELECT u.id::TEXT, u.username, u.db_name, r.role_name, r.role_password
    FROM users u LEFT JOIN account_roles r ON r.db_name = u.db_name
   WHERE u.username = p_username AND orvo_proof_matches(u.password_hash, p_proof)
$$;

-- A new password hash for a user who proves the current password; checked and
-- written in one statement, so a change made meanwhile elsewhere is kept.
CREATE OR REPLACE FUNCTION orvo_replace_password(p_username TEXT, p_proof TEXT, p_new_hash TEXT)
RETURNS BOOLEAN
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
DECLARE
  changed INTEGER;
BEGIN
  IF p_new_hash IS NULL OR p_new_hash !~ '^pbkdf2_sha256\$[0-9]{4,8}\$[A-Za-z0-9+/=]{16,}\$[A-Za-z0-9+/=]{24,}$' THEN
    RAISE EXCEPTION 'not a password hash of the slow form' USING ERRCODE = '22023';
  END IF;
  UPDATE users SET password_hash = p_new_hash
   WHERE username = p_username AND orvo_proof_matches(password_hash, p_proof);
  GET DIAGNOSTICS changed = ROW_COUNT;
  RETURN changed = 1;
END $$;

CREATE OR REPLACE FUNCTION orvo_user_exists(p_username TEXT) RETURNS BOOLEAN
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
  SELECT EXISTS (SELECT 1 FROM users WHERE username = p_username)
$$;

-- The users of an account, for that account's own role (or an administrator).
CREATE OR REPLACE FUNCTION orvo_account_users(p_db_name TEXT)
RETURNS TABLE(id TEXT, username TEXT, created_at TIMESTAMPTZ)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, public AS $$
  SELECT u.id::TEXT, u.username, u.created_at
    FROM users u
   WHERE u.db_name = p_db_name
     AND (EXISTS (SELECT 1 FROM account_roles r WHERE r.db_name = p_db_name AND r.role_name = session_user)
          OR EXISTS (SELECT 1 FROM pg_roles WHERE rolname = session_user AND rolsuper))
   ORDER BY u.created_at
$$;

REVOKE ALL ON FUNCTION orvo_proof_matches(TEXT, TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_sign_in_params(TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_sign_in(TEXT, TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_replace_password(TEXT, TEXT, TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_user_exists(TEXT) FROM PUBLIC;
REVOKE ALL ON FUNCTION orvo_account_users(TEXT) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION orvo_sign_in_params(TEXT) TO orvo_sign_in;
GRANT EXECUTE ON FUNCTION orvo_sign_in(TEXT, TEXT) TO orvo_sign_in;
GRANT EXECUTE ON FUNCTION orvo_replace_password(TEXT, TEXT, TEXT) TO orvo_sign_in;
GRANT EXECUTE ON FUNCTION orvo_user_exists(TEXT) TO orvo_sign_in;
GRANT EXECUTE ON FUNCTION orvo_account_users(TEXT) TO orvo_account;
