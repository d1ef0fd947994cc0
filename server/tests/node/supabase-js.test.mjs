// The official JavaScript client of the hosted service against the local stand-in: the calls the
// program makes must be served the way the hosted service serves them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { createClient } from '@supabase/supabase-js';

const here = path.dirname(fileURLToPath(import.meta.url));
const envFile = process.env.MARQEN_BACKEND_ENV_FILE ?? path.join(here, '../../../.local/backend.env');
const settings = Object.fromEntries(
  readFileSync(envFile, 'utf8').split('\n').filter((line) => line.includes('='))
    .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]));
const url = settings.MARQEN_BACKEND_URL;
const key = settings.MARQEN_BACKEND_KEY;

const newClient = () => createClient(url, key, {
  auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false, flowType: 'pkce' },
});
let counter = 0;
const uniqueEmail = (prefix) => `${prefix}-${Date.now()}-${process.pid}-${counter++}@example.com`;

async function signedUp(prefix = 'js') {
  const client = newClient();
  const email = uniqueEmail(prefix);
  const password = 'secret-js-1';
  const { data, error } = await client.auth.signUp({
    email, password, options: { data: { workspace_name: 'متجر' } },
  });
  assert.equal(error, null);
  assert.ok(data.session, 'sign-up without confirmation gives a session');
  return { client, email, password, user: data.user };
}

test('sign-up, sign-out, sign-in and the current user', async () => {
  const { client, email, password, user } = await signedUp();
  assert.equal(user.user_metadata.workspace_name, 'متجر');
  assert.equal(user.email, email);

  const again = await newClient().auth.signUp({ email, password });
  assert.equal(again.error?.code, 'user_already_exists');
  assert.equal(again.error?.status, 422);

  assert.equal((await client.auth.signOut()).error, null);
  const wrong = await client.auth.signInWithPassword({ email, password: 'not-the-password' });
  assert.equal(wrong.error?.code, 'invalid_credentials');
  assert.equal(wrong.data.session, null);

  const signedIn = await client.auth.signInWithPassword({ email, password });
  assert.equal(signedIn.error, null);
  assert.equal(signedIn.data.user.id, user.id);
  const current = await client.auth.getUser();
  assert.equal(current.error, null);
  assert.equal(current.data.user.id, user.id);

  const refreshed = await client.auth.refreshSession();
  assert.equal(refreshed.error, null);
  assert.notEqual(refreshed.data.session.refresh_token, signedIn.data.session.refresh_token);
});

test('table reads, procedures and their refusals', async () => {
  const { client, user } = await signedUp();
  const head = await client.from('marqen_v2_cloud').select('revision').eq('user_id', user.id).maybeSingle();
  assert.equal(head.error, null);
  assert.equal(head.data, null);

  const payload = { schema_version: 3, business_profile: { name: 'متجر' }, customers: [] };
  const commit = await client.rpc('marqen_v2_commit', { expected_user: user.id, expected_revision: 0, payload });
  assert.equal(commit.error, null);
  assert.equal(commit.data, 1);

  const conflict = await client.rpc('marqen_v2_commit', { expected_user: user.id, expected_revision: 0, payload });
  assert.equal(conflict.error?.code, 'P0001');
  assert.match(conflict.error?.message ?? '', /REVISION_CONFLICT/);

  const row = await client.from('marqen_v2_cloud').select('revision,data').eq('user_id', user.id).maybeSingle();
  assert.equal(row.error, null);
  assert.equal(row.data.revision, 1);
  assert.deepEqual(row.data.data, payload);
  const single = await client.from('marqen_v2_cloud').select('revision,data').eq('user_id', user.id).single();
  assert.equal(single.data.revision, 1);

  const backup = await client.rpc('marqen_v2_upload_backup', {
    // The stand-in accepts only backup days within a day of its own date.
    expected_user: user.id, device: 'node', backup_day: new Date().toISOString().slice(0, 10), payload,
  });
  assert.equal(backup.error, null);
  assert.equal((await client.rpc('marqen_register', { business: 'متجر' })).error, null);
  const admin = await client.rpc('marqen_is_admin');
  assert.equal(admin.error, null);
  assert.equal(admin.data, false);
});

test('device link through functions.invoke and verifyOtp', async () => {
  const phone = await signedUp('phone');
  const browser = newClient();

  const created = await browser.functions.invoke('device-login', { body: { action: 'create' } });
  assert.equal(created.error, null);
  const { id, secret, code, link } = created.data;
  assert.match(code, /^\d{6}$/);
  assert.ok(link.includes(`challenge=${id}`));

  const waiting = await browser.functions.invoke('device-login', { body: { action: 'poll', id, secret } });
  assert.equal(waiting.data.status, 'pending');

  const inspected = await phone.client.functions.invoke('device-login', { body: { action: 'inspect', id } });
  assert.equal(inspected.error, null);
  assert.equal(inspected.data.code, code);
  assert.equal(inspected.data.email, phone.email);
  const approved = await phone.client.functions.invoke('device-login', { body: { action: 'approve', id, code } });
  assert.equal(approved.error, null);

  const polled = await browser.functions.invoke('device-login', { body: { action: 'poll', id, secret } });
  assert.equal(polled.data.status, 'approved');
  const verified = await browser.auth.verifyOtp({ type: 'magiclink', token_hash: polled.data.token_hash });
  assert.equal(verified.error, null);
  assert.equal(verified.data.user.id, phone.user.id);
  assert.ok(verified.data.session.access_token);

  const reused = await newClient().auth.verifyOtp({ type: 'magiclink', token_hash: polled.data.token_hash });
  assert.equal(reused.error?.code, 'otp_expired');

  const refused = await browser.functions.invoke('device-login', { body: { action: 'poll', id } });
  assert.ok(refused.error, 'a poll without the secret fails');
});
