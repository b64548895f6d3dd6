-- The entry-point frame of the SQL functions, through test functions that
-- fail on purpose, and the objects of the install script that carry no
-- chemistry: the configuration tables, their rights, the query types and
-- the mass type.
CREATE EXTENSION vorzo;
SET search_path = vorzo, public;
\set SHOW_CONTEXT never

CREATE FUNCTION vorzo.test_frame(text, text) RETURNS text AS 'vorzo_test', 'vorzo_test_frame' LANGUAGE C;
CREATE FUNCTION vorzo.test_frame(text, bytea) RETURNS text AS 'vorzo_test', 'vorzo_test_frame' LANGUAGE C;
CREATE FUNCTION vorzo.test_frame_leaks() RETURNS text AS 'vorzo_test', 'vorzo_test_frame_leaks' LANGUAGE C;
CREATE FUNCTION vorzo.test_config_key(text, integer) RETURNS boolean
    AS 'vorzo_test', 'vorzo_test_config_key' LANGUAGE C STRICT;
CREATE FUNCTION vorzo.test_config_value(text) RETURNS integer
    AS 'vorzo_test', 'vorzo_test_config_value' LANGUAGE C STRICT;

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

-- Every way a body can fail ends as one ERROR with SQLSTATE XX000.
SELECT kind, payload, failure(format('SELECT vorzo.test_frame(%L, %L::text)', kind, payload))
  FROM (VALUES ('ok', 'x'),
               ('toolkit', 'bad thing'),
               ('toolkit', ''),
               ('toolkit', '%s %d %n'),
               ('pg_error', 'query refused'),
               ('server', 'server broke'),
               ('std', ''),
               ('unknown', '')) AS c(kind, payload);

-- A message past the toolkit's 1023 bytes is cut there, then to whole
-- characters: 511 two-byte characters after "error: ".
SELECT length(f) AS characters, octet_length(f) AS bytes, right(f, 2) AS tail
  FROM failure($$SELECT vorzo.test_frame('toolkit', repeat('é', 2000))$$) AS f;

-- The detail shows at most 100 characters of the input, cut at a character
-- boundary, and "..." when there was more; a bytea by its size.
SELECT failure(format('SELECT vorzo.test_frame(%L, %L::text)', 'detail', 'C1CC'));
SELECT failure(format('SELECT vorzo.test_frame(%L, %L::text)', 'detail', repeat('x', 100)));
SELECT failure(format('SELECT vorzo.test_frame(%L, %L::text)', 'detail', repeat('x', 101)));
SELECT failure(format('SELECT vorzo.test_frame(%L, %L::text)', 'detail', repeat('日本', 80)));
SELECT failure($$SELECT vorzo.test_frame('detail', '\x00ff10'::bytea)$$);
SELECT failure($$SELECT vorzo.test_frame('detail', ''::bytea)$$);

-- A warning carries its detail; the call goes on.
SELECT vorzo.test_frame('warning', 'C1CC broken');
SELECT vorzo.test_frame('warning', repeat('[', 120));
SELECT vorzo.test_frame('warning', convert_to('C1CC', 'UTF8'));

-- The body's objects and its core session are gone before the ERROR.
SELECT failure($$SELECT vorzo.test_frame('session', '')$$);
SELECT failure($$SELECT vorzo.test_frame('toolkit', 'x')$$);
SELECT vorzo.test_frame_leaks();
SELECT 1 AS still_running;

-- A NULL argument gives NULL before the body runs.
SELECT vorzo.test_frame(NULL, 'x') IS NULL AS null_kind, vorzo.test_frame('ok', NULL::text) IS NULL AS null_payload;

-- Mark and restore are refused (the routine table leaves them out, so only
-- a direct call reaches them).
CREATE FUNCTION vorzo.test_markpos(text) RETURNS void AS '$libdir/vorzo', 'vorzo_markpos' LANGUAGE C;
CREATE FUNCTION vorzo.test_restrpos(text) RETURNS void AS '$libdir/vorzo', 'vorzo_restrpos' LANGUAGE C;
SELECT failure($$SELECT vorzo.test_markpos('')$$) AS markpos, failure($$SELECT vorzo.test_restrpos('')$$) AS restrpos;

-- The configuration rows: every name is a setting the core takes, and the
-- values reach a function's session.
SELECT cname, cvalue FROM vorzo_config ORDER BY cname;
SELECT rule_idx, tau_beg, tau_end FROM vorzo_tau_config ORDER BY rule_idx;
SELECT cname AS unknown_to_core FROM vorzo_config WHERE NOT vorzo.test_config_key(cname, cvalue::integer);
SELECT name, vorzo.test_config_value(name) AS value
  FROM unnest(ARRAY['timeout', 'nthreads', 'reject_invalid_structures', 'treat-x-as-pseudoatom',
                    'SUB_SCREENING_MAX_BITS', 'SIM_SCREENING_PASS_MARK', 'fp_size_bytes']) AS name;
-- A changed row reaches the next call.
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'reject_invalid_structures';
SELECT vorzo.test_config_value('reject_invalid_structures') AS changed;
UPDATE vorzo_config SET cvalue = '0' WHERE cname = 'reject_invalid_structures';

-- Any role reads the configuration and calls the functions; only the
-- owner changes it.
CREATE ROLE regress_vorzo_reader;
SET ROLE regress_vorzo_reader;
SELECT count(*) AS settings FROM vorzo_config;
SELECT count(*) AS rules FROM vorzo_tau_config;
SELECT length(getversion()) > 0 AS can_call;
SELECT failure($$UPDATE vorzo.vorzo_config SET cvalue = '1'$$);
SELECT failure($$INSERT INTO vorzo.vorzo_tau_config VALUES (4, 'C', 'N')$$);
RESET ROLE;
DROP ROLE regress_vorzo_reader;

-- The query types.
SELECT ('c1ccccc1', 'TAU')::sub AS sub, ('CCO', '')::exact AS exact, ('[OH]', '')::smarts AS smarts;
SELECT ('CC>>CC', '')::rsub AS rsub, ('CC>>CC', 'ALL')::rexact AS rexact, ('[C]>>[C]', '')::rsmarts AS rsmarts;
SELECT ('>=', 'C6H6')::gross AS gross, (0.5, 1, 'CCO', 'tanimoto')::sim AS sim;

-- The mass type keeps its text as written, also in a table.
SELECT '123.5 g'::mass AS with_unit, 'abc'::mass AS not_a_number, ''::mass AS empty;
CREATE TABLE masses (m mass);
INSERT INTO masses VALUES ('50'), (' 46.5 g/mol'), ('1e3');
SELECT m FROM masses;
DROP TABLE masses;

DROP FUNCTION public.failure(text);
DROP FUNCTION vorzo.test_frame(text, text), vorzo.test_frame(text, bytea), vorzo.test_frame_leaks(),
    vorzo.test_config_key(text, integer), vorzo.test_config_value(text), vorzo.test_markpos(text),
    vorzo.test_restrpos(text);
DROP EXTENSION vorzo;
