// The device-login server function of a hosted project, as a plain module so that Node's test
// runner can drive it against the local stand-in; index.ts hands it to the Deno runtime.
//
// Creating and polling a request run with the service role (the caller is not signed in yet);
// inspecting and approving run as the signed-in caller, whose session is checked first. The SQL
// procedures marqen_device_link_* keep the rules: only a digest of the secret is stored, the code
// must match, and an approval is collected once.

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

const CORS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Headers': 'authorization, x-client-info, apikey, content-type',
  'Access-Control-Allow-Methods': 'POST, OPTIONS',
};

/** A refusal answered with its own status. */
class Refusal extends Error {
  /** @param {number} status @param {string} code @param {string} message */
  constructor(status, code, message) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

/** @param {number} status @param {unknown} body */
function answer(status, body) {
  return new Response(JSON.stringify(body), {
    status,
    headers: { ...CORS, 'Content-Type': 'application/json' },
  });
}

/** @param {Record<string, unknown>} body @param {string} name */
function requiredText(body, name) {
  const value = body[name];
  if (typeof value !== 'string' || value === '') {
    throw new Refusal(400, 'invalid_request', `"${name}" is required`);
  }
  return value;
}

/** @param {Record<string, unknown>} body */
function requestId(body) {
  const id = requiredText(body, 'id');
  if (!UUID.test(id)) throw new Refusal(404, 'not_found', 'No such link request');
  return id;
}

/** Maps a procedure's refusal (PostgREST error) onto the function's answers. */
function refusalOf(error) {
  const message = String(error?.message ?? '');
  if (message.startsWith('LINK_NOT_FOUND')) return new Refusal(404, 'not_found', 'No such link request, or it has expired');
  if (message.startsWith('LINK_CODE_MISMATCH')) return new Refusal(403, 'code_mismatch', 'The code does not match');
  if (error?.code === '42501' || message.startsWith('AUTH_REQUIRED')) {
    return new Refusal(401, 'unauthorized', 'Sign in to approve a device');
  }
  return new Refusal(500, 'internal', 'The request could not be completed');
}

/**
 * A fixed-window count of attempts per key, per function instance: a cheap brake on one client
 * creating requests in bulk (the platform's own limits come on top).
 * @param {number} limit @param {number} windowMs @param {() => number} now
 */
export function createRateLimiter(limit, windowMs, now = Date.now) {
  /** @type {Map<string, {start: number, count: number}>} */
  const windows = new Map();
  return (key) => {
    const t = now();
    if (windows.size > 10000) {
      for (const [k, w] of windows) if (t - w.start >= windowMs) windows.delete(k);
    }
    let w = windows.get(key);
    if (!w || t - w.start >= windowMs) {
      w = { start: t, count: 0 };
      windows.set(key, w);
    }
    w.count += 1;
    return w.count <= limit;
  };
}

/** The deepest nesting of arrays and objects in a JSON text, counted without parsing it. */
export function nestingDepth(text) {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (inString) {
      if (c === '\\') i++;
      else if (c === '"') inString = false;
    } else if (c === '"') inString = true;
    else if (c === '{' || c === '[') deepest = Math.max(deepest, ++depth);
    else if (c === '}' || c === ']') depth--;
  }
  return deepest;
}

/**
 * @typedef {object} Options
 * @property {string} url             the project's base URL
 * @property {string} anonKey         the publishable (anon) key
 * @property {string} serviceKey      the service role key (legacy JWT or sb_secret_ key)
 * @property {Function} createClient  supabase-js createClient
 * @property {string} [linkBase]      base of the QR link (default marqen://device-login)
 * @property {number} [createLimit]   link requests per client address and window (default 30)
 * @property {number} [createWindowMs] (default 5 minutes)
 */

/** @param {Options} options @returns {(request: Request) => Promise<Response>} */
export function createDeviceLoginHandler(options) {
  const { url, anonKey, serviceKey, createClient } = options;
  const linkBase = options.linkBase || 'marqen://device-login';
  const allowCreate = createRateLimiter(options.createLimit ?? 30, options.createWindowMs ?? 5 * 60 * 1000);
  const auth = { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false };
  // A legacy service key is a JWT that rides as the bearer beside the publishable key; a new
  // sb_secret_ key is its own API key.
  const admin = serviceKey.startsWith('sb_secret_')
    ? createClient(url, serviceKey, { auth })
    : createClient(url, anonKey, { auth, global: { headers: { Authorization: `Bearer ${serviceKey}` } } });

  /** @param {string} authorization */
  async function signedInClient(authorization) {
    const token = authorization.replace(/^Bearer\s+/i, '');
    if (!token || token === authorization || token === anonKey || token.startsWith('sb_')) {
      throw new Refusal(401, 'unauthorized', 'Sign in to approve a device');
    }
    // Asks the auth service, so that a token of an ended session is refused too.
    const { data, error } = await admin.auth.getUser(token);
    if (error || !data?.user) throw new Refusal(401, 'unauthorized', 'Sign in to approve a device');
    return createClient(url, anonKey, { auth, global: { headers: { Authorization: `Bearer ${token}` } } });
  }

  /** @param {any} client @param {string} name @param {object} args */
  async function call(client, name, args) {
    const { data, error } = await client.rpc(name, args);
    if (error) throw refusalOf(error);
    return data;
  }

  return async function handle(request) {
    if (request.method === 'OPTIONS') return new Response('ok', { headers: CORS });
    try {
      if (request.method !== 'POST') throw new Refusal(405, 'invalid_request', 'Use POST');
      const text = await request.text();
      if (nestingDepth(text) > 8) throw new Refusal(400, 'invalid_request', 'The body is nested too deeply');
      let body;
      try {
        body = text === '' ? {} : JSON.parse(text);
      } catch {
        throw new Refusal(400, 'invalid_request', 'The body must be a JSON object');
      }
      if (body === null || typeof body !== 'object' || Array.isArray(body)) {
        throw new Refusal(400, 'invalid_request', 'The body must be a JSON object');
      }

      switch (body.action) {
        case 'create': {
          const client = (request.headers.get('x-forwarded-for') ?? '').split(',')[0].trim();
          if (!allowCreate(client)) throw new Refusal(429, 'rate_limited', 'Too many link requests; try again later');
          const created = await call(admin, 'marqen_device_link_create', {
            browser: (request.headers.get('user-agent') ?? '').slice(0, 300),
          });
          const separator = linkBase.includes('?') ? '&' : '?';
          return answer(200, {
            id: created.id, secret: created.secret, code: created.code,
            link: `${linkBase}${separator}challenge=${created.id}`, expires_at: created.expires_at,
          });
        }
        case 'poll': {
          const id = requestId(body);
          const secret = requiredText(body, 'secret');
          const polled = await call(admin, 'marqen_device_link_poll', { link_id: id, secret });
          if (polled?.status !== 'approved') return answer(200, { status: polled?.status ?? 'pending' });
          const { data: found, error: lookup } = await admin.auth.admin.getUserById(polled.user_id);
          if (lookup || !found?.user?.email) throw new Refusal(500, 'internal', 'The request could not be completed');
          const { data: link, error } = await admin.auth.admin.generateLink({ type: 'magiclink', email: found.user.email });
          if (error || !link?.properties?.hashed_token) {
            throw new Refusal(500, 'internal', 'The request could not be completed');
          }
          return answer(200, { status: 'approved', token_hash: link.properties.hashed_token });
        }
        case 'inspect':
        case 'approve': {
          const client = await signedInClient(request.headers.get('authorization') ?? '');
          const id = requestId(body);
          if (body.action === 'inspect') {
            return answer(200, await call(client, 'marqen_device_link_inspect', { link_id: id }));
          }
          const code = requiredText(body, 'code');
          await call(client, 'marqen_device_link_approve', { link_id: id, code });
          return answer(200, { approved: true });
        }
        default:
          throw new Refusal(400, 'invalid_request', 'Unknown action');
      }
    } catch (error) {
      const refusal = error instanceof Refusal ? error : new Refusal(500, 'internal', 'The request could not be completed');
      // The request's secret and token hashes are never logged.
      if (refusal.status >= 500) console.error('device-login: internal failure');
      return answer(refusal.status, { error: refusal.code, message: refusal.message });
    }
  };
}
