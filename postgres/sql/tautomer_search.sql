-- Tautomer substructure search over targets with aromatic nitrogens whose
-- chains pass through rings: every target the plain match loads is
-- matched, row by row, through the index and by sequential scan, and the
-- two plans give the same rows, for rows stored by the index build and by
-- inserts.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA tautomer_search;
SET search_path = tautomer_search, vorzo;

-- The ids a condition selects by sequential scan and through the index.
CREATE FUNCTION both_ways(cond text, OUT seq text, OUT indexed text) LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('enable_seqscan', 'on', true);
  PERFORM set_config('enable_indexscan', 'off', true);
  PERFORM set_config('enable_bitmapscan', 'off', true);
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id) FROM t WHERE %s', cond) INTO seq;
  PERFORM set_config('enable_seqscan', 'off', true);
  PERFORM set_config('enable_indexscan', 'on', true);
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id) FROM t WHERE %s', cond) INTO indexed;
END $$;

-- Row by row: the tautomer match answers wherever the plain one does.
SELECT q, s, _sub_internal(q, s, 'TAU') AS tau, _sub_internal(q, s, '') AS plain
  FROM (VALUES ('NC=O', 'c1csc(CC(=O)Cc2nc(O)cc(C=O)n2)c1NNC=O'),
               ('CC(=O)C', 'c1csc(CC(=O)Cc2nc(O)cc(C=O)n2)c1NNC=O'),
               ('NC=O', 'O=C(NN=C1CCCCC1)c1cc(O)c2cc(SC3=NCCCC3)ccc2n1'),
               ('CC(=O)C', 'O=C(NN=C1CCCCC1)c1cc(O)c2cc(SC3=NCCCC3)ccc2n1'),
               ('CC(=O)C', 'C[n+]1cccc2ccc(O)cc21'),
               ('CC(=O)C', 'CC(=O)C')) AS c(q, s);

-- Rows 1 and 2 are stored by the build, 3 to 5 by inserts.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'O=C(NN=C1CCCCC1)c1cc(O)c2cc(SC3=NCCCC3)ccc2n1'), (2, 'CC(=O)C');
CREATE INDEX t_idx ON t USING vorzo (m);
INSERT INTO t VALUES (3, 'c1csc(CC(=O)Cc2nc(O)cc(C=O)n2)c1NNC=O'), (4, 'NC=O'), (5, 'C[n+]1cccc2ccc(O)cc21');
SELECT getindexstructurescount('t_idx'::regclass) AS stored;

SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT id FROM t WHERE m @ ('CC(=O)C', 'TAU')::sub;
RESET enable_seqscan;
SET enable_indexscan = off;
SET enable_bitmapscan = off;
EXPLAIN (COSTS OFF) SELECT id FROM t WHERE m @ ('CC(=O)C', 'TAU')::sub;
RESET enable_indexscan;
RESET enable_bitmapscan;

SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('CC(=O)C', 'TAU')::sub$$,
  $$m @ ('NC=O', 'TAU')::sub$$,
  $$m @ ('CC(=O)C', '')::sub$$,
  $$m @ ('NC=O', '')::sub$$]) AS cond, LATERAL both_ways(cond) b;

-- The rules are the rows of vorzo_tau_config as they stand: a rule taken
-- out is gone from the next statement, a row the core cannot read is
-- refused (also by an index build) instead of leaving the rule it replaced,
-- and rule 32 is a rule as the word R32 is a word.
CREATE FUNCTION failure(statement text) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE statement;
  RETURN 'no error';
EXCEPTION WHEN OTHERS THEN
  RETURN SQLSTATE || ' ' || SQLERRM;
END $$;
SELECT _exact_internal('CC(=O)C', 'C=C(O)C', 'TAU R4') AS without_rule_4;
INSERT INTO vorzo_tau_config VALUES (4, '0C', 'O'), (32, '0C', 'O');
SELECT _exact_internal('CC(=O)C', 'C=C(O)C', 'TAU R4') AS rule_4,
       _exact_internal('CC(=O)C', 'C=C(O)C', 'TAU R32') AS rule_32;
UPDATE vorzo_tau_config SET tau_beg = '2C' WHERE rule_idx = 4;
SELECT failure($$SELECT _exact_internal('CC(=O)C', 'C=C(O)C', 'TAU R4')$$) AS unreadable_rule;
SELECT failure($$CREATE INDEX t_unreadable_rule ON t USING vorzo (m)$$) AS unreadable_rule_build;
DELETE FROM vorzo_tau_config WHERE rule_idx = 4;
SELECT _exact_internal('CC(=O)C', 'C=C(O)C', 'TAU R4') AS rule_4_deleted;
REINDEX INDEX t_idx;
SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('C=C(O)C', 'TAU R32')::exact$$,
  $$m @ ('C=C(O)C', 'TAU R4')::exact$$]) AS cond, LATERAL both_ways(cond) b;
DELETE FROM vorzo_tau_config WHERE rule_idx = 32;
DROP TABLE t;
DROP SCHEMA tautomer_search CASCADE;
DROP EXTENSION vorzo;
