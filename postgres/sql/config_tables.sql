-- The configuration tables' rows: an INSERT of a name (rule number) that
-- has a row replaces that row, INSERT ... ON CONFLICT with it, and the
-- triggers that do it under a caller's search path that would redirect
-- their operators; the rows a setting may have, and what a deleted row
-- means.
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

-- The settings the library reads, with their defaults and the values a row
-- may hold; CREATE EXTENSION made its rows from them.
SELECT * FROM _config_settings();
SELECT count(*) AS rows_not_from_the_settings FROM vorzo_config_defaults d
 WHERE NOT EXISTS (SELECT FROM _config_settings() s WHERE (s.cname, s.cvalue) = (d.cname, d.cvalue));

-- A row that names no setting, or holds a value outside its setting's
-- range, is refused by INSERT and UPDATE with 22023, naming it; the bounds
-- themselves are taken. Each statement runs in a subtransaction that is
-- rolled back, so the table keeps its rows.
CREATE FUNCTION public.attempt(statement text) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE statement;
  RAISE EXCEPTION USING ERRCODE = 'VZ000', MESSAGE = 'accepted';
EXCEPTION WHEN OTHERS THEN
  RETURN CASE WHEN SQLSTATE = 'VZ000' THEN SQLERRM ELSE SQLSTATE || ' ' || SQLERRM END;
END $$;
CREATE TABLE public.row_checks (n int, statement text);
INSERT INTO public.row_checks VALUES
  (1, $$INSERT INTO vorzo_config VALUES ('no_such_setting', '1')$$),
  (2, $$INSERT INTO vorzo_config VALUES ('Timeout', '100')$$),
  (3, $$INSERT INTO vorzo_config VALUES ('ignore-bad-valence', '1')$$),
  (4, $$INSERT INTO vorzo_config VALUES (repeat('x', 150), '1')$$),
  (5, $$UPDATE vorzo_config SET cname = 'NTHREADS' WHERE cname = 'nthreads'$$),
  (6, $$INSERT INTO vorzo_config VALUES ('ignore_bad_valence', '2')$$),
  (7, $$INSERT INTO vorzo_config VALUES ('ignore_bad_valence', '-1')$$),
  (8, $$UPDATE vorzo_config SET cvalue = '2' WHERE cname = 'use_chem_similarity'$$),
  (9, $$INSERT INTO vorzo_config VALUES ('fp_ord_size', '-5')$$),
  (10, $$INSERT INTO vorzo_config VALUES ('fp_sim_size', '2000')$$),
  (11, $$UPDATE vorzo_config SET cvalue = '1025' WHERE cname = 'fp_any_size'$$),
  (12, $$INSERT INTO vorzo_config VALUES ('sub_screening_max_bits', '2000000001')$$),
  (13, $$INSERT INTO vorzo_config VALUES ('nthreads', '100000')$$),
  (14, $$INSERT INTO vorzo_config VALUES ('nthreads', '-2')$$),
  (15, $$UPDATE vorzo_config SET cvalue = '257' WHERE cname = 'nthreads'$$),
  -- A value that is no integer meets the integer check first.
  (16, $$INSERT INTO vorzo_config VALUES ('nthreads', 'abc')$$),
  (17, $$INSERT INTO vorzo_config VALUES ('no_such_setting', 'abc')$$),
  (18, $$INSERT INTO vorzo_config VALUES ('treat_x_as_pseudoatom', '0')$$),
  (19, $$INSERT INTO vorzo_config VALUES ('treat_x_as_pseudoatom', '1')$$),
  (20, $$INSERT INTO vorzo_config VALUES ('fp_ord_size', '0')$$),
  (21, $$UPDATE vorzo_config SET cvalue = '1024' WHERE cname = 'fp_tau_size'$$),
  (22, $$INSERT INTO vorzo_config VALUES ('sim_screening_pass_mark', '2000000000')$$),
  (23, $$INSERT INTO vorzo_config VALUES ('nthreads', '-1')$$),
  (24, $$INSERT INTO vorzo_config VALUES ('nthreads', '256')$$),
  (25, $$UPDATE vorzo_config SET cvalue = '+0' WHERE cname = 'nthreads'$$),
  (26, $$INSERT INTO vorzo_config VALUES ('timeout', '-2147483648')$$),
  (27, $$INSERT INTO vorzo_config VALUES ('timeout', '2147483647')$$),
  (28, $$UPDATE vorzo_config SET cname = 'nthreads' WHERE cname = 'timeout'$$);
SELECT n, statement, attempt(statement) FROM public.row_checks ORDER BY n;
SELECT count(*) AS settings, count(*) FILTER (WHERE (cname, cvalue) IN (SELECT cname, cvalue FROM _config_settings()))
       AS at_default FROM vorzo_config;

-- A deleted row means its setting's default. For each setting, its row
-- deleted in a subtransaction that is rolled back: searches row by row,
-- conversions, and searches through indexes built then answer as under the
-- defaults.
CREATE TABLE public.deleted_row (id int, m text, r text);
INSERT INTO public.deleted_row VALUES
  (1, 'c1ccccc1C', 'CCO>>CC=O'), (2, 'C/C=C/C', 'C=C>>CC'), (3, 'CO1=O=C1', 'C1CC>>C'),
  (4, 'C(C)(C)(C)(C)C', 'CC>>C'), (5, 'OC(=O)c1ccccc1', 'c1ccccc1>>C1CCCCC1'), (6, 'C1CC', 'CC');
CREATE FUNCTION public.answers() RETURNS text LANGUAGE plpgsql AS $$
DECLARE result text;
BEGIN
  PERFORM set_config('client_min_messages', 'error', true);
  CREATE INDEX deleted_row_m ON public.deleted_row USING vorzo (m);
  CREATE INDEX deleted_row_r ON public.deleted_row USING vorzo (r vorzo.reaction_ops);
  PERFORM set_config('enable_seqscan', 'off', true);
  SELECT concat_ws(E'\n',
    (SELECT 'sub ' || string_agg(id::text, ',' ORDER BY id) FROM public.deleted_row
      WHERE vorzo._sub_internal('c1ccccc1', m, '')),
    (SELECT string_agg(coalesce(vorzo.cansmiles(m), '-'), ' ' ORDER BY id) FROM public.deleted_row),
    (SELECT string_agg(coalesce(vorzo.checkmolecule(m), '-'), ' / ' ORDER BY id) FROM public.deleted_row),
    (SELECT string_agg(coalesce(vorzo.rsmiles(r), '-'), ' ' ORDER BY id) FROM public.deleted_row),
    (SELECT 'indexed sub ' || string_agg(id::text, ',' ORDER BY id) FROM public.deleted_row
      WHERE m @ ('C', '')::vorzo.sub),
    (SELECT 'exact ' || string_agg(id::text, ',' ORDER BY id) FROM public.deleted_row
      WHERE m @ ('CC=CC', '')::vorzo.exact),
    (SELECT 'sim ' || string_agg(id::text, ',' ORDER BY id) FROM public.deleted_row
      WHERE m @ (0.3, 1, 'Cc1ccccc1', '')::vorzo.sim),
    (SELECT 'rsub ' || string_agg(id::text, ',' ORDER BY id) FROM public.deleted_row
      WHERE r @ ('C>>C', '')::vorzo.rsub))
    INTO result;
  RETURN result;
END $$;
CREATE FUNCTION public.answers_without(setting text) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM vorzo.vorzo_config WHERE cname = setting;
  RAISE EXCEPTION USING ERRCODE = 'VZ000', MESSAGE = public.answers();
EXCEPTION
  WHEN SQLSTATE 'VZ000' THEN RETURN SQLERRM;
  WHEN OTHERS THEN RETURN 'fails: ' || SQLSTATE || ' ' || SQLERRM;
END $$;
SELECT answers_without(NULL) AS under_defaults \gset
SELECT :'under_defaults' AS under_defaults;
SELECT cname, CASE answers_without(cname) WHEN :'under_defaults' THEN 'as under the defaults'
                   ELSE answers_without(cname) END AS without_its_row
  FROM _config_settings() ORDER BY cname;
SELECT count(*) AS settings FROM vorzo_config;

-- An index whose stored configuration has no entry for a setting (as an
-- earlier library stored it when the index was built on an empty table
-- without the setting's row) takes the setting's default for its inserts
-- and searches. For each setting but the fingerprint's layout, a molecule
-- and a reaction index lose its entry in a subtransaction that is rolled
-- back.
CREATE FUNCTION public.forget_index_setting(regclass, text) RETURNS bool
  AS 'vorzo_test', 'vorzo_test_forget_index_setting' LANGUAGE C STRICT;
CREATE TABLE public.stored (id int, m text, r text);
CREATE FUNCTION public.stored_answers(setting text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE result text;
BEGIN
  PERFORM set_config('client_min_messages', 'error', true);
  CREATE INDEX stored_m ON public.stored USING vorzo (m);
  CREATE INDEX stored_r ON public.stored USING vorzo (r vorzo.reaction_ops);
  IF NOT public.forget_index_setting('public.stored_m', setting)
     OR NOT public.forget_index_setting('public.stored_r', setting) THEN
    RAISE EXCEPTION 'block 1 holds no %', setting;
  END IF;
  INSERT INTO public.stored VALUES (1, 'c1ccccc1C', 'CCO>>CC=O'), (2, 'C/C=C/C', 'C=C>>CC'), (3, 'C1CC', 'CC>>C');
  PERFORM set_config('enable_seqscan', 'off', true);
  SELECT concat_ws(' ',
    (SELECT 'sub ' || string_agg(id::text, ',' ORDER BY id) FROM public.stored WHERE m @ ('C', '')::vorzo.sub),
    (SELECT 'rsub ' || string_agg(id::text, ',' ORDER BY id) FROM public.stored WHERE r @ ('C>>C', '')::vorzo.rsub))
    INTO result;
  RAISE EXCEPTION USING ERRCODE = 'VZ000', MESSAGE = result;
EXCEPTION
  WHEN SQLSTATE 'VZ000' THEN RETURN SQLERRM;
  WHEN OTHERS THEN RETURN 'fails: ' || SQLSTATE || ' ' || SQLERRM;
END $$;
SELECT cname, stored_answers(cname) AS inserted_and_found FROM _config_settings()
 WHERE cname NOT LIKE 'fp\_%' AND cname <> 'use_chem_similarity' ORDER BY cname;

DROP TABLE public.deleted_row, public.row_checks, public.stored;
DROP FUNCTION public.answers_without(text), public.answers(), public.attempt(text);
DROP FUNCTION public.stored_answers(text), public.forget_index_setting(regclass, text);
DROP FUNCTION public.config_rows();
DROP EXTENSION vorzo;
