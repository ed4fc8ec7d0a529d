#!/usr/bin/env bash
# Runs differential.mjs against a running stand-in: ORVO_TEST_STANDIN_ENV, else
# the env file given. Exits 77 (skipped) when the client library is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
env_file=${ORVO_TEST_STANDIN_ENV:-${1:?stand-in env file}}
if ! command -v node >/dev/null || [ ! -d "$here/node_modules/@supabase/supabase-js" ]; then
  echo "the JavaScript client is not installed (scripts/install-deps runs npm ci in $here)"
  exit 77
fi
set -a
# shellcheck disable=SC1090
. "$env_file"
set +a
cd "$here"
exec node differential.mjs
