-- Per-user cloud ledger, daily backups, registrations and administrators, with the remote procedures
-- the program calls. Written to apply unchanged to a hosted project and to be applied again safely.

-- One row per user: the latest agreed snapshot and its revision. Written only by marqen_v2_commit.
create table if not exists public.marqen_v2_cloud (
  user_id uuid primary key references auth.users (id) on delete cascade,
  revision bigint not null check (revision > 0),
  data jsonb not null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

-- One backup per user, device and day. Written only by marqen_v2_upload_backup.
create table if not exists public.marqen_v2_backups (
  user_id uuid not null references auth.users (id) on delete cascade,
  device text not null check (length(device) between 1 and 100),
  backup_day date not null,
  data jsonb not null,
  size_bytes integer not null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  primary key (user_id, device, backup_day)
);

create table if not exists public.marqen_registrations (
  user_id uuid primary key references auth.users (id) on delete cascade,
  business text not null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

-- Administrators are listed here by SQL only (e.g. from the dashboard's SQL editor).
create table if not exists public.marqen_admins (
  user_id uuid primary key references auth.users (id) on delete cascade,
  created_at timestamptz not null default now()
);

alter table public.marqen_v2_cloud enable row level security;
alter table public.marqen_v2_backups enable row level security;
alter table public.marqen_registrations enable row level security;
alter table public.marqen_admins enable row level security;

-- Hosted projects grant everything on new tables to the API roles by default; take it back and
-- hand out reads of one's own rows only.
revoke all on table public.marqen_v2_cloud, public.marqen_v2_backups,
  public.marqen_registrations, public.marqen_admins from public, anon, authenticated;
grant select on table public.marqen_v2_cloud, public.marqen_v2_backups to authenticated;

drop policy if exists "own cloud row: select" on public.marqen_v2_cloud;
create policy "own cloud row: select" on public.marqen_v2_cloud for select to authenticated
  using ((select auth.uid()) = user_id);

drop policy if exists "own backups: select" on public.marqen_v2_backups;
create policy "own backups: select" on public.marqen_v2_backups for select to authenticated
  using ((select auth.uid()) = user_id);

-- Refuses unless the caller is signed in as the expected user.
create or replace function public.marqen_check_caller(expected_user uuid)
returns uuid
language plpgsql stable
set search_path = ''
as $$
declare
  caller uuid := auth.uid();
begin
  if caller is null then
    raise exception 'AUTH_REQUIRED: sign in first' using errcode = '42501';
  end if;
  if expected_user is null or caller <> expected_user then
    raise exception 'USER_MISMATCH: the session belongs to another user' using errcode = '42501';
  end if;
  return caller;
end;
$$;

-- The size is measured on the JSON text as sent, which is what the program measures too.
create or replace function public.marqen_check_payload(payload json)
returns jsonb
language plpgsql immutable
set search_path = ''
as $$
declare
  size bigint;
  document jsonb;
begin
  if payload is null then
    raise exception 'INVALID_PAYLOAD: payload missing';
  end if;
  size := octet_length(payload::text);
  if size > 10485760 then
    raise exception 'TOO_LARGE: payload of % bytes exceeds 10485760 bytes', size;
  end if;
  document := payload::jsonb;
  if jsonb_typeof(document) <> 'object' then
    raise exception 'INVALID_PAYLOAD: payload must be a JSON object';
  end if;
  return document;
end;
$$;

-- Rows of a snapshot table keyed by their row key; a table that is not an array of objects is refused.
create or replace function public.marqen_snapshot_rows(snapshot jsonb, table_name text, row_key text)
returns table (k text, r jsonb)
language plpgsql immutable
set search_path = ''
as $$
declare
  items jsonb := snapshot -> table_name;
begin
  if items is null or items = 'null'::jsonb then
    return;
  end if;
  if jsonb_typeof(items) <> 'array'
     or exists (select 1 from jsonb_array_elements(items) e where jsonb_typeof(e) <> 'object') then
    raise exception 'INVALID_PAYLOAD: "%" must be an array of objects', table_name;
  end if;
  return query select e ->> row_key, e from jsonb_array_elements(items) e;
end;
$$;

-- Gives the name of the first stored financial record the payload drops or changes, or null.
create or replace function public.marqen_v2_changed_record(stored jsonb, incoming jsonb)
returns text
language plpgsql immutable
set search_path = ''
as $$
declare
  t record;
  offending text;
begin
  for t in select * from (values ('ledger_entries', 'id'), ('payments', 'id'),
                                 ('invoice_items', 'id'), ('invoice_terms', 'invoice_id')) v(name, key)
  loop
    -- Every stored row must come back, byte for byte, and no other row may claim its key.
    select s.k into offending
    from public.marqen_snapshot_rows(stored, t.name, t.key) s
    left join public.marqen_snapshot_rows(incoming, t.name, t.key) p on p.k = s.k
    group by s.k, s.r
    having count(p.r) = 0 or bool_or(p.r <> s.r)
    limit 1;
    if found then
      return t.name || ' ' || coalesce(offending, '(no key)');
    end if;
  end loop;

  -- A posted invoice keeps its customer, amounts, date and status.
  select s.k into offending
  from (select k, r from public.marqen_snapshot_rows(stored, 'invoices', 'id') where r ->> 'status' = 'posted') s
  left join public.marqen_snapshot_rows(incoming, 'invoices', 'id') p on p.k = s.k
  group by s.k, s.r
  having count(p.r) = 0
      or bool_or(jsonb_build_array(p.r -> 'customer_id', p.r -> 'total_minor', p.r -> 'discount_minor',
                                   p.r -> 'invoice_date', p.r -> 'status')
                 <> jsonb_build_array(s.r -> 'customer_id', s.r -> 'total_minor', s.r -> 'discount_minor',
                                      s.r -> 'invoice_date', s.r -> 'status'))
  limit 1;
  if found then
    return 'invoices ' || coalesce(offending, '(no key)');
  end if;
  return null;
end;
$$;

create or replace function public.marqen_v2_commit(expected_user uuid, expected_revision bigint, payload json)
returns bigint
language plpgsql volatile
security definer
set search_path = ''
as $$
declare
  caller uuid := public.marqen_check_caller(expected_user);
  document jsonb := public.marqen_check_payload(payload);
  stored public.marqen_v2_cloud%rowtype;
  changed text;
begin
  if document -> 'schema_version' is distinct from '3'::jsonb then
    raise exception 'INVALID_PAYLOAD: schema_version must be 3';
  end if;
  perform 1 from public.marqen_snapshot_rows(document, 'customers', 'id');
  perform 1 from public.marqen_snapshot_rows(document, 'invoices', 'id');

  if expected_revision is null or expected_revision < 0 then
    raise exception 'REVISION_CONFLICT: expected revision missing or negative';
  end if;

  select * into stored from public.marqen_v2_cloud where user_id = caller for update;
  if not found then
    if expected_revision <> 0 then
      raise exception 'REVISION_CONFLICT: stored revision is 0, expected %', expected_revision;
    end if;
    insert into public.marqen_v2_cloud (user_id, revision, data)
    values (caller, 1, document)
    on conflict (user_id) do nothing;
    if not found then
      raise exception 'REVISION_CONFLICT: another device committed first';
    end if;
    return 1;
  end if;

  if stored.revision <> expected_revision then
    raise exception 'REVISION_CONFLICT: stored revision is %, expected %', stored.revision, expected_revision;
  end if;
  if jsonb_typeof(stored.data) <> 'object' or stored.data -> 'schema_version' is distinct from '3'::jsonb then
    raise exception 'LEGACY_LAYOUT: the stored copy is in an older layout; import it first';
  end if;
  changed := public.marqen_v2_changed_record(stored.data, document);
  if changed is not null then
    raise exception 'IMMUTABLE: % would be dropped or changed', changed;
  end if;

  update public.marqen_v2_cloud
     set revision = stored.revision + 1, data = document, updated_at = now()
   where user_id = caller;
  return stored.revision + 1;
end;
$$;

-- Retention: per user and device the 30 most recent backup days are kept; older ones are deleted
-- whenever a new backup is stored.
create or replace function public.marqen_v2_upload_backup(expected_user uuid, device text, backup_day text, payload json)
returns void
language plpgsql volatile
security definer
set search_path = ''
as $$
declare
  caller uuid := public.marqen_check_caller(expected_user);
  document jsonb := public.marqen_check_payload(payload);
  day date;
begin
  if device is null or length(device) not between 1 and 100 then
    raise exception 'INVALID_DEVICE: device must be 1 to 100 characters';
  end if;
  if backup_day is null or backup_day !~ '^\d{4}-\d{2}-\d{2}$' then
    raise exception 'INVALID_BACKUP_DAY: expected YYYY-MM-DD';
  end if;
  begin
    day := to_date(backup_day, 'YYYY-MM-DD');
  exception when others then
    raise exception 'INVALID_BACKUP_DAY: expected YYYY-MM-DD';
  end;
  if to_char(day, 'YYYY-MM-DD') <> backup_day then
    raise exception 'INVALID_BACKUP_DAY: expected YYYY-MM-DD';
  end if;

  insert into public.marqen_v2_backups as b (user_id, device, backup_day, data, size_bytes)
  values (caller, device, day, document, octet_length(payload::text))
  on conflict on constraint marqen_v2_backups_pkey
  do update set data = excluded.data, size_bytes = excluded.size_bytes, updated_at = now();

  delete from public.marqen_v2_backups b
   where b.user_id = caller and b.device = marqen_v2_upload_backup.device
     and b.backup_day < (select min(d) from (select k.backup_day d from public.marqen_v2_backups k
                                             where k.user_id = caller and k.device = marqen_v2_upload_backup.device
                                             order by k.backup_day desc limit 30) newest);
end;
$$;

create or replace function public.marqen_register(business text)
returns void
language plpgsql volatile
security definer
set search_path = ''
as $$
declare
  caller uuid := auth.uid();
  name text := btrim(business);
begin
  if caller is null then
    raise exception 'AUTH_REQUIRED: sign in first' using errcode = '42501';
  end if;
  if name is null or length(name) not between 1 and 200 then
    raise exception 'INVALID_BUSINESS: business name must be 1 to 200 characters';
  end if;
  insert into public.marqen_registrations (user_id, business) values (caller, name)
  on conflict (user_id) do update set business = excluded.business, updated_at = now()
  where public.marqen_registrations.business is distinct from excluded.business;
end;
$$;

create or replace function public.marqen_is_admin()
returns boolean
language sql stable
security definer
set search_path = ''
as $$
  select auth.uid() is not null
     and exists (select 1 from public.marqen_admins a where a.user_id = auth.uid());
$$;

revoke all on function public.marqen_check_caller(uuid), public.marqen_check_payload(json),
  public.marqen_snapshot_rows(jsonb, text, text), public.marqen_v2_changed_record(jsonb, jsonb),
  public.marqen_v2_commit(uuid, bigint, json), public.marqen_v2_upload_backup(uuid, text, text, json),
  public.marqen_register(text), public.marqen_is_admin()
  from public, anon, authenticated;
grant execute on function public.marqen_v2_commit(uuid, bigint, json),
  public.marqen_v2_upload_backup(uuid, text, text, json),
  public.marqen_register(text), public.marqen_is_admin()
  to authenticated;
grant execute on function public.marqen_is_admin() to anon;
