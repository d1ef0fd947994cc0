// The hosted project's device-login function (server/functions/device-login) driven with Node
// against the local stand-in: the same procedures and auth calls it makes on the hosted platform.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHmac } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { createClient } from '@supabase/supabase-js';
import { createDeviceLoginHandler, createRateLimiter, nestingDepth } from '../../functions/device-login/handler.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const envFile = process.env.MARQEN_BACKEND_ENV_FILE ?? path.join(here, '../../../.local/backend.env');
const settings = Object.fromEntries(
  readFileSync(envFile, 'utf8').split('\n').filter((line) => line.includes('='))
    .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]));
const url = settings.MARQEN_BACKEND_URL;
const key = settings.MARQEN_BACKEND_KEY;

// A legacy service role key: an HS256 token of the project's secret.
const base64url = (text) => Buffer.from(text).toString('base64url');
const unsigned = `${base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }))}.${base64url(JSON.stringify({
  iss: 'supabase', role: 'service_role', exp: Math.floor(Date.now() / 1000) + 3600,
}))}`;
const serviceKey = `${unsigned}.${createHmac('sha256', settings.MARQEN_BACKEND_JWT_SECRET).update(unsigned).digest('base64url')}`;

const handlerWith = (extra = {}) => createDeviceLoginHandler({
  url, anonKey: key, serviceKey, createClient, linkBase: 'marqen://device-login', ...extra,
});
const handle = handlerWith();

const newClient = () => createClient(url, key, {
  auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
});
let counter = 0;
async function signedIn() {
  const client = newClient();
  const email = `fn-${Date.now()}-${process.pid}-${counter++}@example.com`;
  const { data, error } = await client.auth.signUp({ email, password: 'secret-fn-1' });
  assert.equal(error, null);
  return { client, email, token: data.session.access_token, id: data.user.id };
}

async function invoke(body, { token, userAgent, handler = handle, raw } = {}) {
  const headers = { 'Content-Type': 'application/json', apikey: key, 'x-forwarded-for': '203.0.113.7' };
  if (token) headers.Authorization = `Bearer ${token}`;
  if (userAgent) headers['User-Agent'] = userAgent;
  const response = await handler(new Request('http://functions.local/device-login', {
    method: 'POST', headers, body: raw ?? JSON.stringify(body),
  }));
  return { status: response.status, body: await response.json() };
}

test('a request approved on the phone hands out one sign-in, once', async () => {
  const phone = await signedIn();
  const created = await invoke({ action: 'create' }, { userAgent: 'Firefox on Linux' });
  assert.equal(created.status, 200);
  const { id, secret, code, link, expires_at: expiresAt } = created.body;
  assert.match(code, /^[0-9]{6}$/);
  assert.equal(link, `marqen://device-login?challenge=${id}`);
  assert.ok(Date.parse(expiresAt) > Date.now());

  assert.equal((await invoke({ action: 'poll', id, secret })).body.status, 'pending');
  const inspected = await invoke({ action: 'inspect', id }, { token: phone.token });
  assert.equal(inspected.status, 200);
  assert.deepEqual(inspected.body, { email: phone.email, code, browser: 'Firefox on Linux' });
  assert.equal((await invoke({ action: 'approve', id, code }, { token: phone.token })).status, 200);

  const polled = await invoke({ action: 'poll', id, secret });
  assert.equal(polled.body.status, 'approved');
  const again = await invoke({ action: 'poll', id, secret });
  assert.notEqual(again.body.status, 'approved');
  assert.equal(again.body.token_hash, undefined);

  const device = newClient();
  const verified = await device.auth.verifyOtp({ type: 'magiclink', token_hash: polled.body.token_hash });
  assert.equal(verified.error, null);
  assert.equal(verified.data.user.id, phone.id);
  const reused = await newClient().auth.verifyOtp({ type: 'magiclink', token_hash: polled.body.token_hash });
  assert.equal(reused.error?.code, 'otp_expired');
});

test('refusals keep the request pending', async () => {
  const phone = await signedIn();
  const ended = await signedIn();
  await ended.client.auth.signOut({ scope: 'local' });
  const cases = [
    ['inspect without a session', (r) => invoke({ action: 'inspect', id: r.id }), 401],
    ['inspect with the publishable key as token', (r) => invoke({ action: 'inspect', id: r.id }, { token: key }), 401],
    ['inspect after signing out', (r) => invoke({ action: 'inspect', id: r.id }, { token: ended.token }), 401],
    ['approve with a wrong code', (r) => invoke({ action: 'approve', id: r.id, code: r.code === '000000' ? '000001' : '000000' },
      { token: phone.token }), 403],
    ['approve without a code', (r) => invoke({ action: 'approve', id: r.id }, { token: phone.token }), 400],
    ['poll with a wrong secret', (r) => invoke({ action: 'poll', id: r.id, secret: '0'.repeat(64) }), 404],
    ['poll without a secret', (r) => invoke({ action: 'poll', id: r.id }), 400],
    ['inspect an id that is no id', () => invoke({ action: 'inspect', id: 'x' }, { token: phone.token }), 404],
    ['unknown action', () => invoke({ action: 'steal' }), 400],
    ['body that is no object', () => invoke(null, { raw: '[1]' }), 400],
    ['body that is no JSON', () => invoke(null, { raw: '{"action":' }), 400],
    ['deeply nested body', () => invoke(null, { raw: `{"action":"create","x":${'['.repeat(100000)}${']'.repeat(100000)}}` }), 400],
  ];
  for (const [name, attempt, status] of cases) {
    const request = (await invoke({ action: 'create' })).body;
    const reply = await attempt(request);
    assert.equal(reply.status, status, name);
    assert.equal(reply.body.token_hash, undefined, name);
    assert.equal((await invoke({ action: 'poll', id: request.id, secret: request.secret })).body.status, 'pending', name);
  }
});

test('link requests are limited per client address', async () => {
  const limited = handlerWith({ createLimit: 2 });
  assert.equal((await invoke({ action: 'create' }, { handler: limited })).status, 200);
  assert.equal((await invoke({ action: 'create' }, { handler: limited })).status, 200);
  const third = await invoke({ action: 'create' }, { handler: limited });
  assert.equal(third.status, 429);
  assert.equal(third.body.error, 'rate_limited');
});

test('the rate limiter and the nesting count', () => {
  let now = 0;
  const allow = createRateLimiter(2, 1000, () => now);
  assert.deepEqual([allow('a'), allow('a'), allow('a'), allow('b')], [true, true, false, true]);
  now = 1000;
  assert.equal(allow('a'), true);
  const depths = [['{}', 1], ['{"a":[[1]]}', 3], ['"[[[["', 0], ['{"a":"\\"[["}', 1], ['', 0]];
  for (const [text, depth] of depths) assert.equal(nestingDepth(text), depth, text);
});
