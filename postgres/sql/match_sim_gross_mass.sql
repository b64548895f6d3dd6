-- Row-by-row similarity, gross formula and mass functions, their operators,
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

-- Similarity scores: the target comes first.
SELECT target, query, options, round(getsimilarity(target, query, options)::numeric, 3) AS score
  FROM (VALUES ('CCO', 'CCO', ''),
               ('CCO', 'CCO', 'tanimoto'),
               ('c1ccccc1', 'Cc1ccccc1', ''),
               ('c1ccccc1', 'CCO', ''),
               ('Cc1ccccc1', 'c1ccccc1', 'tversky'),
               ('Cc1ccccc1', 'c1ccccc1', 'tversky 0.9 0.1'),
               ('Cc1ccccc1', 'c1ccccc1', 'euclid-sub')) AS c(target, query, options);
SELECT getsimilarity(convert_to('CCO', 'UTF8'), 'CCO', '') AS bytea_target;
-- The score against its own bounds: both inclusive.
SELECT min_bound, max_bound, _sim_internal(min_bound, max_bound, 'CCO', 'CCO', '') AS in_range
  FROM (VALUES (1::real, 1::real), (0, 1), (0, 0.99)) AS c(min_bound, max_bound);
-- A NaN bound is refused as a crossed range is, as an index scan refuses
-- both.
SELECT failure($$SELECT _sim_internal('NaN', 'NaN', 'CCO', 'CCO', '')$$);
SELECT failure($$SELECT _sim_internal(0, 'NaN', 'CCO', 'CCO', '')$$);
SELECT s, _sim_internal(0.3, 1, 'c1ccccc1', s, '') AS similar,
       s @ (0.3, 1, 'c1ccccc1', '')::sim AS operator
  FROM (VALUES ('c1ccccc1'), ('Cc1ccccc1'), ('CCO')) AS t(s);
SELECT getsimilarity('C1CC', 'CCO', '') AS unreadable_target;
SELECT failure($$SELECT getsimilarity('CCO', 'CCO', 'foo')$$);
SELECT failure($$SELECT getsimilarity('CCO', 'C1CC', '')$$);
SELECT failure($$SELECT _sim_internal(0, 1, 'CCO', 'CCO', 'foo')$$);

-- Gross formulas: the target's formula against the sign and formula.
SELECT sign, formula, target, _gross_internal(sign, formula, target) AS gross
  FROM (VALUES ('>=', 'C6H6', 'Cc1ccccc1'),
               ('=', 'C2H6O', 'CCO'),
               ('<=', 'C6H6', 'Cc1ccccc1'),
               ('=', 'C7H8', 'Cc1ccccc1'),
               ('<=', 'C7H8', 'c1ccccc1'),
               ('>=', 'C2H6O', 'OCC.O')) AS c(sign, formula, target);
SELECT _gross_internal('=', 'C2H6O', convert_to('OCC', 'UTF8')) AS bytea_target,
       'CCO' @ ('=', 'C2H6O')::gross AS operator, 'CCC' @ ('=', 'C2H6O')::gross AS operator_other;
SELECT _gross_internal('=', 'C2H6O', 'C1CC') AS unreadable_target;
-- A target whose formula runs past the time limit is no fault of the
-- target: an ERROR, not a row left out (its hydrogens have exponentially
-- many placements to try).
UPDATE vorzo_config SET cvalue = '50' WHERE cname = 'timeout';
SELECT f LIKE 'XX000 [error: vorzo: Error while vorzoGROSS matching molecule: %timed out: 50 ms]%' AS timed_out
  FROM failure($$SELECT _gross_internal('>=', 'C', 'c(c1)n' || repeat('c(c1n2)c(c21)n', 11) || 'c(c1n2)c(c2)')$$) AS f;
UPDATE vorzo_config SET cvalue = '60000' WHERE cname = 'timeout';
SELECT failure($$SELECT _gross_internal('>', 'C6H6', 'Cc1ccccc1')$$);
SELECT failure($$SELECT _gross_internal('~', 'C6H6', 'Cc1ccccc1')$$);

-- Mass bounds, compared strictly with the molecular weight: one decimal
-- number, blanks allowed around it.
SELECT m, 'CCO' @< m AS below, 'CCO' @> m AS above
  FROM (VALUES ('50'::mass), ('40'), ('  47'), (E'47\t '), ('4.6e1'), ('+46.5'), ('.5E2'), ('46.'), ('-1')) AS c(m);
SELECT _match_mass_less('CCO', '50') AS less, _match_mass_great('CCO', '50') AS great,
       _match_mass_less(convert_to('CCO', 'UTF8'), '50') AS bytea_less;
SELECT '123.5 g'::mass AS bound, '[He]' @< '4.0027'::mass AS helium_below, '[He]' @> '4.0026'::mass AS helium_above;
-- A bound equal to the molecule's weight is neither above nor below it.
SELECT s, s @< getmass(s)::text::mass AS below, s @> getmass(s)::text::mass AS above
  FROM (VALUES ('CCO'), ('[He]'), ('c1ccccc1')) AS t(s);
-- A bound too large for a real reads as infinity.
SELECT 'CCO' @< '1e999'::mass AS below_infinity, 'CCO' @> '-1e999'::mass AS above_minus_infinity,
       'CCO' @> '1e999'::mass AS above_infinity;
SELECT failure($$SELECT 'CCO' @< 'abc'::mass$$);
SELECT failure($$SELECT 'CCO' @> ''::mass$$);
-- A structure that does not load is no match: a WARNING naming it (with
-- its name when it carries one) and NULL, as in the other matches.
SELECT 'C1CC' @< '50'::mass AS unreadable_below, 'C1CC name' @> '50'::mass AS unreadable_named;
SELECT _match_mass_great(convert_to('C1CC', 'UTF8'), '50') AS unreadable_bytea;
SELECT 1 AS still_running;

-- NULL anywhere gives NULL, also through declarations without STRICT.
CREATE FUNCTION public.sim_any(text, text, text) RETURNS real AS '$libdir/vorzo', 'getsimilarity' LANGUAGE C;
CREATE FUNCTION public.gross_any(text, text, text) RETURNS boolean AS '$libdir/vorzo', '_gross_internal' LANGUAGE C;
CREATE FUNCTION public.mass_any(text, mass) RETURNS boolean AS '$libdir/vorzo', '_match_mass_less' LANGUAGE C;
SELECT public.sim_any(NULL, 'C', '') IS NULL AS a, public.sim_any('C', NULL, '') IS NULL AS b,
       public.sim_any('C', 'C', NULL) IS NULL AS c;
SELECT public.gross_any(NULL, 'C', 'C') IS NULL AS a, public.gross_any('=', NULL, 'C') IS NULL AS b,
       public.gross_any('=', 'C', NULL) IS NULL AS c;
SELECT public.mass_any(NULL, '5') IS NULL AS a, public.mass_any('C', NULL) IS NULL AS b;
SELECT 'CCO' @ (NULL, 1, 'CCO', '')::sim IS NULL AS null_bound, 'CCO' @ ('=', NULL)::gross IS NULL AS null_formula;
SELECT 1 AS still_running;

DROP FUNCTION public.sim_any(text, text, text), public.gross_any(text, text, text), public.mass_any(text, mass);
DROP FUNCTION public.failure(text);
DROP EXTENSION vorzo;
