-- Hardening of the procedures: a dedicated owner role instead of the migrating (possibly super) user,
-- whole posted invoices and well-formed row keys in commits, backups bounded by server time and per
-- user, expired device links dropped at once. Limits come from settings the API sets per request
-- ("marqen.*"); without them the defaults below apply, which is what a hosted project gets.

do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'marqen_owner') then
    create role marqen_owner nologin noinherit;
  end if;
end
$$;
-- Needed to hand objects over to the role (hosted projects migrate as a non-superuser).
grant marqen_owner to current_user;
grant usage, create on schema public to marqen_owner;

-- Owners bypass row-level security; nothing else about the tables changes.
alter table public.marqen_v2_cloud owner to marqen_owner;
alter table public.marqen_v2_backups owner to marqen_owner;
alter table public.marqen_registrations owner to marqen_owner;
alter table public.marqen_admins owner to marqen_owner;
alter table public.marqen_device_links owner to marqen_owner;

-- The procedures read the caller from the request's claims themselves, so that the owner role needs
-- no rights on the platform's auth schema.
create or replace function public.marqen_request_claims()
returns jsonb
language sql stable
set search_path = ''
as $$
  select coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb
$$;

create or replace function public.marqen_caller()
returns uuid
language plpgsql stable
set search_path = ''
as $$
declare
  claims jsonb := public.marqen_request_claims();
begin
  if claims ->> 'role' is distinct from 'authenticated' or jsonb_typeof(claims -> 'sub') is distinct from 'string' then
    return null;
  end if;
  return (claims ->> 'sub')::uuid;
exception when invalid_text_representation then
  return null;
end;
$$;

-- A positive integer setting of the request, or the default.
create or replace function public.marqen_setting(name text, fallback bigint)
returns bigint
language plpgsql stable
set search_path = ''
as $$
declare
  value text := current_setting('marqen.' || name, true);
begin
  if value is null or value !~ '^[0-9]{1,15}$' or value::bigint <= 0 then
    return fallback;
  end if;
  return value::bigint;
end;
$$;

create or replace function public.marqen_check_caller(expected_user uuid)
returns uuid
language plpgsql stable
set search_path = ''
as $$
declare
  caller uuid := public.marqen_caller();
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

-- Refuses a table whose rows are not objects with a unique, non-empty text key: every client refuses
-- such a snapshot, so storing one would stop sync for the whole account.
create or replace function public.marqen_v2_check_keys(document jsonb)
returns void
language plpgsql immutable
set search_path = ''
as $$
declare
  t record;
  items jsonb;
  bad text;
begin
  for t in select * from (values ('customers', 'id'), ('product_categories', 'id'), ('catalog_products', 'id'),
                                 ('invoices', 'id'), ('invoice_items', 'id'), ('payments', 'id'),
                                 ('invoice_terms', 'invoice_id'), ('ledger_entries', 'id')) v(name, key)
  loop
    items := document -> t.name;
    if items is null or items = 'null'::jsonb then
      continue;
    end if;
    if jsonb_typeof(items) <> 'array' then
      raise exception 'INVALID_PAYLOAD: "%" must be an array of objects', t.name;
    end if;
    select case
             when bool_or(jsonb_typeof(e) <> 'object') then 'object'
             when bool_or(jsonb_typeof(e -> t.key) is distinct from 'string' or e ->> t.key = '') then 'key'
             when count(distinct e ->> t.key) <> count(*) then 'repeat'
           end
      into bad
      from jsonb_array_elements(items) e;
    if bad = 'object' then
      raise exception 'INVALID_PAYLOAD: "%" must be an array of objects', t.name;
    elsif bad = 'key' then
      raise exception 'INVALID_KEY: a row of "%" lacks a text "%"', t.name, t.key;
    elsif bad = 'repeat' then
      raise exception 'INVALID_KEY: "%" repeats a "%"', t.name, t.key;
    end if;
  end loop;
end;
$$;

-- Gives the name of the first stored financial record the payload drops or changes, or null.
-- Keys are unique on both sides, so "every stored row comes back unchanged" is a set difference.
-- A posted invoice is never edited by the program: only its version and update time may move.
create or replace function public.marqen_v2_changed_table(stored jsonb, incoming jsonb)
returns text
language plpgsql immutable
set search_path = ''
as $$
declare
  t text;
  old_rows jsonb;
  new_rows jsonb;
begin
  foreach t in array array['ledger_entries', 'payments', 'invoice_items', 'invoice_terms'] loop
    old_rows := coalesce(stored -> t, '[]');
    new_rows := coalesce(incoming -> t, '[]');
    if jsonb_typeof(old_rows) = 'array' and jsonb_typeof(new_rows) = 'array' and old_rows <> new_rows
       and exists (select e from jsonb_array_elements(old_rows) e
                   except
                   select e from jsonb_array_elements(new_rows) e) then
      return t;
    end if;
  end loop;
  old_rows := coalesce(stored -> 'invoices', '[]');
  new_rows := coalesce(incoming -> 'invoices', '[]');
  if jsonb_typeof(old_rows) = 'array' and jsonb_typeof(new_rows) = 'array' and old_rows <> new_rows
     and exists (select e - 'version' - 'updated_at' from jsonb_array_elements(old_rows) e
                 where e ->> 'status' = 'posted'
                 except
                 select e - 'version' - 'updated_at' from jsonb_array_elements(new_rows) e) then
    return 'invoices';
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
  perform public.marqen_v2_check_keys(document);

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
  changed := public.marqen_v2_changed_table(stored.data, document);
  if changed is not null then
    raise exception 'IMMUTABLE: a stored row of % would be dropped or changed', changed;
  end if;

  update public.marqen_v2_cloud
     set revision = stored.revision + 1, data = document, updated_at = now()
   where user_id = caller;
  return stored.revision + 1;
end;
$$;

-- The backup day must be the server's day give or take one (time zones), so a session cannot date
-- backups into the future and push real ones out. Retention goes by the server's calendar: days
-- older than the retention window are deleted. Per user, the number of devices and the stored
-- bytes are capped.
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
  today date := (now() at time zone 'UTC')::date;
  keep_days bigint := public.marqen_setting('backup_retention_days', 30);
  max_devices bigint := public.marqen_setting('backup_max_devices', 10);
  max_bytes bigint := public.marqen_setting('backup_max_bytes', 1073741824);
  size bigint := octet_length(payload::text);
  used bigint;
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
  if day not between today - 1 and today + 1 then
    raise exception 'INVALID_BACKUP_DAY: % is not within a day of the server date %', backup_day, today;
  end if;

  -- One upload per user at a time, so that the caps below hold.
  perform pg_advisory_xact_lock(hashtextextended('marqen_v2_upload_backup:' || caller::text, 0));

  delete from public.marqen_v2_backups b
   where b.user_id = caller and b.backup_day < today - (keep_days - 1)::int;

  if not exists (select 1 from public.marqen_v2_backups b
                  where b.user_id = caller and b.device = marqen_v2_upload_backup.device)
     and (select count(distinct b.device) from public.marqen_v2_backups b where b.user_id = caller) >= max_devices then
    raise exception 'BACKUP_QUOTA: at most % devices keep backups', max_devices;
  end if;
  select coalesce(sum(b.size_bytes), 0) into used
    from public.marqen_v2_backups b
   where b.user_id = caller and not (b.device = marqen_v2_upload_backup.device and b.backup_day = day);
  if used + size > max_bytes then
    raise exception 'BACKUP_QUOTA: backups would take % bytes, at most % are kept', used + size, max_bytes;
  end if;

  insert into public.marqen_v2_backups as b (user_id, device, backup_day, data, size_bytes)
  values (caller, device, day, document, size)
  on conflict on constraint marqen_v2_backups_pkey
  do update set data = excluded.data, size_bytes = excluded.size_bytes, updated_at = now();
end;
$$;

create or replace function public.marqen_register(business text)
returns void
language plpgsql volatile
security definer
set search_path = ''
as $$
declare
  caller uuid := public.marqen_caller();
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
  select public.marqen_caller() is not null
     and exists (select 1 from public.marqen_admins a where a.user_id = public.marqen_caller());
$$;

-- Random values from the core generator (pg_strong_random), so that no extension is needed.
create or replace function public.marqen_device_link_create(browser text)
returns jsonb
language plpgsql volatile
security definer
set search_path = ''
as $$
declare
  secret text := replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', '');
  code text := lpad((('x' || substr(replace(gen_random_uuid()::text, '-', ''), 1, 8))::bit(32)::bigint % 1000000)::text,
                    6, '0');
  lifetime bigint := public.marqen_setting('device_link_lifetime_seconds', 600);
  grace bigint := public.marqen_setting('device_link_grace_seconds', 60);
  link public.marqen_device_links%rowtype;
begin
  delete from public.marqen_device_links where expires_at < now() - make_interval(secs => grace);
  insert into public.marqen_device_links (secret_digest, code, browser, expires_at)
  values (sha256(convert_to(secret, 'UTF8')), code, left(coalesce(browser, ''), 300),
          now() + make_interval(secs => lifetime))
  returning * into link;
  return jsonb_build_object('id', link.id, 'secret', secret, 'code', link.code, 'expires_at', link.expires_at);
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
  if public.marqen_caller() is null then
    raise exception 'AUTH_REQUIRED: sign in first' using errcode = '42501';
  end if;
  select * into link from public.marqen_device_links where id = link_id;
  if not found or link.expires_at <= now() or link.approved_by is not null then
    raise exception 'LINK_NOT_FOUND: no pending request with this id';
  end if;
  return jsonb_build_object('email', public.marqen_request_claims() ->> 'email', 'code', link.code,
                            'browser', link.browser);
end;
$$;

create or replace function public.marqen_device_link_approve(link_id uuid, code text)
returns void
language plpgsql volatile
security definer
set search_path = ''
as $$
declare
  caller uuid := public.marqen_caller();
  link public.marqen_device_links%rowtype;
begin
  if caller is null then
    raise exception 'AUTH_REQUIRED: sign in first' using errcode = '42501';
  end if;
  select * into link from public.marqen_device_links where id = link_id for update;
  if not found or link.expires_at <= now() or link.approved_by is not null then
    raise exception 'LINK_NOT_FOUND: no pending request with this id';
  end if;
  if code is null or link.code <> code then
    raise exception 'LINK_CODE_MISMATCH: the code does not match';
  end if;
  update public.marqen_device_links set approved_by = caller, approved_at = now() where id = link_id;
end;
$$;

drop function if exists public.marqen_v2_changed_record(jsonb, jsonb);
drop function if exists public.marqen_snapshot_rows(jsonb, text, text);

alter function public.marqen_request_claims() owner to marqen_owner;
alter function public.marqen_caller() owner to marqen_owner;
alter function public.marqen_setting(text, bigint) owner to marqen_owner;
alter function public.marqen_check_caller(uuid) owner to marqen_owner;
alter function public.marqen_check_payload(json) owner to marqen_owner;
alter function public.marqen_v2_check_keys(jsonb) owner to marqen_owner;
alter function public.marqen_v2_changed_table(jsonb, jsonb) owner to marqen_owner;
alter function public.marqen_v2_commit(uuid, bigint, json) owner to marqen_owner;
alter function public.marqen_v2_upload_backup(uuid, text, text, json) owner to marqen_owner;
alter function public.marqen_register(text) owner to marqen_owner;
alter function public.marqen_is_admin() owner to marqen_owner;
alter function public.marqen_device_link_create(text) owner to marqen_owner;
alter function public.marqen_device_link_poll(uuid, text) owner to marqen_owner;
alter function public.marqen_device_link_inspect(uuid) owner to marqen_owner;
alter function public.marqen_device_link_approve(uuid, text) owner to marqen_owner;

revoke all on function public.marqen_request_claims(), public.marqen_caller(), public.marqen_setting(text, bigint),
  public.marqen_check_caller(uuid), public.marqen_check_payload(json), public.marqen_v2_check_keys(jsonb),
  public.marqen_v2_changed_table(jsonb, jsonb), public.marqen_v2_commit(uuid, bigint, json),
  public.marqen_v2_upload_backup(uuid, text, text, json), public.marqen_register(text), public.marqen_is_admin(),
  public.marqen_device_link_create(text), public.marqen_device_link_poll(uuid, text),
  public.marqen_device_link_inspect(uuid), public.marqen_device_link_approve(uuid, text)
  from public, anon, authenticated;
grant execute on function public.marqen_v2_commit(uuid, bigint, json),
  public.marqen_v2_upload_backup(uuid, text, text, json),
  public.marqen_register(text), public.marqen_is_admin(),
  public.marqen_device_link_inspect(uuid), public.marqen_device_link_approve(uuid, text)
  to authenticated;
grant execute on function public.marqen_is_admin() to anon;
grant execute on function public.marqen_device_link_create(text), public.marqen_device_link_poll(uuid, text)
  to service_role;
