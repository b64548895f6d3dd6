-- Which index calls give their memory back. A core session that worked on a
-- large structure ends by giving back what it made (its search contexts,
-- the pools' vacant scratch, the allocator's free memory); it does so when
-- the toolkit's count of large blocks moved in its time. An index's
-- dictionary, which every scan and insert loads, and the arrays of one entry
-- per structure of a section are no sign of a large structure: scans and
-- inserts of small structures leave the count as it was. Read on the test
-- library's copy of the access method, whose count the library reports.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA index_release;
SET search_path = index_release, vorzo;
CREATE FUNCTION copy_handler(internal) RETURNS index_am_handler AS 'vorzo_test', 'vorzo_handler' LANGUAGE C;
CREATE ACCESS METHOD vorzo_copy TYPE INDEX HANDLER copy_handler;
CREATE OPERATOR CLASS copy_ops DEFAULT FOR TYPE text USING vorzo_copy AS
  OPERATOR 1 @ (text, sub), OPERATOR 2 @ (text, exact), OPERATOR 3 @ (text, smarts), OPERATOR 4 @ (text, gross),
  OPERATOR 5 @< (text, mass), OPERATOR 6 @> (text, mass), OPERATOR 7 @ (text, sim), FUNCTION 1 matchsub(text, sub);
CREATE FUNCTION large_blocks() RETURNS bigint AS 'vorzo_test', 'vorzo_test_large_blocks' LANGUAGE C STRICT;
CREATE FUNCTION index_dictionary(regclass) RETURNS text AS 'vorzo_test', 'vorzo_test_index_dictionary' LANGUAGE C STRICT;

-- Whether a statement moved the count, and the rows it gave.
CREATE FUNCTION counted(statement text, OUT moved bool, OUT result text) LANGUAGE plpgsql AS $$
DECLARE
  before bigint := large_blocks();
BEGIN
  EXECUTE statement INTO result;
  moved := large_blocks() <> before;
END $$;

-- 1,500 chains of 24 varied pieces grow the dictionary beyond 128 KB, so
-- that each copy of it takes a block of 256 KB or more; 14,900 small
-- structures make the section hold more than 16,384, so that the
-- similarity bounds of its structures take such a block too.
CREATE TABLE w (id int, m text);
INSERT INTO w
  SELECT i, string_agg((ARRAY['C', 'O', 'N', 'C(=O)', 'C(Cl)', 'c1ccc(cc1)', 'C(F)(F)', 'S(=O)(=O)', 'C(C)(C)', 'N(C)',
                              'C=C', 'C#C', 'c1ccc(nc1)', 'C1CCC(CC1)', 'C(Br)', 'C(O)', 'C(N)', 'C(=O)N', 'OC(=O)',
                              'P(=O)(O)', 'C(C#N)', 'C(I)', '[Si](C)(C)', 'c1cc(sc1)'])[1 + abs(hashint4(i * 100 + j)) % 24],
                       '' ORDER BY j)
  FROM generate_series(1, 1500) i, generate_series(1, 24) j GROUP BY i;
INSERT INTO w SELECT i, repeat('C', 1 + i % 8) || 'O' FROM generate_series(1501, 16400) i;
SET client_min_messages = warning;
CREATE INDEX w_idx ON w USING vorzo_copy (m);
RESET client_min_messages;
SELECT split_part(index_dictionary('w_idx'), ' ', 1)::int > 131072 AS large_dictionary;

SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT count(*) FROM w WHERE m @ ('CCCO', '')::exact;

-- Small structures through the index, an insert among them: none moves the
-- count, the first scan of the session included.
SELECT n, statement, c.* FROM (VALUES
  (1, $$SELECT count(*) FROM w WHERE m @ ('CCCO', '')::exact$$),
  (2, $$SELECT count(*) FROM w WHERE m @ ('c1ccc(nc1)C(Br)', '')::sub$$),
  (3, $$SELECT count(*) FROM w WHERE m @ ('[#7;R]', '')::smarts$$),
  (4, $$SELECT count(*) FROM w WHERE m @ (0.9, 1, 'CCCCO', '')::sim$$),
  (5, $$SELECT count(*) FROM w WHERE m @ (0.5, 1, 'CCCCO', '')::sim$$),
  (6, $$SELECT count(*) FROM w WHERE m @ ('>=', 'C20')::gross$$),
  (7, $$SELECT count(*) FROM w WHERE m @< '50'::mass$$),
  (8, $$SELECT count(*) FROM w WHERE m @ ('OC(=O)C', 'TAU')::sub$$),
  (9, $$SELECT count(*) FROM w WHERE m @ ('CCCO', 'TAU')::exact$$),
  (10, $$INSERT INTO w VALUES (0, 'CCOc1ccccc1') RETURNING id$$),
  (11, $$SELECT count(*) FROM w WHERE m @ ('CCOc1ccccc1', '')::exact$$)
) AS q(n, statement), counted(statement) c ORDER BY n;

-- A large query and the insert of a large structure still move it.
SELECT n, statement, c.* FROM (VALUES
  (1, $$SELECT count(*) FROM w WHERE m @ (repeat('C', 20000), '')::sub$$),
  (2, $$INSERT INTO w VALUES (-1, repeat('C1CC1', 2000)) RETURNING id$$)
) AS q(n, statement), counted(statement) c ORDER BY n;

DROP SCHEMA index_release CASCADE;
DROP EXTENSION vorzo;
