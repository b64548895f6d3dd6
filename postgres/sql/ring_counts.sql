-- The ring count R of SMARTS past the bound of its ring search: rings of
-- 1,3-joined methylcyclobutanes closed into a macrocycle have 2^n equal ways
-- round, so the exact count takes more steps than the search allows from
-- 16 units on. Each structure in two atom orders (one canonical text); text,
-- compact record, index and sequential scan give one answer per query.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA ring_counts;
SET search_path = ring_counts, vorzo;

-- The ids a condition selects by sequential scan and through the index.
CREATE FUNCTION both_ways(cond text, OUT seq text, OUT indexed text) LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('enable_seqscan', 'on', true);
  PERFORM set_config('enable_indexscan', 'off', true);
  PERFORM set_config('enable_bitmapscan', 'off', true);
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id) FROM cb WHERE %s', cond) INTO seq;
  PERFORM set_config('enable_seqscan', 'off', true);
  PERFORM set_config('enable_indexscan', 'on', true);
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id) FROM cb WHERE %s', cond) INTO indexed;
END $$;

-- Ids 15, 16, 17 and 115, 116, 117: n units in the first and the second
-- atom order.
CREATE TABLE cb (id int, m text);
INSERT INTO cb
  SELECT n, 'C%102C(C)C(C2)' || repeat('C2C(C)C(C2)', n - 2) || 'C2C(C)C%10C2' FROM generate_series(15, 17) AS n
  UNION ALL
  SELECT 100 + n, 'CC1C2CC1C1CC(C1C)' || repeat('C1CC(C1C)', n - 3) || 'C1CC2C1C' FROM generate_series(15, 17) AS n;
SELECT count(DISTINCT cansmiles(m)) AS structures FROM cb;
CREATE INDEX cb_idx ON cb USING vorzo (m);

-- Within the bound (15 units) each methyl-bearing atom lies on its own
-- four-ring and 2^14 large rings (R16385); past it every ring atom counts
-- the most rings of the smallest set that an equivalent atom lies on: two.
CREATE TABLE queries (q text);
INSERT INTO queries VALUES ('[CH3][C;R1]'), ('[CH3][C;R2]'), ('[CH3][C;R16385]'), ('[C;R2]'), ('[C;R3]');
SELECT q,
       string_agg(id::text, ',' ORDER BY id) FILTER (WHERE _smarts_internal(q, m, '')) AS text,
       string_agg(id::text, ',' ORDER BY id) FILTER (WHERE _smarts_internal(q, compactmolecule(m, false), '')) AS compact
  FROM queries, cb GROUP BY q ORDER BY q;
SELECT q, b.* FROM queries, LATERAL both_ways(format('m @ (%L, %L)::smarts', q, '')) b ORDER BY q;
DROP TABLE cb, queries;
DROP FUNCTION both_ways(text);
DROP SCHEMA ring_counts;
DROP EXTENSION vorzo;
