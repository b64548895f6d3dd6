-- The scan driver and the molecule search engines: every search type
-- through the index, with the sequential scan as the oracle.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA search_engine;
SET search_path = search_engine, vorzo;

-- The rows of a condition by a sequential scan and by the index, and the
-- scan the plan of the indexed run names.
CREATE FUNCTION both_ways(cond text, OUT seq text, OUT indexed text, OUT plan text) LANGUAGE plpgsql AS $$
DECLARE
  line text;
BEGIN
  PERFORM set_config('enable_seqscan', 'on', true);
  PERFORM set_config('enable_indexscan', 'off', true);
  PERFORM set_config('enable_bitmapscan', 'off', true);
  -- The oracle reads only the rows the index holds: a mass test of a
  -- structure that does not load is an error, not a miss.
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id)
                    FROM (SELECT * FROM t WHERE checkmolecule(m) IS NULL OFFSET 0) t WHERE %s', cond) INTO seq;
  PERFORM set_config('enable_seqscan', 'off', true);
  PERFORM set_config('enable_indexscan', 'on', true);
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id) FROM t WHERE %s', cond) INTO indexed;
  FOR line IN EXECUTE format('EXPLAIN (COSTS OFF) SELECT id FROM t WHERE %s', cond) LOOP
    IF line LIKE '%Scan%' THEN
      plan := trim(line);
      EXIT;
    END IF;
  END LOOP;
END $$;

CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'CCO'), (2, 'c1ccccc1'), (3, 'Cc1ccccc1'), (4, 'Oc1ccccc1'), (5, 'CC.CC'),
  (6, 'CCO.O'), (7, '[H][H]'), (8, 'C1CC'), (9, NULL);
CREATE INDEX t_idx ON t USING vorzo (m);

CREATE TABLE searches (n int, cond text);
INSERT INTO searches VALUES
  (1, $$m @ ('c1ccccc1', '')::sub$$),
  (2, $$m @ ('[OX2H]', '')::smarts$$),
  (3, $$m @ ('OCC', '')::exact$$),
  (4, $$m @ ('OCC', 'ALL -FRA')::exact$$),
  (5, $$m @ ('CCO', 'TAU')::exact$$),
  (6, $$m @ ('[H][H]', 'ALL -FRA')::exact$$),
  (7, $$m @ ('>=', 'C6')::gross$$),
  (8, $$m @ ('=', 'C2 H6 O')::gross$$),
  (9, $$m @< '50'::mass$$),
  (10, $$m @> '40'::mass$$),
  (11, $$m @> '40'::mass AND m @< '50'::mass$$),
  (12, $$m @ (0.9, 1, 'Cc1ccccc1', '')::sim$$),
  (13, $$m @ (0, 1, 'Cc1ccccc1', '')::sim$$),
  (14, $$m @ (1, 1, 'Cc1ccccc1', '')::sim$$),
  (15, $$m @ ('Oc1ccccc1', 'TAU')::sub$$),
  (16, $$m @< ' 78.5 '::mass$$),
  (17, $$m @> '9.2e1'::mass AND m @< '+94.2'::mass$$),
  (18, $$m @ (0.5, 1, 'Cc1ccccc1', ' tversky 0.5 0.5 ')::sim$$);
SELECT n, cond, b.* FROM searches, both_ways(cond) b ORDER BY n;
SELECT n, cond FROM searches, both_ways(cond) b WHERE b.seq IS DISTINCT FROM b.indexed;

-- Block parameters before the options: the one section of this index is
-- every share, so the rows are those without them.
SET enable_seqscan = off;
SELECT opts, (SELECT string_agg(id::text, ',' ORDER BY id) FROM t WHERE m @ ('c1ccccc1', opts)::sub) AS rows
  FROM unnest(ARRAY['', 'B_ID 1;', 'b_id 1 b_count 1;', 'B_ID 1', 'B_ID 1; TAU']) opts;
-- The options after the ';' are read as without block parameters: a blank
-- after the ';' is no part of the metric.
SELECT opts, (SELECT string_agg(id::text, ',' ORDER BY id) FROM t WHERE m @ (0.5, 1, 'Cc1ccccc1', opts)::sim) AS rows
  FROM unnest(ARRAY['tanimoto', 'B_ID 1 B_COUNT 1;tanimoto', 'B_ID 1 B_COUNT 1; tanimoto', 'B_ID 1; EUCLID-SUB ',
                    'B_ID 1;  tversky 0.5 0.5', 'B_ID 1; ']) opts;
SELECT opts, (SELECT string_agg(id::text, ',' ORDER BY id) FROM t WHERE m @ ('[OX2H]', opts)::smarts) AS rows
  FROM unnest(ARRAY['', 'B_ID 1;', 'B_ID 1; ']) opts;
RESET enable_seqscan;

-- Block parameters and similarity bounds that do not hold, and queries
-- and options the core refuses.
SET enable_seqscan = off;
SELECT id FROM t WHERE m @ ('c1ccccc1', 'B_ID 0;')::sub;
SELECT id FROM t WHERE m @ ('c1ccccc1', 'foo;')::sub;
SELECT id FROM t WHERE m @ ('c1ccccc1', 'B_ID 2')::sub;
SELECT id FROM t WHERE m @ ('c1ccccc1', 'B_ID 1 B_COUNT 2;')::sub;
SELECT id FROM t WHERE m @ ('c1ccccc1', 'B_ID x;')::sub;
SELECT id FROM t WHERE m @ (0.6, 0.4, 'Cc1ccccc1', '')::sim;
SELECT id FROM t WHERE m @ (0, 1, 'Cc1ccccc1', 'foo')::sim;
SELECT id FROM t WHERE m @ ('C1CC', '')::sub;
SELECT id FROM t WHERE m @ ('c1ccccc1', 'FOO')::sub;
SELECT id FROM t WHERE m @ ('C1CC', '')::exact;
SELECT id FROM t WHERE m @ ('>', 'C6')::gross;
SELECT id FROM t WHERE m @< 'abc'::mass;

-- One key per scan except for mass: a second condition on the column is
-- refused with the row-by-row function to use instead.
SELECT id FROM t WHERE m @ ('c1ccccc1', '')::sub AND m @ ('C', '')::sub;
SELECT id FROM t WHERE m @ ('CCO', '')::exact AND m @ ('OCC', '')::exact;
SELECT id FROM t WHERE m @ ('>=', 'C2')::gross AND m @ ('<=', 'C6')::gross;
SELECT id FROM t WHERE m @ (0, 1, 'CCO', '')::sim AND m @ (0, 1, 'CC', '')::sim;
SELECT id FROM t WHERE m @< '50'::mass AND m @ ('CCO', '')::sub;

-- NULL query values and NULL keys give no rows, and the server stays up.
SELECT id FROM t WHERE m @ (NULL, '')::sub;
SELECT id FROM t WHERE m @ (NULL, 1, 'CCO', '')::sim;
SELECT id FROM t WHERE m @ ('c1ccccc1', NULL)::sub;
SET plan_cache_mode = force_generic_plan;
PREPARE by_sub(sub) AS SELECT id FROM t WHERE m @ $1;
PREPARE by_exact(text) AS SELECT id FROM t WHERE m @ ($1, '')::exact;
PREPARE by_mass(mass) AS SELECT id FROM t WHERE m @< $1;
EXECUTE by_sub(NULL);
EXECUTE by_sub(('c1ccccc1', ''));
EXECUTE by_exact(NULL);
EXECUTE by_mass(NULL);
RESET plan_cache_mode;
SELECT 1 AS still_up;

-- An indexed search inside a PL/pgSQL loop sees the rows it sees at top
-- level.
DO $$
DECLARE
  r record;
BEGIN
  FOR r IN SELECT id FROM t WHERE m @ ('OCC', 'ALL -FRA')::exact ORDER BY id LOOP
    RAISE NOTICE 'loop row %', r.id;
  END LOOP;
END $$;

-- A caller's table of a shadow table's name earlier in the search path
-- changes nothing, and a role with SELECT on the table only gets the
-- index's rows.
SELECT 'pg_vorzo.index_' || 't_idx'::regclass::oid || '_shadow' AS t_shadow,
       'index_' || 't_idx'::regclass::oid || '_shadow' AS t_shadow_name,
       'index_' || 't_idx'::regclass::oid || '_shadow_hash' AS t_hash_name \gset
CREATE TEMP TABLE :"t_shadow_name" (LIKE :t_shadow);
CREATE TEMP TABLE :"t_hash_name" (LIKE pg_vorzo.:"t_hash_name");
SET search_path = pg_temp, search_engine, vorzo;
SELECT n, b.indexed FROM searches, both_ways(cond) b WHERE n IN (3, 7, 9) ORDER BY n;
SHOW search_path;
SET search_path = search_engine, vorzo;
CREATE ROLE search_engine_reader;
GRANT USAGE ON SCHEMA vorzo, search_engine TO search_engine_reader;
GRANT SELECT ON t, searches TO search_engine_reader;
GRANT EXECUTE ON FUNCTION both_ways(text) TO search_engine_reader;
SET ROLE search_engine_reader;
SELECT n, b.indexed FROM searches, both_ways(cond) b WHERE n IN (3, 5, 7, 8, 11) ORDER BY n;
SELECT count(*) FROM :t_shadow;
RESET ROLE;
DROP OWNED BY search_engine_reader;
DROP ROLE search_engine_reader;

-- After a rename and a concurrent reindex every search gives the same rows.
ALTER INDEX t_idx RENAME TO t_renamed_idx;
SELECT n, cond FROM searches, both_ways(cond) b WHERE b.seq IS DISTINCT FROM b.indexed OR b.plan NOT LIKE 'Index Scan%';
REINDEX INDEX CONCURRENTLY t_renamed_idx;
SELECT n, cond FROM searches, both_ways(cond) b WHERE b.seq IS DISTINCT FROM b.indexed OR b.plan NOT LIKE 'Index Scan%';

-- Screening reads one slice page per query bit until no candidate is left:
-- the index pages a scan reads, less those slices, are the same fixed
-- pages for any query without candidates, and a few per candidate.
CREATE FUNCTION screen(regclass, text, text, text) RETURNS text
  AS 'vorzo_test', 'vorzo_test_screen' LANGUAGE C STRICT;
-- The buffer fetches of the index in this transaction around one scan.
CREATE FUNCTION screened(q text, OUT anded bigint, OUT candidates bigint, OUT pages bigint) LANGUAGE plpgsql AS $$
DECLARE
  before bigint;
  report text;
BEGIN
  PERFORM set_config('enable_seqscan', 'off', true);
  before := pg_stat_get_xact_blocks_fetched('t_renamed_idx'::regclass);
  PERFORM count(*) FROM t WHERE m @ (q, '')::sub;
  pages := pg_stat_get_xact_blocks_fetched('t_renamed_idx'::regclass) - before;
  report := screen('t_renamed_idx', 'SUB', q, '');
  anded := substring(report from 'anded_slices=([0-9]+)')::bigint;
  candidates := substring(report from 'candidates=([0-9]+)')::bigint;
END $$;
CREATE TABLE pages AS
SELECT query, s.* FROM unnest(ARRAY['CCO', 'CCCCCCCCCCCCCCCCCCCCCCCCCC', 'c1ccc2ccccc2c1', 'N#N']) query, screened(query) s;
SELECT query, anded, candidates, anded > 0 AS screened,
       pages - anded - 3 * candidates <= (SELECT min(pages - anded) FROM pages WHERE candidates = 0) AS within_fixed
  FROM pages ORDER BY query;
SELECT count(DISTINCT pages - anded) AS fixed_page_counts FROM pages WHERE candidates = 0;

-- Scores exactly at a bound: the index finds what the row-by-row test
-- finds, at the lower and at the upper bound.
CREATE TABLE edge (id int, m text);
INSERT INTO edge VALUES (1, 'OC1=CC=C2C=CC3=C(C=CC=C3)C2=C1C=O'), (2, 'CC(=O)OC(OC(C)=O)C1=C(OC(C)=O)C(=CC(=C1)Br)Br'),
  (3, 'OC1=CC=C2C=CC=CC2=C1C=O'), (4, 'O=C(OC1=C2N=CC=CC2=CC=C1)C3=CC=CN=C3'), (5, 'CC(=O)Oc1ccccc1C(=O)O');
CREATE INDEX edge_idx ON edge USING vorzo (m);
SELECT id, getsimilarity(m, 'CC(=O)Oc1ccccc1C(=O)O', '') AS score FROM edge ORDER BY id;
SET enable_seqscan = off;
SELECT string_agg(id::text, ',' ORDER BY id) AS indexed FROM edge WHERE m @ (0.6, 1, 'CC(=O)Oc1ccccc1C(=O)O', '')::sim;
SELECT string_agg(id::text, ',' ORDER BY id) AS indexed FROM edge WHERE m @ (0, 0.6, 'CC(=O)Oc1ccccc1C(=O)O', '')::sim;
SET enable_seqscan = on;
SET enable_indexscan = off;
SET enable_bitmapscan = off;
SELECT string_agg(id::text, ',' ORDER BY id) AS sequential FROM edge WHERE m @ (0.6, 1, 'CC(=O)Oc1ccccc1C(=O)O', '')::sim;
SELECT string_agg(id::text, ',' ORDER BY id) AS sequential FROM edge WHERE m @ (0, 0.6, 'CC(=O)Oc1ccccc1C(=O)O', '')::sim;
RESET enable_seqscan;
RESET enable_indexscan;
RESET enable_bitmapscan;

-- A stored molecule made unreadable: the core reports a damaged record as
-- a failure, not as a structure it rejects, so the scan ends with an error
-- naming the row, and the session goes on.
CREATE FUNCTION damage_record(regclass, int) RETURNS bool
  AS 'vorzo_test', 'vorzo_test_damage_record' LANGUAGE C STRICT;
CREATE TABLE b (id int, m text);
INSERT INTO b VALUES (1, 'c1ccccc1'), (2, 'Cc1ccccc1'), (3, 'Oc1ccccc1');
CREATE INDEX b_idx ON b USING vorzo (m);
SELECT damage_record('b_idx', 1);
SET enable_seqscan = off;
SELECT id FROM b WHERE m @ ('c1ccccc1', '')::sub ORDER BY id;
RESET enable_seqscan;
SELECT count(*) AS rows FROM b;

-- A long scan ends at statement_timeout with the server's cancel: an odd
-- ring looked for in square grids, which have even rings only, tries every
-- path of each grid, over a minute of work for each.
CREATE TABLE many (id int, m text);
INSERT INTO many SELECT g, 'C1C2C3C4C5C6CC7C8C9C%10C%11CC%12C%13%11C%11%10C%109C98C67C65C59C7%10C8%11C9%13C%12C%10C%119C98C87C75C46C43C37C58C69C7%11C%10C8C97C76C65C53C24C1C5C6C7C9C8'
  FROM generate_series(1, 8) g;
CREATE INDEX many_idx ON many USING vorzo (m);
SET enable_seqscan = off;
SET statement_timeout = '20ms';
SELECT count(*) FROM many WHERE m @ ('C1' || repeat('C', 23) || 'C1', '')::sub;
RESET statement_timeout;
SELECT 1 AS still_up;

DROP SCHEMA search_engine CASCADE;
DROP EXTENSION vorzo;
