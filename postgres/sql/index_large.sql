-- Large structures in an index: a record of a page or more lies on bin
-- pages of its own and is found like any other row, through builds,
-- inserts, removals and VACUUM. The sequential scan is the oracle.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA index_large;
SET search_path = index_large, vorzo;

CREATE FUNCTION both_ways(cond text, OUT seq text, OUT indexed text) LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('enable_seqscan', 'on', true);
  PERFORM set_config('enable_indexscan', 'off', true);
  PERFORM set_config('enable_bitmapscan', 'off', true);
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id) FROM big WHERE %s', cond) INTO seq;
  PERFORM set_config('enable_seqscan', 'off', true);
  PERFORM set_config('enable_indexscan', 'on', true);
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id) FROM big WHERE %s', cond) INTO indexed;
END $$;

-- Chains of cyclopropane rings of 4,950 to 6,300 atoms, whose compact
-- records lie just below and above one page, the 6,000-atom one among
-- them, beside small rows.
CREATE TABLE big (id int, m text);
INSERT INTO big SELECT n, repeat('C1CC1', n) FROM generate_series(1650, 2100, 50) AS n;
INSERT INTO big VALUES (1, 'CCO'), (2, 'c1ccccc1'), (3, 'C1CC1');
CREATE INDEX big_idx ON big USING vorzo (m);

SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('*', '')::smarts$$,
  $$m @ ('C1CC1C1CC1', '')::sub$$,
  $$m @ ('C1CC1', '')::exact$$,
  $$m @ (repeat('C1CC1', 2000), '')::exact$$,
  $$m @ ('>=', 'C6000')::gross$$,
  $$m @> '84000'::mass$$]) AS cond, both_ways(cond) b;

-- An insert of a large structure, then removals and VACUUM.
INSERT INTO big VALUES (2200, repeat('C1CC1', 2200));
SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('*', '')::smarts$$,
  $$m @ ('>=', 'C6000')::gross$$]) AS cond, both_ways(cond) b;
DELETE FROM big WHERE id IN (2000, 2, 1700);
VACUUM big;
SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('*', '')::smarts$$,
  $$m @ ('C1CC1C1CC1', '')::sub$$]) AS cond, both_ways(cond) b;

DROP SCHEMA index_large CASCADE;
DROP EXTENSION vorzo;
