// The official JavaScript client against the backend stand-in: if it signs in,
// refreshes, reads, writes, calls procedures, receives realtime changes and
// moves files, the stand-in answers as real clients expect.
// Needs SUPABASE_URL, SUPABASE_ANON_KEY and SUPABASE_SERVICE_ROLE_KEY.
import { createClient } from '@supabase/supabase-js';
import { randomUUID } from 'node:crypto';

const url = process.env.SUPABASE_URL;
const anonKey = process.env.SUPABASE_ANON_KEY;
const serviceKey = process.env.SUPABASE_SERVICE_ROLE_KEY;
if (!url || !anonKey || !serviceKey) {
  console.error('SUPABASE_URL, SUPABASE_ANON_KEY and SUPABASE_SERVICE_ROLE_KEY are required');
  process.exit(2);
}

const options = { auth: { persistSession: false, autoRefreshToken: false } };
let failures = 0;
function check(what, condition, detail) {
  if (condition) {
    console.log(`ok   ${what}`);
  } else {
    failures += 1;
    console.log(`FAIL ${what}: ${JSON.stringify(detail)}`);
  }
}
function waitFor(predicate, ms = 10000) {
  return new Promise((resolve) => {
    const started = Date.now();
    const poll = () => {
      if (predicate()) resolve(true);
      else if (Date.now() - started > ms) resolve(false);
      else setTimeout(poll, 20);
    };
    poll();
  });
}

const admin = createClient(url, serviceKey, options);
async function makeUser(name) {
  const email = `${name}.${randomUUID().slice(0, 8)}@orvo.test`;
  const password = `pw-${name}-123`;
  const { data, error } = await admin.auth.admin.createUser({ email, password, email_confirm: true });
  check(`admin creates ${name}`, !error && data.user?.id, error);
  const client = createClient(url, anonKey, options);
  const signed = await client.auth.signInWithPassword({ email, password });
  check(`${name} signs in`, !signed.error && signed.data.session?.access_token, signed.error);
  return { client, id: data.user.id, email, session: signed.data.session };
}

const a = await makeUser('ada');
const b = await makeUser('bo');

const wrong = await createClient(url, anonKey, options).auth.signInWithPassword({ email: a.email, password: 'nope-nope' });
check('wrong password refused', wrong.error && wrong.error.status === 400, wrong.error);

const refreshed = await a.client.auth.refreshSession();
check('refresh gives a new refresh token',
  !refreshed.error && refreshed.data.session.refresh_token !== a.session.refresh_token, refreshed.error);
const me = await a.client.auth.getUser();
check('current user', !me.error && me.data.user.id === a.id, me.error);

const conv = await a.client.rpc('get_or_create_direct_conversation', { user1_id: a.id, user2_id: b.id });
check('scalar procedure', !conv.error && typeof conv.data === 'string', conv.error);
const conversationId = conv.data;

// B listens to message inserts, A to updates of his own messages.
const inserts = [];
const updates = [];
await b.client.realtime.setAuth(b.session.access_token);
await a.client.realtime.setAuth(refreshed.data.session.access_token);
let bStatus = '';
let aStatus = '';
b.client.channel(`messages_${b.id}`)
  .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'messages' }, (p) => inserts.push(p))
  .subscribe((s) => { bStatus = s; });
a.client.channel(`messages_${a.id}`)
  .on('postgres_changes', { event: 'UPDATE', schema: 'public', table: 'messages' }, (p) => updates.push(p))
  .subscribe((s) => { aStatus = s; });
check('realtime subscribed', await waitFor(() => bStatus === 'SUBSCRIBED' && aStatus === 'SUBSCRIBED'), { aStatus, bStatus });

const messageId = randomUUID();
const inserted = await a.client.from('messages')
  .insert({ id: messageId, conversation_id: conversationId, sender_id: a.id, content: '', encrypted_content: 'x1',
            encryption_metadata: { iv: 'aa', authTag: 'bb' }, is_encrypted: true, message_type: 'text', status: 'sent' })
  .select('id, status, encryption_metadata').single();
check('insert with representation', !inserted.error && inserted.data.id === messageId &&
  inserted.data.encryption_metadata.iv === 'aa', inserted.error ?? inserted.data);

const duplicate = await a.client.from('messages')
  .insert({ id: messageId, conversation_id: conversationId, sender_id: a.id });
check('unique violation', duplicate.error?.code === '23505' && duplicate.status === 409, duplicate.error);

check('INSERT reaches the participant', await waitFor(() => inserts.some((p) => p.new.id === messageId)), inserts);

const status = await b.client.rpc('update_message_status_batch', {
  updates: [{ message_id: messageId, status: 'delivered', delivered_at: new Date().toISOString() }],
});
check('json procedure', !status.error && status.data.results.successful === 1, status.error ?? status.data);
check('UPDATE reaches the sender with the old record',
  await waitFor(() => updates.some((p) => p.new.id === messageId && p.new.status === 'delivered' && p.old.status === 'sent')),
  updates);

const read = await b.client.from('messages')
  .select('id, status, sender:profiles!sender_id(username), conversations!inner(is_group)')
  .eq('conversation_id', conversationId)
  .or(`sender_id.eq.${a.id},status.eq.read`)
  .order('created_at', { ascending: false, nullsFirst: false })
  .limit(10);
check('read with filters and embeds', !read.error && read.data.length === 1 && read.data[0].sender.username &&
  read.data[0].conversations.is_group === false, read.error ?? read.data);
const maybe = await b.client.from('profiles').select('id').eq('username', 'nobody-here').maybeSingle();
check('maybe single', !maybe.error && maybe.data === null, maybe.error);
const counted = await b.client.from('messages').select('id', { count: 'exact', head: false }).eq('conversation_id', conversationId);
check('exact count', counted.count === 1, counted);
const hidden = await createClient(url, anonKey, options).from('messages').select('id').eq('id', messageId);
check('anonymous read sees nothing', !hidden.error && hidden.data.length === 0 || hidden.error, hidden);
const voidCall = await a.client.rpc('reset_badge_count', { p_count: 2 });
check('void procedure', !voidCall.error, voidCall.error);

const path = `encrypted_image_messages/${a.id}/${messageId}.enc`;
const bytes = new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8]);
const up = await a.client.storage.from('media_files').upload(path, bytes, { contentType: 'application/octet-stream' });
check('upload', !up.error, up.error);
const again = await a.client.storage.from('media_files').upload(path, bytes);
check('duplicate upload refused', again.error, again);
const down = await b.client.storage.from('media_files').download(path);
check('download', !down.error && (await down.data.arrayBuffer()).byteLength === 8, down.error);
const listed = await a.client.storage.from('media_files').list(`encrypted_image_messages/${a.id}`);
check('list', !listed.error && listed.data.some((f) => f.name === `${messageId}.enc`), listed.error ?? listed.data);
const publicUrl = a.client.storage.from('media_files').getPublicUrl(path).data.publicUrl;
const fetched = await fetch(publicUrl);
check('public URL', fetched.status === 200 && (await fetched.arrayBuffer()).byteLength === 8, fetched.status);
const removed = await a.client.storage.from('media_files').remove([path]);
check('remove', !removed.error && removed.data.length === 1, removed.error ?? removed.data);

const out = await a.client.auth.signOut();
check('sign out', !out.error, out.error);
const afterOut = await fetch(`${url}/auth/v1/user`, { headers: { apikey: anonKey, Authorization: `Bearer ${refreshed.data.session.access_token}` } });
check('current user fails after sign out', afterOut.status === 403, afterOut.status);

await a.client.removeAllChannels();
await b.client.removeAllChannels();
console.log(failures === 0 ? 'ALL OK' : `${failures} FAILED`);
process.exit(failures === 0 ? 0 : 1);
