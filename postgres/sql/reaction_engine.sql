-- The reaction build engine with its hash shadow table, and the reaction
-- search engine: screened substructure and SMARTS scans, exact scans over
-- the hashes, each candidate matched by the core.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA reaction_engine;
SET search_path = reaction_engine, vorzo;
-- The shadow table of an index, in pg_vorzo under the index's oid.
CREATE FUNCTION shadow_table(regclass) RETURNS regclass LANGUAGE sql STABLE
  AS $$SELECT ('pg_vorzo.' || quote_ident('index_' || $1::oid || '_shadow'))::regclass$$;
CREATE FUNCTION index_summary(regclass) RETURNS text
  AS 'vorzo_test', 'vorzo_test_index_summary' LANGUAGE C STRICT;
CREATE FUNCTION damage_record(regclass, int) RETURNS bool
  AS 'vorzo_test', 'vorzo_test_damage_record' LANGUAGE C STRICT;

CREATE FUNCTION both_ways(cond text, OUT seq text, OUT indexed text, OUT plan text) LANGUAGE plpgsql AS $$
DECLARE
  line text;
BEGIN
  PERFORM set_config('enable_seqscan', 'on', true);
  PERFORM set_config('enable_indexscan', 'off', true);
  PERFORM set_config('enable_bitmapscan', 'off', true);
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id) FROM r WHERE %s', cond) INTO seq;
  PERFORM set_config('enable_seqscan', 'off', true);
  PERFORM set_config('enable_indexscan', 'on', true);
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id) FROM r WHERE %s', cond) INTO indexed;
  FOR line IN EXECUTE format('EXPLAIN (COSTS OFF) SELECT id FROM r WHERE %s', cond) LOOP
    IF line LIKE '%Scan%' THEN
      plan := trim(line);
      EXIT;
    END IF;
  END LOOP;
END $$;

-- An empty reaction index: the fixed pages and one section of 3248 slices;
-- one shadow table with its hash index.
CREATE TABLE e (x text);
CREATE INDEX e_idx ON e USING vorzo (x reaction_ops);
SELECT pg_relation_size('e_idx') AS bytes, pg_relation_size('e_idx') / 8192 AS blocks;
SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute
 WHERE attrelid = shadow_table('e_idx') AND attnum > 0 ORDER BY attnum;
SELECT regexp_replace(indexname, '[0-9]+', '<oid>') AS indexname, regexp_replace(indexdef, '[0-9]+', '<oid>', 'g') AS indexdef
  FROM pg_indexes WHERE schemaname = 'pg_vorzo' AND tablename = 'index_' || 'e_idx'::regclass::oid || '_shadow';
SELECT count(*) AS hash_tables FROM pg_class WHERE relname = 'index_' || 'e_idx'::regclass::oid || '_shadow_hash';

CREATE TABLE r (id int, x text);
INSERT INTO r VALUES (1, 'CCO>>CC=O'), (2, 'CCC>>CCC'), (3, 'CC=O>>CCO'), (4, 'c1ccccc1>>c1ccccc1O'), (5, NULL);
CREATE INDEX r_idx ON r USING vorzo (x reaction_ops);
-- Reaction records carry no coordinates and no bit counts; the hashes are
-- the shadow rows.
SELECT index_summary('r_idx');
SELECT shadow_table('r_idx') AS r_shadow, 'index_' || 'r_idx'::regclass::oid || '_shadow' AS r_shadow_name \gset
SELECT b_id, tid_map, ex_hash < 0 AS high_bit FROM :r_shadow ORDER BY b_id;

CREATE TABLE searches (n int, cond text);
INSERT INTO searches VALUES
  (1, $$x @ ('C>>C', '')::rsub$$),
  (2, $$x @ ('c1ccccc1>>', '')::rsub$$),
  (3, $$x @ ('[#6]>>[#6]', '')::rsmarts$$),
  (4, $$x @ ('CCO>>CC=O', '')::rexact$$),
  (5, $$x @ ('CCO>>CC=O', 'NONE')::rexact$$),
  (6, $$x @ ('C>>C', 'B_ID 1;')::rsub$$),
  (7, $$x @ ('[#6]>>[#6]', 'b_id 1 b_count 1;')::rsmarts$$);
SELECT n, cond, b.* FROM searches, both_ways(cond) b ORDER BY n;
SELECT n, cond FROM searches, both_ways(cond) b WHERE b.seq IS DISTINCT FROM b.indexed;
-- The three small reactions share one hash; the exact match decides.
SELECT count(DISTINCT ex_hash) AS hashes_of_three FROM :r_shadow WHERE tid_map IN (SELECT ctid FROM r WHERE id <= 3);

SET enable_seqscan = off;
-- An exact scan hands its whole option text to the core.
SELECT id FROM r WHERE x @ ('CCO>>CC=O', 'B_ID 1;')::rexact;
-- Keys: one condition per scan.
SELECT id FROM r WHERE x @ ('C>>C', '')::rsub AND x @ ('CC>>', '')::rsub;
SELECT id FROM r WHERE x @ ('CCO>>CC=O', '')::rexact AND x @ ('CCC>>CCC', '')::rexact;
SELECT id FROM r WHERE x @ ('C>>C', '')::rsub AND x @ ('CC>>', '')::rsub AND x @ ('CCO>>', '')::rsmarts;
-- A NULL query gives no rows.
SET plan_cache_mode = force_generic_plan;
PREPARE by_rsub(text) AS SELECT id FROM r WHERE x @ ($1, '')::rsub;
EXECUTE by_rsub(NULL);
EXECUTE by_rsub('c1ccccc1>>');
RESET plan_cache_mode;
SELECT id FROM r WHERE x @ (NULL, '')::rexact;
SELECT id FROM r WHERE x @ ('C>>C', NULL)::rsub ORDER BY id;

-- A row inserted later is found; a table of the shadow table's name
-- earlier in the search path changes nothing.
INSERT INTO r VALUES (6, 'CCO>>CC=O');
CREATE TEMP TABLE :"r_shadow_name" (LIKE :r_shadow);
SET search_path = pg_temp, reaction_engine, vorzo;
SELECT id FROM r WHERE x @ ('CCO>>CC=O', '')::rexact ORDER BY id;
SET search_path = reaction_engine, vorzo;
DROP TABLE pg_temp.:"r_shadow_name";

-- A role with SELECT on the table only gets the owner's exact rows.
CREATE ROLE reaction_engine_reader;
GRANT USAGE ON SCHEMA vorzo, reaction_engine TO reaction_engine_reader;
GRANT SELECT ON r TO reaction_engine_reader;
SET ROLE reaction_engine_reader;
SELECT id FROM r WHERE x @ ('CCO>>CC=O', '')::rexact ORDER BY id;
SELECT count(*) FROM :r_shadow;
RESET ROLE;
DROP OWNED BY reaction_engine_reader;
DROP ROLE reaction_engine_reader;

-- After a rename and a concurrent reindex the searches give the same rows.
ALTER INDEX r_idx RENAME TO r_renamed_idx;
SELECT n, cond FROM searches, both_ways(cond) b WHERE b.seq IS DISTINCT FROM b.indexed OR b.plan NOT LIKE 'Index Scan%';
REINDEX INDEX CONCURRENTLY r_renamed_idx;
SELECT n, cond FROM searches, both_ways(cond) b WHERE b.seq IS DISTINCT FROM b.indexed OR b.plan NOT LIKE 'Index Scan%';

-- A stored reaction made unreadable: one WARNING naming its row, and the
-- scan goes on with the other hits.
CREATE TABLE b (id int, x text);
INSERT INTO b VALUES (1, 'CCO>>CC=O'), (2, 'CCC>>CCC'), (3, 'CC=O>>CCO');
CREATE INDEX b_idx ON b USING vorzo (x reaction_ops);
SELECT damage_record('b_idx', 1);
SELECT id FROM b WHERE x @ ('C>>C', '')::rsub ORDER BY id;

DROP SCHEMA reaction_engine CASCADE;
DROP EXTENSION vorzo;
