-- The server-error bridge, text values, SPI services and cursor, stored
-- configuration, function-call sessions, the internal-call token and the
-- dependency ties, checked inside the backend by the test library.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA layer_test;
SET search_path TO layer_test, public;
CREATE FUNCTION run(text) RETURNS text AS 'vorzo_test', 'vorzo_test_run' LANGUAGE C STRICT;
CREATE FUNCTION execute(text) RETURNS int AS 'vorzo_test', 'vorzo_test_execute' LANGUAGE C STRICT;
CREATE FUNCTION cursor_open(text) RETURNS text AS 'vorzo_test', 'vorzo_test_cursor_open' LANGUAGE C STRICT;
CREATE FUNCTION cursor_next() RETURNS text AS 'vorzo_test', 'vorzo_test_cursor_next' LANGUAGE C;
CREATE FUNCTION cursor_close() RETURNS bool AS 'vorzo_test', 'vorzo_test_cursor_close' LANGUAGE C;
CREATE FUNCTION token() RETURNS int AS 'vorzo_test', 'vorzo_test_token' LANGUAGE C;
CREATE FUNCTION token_check(int) RETURNS bool AS 'vorzo_test', '_internal_func_check' LANGUAGE C STRICT;
CREATE FUNCTION tie(text, text, text, bool) RETURNS bool AS 'vorzo_test', 'vorzo_test_dependency' LANGUAGE C STRICT;

-- Fixtures: names that need quoting, and configuration tables.
CREATE SCHEMA "o'k";
CREATE TABLE "o'k"."t'1" (x int);
CREATE SCHEMA cfg;
CREATE TABLE cfg.vorzo_config (cname text, cvalue text);
CREATE TABLE cfg.vorzo_tau_config (rule_idx integer, tau_beg text, tau_end text);
INSERT INTO cfg.vorzo_config VALUES
  ('NTHREADS', '2'), ('nthreads', '3'), ('timeout', '4x'), ('ignore_bad_valence', '1');
INSERT INTO cfg.vorzo_tau_config VALUES (1, 'C', 'N'), (3, 'C', 'N'), (3, 'N,O', 'C');
CREATE SCHEMA nocfg;

SELECT g AS group, run(g) FROM unnest(ARRAY['guard', 'execute', 'cursor', 'text', 'services', 'config']) AS g;

-- A server error inside a guarded block ends the statement with its text,
-- and the next statement runs clean.
SELECT execute('SELECT 1/0');
SELECT execute('SELECT 1');
SELECT execute('SELECT generate_series(1, 3)') AS rows_reported;

-- A cursor opened by one call and read by later calls inside a PL/pgSQL
-- loop: the loop's own statements do not land in the cursor's results.
CREATE FUNCTION loop_over_cursor() RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  i int;
  seen text := '';
  rows_in_loop int := 0;
BEGIN
  PERFORM cursor_open('SELECT g::text FROM generate_series(10, 12) AS g');
  FOR i IN SELECT generate_series(1, 5) LOOP
    rows_in_loop := rows_in_loop + 1;
    seen := seen || coalesce(cursor_next(), '-') || ' ';
  END LOOP;
  PERFORM cursor_close();
  RETURN seen || 'loop rows ' || rows_in_loop;
END $$;
SELECT loop_over_cursor();

-- Function-call sessions take their configuration from the function's
-- schema; a schema without the tables fails before a session is opened.
CREATE FUNCTION cfg.session_check() RETURNS text AS 'vorzo_test', 'vorzo_test_session_handler' LANGUAGE C;
CREATE FUNCTION nocfg.session_check() RETURNS text AS 'vorzo_test', 'vorzo_test_session_handler' LANGUAGE C;
SELECT cfg.session_check();
SELECT nocfg.session_check();

-- The internal-call token passes once.
CREATE TEMP TABLE tok AS SELECT token() AS t;
SELECT token_check(t) AS first, token_check(t) AS second FROM tok;
SELECT token_check(token()) AS fresh;

-- Dependency ties, recorded for a table owner without superuser rights.
CREATE ROLE layer_owner;
GRANT CREATE, USAGE ON SCHEMA layer_test TO layer_owner;
SET ROLE layer_owner;
CREATE TABLE layer_test.owner_t (x int);
CREATE INDEX owner_i ON layer_test.owner_t (x);
CREATE TABLE layer_test.dep_t (y int);
SELECT tie('layer_test', 'dep_t', 'owner_i', false);
SELECT count(*) AS auto_ties FROM pg_depend
 WHERE classid = 'pg_class'::regclass AND objid = 'layer_test.dep_t'::regclass
   AND refobjid = 'layer_test.owner_i'::regclass AND deptype = 'a';
SELECT tie('layer_test', 'dep_t', '', true);
SELECT count(*) AS auto_ties FROM pg_depend
 WHERE objid = 'layer_test.dep_t'::regclass AND refobjid = 'layer_test.owner_i'::regclass;
SELECT count(*) AS schema_ties FROM pg_depend
 WHERE objid = 'layer_test.dep_t'::regclass AND refobjid = 'layer_test'::regnamespace;
SELECT tie('layer_test', 'dep_t', 'owner_i', false);
DROP INDEX layer_test.owner_i;
SELECT to_regclass('layer_test.dep_t') IS NULL AS dependent_dropped;
SELECT tie('layer_test', 'no_such', 'owner_t', false);
RESET ROLE;

DROP SCHEMA layer_test, "o'k", cfg, nocfg CASCADE;
DROP OWNED BY layer_owner;
DROP ROLE layer_owner;
DROP EXTENSION vorzo;
