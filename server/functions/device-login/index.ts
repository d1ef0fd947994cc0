// Entry of the device-login function on the hosted platform's Deno runtime. The logic lives in
// handler.mjs (plain JavaScript with type notes) so that it is tested with Node against the stand-in.
// Deploy without the platform's JWT check (see server/README.md): creating and polling come from a
// device that is not signed in, and inspect/approve check the caller's session themselves.
import { createClient } from 'npm:@supabase/supabase-js@2';
import { createDeviceLoginHandler } from './handler.mjs';

function setting(...names: string[]): string {
  for (const name of names) {
    const value = Deno.env.get(name);
    if (value) return value;
  }
  throw new Error(`device-login: missing setting ${names.join(' or ')}`);
}

const handle = createDeviceLoginHandler({
  url: setting('SUPABASE_URL'),
  anonKey: setting('SUPABASE_ANON_KEY', 'SUPABASE_PUBLISHABLE_KEY'),
  serviceKey: setting('SUPABASE_SERVICE_ROLE_KEY', 'SUPABASE_SECRET_KEY'),
  linkBase: Deno.env.get('MARQEN_DEVICE_LINK_BASE') ?? 'marqen://device-login',
  createClient,
});

Deno.serve(handle);
