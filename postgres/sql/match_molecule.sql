-- Row-by-row molecule matching: substructure, SMARTS, exact and tautomer
-- matches of text and bytea targets, the operator @ over the query types,
-- and what a bad target, a bad query or a NULL does.
CREATE EXTENSION vorzo;
SET search_path = vorzo, public;
\set SHOW_CONTEXT never

-- SQLSTATE, message and detail of the error a statement raises.
CREATE FUNCTION public.failure(statement text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  state text;
  message text;
  detail text;
BEGIN
  EXECUTE statement;
  RETURN 'no error';
EXCEPTION WHEN OTHERS THEN
  GET STACKED DIAGNOSTICS state = RETURNED_SQLSTATE, message = MESSAGE_TEXT, detail = PG_EXCEPTION_DETAIL;
  RETURN state || ' [' || message || ']' || coalesce(' detail [' || nullif(detail, '') || ']', '');
END $$;

-- Substructure.
SELECT query, target, options, _sub_internal(query, target, options) AS sub
  FROM (VALUES ('c1ccccc1', 'Cc1ccccc1', ''),
               ('c1ccccc1', 'CCO', ''),
               ('C=O', 'CC(=O)O', ''),
               ('CCO', 'CCO', ''),
               ('C1=CC=CC=C1', 'Cc1ccccc1', ''),
               ('O=C1CCCCC1', 'OC1=CCCCC1', ''),
               ('O=C1CCCCC1', 'OC1=CCCCC1', 'TAU')) AS c(query, target, options);
-- A bytea target is read like its text.
SELECT _sub_internal('c1ccccc1', convert_to('Cc1ccccc1', 'UTF8'), '') AS bytea_target,
       _sub_internal('c1ccccc1', convert_to('CCO', 'UTF8'), '') AS bytea_no_match;

-- SMARTS.
SELECT query, target, _smarts_internal(query, target, '') AS smarts
  FROM (VALUES ('[OX2H]', 'CCO'),
               ('[OX2H]', 'CC=O'),
               ('[#6]~[#8]', 'CC=O'),
               ('[R]', 'C1CC1'),
               ('[R]', 'CCC'),
               -- Negated orders meet aromatic bonds, Kekule input or not.
               ('c!-c', 'c1ccccc1'),
               ('c!=c', 'C1=CC=CC=C1'),
               ('[#6]!-[#6]', 'C1=CC=CC=C1'),
               ('c!:c', 'c1ccccc1'),
               ('c-c', 'c1ccccc1'),
               ('[c,C]1(~[O;D1])~*!-*~[c,C](~[O;D1])~*!-*~1', 'OC1=CC(=C(O)C=C1)O'),
               -- An any-atom takes an R-site.
               ('*N', '[*]N')) AS c(query, target);

-- Exact, and exact up to tautomers.
SELECT query, target, options, _exact_internal(query, target, options) AS exact
  FROM (VALUES ('CCO', 'OCC', ''),
               ('CCO', 'CCC', ''),
               ('CCO', 'OCC', 'TAU R1'),
               ('CCO', 'CCO.O', ''),
               ('O=C1CCCCC1', 'OC1=CCCCC1', ''),
               ('O=C1CCCCC1', 'OC1=CCCCC1', 'TAU')) AS c(query, target, options);

-- The operator @ over each query type, on a table as a search runs it.
SELECT 'Cc1ccccc1' @ ('c1ccccc1', '')::sub AS sub, 'CCO' @ ('OCC', '')::exact AS exact,
       'CCO' @ ('[OX2H]', '')::smarts AS smarts;
CREATE TABLE mols (id int, s text);
INSERT INTO mols VALUES (1, 'c1ccccc1'), (2, 'Cc1ccccc1'), (3, 'CCO'), (4, 'OCC'), (5, 'Oc1ccccc1');
SELECT id, s FROM mols WHERE s @ ('c1ccccc1', '')::sub ORDER BY id;
SELECT id, s FROM mols WHERE s @ ('CCO', '')::exact ORDER BY id;
SELECT id, s FROM mols WHERE s @ ('[OX2H]', '')::smarts ORDER BY id;

-- A target that cannot be read gives NULL and one WARNING naming the search
-- type (and the target's name when it carries one), with the target shown.
SELECT _sub_internal('c1ccccc1', 'C1CC', '') AS unreadable;
SELECT _sub_internal('c1ccccc1', 'C1CC broken', '') AS named;
SELECT _smarts_internal('[OH]', 'C1CC', '') AS smarts_target;
SELECT _exact_internal('CCO', 'C1CC', '') AS exact_target;
SELECT _sub_internal('c1ccccc1', convert_to('C1CC', 'UTF8'), '') AS bytea_target;
-- Bad targets of every kind: one WARNING and NULL each, the detail cut to
-- 100 characters; the session goes on.
SELECT kind, _sub_internal('C', target, '') IS NULL AS is_null
  FROM (VALUES ('empty', ''), ('brackets', repeat('[', 1000000))) AS c(kind, target);
SELECT _sub_internal('C', decode('00ff13e7c2ab0a0d7f80', 'hex'), '') IS NULL AS random_bytes;
SELECT 1 AS still_running;
SELECT id, s @ ('c1ccccc1', '')::sub AS sub FROM (VALUES (1, 'c1ccccc1'), (2, 'C1CC'), (3, 'Cc1ccccc1')) AS t(id, s);

-- A match that runs past the configured time limit is no answer, and no
-- fault of the target either: an ERROR with the core's time-out text. An
-- odd ring never embeds into a square grid, which has even rings only, so
-- the search tries every path until stopped. The step that polls first past
-- the limit (the machine's speed decides which) names itself in the
-- message, and is left out.
UPDATE vorzo_config SET cvalue = '50' WHERE cname = 'timeout';
SELECT f LIKE 'XX000 [error: vorzo: Error while vorzoSUB % molecule: %The operation timed out: 50 ms] detail [%' AS timed_out
  FROM failure($$SELECT _sub_internal('C1' || repeat('C', 23) || 'C1',
  'C1C2C3C4C5C6C7C8C9CC%10C9%11C89C78C67C56C45C34C23C1C1C32C43C54C65C76C87C98C%119C%10C%10C9%11C89C78C67C56C45C34C23C1C1C32C43C54C65C76C87C98C%119C%10C%10C9%11C89C78C67C56C45C34C23C1C1C32C43C54C65C76C87C98C%119C%10C%10C9%11C89C78C67C56C45C34C23C1C1C32C43C54C65C76C87C98C%119C%10CC9C8C7C6C5C4C3C2C1', '')$$) AS f;
UPDATE vorzo_config SET cvalue = '60000' WHERE cname = 'timeout';
SELECT _sub_internal('C1CCC1', 'C1CC2CC1C2', '') AS after_time_limit;

-- A query that cannot be prepared is an ERROR with the query shown:
-- SQLSTATE 22P02 for a query that cannot be read, 22023 for options that
-- cannot be parsed.
SELECT failure($$SELECT _sub_internal('C1CC', 'CCO', '')$$);
SELECT failure($$SELECT _sub_internal('c1ccccc1', 'CCO', 'FOO')$$);
SELECT failure($$SELECT _sub_internal('c1ccccc1', 'CCO', 'TAU R33')$$);
SELECT failure($$SELECT _smarts_internal('[OX2', 'CCO', '')$$);
SELECT failure($$SELECT _smarts_internal('[OH]', 'CCO', 'TAU')$$);
SELECT failure($$SELECT _exact_internal('CCO', 'CCO', 'BAD')$$);
SELECT failure(format('SELECT _sub_internal(%L, %L, %L)', repeat('C1', 200), 'CCO', ''));
SELECT failure($$SELECT 'CCO' @ ('C1CC', '')::sub$$);
SELECT 1 AS still_running;

-- NULL anywhere gives NULL, also through declarations without STRICT and
-- through a query value with a NULL field.
CREATE FUNCTION public.sub_any(text, text, text) RETURNS boolean AS '$libdir/vorzo', '_sub_internal' LANGUAGE C;
SELECT public.sub_any(NULL, 'C', '') IS NULL AS query_null, public.sub_any('C', NULL, '') IS NULL AS target_null,
       public.sub_any('C', 'C', NULL) IS NULL AS options_null;
SELECT 'CCO' @ (NULL, '')::sub IS NULL AS null_query, 'CCO' @ ('CCO', NULL)::exact IS NULL AS null_options;
SELECT 1 AS still_running;

DROP FUNCTION public.sub_any(text, text, text);
DROP FUNCTION public.failure(text);
DROP TABLE mols;
DROP EXTENSION vorzo;
