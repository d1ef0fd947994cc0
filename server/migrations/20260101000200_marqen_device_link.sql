-- Device-link sign-in: a device that is not signed in asks for a request, a signed-in phone inspects
-- and approves it with the 6-digit code, and the asking device collects a one-time sign-in once.
-- The request's secret is kept only as a SHA-256 digest; requests live 10 minutes.

create table if not exists public.marqen_device_links (
  id uuid primary key default gen_random_uuid(),
  secret_digest bytea not null,
  code text not null check (code ~ '^[0-9]{6}$'),
  browser text not null default '',
  created_at timestamptz not null default now(),
  expires_at timestamptz not null,
  approved_by uuid references auth.users (id) on delete cascade,
  approved_at timestamptz,
  token_issued_at timestamptz
);
create index if not exists marqen_device_links_expires_idx on public.marqen_device_links (expires_at);

alter table public.marqen_device_links enable row level security;
revoke all on table public.marqen_device_links from public, anon, authenticated;

-- Called by the server function with the service role; gives the only copy of the secret.
create or replace function public.marqen_device_link_create(browser text)
returns jsonb
language plpgsql volatile
security definer
set search_path = ''
as $$
declare
  secret text := encode(extensions.gen_random_bytes(32), 'hex');
  code text := lpad(((('x' || encode(extensions.gen_random_bytes(4), 'hex'))::bit(32)::bigint) % 1000000)::text, 6, '0');
  link public.marqen_device_links%rowtype;
begin
  delete from public.marqen_device_links where expires_at < now() - interval '1 day';
  insert into public.marqen_device_links (secret_digest, code, browser, expires_at)
  values (sha256(convert_to(secret, 'UTF8')), code, left(coalesce(browser, ''), 300), now() + interval '10 minutes')
  returning * into link;
  return jsonb_build_object('id', link.id, 'secret', secret, 'code', link.code, 'expires_at', link.expires_at);
end;
$$;

-- Called by the server function with the service role. "approved" carries the approving user only
-- the first time; later polls see "consumed".
create or replace function public.marqen_device_link_poll(link_id uuid, secret text)
returns jsonb
language plpgsql volatile
security definer
set search_path = ''
as $$
declare
  link public.marqen_device_links%rowtype;
begin
  select * into link from public.marqen_device_links where id = link_id for update;
  if not found or secret is null
     or link.secret_digest <> sha256(convert_to(secret, 'UTF8')) then
    raise exception 'LINK_NOT_FOUND: no such request';
  end if;
  if link.token_issued_at is not null then
    return jsonb_build_object('status', 'consumed');
  end if;
  if link.expires_at <= now() then
    return jsonb_build_object('status', 'expired');
  end if;
  if link.approved_by is null then
    return jsonb_build_object('status', 'pending');
  end if;
  update public.marqen_device_links set token_issued_at = now() where id = link_id;
  return jsonb_build_object('status', 'approved', 'user_id', link.approved_by);
end;
$$;

create or replace function public.marqen_device_link_inspect(link_id uuid)
returns jsonb
language plpgsql stable
security definer
set search_path = ''
as $$
declare
  link public.marqen_device_links%rowtype;
begin
  if auth.uid() is null then
    raise exception 'AUTH_REQUIRED: sign in first' using errcode = '42501';
  end if;
  select * into link from public.marqen_device_links where id = link_id;
  if not found or link.expires_at <= now() or link.approved_by is not null then
    raise exception 'LINK_NOT_FOUND: no pending request with this id';
  end if;
  return jsonb_build_object('email', auth.jwt() ->> 'email', 'code', link.code, 'browser', link.browser);
end;
$$;

create or replace function public.marqen_device_link_approve(link_id uuid, code text)
returns void
language plpgsql volatile
security definer
set search_path = ''
as $$
declare
  link public.marqen_device_links%rowtype;
begin
  if auth.uid() is null then
    raise exception 'AUTH_REQUIRED: sign in first' using errcode = '42501';
  end if;
  select * into link from public.marqen_device_links where id = link_id for update;
  if not found or link.expires_at <= now() or link.approved_by is not null then
    raise exception 'LINK_NOT_FOUND: no pending request with this id';
  end if;
  if code is null or link.code <> code then
    raise exception 'LINK_CODE_MISMATCH: the code does not match';
  end if;
  update public.marqen_device_links set approved_by = auth.uid(), approved_at = now() where id = link_id;
end;
$$;

revoke all on function public.marqen_device_link_create(text), public.marqen_device_link_poll(uuid, text),
  public.marqen_device_link_inspect(uuid), public.marqen_device_link_approve(uuid, text)
  from public, anon, authenticated;
grant execute on function public.marqen_device_link_create(text), public.marqen_device_link_poll(uuid, text)
  to service_role;
grant execute on function public.marqen_device_link_inspect(uuid), public.marqen_device_link_approve(uuid, text)
  to authenticated;
