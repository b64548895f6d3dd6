-- The configuration tables' rows: an INSERT of a name (rule number) that
-- has a row replaces that row, INSERT ... ON CONFLICT with it, and the
-- triggers that do it under a caller's search path that would redirect
-- their operators.
CREATE EXTENSION vorzo;
SET search_path = vorzo, public;
\set VERBOSITY terse

CREATE FUNCTION public.config_rows() RETURNS text LANGUAGE sql AS $$
  SELECT (SELECT count(*) FROM vorzo.vorzo_config) || ' settings, timeout '
         || (SELECT string_agg(cvalue, ',') FROM vorzo.vorzo_config WHERE cname = 'timeout') || '; '
         || (SELECT string_agg(rule_idx || ': ' || tau_beg || ' / ' || tau_end, ', ' ORDER BY rule_idx)
               FROM vorzo.vorzo_tau_config) $$;

-- A plain INSERT replaces the row of its name; an UPDATE onto another
-- row's name is refused.
INSERT INTO vorzo_config VALUES ('timeout', '5000');
INSERT INTO vorzo_tau_config VALUES (3, '1C', 'N');
SELECT config_rows();
UPDATE vorzo_config SET cname = 'timeout' WHERE cname = 'nthreads';

-- ON CONFLICT never reaches its conflict branch: the trigger has replaced
-- the row before the key is checked, so DO NOTHING and DO UPDATE both
-- leave the inserted row.
INSERT INTO vorzo_config VALUES ('timeout', '6000') ON CONFLICT (cname) DO NOTHING;
SELECT config_rows();
INSERT INTO vorzo_config VALUES ('timeout', '7000') ON CONFLICT (cname) DO UPDATE SET cvalue = '1';
INSERT INTO vorzo_tau_config VALUES (3, '1C', 'O') ON CONFLICT (rule_idx) DO UPDATE SET tau_end = 'S';
SELECT config_rows();

-- A caller whose search path finds an = before pg_catalog's, one that
-- holds for every pair of values: the triggers still replace, and delete
-- again, only the row of their name.
CREATE SCHEMA decoy;
CREATE FUNCTION decoy.every_text(text, text) RETURNS boolean LANGUAGE sql IMMUTABLE AS 'SELECT true';
CREATE FUNCTION decoy.every_int(integer, integer) RETURNS boolean LANGUAGE sql IMMUTABLE AS 'SELECT true';
CREATE OPERATOR decoy.= (LEFTARG = text, RIGHTARG = text, FUNCTION = decoy.every_text);
CREATE OPERATOR decoy.= (LEFTARG = integer, RIGHTARG = integer, FUNCTION = decoy.every_int);
SET search_path = decoy, pg_catalog, vorzo;
INSERT INTO vorzo.vorzo_config VALUES ('timeout', '60000');
INSERT INTO vorzo.vorzo_tau_config VALUES (3, '1C', 'N,O');
INSERT INTO vorzo.vorzo_config_defaults VALUES ('sim_screening_pass_mark', '128');
SET search_path = vorzo, public;
SELECT config_rows();
INSERT INTO vorzo_config VALUES ('sim_screening_pass_mark', '128');
SELECT count(*) AS defaults_unchanged FROM vorzo_config_defaults;
DROP SCHEMA decoy CASCADE;
DROP FUNCTION public.config_rows();
DROP EXTENSION vorzo;
