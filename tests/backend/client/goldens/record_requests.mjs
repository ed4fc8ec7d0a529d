// Records the REST requests the official JavaScript client builds for the
// calls the program makes, without sending anything: a fetch that writes
// down method, path, query and the headers that carry meaning, and answers
// with an empty list. Regenerate the committed goldens with:
//   node tests/backend/client/goldens/record_requests.mjs > tests/backend/client/goldens/rest_requests.json
// (the client comes from tests/backend/js, installed by scripts/install-deps).
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../js/package.json', import.meta.url));
const { createClient } = require('@supabase/supabase-js');

const kept = ['prefer', 'accept-profile', 'content-profile', 'content-type'];
let recorded = null;
async function recordingFetch(input, init = {}) {
  const url = new URL(typeof input === 'string' ? input : input.url);
  const headers = new Headers(init.headers || {});
  const picked = {};
  for (const name of kept) if (headers.get(name) !== null) picked[name] = headers.get(name);
  recorded = {
    method: init.method || 'GET',
    path: url.pathname,
    query: url.search.startsWith('?') ? url.search.slice(1) : url.search,
    pairs: [...url.searchParams.entries()],
    headers: picked,
    body: init.body ? JSON.parse(init.body) : null,
  };
  return new Response('[]', { status: 200, headers: { 'content-type': 'application/json' } });
}

const client = createClient('http://backend.invalid', 'anon-key', {
  auth: { persistSession: false, autoRefreshToken: false },
  global: { fetch: recordingFetch },
});

const C = '6f1c2a3e-0000-4000-8000-000000000001';
const U = '6f1c2a3e-0000-4000-8000-000000000002';
const calls = {
  messages_page: () => client.from('messages')
    .select('*, sender:profiles!sender_id(username, display_name), conversations(is_group)')
    .eq('conversation_id', C).order('created_at', { ascending: false, nullsFirst: false }).limit(50),
  since_with_offset: () => client.from('messages').select('id')
    .gt('created_at', '2024-05-01T10:00:00.5+02:00').lte('status_order', 3),
  comparisons: () => client.from('messages').select('id')
    .neq('status', 'read').gte('status_order', 2).lt('forward_count', 10).eq('is_edited', false),
  in_list: () => client.from('profiles').select('id, username').in('username', ['ana', 'b,c', 'f(g)', 'é ü']),
  or_with_nested_and: () => client.from('messages').select('id')
    .or(`status.eq.sent,and(sender_id.eq.${U},is_edited.is.true)`),
  ilike_stars: () => client.from('profiles').select('id').ilike('username', '*an a*').limit(10),
  is_null: () => client.from('participants').select('user_id').eq('conversation_id', C).is('left_at', null),
  embedded_order_and_limit: () => client.from('conversations').select('id, messages(id, created_at)')
    .order('created_at', { ascending: true, nullsFirst: false, foreignTable: 'messages' })
    .limit(1, { foreignTable: 'messages' }),
  single_profile: () => client.from('profiles').select('id, username').eq('username', 'ana').single(),
  maybe_single_key: () => client.from('user_public_keys').select('public_key, key_version')
    .eq('user_id', U).eq('is_active', true).order('key_version', { ascending: false, nullsFirst: false })
    .limit(1).maybeSingle(),
  insert_with_representation: () => client.from('messages')
    .insert({ conversation_id: C, sender_id: U, content: 'hi "there"', message_type: 'text' }).select(),
  insert_minimal: () => client.from('message_delivery_receipts').insert({ message_id: C, user_id: U, status: 'delivered' }),
  upsert_on_conflict: () => client.from('user_public_keys')
    .upsert({ key_id: C, user_id: U, public_key: 'QUJD', key_version: 2 }, { onConflict: 'user_id,key_version' }).select(),
  upsert_ignore_duplicates: () => client.from('participants')
    .upsert({ conversation_id: C, user_id: U }, { onConflict: 'conversation_id,user_id', ignoreDuplicates: true }),
  update_selected: () => client.from('messages').update({ status: 'read', read_at: '2024-05-01T10:00:00+00:00' })
    .eq('id', C).select('id, status'),
  delete_membership: () => client.from('participants').delete().eq('conversation_id', C).eq('user_id', U),
  rpc_batch: () => client.rpc('update_message_status_batch', { updates: [{ id: C, status: 'delivered' }] }),
  nursery_read: () => client.schema('nursery').from('calendar_events').select('*').eq('company_id', 'co-1')
    .gte('start_date', '2024-09-01'),
  nursery_upsert: () => client.schema('nursery').from('student_notes')
    .upsert({ id: 'n-1', company_id: 'co-1', note: 'Ate well' }, { onConflict: 'id' }),
};

const out = {};
for (const [name, build] of Object.entries(calls)) {
  recorded = null;
  await build();
  out[name] = recorded;
}
process.stdout.write(JSON.stringify(out, null, 2) + '\n');
