-- Row-by-row reaction matching: reaction substructure, SMARTS and exact
-- matches of text and bytea targets, the operator @ over the reaction query
-- types, and what a bad target, a bad query or a NULL does.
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

-- Reaction substructure, and SMARTS, which agree whatever the options.
SELECT query, target, options, _rsub_internal(query, target, options) AS rsub,
       _rsmarts_internal(query, target, options) AS rsmarts
  FROM (VALUES ('CCO>>CC=O', 'CCO>>CC=O', ''),
               ('CCO>>CC=O', 'CCC>>CCC', ''),
               ('CO>>C=O', 'CCO>>CC=O', ''),
               ('CCO>>CC=O', 'CCO>>CC=O', 'xyz'),
               ('CCO>>CC=O', 'CCC>>CCC', 'xyz'),
               ('C>>C', 'CCO>>CC=O', '')) AS c(query, target, options);
SELECT _rsub_internal('CCO>>CC=O', convert_to('CCO>>CC=O', 'UTF8'), '') AS bytea_target;
-- An any-atom takes an R-site.
SELECT _rsmarts_internal('*N>>', '[*]N>>', '') AS rsmarts_rsite, _rsub_internal('*N>>', '[*]N>>', '') AS rsub_rsite;

-- Exact reactions, under flags.
SELECT query, target, options, _rexact_internal(query, target, options) AS rexact
  FROM (VALUES ('CCO>>CC=O', 'OCC>>O=CC', ''),
               ('CCO>>CC=O', 'CCO>>CC=O', 'ALL'),
               ('CCO>>CC=O', 'CCC>>CC=O', ''),
               ('CCO>>CC=O', 'CC=O>>CCO', '')) AS c(query, target, options);

-- The operator @ over each reaction query type, on a table.
CREATE TABLE reactions (id int, r text);
INSERT INTO reactions VALUES (1, 'CCO>>CC=O'), (2, 'CCC>>CCC'), (3, 'OCC>>O=CC'), (4, 'CCCO>>CCC=O');
SELECT id, r FROM reactions WHERE r @ ('CO>>C=O', '')::rsub ORDER BY id;
SELECT id, r FROM reactions WHERE r @ ('CCO>>CC=O', '')::rexact ORDER BY id;
SELECT id, r FROM reactions WHERE r @ ('[C][OH]>>[C]=O', '')::rsmarts ORDER BY id;

-- A target that cannot be read gives NULL and one WARNING.
SELECT _rsub_internal('CCO>>CC=O', 'C1CC>>C', '') AS unreadable;
SELECT _rsub_internal('CCO>>CC=O', 'C1CC>>C broken', '') AS named;
SELECT _rexact_internal('CCO>>CC=O', convert_to('C1CC>>C', 'UTF8'), '') AS bytea_target;
SELECT kind, _rsub_internal('C>>C', target, '') IS NULL AS is_null
  FROM (VALUES ('empty', ''), ('brackets', repeat('[', 1000000))) AS c(kind, target);
SELECT _rsub_internal('C>>C', decode('00ff13e7c2ab0a0d7f80', 'hex'), '') IS NULL AS random_bytes;
SELECT 1 AS still_running;

-- A query that cannot be prepared is an ERROR with the query shown.
SELECT failure($$SELECT _rexact_internal('CCO>>CC=O', 'CCO>>CC=O', 'ALL NONE')$$);
SELECT failure($$SELECT _rsub_internal('C1CC>>C', 'CCO>>CC=O', '')$$);
SELECT failure($$SELECT 'CCO>>CC=O' @ ('CCO>>CC=O', 'ALL NONE')::rexact$$);
SELECT 1 AS still_running;

-- NULL anywhere gives NULL, also through declarations without STRICT.
CREATE FUNCTION public.rexact_any(text, text, text) RETURNS boolean AS '$libdir/vorzo', '_rexact_internal' LANGUAGE C;
SELECT public.rexact_any(NULL, 'C>>C', '') IS NULL AS a, public.rexact_any('C>>C', NULL, '') IS NULL AS b,
       public.rexact_any('C>>C', 'C>>C', NULL) IS NULL AS c;
SELECT 'C>>C' @ (NULL, '')::rsub IS NULL AS null_query;
SELECT 1 AS still_running;

DROP FUNCTION public.rexact_any(text, text, text);
DROP FUNCTION public.failure(text);
DROP TABLE reactions;
DROP EXTENSION vorzo;
