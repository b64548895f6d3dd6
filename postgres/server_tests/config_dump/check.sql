-- The configuration as the tables hold it, the vorzo indexes, the answers
-- of searches that depend on it, by a sequential scan and through the
-- indexes, and the generated column computed under it.
SET search_path = public, vorzo;
SELECT 'settings: ' || count(*) FROM vorzo_config;
SELECT 'changed: ' || string_agg(cname || ' = ' || cvalue, ', ' ORDER BY cname)
  FROM vorzo_config c WHERE NOT EXISTS (SELECT FROM vorzo_config_defaults d WHERE (d.cname, d.cvalue) = (c.cname, c.cvalue));
SELECT 'deleted: ' || string_agg(cname, ', ' ORDER BY cname)
  FROM vorzo_config_defaults d WHERE NOT EXISTS (SELECT FROM vorzo_config c WHERE c.cname = d.cname);
SELECT 'rule ' || rule_idx || ': ' || tau_beg || ' / ' || tau_end FROM vorzo_tau_config ORDER BY rule_idx;
SELECT 'defaults: ' || (SELECT count(*) FROM vorzo_config_defaults) || ' settings, '
       || (SELECT count(*) FROM vorzo_tau_config_defaults) || ' rules';
SELECT 'vorzo indexes: ' || string_agg(c.relname, ', ' ORDER BY c.relname)
  FROM pg_class c JOIN pg_am a ON a.oid = c.relam WHERE a.amname = 'vorzo';
CREATE TEMP TABLE plans (plan text, seqscan bool);
INSERT INTO plans VALUES ('rows', true), ('index', false);
CREATE FUNCTION pg_temp.ids(tab text, cond text, seqscan bool) RETURNS text LANGUAGE plpgsql AS $$
DECLARE result text;
BEGIN
  PERFORM set_config('enable_seqscan', seqscan::text, true);
  PERFORM set_config('enable_indexscan', (NOT seqscan)::text, true);
  PERFORM set_config('enable_bitmapscan', (NOT seqscan)::text, true);
  EXECUTE 'SELECT string_agg(id::text, '','' ORDER BY id) FROM ' || tab || ' WHERE ' || cond INTO result;
  RETURN coalesce(result, 'none');
END $$;
SELECT tab || ': ' || cond || ' by ' || plan || ': ' || pg_temp.ids(tab, cond, seqscan)
  FROM (VALUES ('b'), ('g')) AS t(tab),
       unnest(ARRAY[$$smi @ ('C', '')::sub$$, $$smi @ ('C=C(O)C', 'TAU R4')::exact$$,
                    $$smi @ ('C=C(O)C', 'TAU R2')::exact$$]) WITH ORDINALITY AS q(cond, n), plans
 ORDER BY tab, n, plan DESC;
SELECT 'generated ' || id || ': ' || coalesce(canon, 'none') FROM g ORDER BY id;
