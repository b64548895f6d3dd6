-- Inserts into a molecule index by statements of many rows (a multi-row
-- INSERT, INSERT ... SELECT, COPY, UPDATE), whose rows the index builds
-- together when the statement ends: each row is found as by a sequential
-- scan, a bad row is reported as a single insert reports it, and readers
-- of the same statement and transaction find every row.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA index_insert;
SET search_path = index_insert, vorzo;
-- Index and sequential scan of a query, side by side.
CREATE FUNCTION both_ways(tab regclass, cond text, OUT indexed bigint, OUT sequential bigint) LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('enable_seqscan', 'off', true);
  EXECUTE format('SELECT count(*) FROM %s WHERE %s', tab, cond) INTO indexed;
  PERFORM set_config('enable_seqscan', 'on', true);
  PERFORM set_config('enable_indexscan', 'off', true);
  PERFORM set_config('enable_bitmapscan', 'off', true);
  EXECUTE format('SELECT count(*) FROM %s WHERE %s', tab, cond) INTO sequential;
  PERFORM set_config('enable_indexscan', 'on', true);
  PERFORM set_config('enable_bitmapscan', 'on', true);
END $$;
CREATE FUNCTION checks(tab regclass) RETURNS TABLE (query text, indexed bigint, sequential bigint) LANGUAGE sql AS $$
  SELECT q, (both_ways(tab, c)).* FROM (VALUES
    ('sub benzene', $q$m @ ('c1ccccc1', '')::sub$q$),
    ('smarts OH', $q$m @ ('[OX2H]', '')::smarts$q$),
    ('exact toluene', $q$m @ ('Cc1ccccc1', '')::exact$q$),
    ('gross C7 H8', $q$m @ ('=', 'C7 H8')::gross$q$),
    ('mass < 100', $q$m @< '100'::mass$q$),
    ('sim 0.5', $q$m @ (0.5, 1, 'Cc1ccccc1O', '')::sim$q$)) AS v(q, c) $$;

CREATE TABLE t (id serial, m text);
CREATE INDEX t_idx ON t USING vorzo (m);
-- Good rows with a bad one and a NULL among them.
INSERT INTO t (m) VALUES ('CCO'), ('c1ccccc1'), ('C1CC'), ('Cc1ccccc1'), (NULL), ('Oc1ccccc1'), ('CC(=O)O');
INSERT INTO t (m) SELECT m FROM t WHERE m IS NOT NULL;
-- The bad rows go again, so that the sequential scans do not warn.
DELETE FROM t WHERE m = 'C1CC';
SELECT * FROM checks('t');
-- COPY, with a bad row.
COPY t (m) FROM stdin;
c1ccc2ccccc2c1
CC(C)(C)c1ccc(O)cc1
C1CC
Cc1ccccc1C
\.
DELETE FROM t WHERE m = 'C1CC';
-- An UPDATE writes new versions of the rows.
UPDATE t SET m = m || 'C' WHERE m IN ('CCO', 'CC(=O)O');
SELECT * FROM checks('t');
SELECT getindexstructurescount('t_idx'::regclass) AS structures;

-- A trigger at the end of the statement, and a later statement of the
-- same transaction, find the statement's rows through the index.
CREATE FUNCTION count_benzenes() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  n bigint;
BEGIN
  PERFORM set_config('enable_seqscan', 'off', true);
  SELECT count(*) INTO n FROM t WHERE m @ ('c1ccccc1', '')::sub;
  RAISE NOTICE 'benzenes seen by the trigger: %', n;
  RETURN NULL;
END $$;
CREATE TRIGGER t_count AFTER INSERT ON t FOR EACH STATEMENT EXECUTE FUNCTION count_benzenes();
BEGIN;
INSERT INTO t (m) SELECT 'c1ccccc1' || repeat('C', g) FROM generate_series(1, 40) g;
SELECT * FROM checks('t');
COMMIT;
DROP TRIGGER t_count ON t;

-- Rows of a statement that fails inside a block with an exception
-- handler go with it; those of the next statement are inserted.
DO $$
BEGIN
  BEGIN
    INSERT INTO t (m) SELECT CASE WHEN g < 5 THEN 'CCN' ELSE (1 / (g - 5))::text END FROM generate_series(1, 6) g;
  EXCEPTION WHEN division_by_zero THEN
    RAISE NOTICE 'insert failed';
  END;
  INSERT INTO t (m) VALUES ('CCCN'), ('NCCN');
END $$;
SELECT * FROM both_ways('t', $q$m @ ('CCN', '')::sub$q$);
SELECT getindexstructurescount('t_idx'::regclass) AS structures;

-- A bad row under reject_invalid_structures fails the statement with an
-- ERROR naming it, and nothing of the statement stays.
CREATE TABLE r (id serial, m text);
CREATE INDEX r_idx ON r USING vorzo (m) WITH (reject_invalid_structures = 1);
INSERT INTO r (m) VALUES ('CCO'), ('c1ccccc1'), ('C1CC'), ('CCN');
INSERT INTO r (m) VALUES ('CCO'), ('c1ccccc1');
SELECT count(*) AS rows FROM r;
SELECT * FROM checks('r');

-- An index built with one thread takes each row as it comes: the same
-- rows are found.
CREATE TABLE s (id serial, m text);
CREATE INDEX s_idx ON s USING vorzo (m) WITH (nthreads = 1);
INSERT INTO s (m) SELECT m FROM t UNION ALL SELECT 'C1CC';
DELETE FROM s WHERE m = 'C1CC';
SELECT * FROM checks('s');

DROP SCHEMA index_insert CASCADE;
DROP EXTENSION vorzo;
