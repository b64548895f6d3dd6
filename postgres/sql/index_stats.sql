-- Index statistics: the structure and section counts from the meta page,
-- the cache report of _precache_database in each unit, and the checks of
-- the index argument and of the caller's right to read its table.
CREATE EXTENSION vorzo;
CREATE SCHEMA index_stats;
SET search_path = index_stats, vorzo, public;
\set SHOW_CONTEXT never

-- SQLSTATE and message of the error a statement raises.
CREATE FUNCTION public.failure(statement text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  state text;
  message text;
BEGIN
  EXECUTE statement;
  RETURN 'no error';
EXCEPTION WHEN OTHERS THEN
  GET STACKED DIAGNOSTICS state = RETURNED_SQLSTATE, message = MESSAGE_TEXT;
  RETURN state || ' [' || message || ']';
END $$;

-- One line of a report: the value after "key : ", its comma dropped.
CREATE FUNCTION public.report_value(report text, key text) RETURNS text LANGUAGE sql AS $$
  SELECT rtrim(split_part(l, ' : ', 2), ',') FROM unnest(string_to_array(report, E'\n')) AS l
   WHERE split_part(l, ' : ', 1) = key
$$;

CREATE TABLE mols (m text);
INSERT INTO mols SELECT s FROM unnest(ARRAY['CCO', 'c1ccccc1', 'c1ccccc1O', 'CC(=O)O', 'CCN', 'C1CCCCC1',
    'c1ccncc1', 'CC(C)O', 'OCCO', 'c1ccc2ccccc2c1']) AS s;
CREATE INDEX mols_m ON mols USING vorzo (m);
CREATE TABLE empty_mols (m text);
CREATE INDEX empty_mols_m ON empty_mols USING vorzo (m);

-- The counts agree with each other and with the table; deletes count once
-- VACUUM has removed them.
SELECT getindexstructurescount('mols_m'::regclass) AS structures,
       _get_structures_count('mols_m'::regclass) AS same,
       _get_block_count('mols_m'::regclass) AS sections,
       getindexstructurescount('empty_mols_m'::regclass) AS empty_structures,
       _get_block_count('empty_mols_m'::regclass) AS empty_sections;
DELETE FROM mols WHERE m = 'CCN';
VACUUM mols;
INSERT INTO mols VALUES ('CCCl'), ('CCBr');
SELECT getindexstructurescount('mols_m'::regclass) AS after_delete_and_inserts;

-- The report: a NOTICE per section, then the report itself; the unit is
-- the last word of the parameters, megabytes when there is none.
SET client_min_messages = notice;
SELECT _precache_database('empty_mols_m'::regclass, 'B') AS report;
SET client_min_messages = warning;
SELECT p AS parameters, report_value(r, 'size_in') AS unit, report_value(r, 'sim_cache_size') AS sim_cache_size
  FROM (SELECT p, _precache_database('mols_m'::regclass, p) AS r
          FROM unnest(ARRAY['B', 'KB', 'mb', 'GB', '', '  ', 'gb kb', E'B\tKB\nB']) AS p) AS t;
SELECT _precache_database('mols_m'::regclass, NULL) LIKE E'%size_in : ''MB'',%' AS null_is_megabytes;
SELECT f, failure(f) FROM (VALUES
    ('SELECT _precache_database(''mols_m''::regclass, ''MB, KB'')'),
    ('SELECT _precache_database(''mols_m''::regclass, ''bytes'')')) AS t(f);

-- The report agrees with the counts; in bytes, a section of fewer than
-- 440 structures takes 3 pages of 8150 bytes for its info, bitset and map
-- pages, one bit-count page and at least one bin page; each fingerprint
-- bit one slice page.
SELECT report_value(r, 'structures_number')::int = getindexstructurescount('mols_m'::regclass) AS structures,
       report_value(r, 'blocks_number')::int = _get_block_count('mols_m'::regclass) AS blocks,
       report_value(r, 'block_metapages_size') AS block_metapages_size,
       report_value(r, 'sim_cache_size') AS sim_cache_size,
       report_value(r, 'cmf_cache_size')::bigint % 8150 = 0 AS cmf_in_pages,
       report_value(r, 'fp_cache_size')::bigint % 8150 = 0 AS fp_in_pages,
       report_value(r, 'index_metapages_size') AS index_metapages_size,
       report_value(r, 'total_cache_size')::bigint =
         report_value(r, 'dict_cache_size')::bigint + report_value(r, 'index_metapages_size')::bigint
         + report_value(r, 'block_metapages_size')::bigint + report_value(r, 'cmf_cache_size')::bigint
         + report_value(r, 'sim_cache_size')::bigint + report_value(r, 'fp_cache_size')::bigint AS total_is_sum,
       report_value(r, 'total_index_size')::bigint >= 912800 AS whole_index
  FROM (SELECT _precache_database('mols_m'::regclass, 'B') AS r) AS t;
-- In kilobytes a part under 1024 bytes shows 1, an empty one 0.
SELECT report_value(r, 'dict_cache_size') AS dict_kb, report_value(r, 'sim_cache_size') AS sim_kb
  FROM (SELECT _precache_database('empty_mols_m'::regclass, 'KB') AS r) AS t;

RESET client_min_messages;

-- Searches through the index count in the server's statistics: a scan per
-- search (per rescan of a nested loop too) and each row handed out, once.
SELECT pg_stat_force_next_flush();
SELECT idx_scan AS scans_before, idx_tup_read AS read_before FROM pg_stat_user_indexes
 WHERE indexrelid = 'mols_m'::regclass \gset
SET enable_seqscan = off;
SELECT count(*) AS benzene_rings FROM mols WHERE m @ ('c1ccccc1', '')::sub;
SELECT count(*) AS ethanol FROM mols WHERE m @ ('CCO', '')::exact;
SELECT q, (SELECT count(*) FROM mols WHERE m @ (q, '')::sub) AS hits
  FROM unnest(ARRAY['N', 'Cl', 'C1CCCCC1']) AS q ORDER BY q;
RESET enable_seqscan;
SELECT pg_stat_force_next_flush();
SELECT idx_scan - :scans_before AS scans, idx_tup_read - :read_before AS rows_read FROM pg_stat_user_indexes
 WHERE indexrelid = 'mols_m'::regclass;

-- Only indexes of this access method, and only for roles that may read
-- the indexed table.
CREATE INDEX mols_btree ON mols (m);
SELECT f, failure(f) FROM (VALUES
    ('SELECT getindexstructurescount(''index_stats.mols_btree''::regclass)'),
    ('SELECT _get_block_count(''index_stats.mols''::regclass)'),
    ('SELECT _precache_database(''index_stats.mols_btree''::regclass, '''')')) AS t(f);
SELECT _get_structures_count(NULL) IS NULL AS null_oid, _precache_database(NULL, 'B') IS NULL AS null_report;
-- An oid that names no relation (none, or an index dropped meanwhile)
-- gives NULL, as the server's relation size functions do.
CREATE INDEX dropped_m ON mols USING vorzo (m);
SELECT 'dropped_m'::regclass::oid AS dropped \gset
DROP INDEX dropped_m;
SELECT what, getindexstructurescount(o) IS NULL AS structures, _get_structures_count(o) IS NULL AS count,
       _get_block_count(o) IS NULL AS sections, _precache_database(o, 'B') IS NULL AS report,
       pg_relation_size(o) IS NULL AS server_size
  FROM (VALUES (0::oid, 'none'), (:dropped, 'dropped')) AS t(o, what)
 ORDER BY what;
CREATE ROLE regress_vorzo_stats;
GRANT USAGE ON SCHEMA index_stats TO regress_vorzo_stats;
SET ROLE regress_vorzo_stats;
SELECT f, failure(f) FROM (VALUES
    ('SELECT vorzo.getindexstructurescount(''index_stats.mols_m''::regclass)'),
    ('SELECT vorzo._get_structures_count(''index_stats.mols_m''::regclass)'),
    ('SELECT vorzo._get_block_count(''index_stats.mols_m''::regclass)'),
    ('SELECT vorzo._precache_database(''index_stats.mols_m''::regclass, '''')')) AS t(f);
RESET ROLE;
GRANT SELECT ON mols TO regress_vorzo_stats;
SET ROLE regress_vorzo_stats;
SELECT vorzo.getindexstructurescount('index_stats.mols_m'::regclass) AS with_select;
RESET ROLE;

SET client_min_messages = warning;
DROP SCHEMA index_stats CASCADE;
RESET client_min_messages;
DROP ROLE regress_vorzo_stats;
DROP FUNCTION public.failure(text), public.report_value(text, text);
DROP EXTENSION vorzo;
