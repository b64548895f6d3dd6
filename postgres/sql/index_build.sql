-- The access method's build, empty build and insert, and its options.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA index_build;
SET search_path = index_build, vorzo;
-- The relations of an index: itself and its shadow tables with their
-- indexes in pg_vorzo, which are named after the index's oid (shown as
-- <oid>).
CREATE FUNCTION index_relations(text) RETURNS TABLE (relname text, relpersistence "char") LANGUAGE sql STABLE AS $$
  SELECT c.relname::text, c.relpersistence FROM pg_class c WHERE c.relname = $1 AND c.relkind = 'i'
  UNION ALL
  SELECT regexp_replace(c.relname, '[0-9]+', '<oid>'), c.relpersistence FROM pg_class c, pg_class i
   WHERE i.relname = $1 AND i.relkind = 'i' AND c.relnamespace = 'pg_vorzo'::regnamespace
     AND c.relname LIKE 'index_' || i.oid || '\_%'
  ORDER BY 1 $$;
-- The shadow table of an index with the suffix '_shadow' or '_shadow_hash'.
CREATE FUNCTION shadow_table(regclass, text) RETURNS regclass LANGUAGE sql STABLE
  AS $$SELECT ('pg_vorzo.' || quote_ident('index_' || $1::oid || $2))::regclass$$;

-- An index on an empty table: the fixed pages and one empty section; the
-- similarity part's size changes the slices of the section.
CREATE TABLE e (m text);
CREATE INDEX e_idx ON e USING vorzo (m);
CREATE INDEX e_sim_idx ON e USING vorzo (m) WITH (fp_sim_size = 16);
SELECT pg_relation_size('e_idx') AS bytes, pg_relation_size('e_sim_idx') AS sim16_bytes;
SELECT relname FROM index_relations('e_idx') UNION ALL SELECT relname FROM index_relations('e_sim_idx');
SELECT shadow_table('e_idx', '_shadow')::oid AS e_shadow_oid \gset
DROP INDEX e_idx;
SELECT relname FROM index_relations('e_idx') UNION ALL SELECT relname FROM index_relations('e_sim_idx');
SELECT count(*) AS e_shadow_left FROM pg_class WHERE oid = :e_shadow_oid;

-- A build skips what does not load with a WARNING naming the row and
-- NULLs without one; its tuple count is the number of structures stored.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'CCO'), (2, 'c1ccccc1'), (3, 'Cc1ccccc1'), (4, 'CC.CC'), (5, 'OC(=O)c1ccccc1'),
  (6, 'C1CC'), (7, NULL);
CREATE INDEX t_idx ON t USING vorzo (m);
SELECT reltuples FROM pg_class WHERE relname = 't_idx';
SELECT shadow_table('t_idx', '_shadow') AS t_shadow \gset
SELECT count(*) AS shadow_rows FROM :t_shadow;
INSERT INTO t VALUES (8, 'Cc1ccccc1');
INSERT INTO t VALUES (9, NULL);
SELECT count(*) AS shadow_rows FROM :t_shadow;
REINDEX INDEX t_idx;
SELECT count(*) AS shadow_rows FROM :t_shadow;

-- Failures leave no index and no shadow table behind.
CREATE INDEX t_reject_idx ON t USING vorzo (m) WITH (reject_invalid_structures = 1);
-- A server error in the heap scan (an index expression that divides by
-- zero at one row) comes back as the build's own error.
DO $$
BEGIN
  CREATE INDEX t_div_idx ON t USING vorzo ((CASE WHEN id = 3 THEN (id / 0)::text ELSE m END));
EXCEPTION WHEN OTHERS THEN
  RAISE NOTICE 'sqlstate %: %', SQLSTATE, SQLERRM;
END $$;
SELECT count(*) AS left_behind FROM pg_class WHERE relname LIKE 't_reject_idx%' OR relname LIKE 't_div_idx%';

-- The 18 options: names in any case, bounded values, no other names, each
-- given once. An option set on the index replaces the configuration row.
CREATE INDEX t_threads_idx ON t USING vorzo (m) WITH (NTHREADS = 4);
\set VERBOSITY default
CREATE INDEX t_bad_idx ON t USING vorzo (m) WITH (nthreads = -1);
CREATE INDEX t_bad_idx ON t USING vorzo (m) WITH (nthreads = 257);
CREATE INDEX t_bad_idx ON t USING vorzo (m) WITH (fp_ord_size = 5000);
CREATE INDEX t_bad_idx ON t USING vorzo (m) WITH (treat_x_as_pseudoatom = 2);
CREATE INDEX t_bad_idx ON t USING vorzo (m) WITH (nthreads = 'many');
\set VERBOSITY terse
CREATE INDEX t_bad_idx ON t USING vorzo (m) WITH (fillfactor = 50);
\set VERBOSITY default
CREATE INDEX t_bad_idx ON t USING vorzo (m) WITH (nthreads = 2, nthreads = 3);
\set VERBOSITY terse
SELECT reloptions FROM pg_class WHERE relname = 't_threads_idx';
ALTER INDEX t_threads_idx SET (nthreads = 1);
SELECT reloptions FROM pg_class WHERE relname = 't_threads_idx';

-- The empty build: an unlogged index gets an init fork of an empty index,
-- and its shadow tables are unlogged with it.
CREATE UNLOGGED TABLE u (id int, m text);
INSERT INTO u SELECT * FROM t;
CREATE INDEX u_idx ON u USING vorzo (m);
SELECT pg_relation_size('u_idx', 'init') AS init_bytes;
SELECT * FROM index_relations('u_idx');
TRUNCATE u;
INSERT INTO u VALUES (1, 'CCO');
SELECT shadow_table('u_idx', '_shadow') AS u_shadow \gset
SELECT pg_relation_size('u_idx', 'init') AS init_bytes, (SELECT count(*) FROM :u_shadow) AS shadow_rows;

-- An index of a temporary table keeps its shadow tables unlogged in
-- pg_vorzo (a temporary table cannot be made inside CREATE INDEX); they go
-- with the table.
CREATE TEMP TABLE tmp (id int, m text);
INSERT INTO tmp SELECT * FROM t;
CREATE INDEX tmp_idx ON tmp USING vorzo (m);
INSERT INTO tmp VALUES (10, 'OCC');
SELECT * FROM index_relations('tmp_idx');
SET enable_seqscan = off;
SELECT id FROM tmp WHERE m @ ('CCO', '')::exact ORDER BY id;
RESET enable_seqscan;
SELECT shadow_table('tmp_idx', '_shadow')::oid AS tmp_shadow_oid \gset
DROP TABLE tmp;
SELECT count(*) AS tmp_shadow_left FROM pg_class WHERE oid = :tmp_shadow_oid;

DROP SCHEMA index_build CASCADE;
DROP EXTENSION vorzo;
