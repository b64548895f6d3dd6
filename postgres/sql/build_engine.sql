-- The build and update driver, the molecule build engine and its shadow
-- tables, through the index access method.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA build_engine;
SET search_path = build_engine, vorzo;
CREATE FUNCTION index_summary(regclass) RETURNS text
  AS 'vorzo_test', 'vorzo_test_index_summary' LANGUAGE C STRICT;
CREATE FUNCTION index_setting(regclass, text) RETURNS text
  AS 'vorzo_test', 'vorzo_test_index_setting' LANGUAGE C STRICT;
CREATE FUNCTION index_dictionary(regclass) RETURNS text
  AS 'vorzo_test', 'vorzo_test_index_dictionary' LANGUAGE C STRICT;

-- An empty table: the fixed pages and one empty section, and empty shadow
-- tables with their three indexes.
CREATE TABLE e (m text);
CREATE INDEX e_idx ON e USING vorzo (m);
SELECT pg_relation_size('e_idx') AS bytes, pg_relation_size('e_idx') / 8192 AS blocks;
SELECT index_summary('e_idx');
SELECT indexname, indexdef FROM pg_indexes WHERE tablename LIKE 'e_idx%' ORDER BY indexname;
SELECT (SELECT count(*) FROM e_idx_shadow) AS shadow_rows, (SELECT count(*) FROM e_idx_shadow_hash) AS hash_rows;

-- A row that does not load is left out with a WARNING naming it, on the
-- batch path and on the row-by-row path; a NULL is left out silently.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'CCO'), (2, 'CC.CC'), (3, 'C1CC'), (4, NULL);
CREATE INDEX t_idx ON t USING vorzo (m);
CREATE INDEX t_single_idx ON t USING vorzo (m) WITH (nthreads = 1);
SELECT index_summary('t_idx');
SELECT index_setting('t_single_idx', 'nthreads') AS single, index_setting('t_idx', 'nthreads') AS batch;
SELECT b_id, tid_map, round(mass::numeric, 2) AS mass, fragments, gross, cnt_c, cnt_n, cnt_o, cnt_p, cnt_s, cnt_h,
       xyz IS NULL AS no_xyz
  FROM t_idx_shadow ORDER BY b_id;
SELECT b_id, f_count FROM t_idx_shadow_hash ORDER BY b_id, ex_hash;
-- An insert lands in both tables under its structure id.
INSERT INTO t VALUES (5, 'c1ccccc1');
SELECT s.b_id, s.gross, h.b_id AS hash_b_id, h.f_count
  FROM t_idx_shadow s JOIN t_idx_shadow_hash h USING (b_id) WHERE s.tid_map = (SELECT ctid FROM t WHERE id = 5);
SELECT index_summary('t_idx');

-- reject_invalid_structures makes the row fail the build on both paths,
-- and leaves no index or shadow table.
CREATE INDEX t_reject_idx ON t USING vorzo (m) WITH (reject_invalid_structures = 1);
CREATE INDEX t_reject_idx ON t USING vorzo (m) WITH (reject_invalid_structures = 1, nthreads = 1);
SELECT count(*) AS left_behind FROM pg_class WHERE relname LIKE 't_reject_idx%';
-- A failing insert leaves count, shadow rows and searches as they were.
CREATE TABLE r (id int, m text);
INSERT INTO r VALUES (1, 'CCO'), (2, 'c1ccccc1');
CREATE INDEX r_idx ON r USING vorzo (m) WITH (reject_invalid_structures = 1);
INSERT INTO r VALUES (3, 'C1CC');
SELECT index_summary('r_idx');
SELECT (SELECT count(*) FROM r_idx_shadow) AS shadow_rows, (SELECT count(*) FROM r_idx_shadow_hash) AS hash_rows;
SET enable_seqscan = off;
SELECT id FROM r WHERE m @ ('CCO', '')::exact;
RESET enable_seqscan;

-- A fingerprint layout the core refuses fails the build.
UPDATE vorzo_config SET cvalue = '2000' WHERE cname = 'fp_ord_size';
CREATE INDEX t_wide_idx ON t USING vorzo (m);
UPDATE vorzo_config SET cvalue = '25' WHERE cname = 'fp_ord_size';

-- The caller's search path stays as it is, and a table of the shadow
-- name earlier in it gets no rows.
CREATE TEMP TABLE t_idx_shadow (LIKE t_idx_shadow);
CREATE TEMP TABLE t_idx_shadow_hash (LIKE t_idx_shadow_hash);
SET search_path = pg_temp, build_engine, vorzo;
INSERT INTO t VALUES (6, 'OCC');
CREATE INDEX t_path_idx ON t USING vorzo (m);
SHOW search_path;
SELECT (SELECT count(*) FROM pg_temp.t_idx_shadow) AS temp_rows, (SELECT count(*) FROM build_engine.t_idx_shadow) AS rows;
DROP TABLE pg_temp.t_idx_shadow, pg_temp.t_idx_shadow_hash;
DROP INDEX t_path_idx;
SET search_path = build_engine, vorzo;

-- A table of the shadow name that is not the index's fails the build and
-- keeps its rows; one with exactly the shadow columns and no tie to another
-- index (left by a dump and restore) is taken over.
CREATE TABLE n_idx_shadow (note text);
INSERT INTO n_idx_shadow VALUES ('kept');
CREATE INDEX n_idx ON t USING vorzo (m);
SELECT * FROM n_idx_shadow;
DROP TABLE n_idx_shadow;
CREATE TABLE n_idx_shadow (LIKE t_idx_shadow);
CREATE TABLE n_idx_shadow_hash (LIKE t_idx_shadow_hash);
INSERT INTO n_idx_shadow SELECT * FROM t_idx_shadow;
CREATE INDEX n_idx ON t USING vorzo (m);
SELECT count(*) AS shadow_rows FROM n_idx_shadow;
-- The tables of another index are never taken over.
CREATE TABLE o (m text);
CREATE INDEX o_idx ON o USING vorzo (m);
ALTER TABLE o_idx_shadow RENAME TO p_idx_shadow;
CREATE INDEX p_idx ON t USING vorzo (m);
DROP TABLE o;

-- REINDEX replaces the index's own tables; after a rename and after a
-- concurrent reindex inserts reach the index's tables, and dropping the
-- index takes every shadow table with it.
SELECT relname FROM pg_class WHERE relname LIKE 'n_idx%' AND relkind = 'r' ORDER BY relname;
REINDEX INDEX n_idx;
SELECT count(*) AS shadow_rows FROM n_idx_shadow;
ALTER INDEX n_idx RENAME TO m_idx;
INSERT INTO t VALUES (7, 'CCO');
SELECT count(*) AS shadow_rows FROM n_idx_shadow;
REINDEX INDEX m_idx;
SELECT relname FROM pg_class WHERE relname ~ '^[nm]_idx' AND relkind = 'r' ORDER BY relname;
REINDEX INDEX CONCURRENTLY m_idx;
INSERT INTO t VALUES (8, 'CC');
SELECT count(*) AS shadow_rows FROM m_idx_ccnew_shadow;
SELECT refobjid::regclass AS tied_to FROM pg_depend
 WHERE objid = 'm_idx_ccnew_shadow'::regclass AND refclassid = 'pg_class'::regclass;
DROP INDEX m_idx;
SELECT relname FROM pg_class WHERE relname ~ '^[nm]_idx' ORDER BY relname;

-- A role with INSERT on the table only can insert, but cannot read or
-- change the owner's shadow tables.
CREATE ROLE build_engine_writer;
GRANT USAGE ON SCHEMA vorzo, build_engine TO build_engine_writer;
GRANT INSERT ON t TO build_engine_writer;
SET ROLE build_engine_writer;
INSERT INTO t VALUES (9, 'CCN');
SELECT count(*) FROM t_idx_shadow;
DELETE FROM t_idx_shadow;
RESET ROLE;
SELECT count(*) AS shadow_rows FROM t_idx_shadow WHERE gross = (SELECT gross FROM t_idx_shadow WHERE tid_map = (SELECT ctid FROM t WHERE id = 9));
DROP OWNED BY build_engine_writer;
DROP ROLE build_engine_writer;

-- Records inserted one by one are coded as compactly as the same records
-- built in, since an insert codes with the stored dictionary; inserting
-- them again adds nothing to it. The builds run on the backend thread, so
-- both code the first 10000 rows alike.
CREATE TABLE d (id int, m text);
INSERT INTO d SELECT g, format('C%sC(=O)N%sc1ccc(%s)cc1', repeat('C', g % 9), repeat('C', g % 5),
                                 (ARRAY['O', 'N', 'Cl', 'C#N', 'OC'])[1 + g % 5])
  FROM generate_series(1, 10200) g;
CREATE TABLE d_first (id int, m text);
INSERT INTO d_first SELECT * FROM d WHERE id <= 10000;
SET client_min_messages = warning;
CREATE INDEX d_all_idx ON d USING vorzo (m) WITH (nthreads = 0);
CREATE INDEX d_first_idx ON d_first USING vorzo (m) WITH (nthreads = 0);
SELECT substring(index_summary('d_first_idx') from 'cmf_bytes=([0-9]+)')::bigint AS first_bytes \gset
INSERT INTO d_first SELECT * FROM d WHERE id > 10000;
RESET client_min_messages;
SELECT substring(index_summary('d_first_idx') from 'cmf_bytes=([0-9]+)')::bigint - :first_bytes AS inserted_bytes,
       substring(index_summary('d_all_idx') from 'cmf_bytes=([0-9]+)')::bigint - :first_bytes AS built_bytes \gset
SELECT abs(:inserted_bytes - :built_bytes) <= 0.05 * :built_bytes AS as_compact;
SELECT index_dictionary('d_first_idx') AS dictionary \gset
INSERT INTO d_first SELECT * FROM d WHERE id > 10000;
SELECT index_dictionary('d_first_idx') = :'dictionary' AS dictionary_unchanged;

DROP SCHEMA build_engine CASCADE;
DROP EXTENSION vorzo;
