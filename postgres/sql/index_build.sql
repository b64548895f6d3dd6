-- The access method's build, empty build and insert, and its options.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA index_build;
SET search_path = index_build, vorzo;

-- An index on an empty table: the fixed pages and one empty section; the
-- similarity part's size changes the slices of the section.
CREATE TABLE e (m text);
CREATE INDEX e_idx ON e USING vorzo (m);
CREATE INDEX e_sim_idx ON e USING vorzo (m) WITH (fp_sim_size = 16);
SELECT pg_relation_size('e_idx') AS bytes, pg_relation_size('e_sim_idx') AS sim16_bytes;
SELECT relname FROM pg_class WHERE relname LIKE 'e_%idx%' ORDER BY relname;
DROP INDEX e_idx;
SELECT relname FROM pg_class WHERE relname LIKE 'e_%idx%' ORDER BY relname;

-- A build skips what does not load with a WARNING naming the row and
-- NULLs without one; its tuple count is the number of structures stored.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'CCO'), (2, 'c1ccccc1'), (3, 'Cc1ccccc1'), (4, 'CC.CC'), (5, 'OC(=O)c1ccccc1'),
  (6, 'C1CC'), (7, NULL);
CREATE INDEX t_idx ON t USING vorzo (m);
SELECT reltuples FROM pg_class WHERE relname = 't_idx';
SELECT count(*) AS shadow_rows FROM t_idx_shadow;
INSERT INTO t VALUES (8, 'Cc1ccccc1');
INSERT INTO t VALUES (9, NULL);
SELECT count(*) AS shadow_rows FROM t_idx_shadow;
REINDEX INDEX t_idx;
SELECT count(*) AS shadow_rows FROM t_idx_shadow;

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
SELECT relname, relpersistence FROM pg_class WHERE relname LIKE 'u_idx%' ORDER BY relname;
TRUNCATE u;
INSERT INTO u VALUES (1, 'CCO');
SELECT pg_relation_size('u_idx', 'init') AS init_bytes, (SELECT count(*) FROM u_idx_shadow) AS shadow_rows;

DROP SCHEMA index_build CASCADE;
DROP EXTENSION vorzo;
