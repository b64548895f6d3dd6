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
-- The shadow table of an index with the suffix '_shadow' or '_shadow_hash',
-- and a name with the index oids in it as the output shows it.
CREATE FUNCTION shadow_table(regclass, text) RETURNS regclass LANGUAGE sql STABLE
  AS $$SELECT ('pg_vorzo.' || quote_ident('index_' || $1::oid || $2))::regclass$$;
CREATE FUNCTION shown(text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$SELECT regexp_replace($1, 'index_[0-9]+', 'index_<oid>', 'g')$$;

-- An empty table: the fixed pages and one empty section, and empty shadow
-- tables in the schema pg_vorzo, named after the index's oid, with their
-- three indexes.
CREATE TABLE e (m text);
CREATE INDEX e_idx ON e USING vorzo (m);
SELECT pg_relation_size('e_idx') AS bytes, pg_relation_size('e_idx') / 8192 AS blocks;
SELECT index_summary('e_idx');
SELECT shown(indexname) AS indexname, shown(indexdef) AS indexdef FROM pg_indexes
 WHERE schemaname = 'pg_vorzo' AND tablename LIKE 'index_' || 'e_idx'::regclass::oid || '%' ORDER BY indexname;
SELECT shadow_table('e_idx', '_shadow') AS e_shadow, shadow_table('e_idx', '_shadow_hash') AS e_hash \gset
SELECT (SELECT count(*) FROM :e_shadow) AS shadow_rows, (SELECT count(*) FROM :e_hash) AS hash_rows;

-- A row that does not load is left out with a WARNING naming it, on the
-- batch path and on the row-by-row path; a NULL is left out silently.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'CCO'), (2, 'CC.CC'), (3, 'C1CC'), (4, NULL);
CREATE INDEX t_idx ON t USING vorzo (m);
CREATE INDEX t_single_idx ON t USING vorzo (m) WITH (nthreads = 1);
SELECT index_summary('t_idx');
SELECT index_setting('t_single_idx', 'nthreads') AS single, index_setting('t_idx', 'nthreads') AS batch;
SELECT shadow_table('t_idx', '_shadow') AS t_shadow, shadow_table('t_idx', '_shadow_hash') AS t_hash \gset
SELECT b_id, tid_map, round(mass::numeric, 2) AS mass, fragments, gross, cnt_c, cnt_n, cnt_o, cnt_p, cnt_s, cnt_h,
       xyz IS NULL AS no_xyz
  FROM :t_shadow ORDER BY b_id;
SELECT b_id, f_count FROM :t_hash ORDER BY b_id, ex_hash;
-- An insert lands in both tables under its structure id.
INSERT INTO t VALUES (5, 'c1ccccc1');
SELECT s.b_id, s.gross, h.b_id AS hash_b_id, h.f_count
  FROM :t_shadow s JOIN :t_hash h USING (b_id) WHERE s.tid_map = (SELECT ctid FROM t WHERE id = 5);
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
SELECT shadow_table('r_idx', '_shadow') AS r_shadow, shadow_table('r_idx', '_shadow_hash') AS r_hash \gset
SELECT (SELECT count(*) FROM :r_shadow) AS shadow_rows, (SELECT count(*) FROM :r_hash) AS hash_rows;
SET enable_seqscan = off;
SELECT id FROM r WHERE m @ ('CCO', '')::exact;
RESET enable_seqscan;

-- A fingerprint layout too large for the index fails the build (a part
-- the core refuses cannot be set: the table refuses it).
UPDATE vorzo_config SET cvalue = '1024' WHERE cname = 'fp_ord_size';
CREATE INDEX t_wide_idx ON t USING vorzo (m);
UPDATE vorzo_config SET cvalue = '25' WHERE cname = 'fp_ord_size';

-- The caller's search path stays as it is, and a table of the shadow
-- table's name earlier in it gets no rows; nor does a table of the old
-- name beside the index, which is left alone.
SELECT 'index_' || 't_idx'::regclass::oid || '_shadow' AS t_shadow_name \gset
CREATE TEMP TABLE :"t_shadow_name" (LIKE :t_shadow);
CREATE TABLE t_path_idx_shadow (note text);
INSERT INTO t_path_idx_shadow VALUES ('kept');
SET search_path = pg_temp, build_engine, vorzo;
INSERT INTO t VALUES (6, 'OCC');
CREATE INDEX t_path_idx ON t USING vorzo (m);
SHOW search_path;
SELECT (SELECT count(*) FROM pg_temp.:"t_shadow_name") AS temp_rows, (SELECT count(*) FROM :t_shadow) AS rows;
SELECT * FROM t_path_idx_shadow;
DROP TABLE pg_temp.:"t_shadow_name", t_path_idx_shadow;
DROP INDEX t_path_idx;
SET search_path = build_engine, vorzo;

-- A shadow table cannot be dropped on its own. A relation of the shadow
-- table's name that is not one fails the build and keeps its rows.
CREATE INDEX n_idx ON t USING vorzo (m);
SELECT shadow_table('n_idx', '_shadow') AS n_shadow, 'index_' || 'n_idx'::regclass::oid || '_shadow' AS n_shadow_name \gset
SELECT set_config('build_engine.n_shadow', :'n_shadow', false) IS NOT NULL AS kept;
DO $$ BEGIN EXECUTE format('DROP TABLE %s', current_setting('build_engine.n_shadow'));
EXCEPTION WHEN OTHERS THEN RAISE NOTICE '%', shown(SQLERRM); END $$;
ALTER TABLE :n_shadow RENAME TO n_idx_old_shadow;
CREATE TABLE pg_vorzo.:"n_shadow_name" (note text);
INSERT INTO pg_vorzo.:"n_shadow_name" VALUES ('kept');
DO $$ BEGIN REINDEX INDEX n_idx; EXCEPTION WHEN OTHERS THEN RAISE NOTICE '%', shown(SQLERRM); END $$;
SELECT * FROM pg_vorzo.:"n_shadow_name";
DROP TABLE pg_vorzo.:"n_shadow_name";

-- REINDEX replaces the index's own tables, also a renamed one; the tables
-- follow no rename, they go by the index's oid, so the usual swap (a new
-- index under the old name) works. After a rename and after a concurrent
-- reindex inserts reach the index's tables; pg_depend ties to the index
-- exactly the tables its block 1 names, and dropping the index takes them
-- with it.
CREATE FUNCTION reads_its_tables(regclass) RETURNS boolean LANGUAGE sql STABLE AS $$
  SELECT array_agg(objid ORDER BY objid) = (SELECT array_agg(o ORDER BY o) FROM unnest(ARRAY[
           index_setting($1, 'shadow_table_oid')::oid, index_setting($1, 'shadow_hash_table_oid')::oid]) o)
    FROM pg_depend WHERE refclassid = 'pg_class'::regclass AND refobjid = $1 AND classid = 'pg_class'::regclass$$;
REINDEX INDEX n_idx;
SELECT count(*) AS shadow_rows, reads_its_tables('n_idx') FROM :n_shadow;
SELECT count(*) AS old_tables FROM pg_class WHERE relname = 'n_idx_old_shadow';
ALTER INDEX n_idx RENAME TO m_idx;
CREATE INDEX n_idx ON t USING vorzo (m);
INSERT INTO t VALUES (7, 'CCO');
SELECT count(*) AS shadow_rows, reads_its_tables('m_idx') FROM :n_shadow;
REINDEX INDEX m_idx;
REINDEX INDEX CONCURRENTLY m_idx;
REINDEX INDEX CONCURRENTLY m_idx;
INSERT INTO t VALUES (8, 'CC');
SELECT shadow_table('m_idx', '_shadow') AS m_shadow \gset
SELECT count(*) AS shadow_rows, reads_its_tables('m_idx') FROM :m_shadow;
SELECT array_agg(oid) AS gone FROM pg_class
 WHERE relname ~ ('^index_(' || 'm_idx'::regclass::oid || '|' || 'n_idx'::regclass::oid || ')_') \gset
DROP INDEX m_idx, n_idx;
SELECT count(*) AS left_behind FROM pg_class WHERE oid = ANY (:'gone');
SELECT count(*) AS shadow_tables FROM pg_class WHERE relnamespace = 'pg_vorzo'::regnamespace AND relkind = 'r'
   AND NOT EXISTS (SELECT FROM pg_depend WHERE objid = pg_class.oid AND refclassid = 'pg_class'::regclass);

-- A role with INSERT on the table only can insert, but cannot read or
-- change the shadow tables.
CREATE ROLE build_engine_writer;
GRANT USAGE ON SCHEMA vorzo, build_engine TO build_engine_writer;
GRANT INSERT ON t TO build_engine_writer;
SET ROLE build_engine_writer;
INSERT INTO t VALUES (9, 'CCN');
SELECT count(*) FROM :t_shadow;
DELETE FROM :t_shadow;
RESET ROLE;
SELECT count(*) AS shadow_rows FROM :t_shadow WHERE gross = (SELECT gross FROM :t_shadow WHERE tid_map = (SELECT ctid FROM t WHERE id = 9));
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

-- Block 1 keeps the form of the records the build prepared. An index built
-- by an earlier version, whose block 1 has no form, is refused by index
-- searches and inserts (in a new session, as after an upgrade) with a
-- message to rebuild it, while sequential scans still answer; REINDEX
-- makes it usable again, with records of the current form.
CREATE FUNCTION forget_record_form(regclass) RETURNS bool
  AS 'vorzo_test', 'vorzo_test_forget_record_form' LANGUAGE C STRICT;
CREATE TABLE f (id int, m text);
INSERT INTO f VALUES (1, 'O=c1cccc[nH]1'), (2, 'c1ccccc1');
CREATE INDEX f_idx ON f USING vorzo (m);
CREATE TABLE fr (id int, r text);
INSERT INTO fr VALUES (1, 'O=c1cccc[nH]1>>C');
CREATE INDEX fr_idx ON fr USING vorzo (r reaction_ops);
SELECT index_setting('f_idx', 'record_form') AS molecules, index_setting('fr_idx', 'record_form') AS reactions;
SELECT forget_record_form('f_idx') AS f_idx, forget_record_form('fr_idx') AS fr_idx;
\c
SET search_path = build_engine, vorzo;
SET enable_seqscan = off;
SELECT id FROM f WHERE m @ ('c1ccccc1', '')::sub;
\set VERBOSITY sqlstate
SELECT id FROM f WHERE m @ ('c1ccccc1', '')::sub;
\set VERBOSITY terse
INSERT INTO f VALUES (3, 'O=C1C=CC=CN1');
SELECT id FROM fr WHERE r @ ('O=C1C=CC=CN1>>', '')::rsub;
INSERT INTO fr VALUES (2, 'O=C1C=CC=CN1>>C');
SET enable_seqscan = on;
SET enable_indexscan = off;
SET enable_bitmapscan = off;
SELECT id FROM f WHERE m @ ('c1ccccc1', '')::sub ORDER BY id;
RESET enable_seqscan;
RESET enable_indexscan;
RESET enable_bitmapscan;
REINDEX INDEX f_idx;
REINDEX INDEX fr_idx;
SELECT index_setting('f_idx', 'record_form') AS molecules, index_setting('fr_idx', 'record_form') AS reactions;
SET enable_seqscan = off;
INSERT INTO f VALUES (3, 'O=C1C=CC=CN1');
INSERT INTO fr VALUES (2, 'O=C1C=CC=CN1>>C');
SELECT id FROM f WHERE m @ ('O=c1cccc[nH]1', '')::sub ORDER BY id;
SELECT id FROM fr WHERE r @ ('O=c1cccc[nH]1>>', '')::rsub ORDER BY id;
RESET enable_seqscan;
-- An index of a later form (built by a newer version, then met by this
-- one) is refused the same way, and says so.
CREATE FUNCTION set_record_form(regclass, int) RETURNS bool
  AS 'vorzo_test', 'vorzo_test_set_record_form' LANGUAGE C STRICT;
SELECT set_record_form('f_idx', 6) AS f_idx;
\c
SET search_path = build_engine, vorzo;
SET enable_seqscan = off;
SELECT id FROM f WHERE m @ ('c1ccccc1', '')::sub;
\set VERBOSITY sqlstate
INSERT INTO f VALUES (4, 'c1ccccc1');
\set VERBOSITY terse
REINDEX INDEX f_idx;
SELECT id FROM f WHERE m @ ('c1ccccc1', '')::sub ORDER BY id;
RESET enable_seqscan;

DROP SCHEMA build_engine CASCADE;
DROP EXTENSION vorzo;
