-- Row-by-row calls keep their core session and prepared query from row to
-- row: a query or option text that changes between rows is prepared anew,
-- two call sites keep theirs apart, a query that fails to prepare fails
-- every row it meets, and the configuration tables are read again after a
-- change of data in the statement's transaction. The match and conversion
-- functions are PARALLEL SAFE: in parallel workers they read the
-- configuration, match and warn as in the backend.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA match_call_site;
SET search_path = match_call_site, vorzo;

CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'c1ccccc1O'), (2, 'CCCC'), (3, 'OC1=CC=CC=C1'), (4, 'C1CC'), (5, 'CC(=O)O');

-- One call site, the query and options of each row.
SELECT q, o, _sub_internal(q, 'c1ccccc1O', o) FROM (VALUES
  ('c1ccccc1', ''), ('CCCC', ''), ('c1ccccc1', ''), ('O', ''), ('O', 'TAU'),
  ('Oc1ccccc1', 'TAU'), ('Oc1ccccc1', '')) AS v (q, o);
SELECT q, _exact_internal(q, 'CC(O)=CC', 'TAU'), _exact_internal(q, 'CC(O)=CC', '')
  FROM unnest(ARRAY['CCC(C)=O', 'CC(O)=CC', 'CCC(C)=O', 'CCO']) q;
SELECT q, _rsub_internal(q, 'CCO>>CC=O', '') FROM unnest(ARRAY['C>>C=O', 'CC>>', 'C>>C=O']) q;
-- Two call sites in one condition, each with its own query.
SELECT id FROM t WHERE m @ ('c1ccccc1', '')::sub AND m @ ('O', '')::sub ORDER BY id;
SELECT id, _sub_internal('C', m, ''), _sub_internal('O', m, '') FROM t ORDER BY id;
-- A query that cannot be prepared fails at once, and again when met again.
SELECT q, _sub_internal(q, 'CCO', '') FROM unnest(ARRAY['C', 'C1CC', 'C']) q;
SELECT _sub_internal('C1CC', m, '') FROM t;

-- The configuration as the statement sees it: a change in the same
-- transaction is seen by the next call of the same call site.
CREATE FUNCTION conversions() RETURNS SETOF text LANGUAGE plpgsql AS $$
DECLARE
  r int;
BEGIN
  FOREACH r IN ARRAY ARRAY[0, 1, 0] LOOP
    UPDATE vorzo_config SET cvalue = r::text WHERE cname = 'reject_invalid_structures';
    BEGIN
      RETURN NEXT 'reject ' || r || ': ' || coalesce(smiles('C1CC'), 'null');
    EXCEPTION WHEN OTHERS THEN
      RETURN NEXT 'reject ' || r || ': ' || SQLERRM;
    END;
  END LOOP;
END $$;
SELECT * FROM conversions();
SELECT cvalue FROM vorzo_config WHERE cname = 'reject_invalid_structures';
BEGIN;
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'reject_invalid_structures';
SELECT smiles('C1CC');
ROLLBACK;
SELECT smiles('C1CC');

-- Parallel workers run the functions: the plan keeps them below the Gather.
SET force_parallel_mode = on;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
SET max_parallel_workers_per_gather = 2;
EXPLAIN (COSTS OFF) SELECT count(*) FROM t WHERE _sub_internal('c1ccccc1', m, '');
EXPLAIN (COSTS OFF) SELECT smiles(m), cansmiles(m), gross(m) FROM t;
EXPLAIN (COSTS OFF) SELECT id FROM t WHERE m @ ('O', '')::sub AND m @< '100'::mass;
SELECT id, _sub_internal('c1ccccc1', m, ''), cansmiles(m), gross(m), m @< '100'::mass AS light FROM t ORDER BY id;
SELECT count(*) FROM t WHERE m @ (0.3, 1, 'Oc1ccccc1', '')::sim;
SELECT x, x @ ('C>>C=O', '')::rsub, rsmiles(x) FROM unnest(ARRAY['CCO>>CC=O', 'C1CC>>C']) x;
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'reject_invalid_structures';
SELECT smiles(m) FROM t WHERE id = 4;
UPDATE vorzo_config SET cvalue = '0' WHERE cname = 'reject_invalid_structures';
RESET force_parallel_mode;

DROP SCHEMA match_call_site CASCADE;
DROP EXTENSION vorzo;
