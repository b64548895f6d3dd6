-- Bulk delete and vacuum clean-up: removed structures are never found
-- again, also when their heap slots hold new rows; an unlogged copy.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA index_vacuum;
SET search_path = index_vacuum, vorzo;
CREATE FUNCTION index_summary(regclass) RETURNS text
  AS 'vorzo_test', 'vorzo_test_index_summary' LANGUAGE C STRICT;

CREATE TABLE t (id int, m text) WITH (autovacuum_enabled = off);
INSERT INTO t VALUES (1, 'CCO'), (2, 'c1ccccc1'), (3, 'Cc1ccccc1'), (4, 'CC.CC'), (5, 'OC(=O)c1ccccc1'),
  (6, 'C1CC'), (7, NULL);
CREATE INDEX t_idx ON t USING vorzo (m);
SET enable_seqscan = off;

DELETE FROM t WHERE id IN (2, 3);
VACUUM (INDEX_CLEANUP ON) t;
SELECT substring(index_summary('t_idx') from 'structures=[0-9]+ present=[0-9]+') AS counts;
SELECT id FROM t WHERE m @ ('c1ccccc1', '')::sub;
SELECT id FROM t WHERE m @ (0, 1, 'c1ccccc1', '')::sim ORDER BY id;
SELECT id FROM t WHERE m @> '0'::mass ORDER BY id;
-- Rows put in the freed slots are found, the deleted ones never.
INSERT INTO t VALUES (8, 'c1ccccc1'), (9, 'CCCC');
SELECT id, ctid FROM t WHERE id IN (8, 9) ORDER BY id;
SELECT id FROM t WHERE m @ ('c1ccccc1', '')::sub ORDER BY id;
SELECT id FROM t WHERE m @ ('CC', '')::sub ORDER BY id;
-- Everything deleted: nothing left to find.
DELETE FROM t;
VACUUM (INDEX_CLEANUP ON) t;
SELECT substring(index_summary('t_idx') from 'structures=[0-9]+ present=[0-9]+') AS counts;
SELECT id FROM t WHERE m @ ('C', '')::sub;

-- An unlogged copy: init fork of an empty index, unlogged shadow tables,
-- the same searches.
CREATE UNLOGGED TABLE u (id int, m text);
INSERT INTO u VALUES (1, 'CCO'), (2, 'c1ccccc1'), (3, 'Cc1ccccc1'), (4, 'CC.CC'), (5, 'OC(=O)c1ccccc1');
CREATE INDEX u_idx ON u USING vorzo (m);
SELECT pg_relation_size('u_idx', 'init') AS init_bytes;
SELECT regexp_replace(relname, '[0-9]+', '<oid>') AS relname, relpersistence FROM pg_class
 WHERE relname LIKE 'index_' || 'u_idx'::regclass::oid || '\_shadow%' AND relkind = 'r' ORDER BY 1;
SELECT id FROM u WHERE m @ ('c1ccccc1', '')::sub ORDER BY id;
SELECT id FROM u WHERE m @ ('OCC', '')::exact;
DELETE FROM u WHERE id = 2;
VACUUM (INDEX_CLEANUP ON) u;
SELECT id FROM u WHERE m @ ('c1ccccc1', '')::sub ORDER BY id;

DROP SCHEMA index_vacuum CASCADE;
DROP EXTENSION vorzo;
