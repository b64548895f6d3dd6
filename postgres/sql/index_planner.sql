-- The planner's choice with its default settings. The operators' COST is
-- the measured price of one row-by-row call (17 to 76 us, mostly reading
-- the target's text), their estimator gives the share of rows a search
-- keeps, and the index's estimate counts its set-up, the screening of each
-- section and the candidates it matches. Measured, a few-hit search of 20
-- rows takes a quarter of a millisecond by the index and a millisecond
-- sequentially; of one row the sequential scan is the faster.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA index_planner;
SET search_path = index_planner, vorzo;
CREATE TABLE t10k (id int, m text);
INSERT INTO t10k SELECT g, format('C%sC(=O)N%sc1ccc(%s)cc1', repeat('C', g % 9), repeat('C', g % 5),
                                  (ARRAY['O', 'N', 'Cl', 'C#N', 'OC'])[1 + g % 5])
  FROM generate_series(1, 10000) g;
CREATE TABLE t20 AS SELECT * FROM t10k WHERE id <= 20;
CREATE TABLE t1 AS SELECT * FROM t10k WHERE id = 1;
SET client_min_messages = warning;
CREATE INDEX t10k_idx ON t10k USING vorzo (m);
CREATE INDEX t20_idx ON t20 USING vorzo (m);
CREATE INDEX t1_idx ON t1 USING vorzo (m);
CREATE TABLE r15 (id int, x text);
INSERT INTO r15 SELECT g, (ARRAY['CCO>>CC=O', 'c1ccccc1.BrBr>>Brc1ccccc1.Br', 'CC(C)=O>>CC(C)O'])[1 + g % 3]
  FROM generate_series(1, 15) g;
CREATE INDEX r15_idx ON r15 USING vorzo (x reaction_ops);
ANALYZE t10k, t20, t1, r15;
RESET client_min_messages;

-- A substructure search with few hits takes the index on 10,000 rows and
-- on 20; on a single row the sequential scan is the cheaper one. Fifteen
-- reactions are searched through their index.
EXPLAIN (COSTS OFF) SELECT id FROM t10k WHERE m @ ('c1ccc2ccccc2c1', '')::sub;
EXPLAIN (COSTS OFF) SELECT id FROM t20 WHERE m @ ('c1ccc2ccccc2c1', '')::sub;
EXPLAIN (COSTS OFF) SELECT id FROM t1 WHERE m @ ('c1ccc2ccccc2c1', '')::sub;
EXPLAIN (COSTS OFF) SELECT id FROM r15 WHERE x @ ('c1ccccc1>>', '')::rsub;
-- Cheap conditions are tested before a search operator.
SET enable_indexscan = off;
EXPLAIN (COSTS OFF) SELECT id FROM t10k WHERE m @ ('c1ccc2ccccc2c1', '')::sub AND id < 100;
RESET enable_indexscan;

-- The rows the planner expects of each kind of search on 10,000 rows, and
-- the rows there are. A substructure query is judged by the bits of its
-- fingerprint: more bits, fewer rows; one the core cannot read, a
-- parameter and a pattern get a fixed share, as does an exact search.
CREATE FUNCTION estimated(cond text) RETURNS float8 LANGUAGE plpgsql AS $$
DECLARE plan json;
BEGIN
  EXECUTE 'EXPLAIN (FORMAT JSON) SELECT id FROM t10k WHERE ' || cond INTO plan;
  RETURN (plan->0->'Plan'->>'Plan Rows')::float8;
END $$;
CREATE FUNCTION found(cond text) RETURNS bigint LANGUAGE plpgsql AS $$
DECLARE n bigint;
BEGIN
  EXECUTE 'SELECT count(*) FROM t10k WHERE ' || cond INTO n;
  RETURN n;
END $$;
SELECT cond, estimated(cond), found(cond) FROM unnest(ARRAY[
  $$m @ ('N', '')::sub$$, $$m @ ('CC(=O)N', '')::sub$$, $$m @ ('Clc1ccccc1', '')::sub$$,
  $$m @ ('CCCCC(=O)NCCc1ccc(Cl)cc1', '')::sub$$, $$m @ ('c1ccc2ccccc2c1', '')::sub$$,
  $$m @ ('[NX3;H1]C(=O)', '')::smarts$$, $$m @ ('CCC(=O)NCc1ccc(N)cc1', '')::exact$$,
  $$m @ ('=', 'C12 H17 N O2')::gross$$, $$m @ ('>=', 'C12')::gross$$, $$m @< '200'::mass$$,
  $$m @ (0.9, 1, 'CCC(=O)NCc1ccc(N)cc1', '')::sim$$, $$m @ (0.5, 1, 'CCC(=O)NCc1ccc(N)cc1', '')::sim$$]) cond;
SELECT estimated($$m @ ('C1CC', '')::sub$$) AS unreadable_query;
PREPARE search(text) AS SELECT id FROM t10k WHERE m @ ($1, '')::sub;
EXPLAIN (COSTS OFF) EXECUTE search('N');
SET plan_cache_mode = force_generic_plan;
EXPLAIN (COSTS OFF) EXECUTE search('N');
RESET plan_cache_mode;

DROP SCHEMA index_planner CASCADE;
DROP EXTENSION vorzo;
