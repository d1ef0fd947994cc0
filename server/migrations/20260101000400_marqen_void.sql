-- Corrections without deleting. A posted invoice may change exactly once, "posted" → "voided", and only in the
-- commit that also brings its reversal entry (the invoice as source, its customer, at most its net amount). A
-- voided invoice never changes again. Everything else of the rule stays: stored money rows come back unchanged.

-- The reversal that lets `invoice` become voided: new in `incoming`, not in `stored`.
create or replace function public.marqen_v2_brings_reversal(stored jsonb, incoming jsonb, invoice jsonb)
returns boolean
language sql immutable
set search_path = ''
as $$
  select exists (
    select 1
      from jsonb_array_elements(case when jsonb_typeof(incoming -> 'ledger_entries') = 'array'
                                     then incoming -> 'ledger_entries' else '[]'::jsonb end) e
     where e ->> 'event_type' = 'reversal'
       and e -> 'source_id' = invoice -> 'id'
       and e -> 'customer_id' = invoice -> 'customer_id'
       and jsonb_typeof(e -> 'amount_minor') = 'number'
       and jsonb_typeof(invoice -> 'total_minor') = 'number'
       and (e ->> 'amount_minor')::numeric >= 0
       and (e ->> 'amount_minor')::numeric
           <= (invoice ->> 'total_minor')::numeric
              - case when jsonb_typeof(invoice -> 'discount_minor') = 'number'
                     then (invoice ->> 'discount_minor')::numeric else 0 end
       and not exists (
         select 1
           from jsonb_array_elements(case when jsonb_typeof(stored -> 'ledger_entries') = 'array'
                                          then stored -> 'ledger_entries' else '[]'::jsonb end) s
          where s = e))
$$;

-- Gives the name of the first stored financial record the payload drops or changes, or null.
-- Keys are unique on both sides, so "every stored row comes back unchanged" is a set difference.
-- A posted or voided invoice is never edited by the program: only its version and update time may move,
-- besides the one void of a posted invoice that comes with its reversal.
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
     and exists (
       select 1
         from jsonb_array_elements(old_rows) o
        where o ->> 'status' in ('posted', 'voided')
          and not exists (
            select 1
              from jsonb_array_elements(new_rows) n
             where n -> 'id' = o -> 'id'
               and ((n - 'version' - 'updated_at') = (o - 'version' - 'updated_at')
                    or (o ->> 'status' = 'posted'
                        and n ->> 'status' = 'voided'
                        and (n - 'version' - 'updated_at' - 'status') = (o - 'version' - 'updated_at' - 'status')
                        and public.marqen_v2_brings_reversal(stored, incoming, o))))) then
    return 'invoices';
  end if;
  return null;
end;
$$;

alter function public.marqen_v2_brings_reversal(jsonb, jsonb, jsonb) owner to marqen_owner;
alter function public.marqen_v2_changed_table(jsonb, jsonb) owner to marqen_owner;
revoke all on function public.marqen_v2_brings_reversal(jsonb, jsonb, jsonb), public.marqen_v2_changed_table(jsonb, jsonb)
  from public, anon, authenticated;
