-- The access method's scan callbacks: the searches of each strategy with
-- the sequential scan as oracle, keys, NULLs, cursors and the search path.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA index_scan;
SET search_path = index_scan, vorzo;

CREATE FUNCTION both_ways(cond text, OUT seq text, OUT indexed text, OUT plan text) LANGUAGE plpgsql AS $$
DECLARE
  line text;
BEGIN
  PERFORM set_config('enable_seqscan', 'on', true);
  PERFORM set_config('enable_indexscan', 'off', true);
  PERFORM set_config('enable_bitmapscan', 'off', true);
  -- The oracle reads every row: a structure that does not load gives a
  -- WARNING and no match, by every operator, as the index leaves it out.
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id) FROM t WHERE %s', cond) INTO seq;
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
INSERT INTO t VALUES (1, 'CCO'), (2, 'c1ccccc1'), (3, 'Cc1ccccc1'), (4, 'CC.CC'), (5, 'OC(=O)c1ccccc1'),
  (6, 'C1CC'), (7, NULL);
CREATE INDEX t_idx ON t USING vorzo (m);

SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('c1ccccc1', '')::sub$$,
  $$m @ ('[OX2H]', '')::smarts$$,
  $$m @ ('OCC', '')::exact$$,
  $$m @ ('>=', 'C7')::gross$$,
  $$m @< '50'::mass$$,
  $$m @> '70'::mass AND m @< '100'::mass$$,
  $$m @< '1e999'::mass$$,
  $$m @> '-1e999'::mass AND m @< '1e999'::mass$$,
  $$m @> '1e999'::mass$$,
  $$m @ (1, 1, 'Cc1ccccc1', '')::sim$$]) AS cond, both_ways(cond) b;

-- Both mass bounds go to one scan as two keys.
SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT id FROM t WHERE m @> '70'::mass AND m @< '100'::mass;

-- A second key of another kind, and the texts of refused queries.
SELECT id FROM t WHERE m @ ('c1ccccc1', '')::sub AND m @ ('CC', '')::sub;
SELECT id FROM t WHERE m @ ('C1CC', '')::sub;

-- A NULL parameter gives no rows.
SET plan_cache_mode = force_generic_plan;
PREPARE by_sub(text) AS SELECT id FROM t WHERE m @ ($1, '')::sub;
EXECUTE by_sub(NULL);
EXECUTE by_sub('c1ccccc1');
RESET plan_cache_mode;

-- A scan runs forward only: a SCROLL cursor reads it backward through the
-- server's own buffering.
BEGIN;
DECLARE c SCROLL CURSOR FOR SELECT id FROM t WHERE m @ ('c1ccccc1', '')::sub;
FETCH ALL c;
FETCH BACKWARD ALL c;
FETCH FORWARD 1 c;
COMMIT;

-- A rescan with new keys, as the inner side of a nested loop.
CREATE TABLE q (query text);
INSERT INTO q VALUES ('c1ccccc1'), ('CC'), ('OC=O');
SELECT q.query, t.id FROM q JOIN LATERAL (SELECT id FROM t WHERE m @ (q.query, '')::sub) t ON true
 ORDER BY q.query, t.id;

-- The caller's search path is never changed.
SET search_path = index_scan, vorzo, pg_temp;
INSERT INTO t VALUES (8, 'OCC');
SELECT id FROM t WHERE m @ ('OCC', '')::exact;
SHOW search_path;

-- A failing scan leaves the session usable, also inside a subtransaction.
SELECT 1 / (id - 3) FROM t WHERE m @ ('c1ccccc1', '')::sub;
DO $$
BEGIN
  PERFORM 1 / (id - 1) FROM t WHERE m @ ('OCC', '')::exact;
EXCEPTION WHEN division_by_zero THEN
  RAISE NOTICE 'caught';
END $$;
SELECT id FROM t WHERE m @ ('OCC', '')::exact;

DROP SCHEMA index_scan CASCADE;
DROP EXTENSION vorzo;
