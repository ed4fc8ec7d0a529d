// Records the join frame the official JavaScript client sends for the
// program's message channel (INSERT and UPDATE on public.messages), through a
// WebSocket server on loopback that answers nothing. Regenerate with:
//   node tests/backend/client/goldens/record_join.mjs > tests/backend/client/goldens/realtime_join.json
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../js/package.json', import.meta.url));
const { createClient } = require('@supabase/supabase-js');
const { WebSocketServer } = require('ws');

const server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
await new Promise((resolve) => server.on('listening', resolve));
const joined = new Promise((resolve) => {
  server.on('connection', (socket, request) => {
    socket.on('message', (data) => {
      const frame = JSON.parse(data.toString());
      if (frame.event === 'phx_join') resolve({ url: request.url, frame });
    });
  });
});

const client = createClient(`http://127.0.0.1:${server.address().port}`, 'anon-key', {
  auth: { persistSession: false, autoRefreshToken: false },
});
client.channel('messages_u1')
  .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'messages' }, () => {})
  .on('postgres_changes', { event: 'UPDATE', schema: 'public', table: 'messages' }, () => {})
  .subscribe();
const { url, frame } = await joined;
const query = new URL(url, 'http://x').searchParams;
process.stdout.write(JSON.stringify({ path: new URL(url, 'http://x').pathname, query: [...query.entries()], frame }, null, 2) + '\n');
await client.removeAllChannels();
server.close();
process.exit(0);
