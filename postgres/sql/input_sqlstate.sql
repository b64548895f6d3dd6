-- The SQLSTATE of bad input: a structure, query or value that cannot be
-- read is 22P02 (invalid_text_representation), an option text that cannot
-- be parsed or does not fit the structure 22023 (invalid_parameter_value),
-- for every search kind row by row and through the index, and for every
-- conversion that raises an error; a failure of the library's own (a time
-- limit among them) stays XX000. The messages are those of the paths.
CREATE EXTENSION vorzo;
CREATE SCHEMA input_sqlstate;
SET search_path = input_sqlstate, vorzo;
\set SHOW_CONTEXT never

CREATE TABLE mols (id int, m text);
INSERT INTO mols VALUES (1, 'CCO'), (2, 'c1ccccc1O'), (3, 'CC(=O)O');
CREATE INDEX mols_idx ON mols USING vorzo (m);
CREATE TABLE rxns (id int, x text);
INSERT INTO rxns VALUES (1, 'CCO>>CC=O'), (2, 'C=C>>CC');
CREATE INDEX rxns_idx ON rxns USING vorzo (x reaction_ops);

-- SQLSTATE and message of the error a statement raises, run by a
-- sequential scan (row by row) or through the index.
CREATE FUNCTION failure(statement text, indexed bool DEFAULT false) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  state text;
  message text;
BEGIN
  PERFORM set_config('enable_seqscan', (NOT indexed)::text, true);
  PERFORM set_config('enable_indexscan', indexed::text, true);
  PERFORM set_config('enable_bitmapscan', 'off', true);
  EXECUTE statement;
  RETURN 'no error';
EXCEPTION WHEN OTHERS THEN
  GET STACKED DIAGNOSTICS state = RETURNED_SQLSTATE, message = MESSAGE_TEXT;
  RETURN state || ' [' || message || ']';
END $$;

-- Searches, each by both plans.
CREATE TABLE searches (n int, tbl text, cond text);
INSERT INTO searches VALUES
  (1, 'mols', $$m @ ('C1CC', '')::sub$$),
  (2, 'mols', $$m @ ('c1ccccc1', 'FOO')::sub$$),
  (3, 'mols', $$m @ ('c1ccccc1', 'AFF')::sub$$),
  (4, 'mols', $$m @ ('c1ccccc1', 'AFF 0.5')::sub$$),
  (5, 'mols', $$m @ ('C1CC', 'TAU')::sub$$),
  (6, 'mols', $$m @ ('c1ccccc1O', 'TAU R33')::sub$$),
  (7, 'mols', $$m @ ('[OX2', '')::smarts$$),
  (8, 'mols', $$m @ ('[OH]', 'TAU')::smarts$$),
  (9, 'mols', $$m @ ('C1CC', '')::exact$$),
  (10, 'mols', $$m @ ('CCO', 'BAD')::exact$$),
  (11, 'mols', $$m @ ('C1CC', 'TAU')::exact$$),
  (12, 'mols', $$m @ ('>', 'C6')::gross$$),
  (13, 'mols', $$m @ ('>=', 'C6Q')::gross$$),
  (14, 'mols', $$m @ (0, 1, 'C1CC', '')::sim$$),
  (15, 'mols', $$m @ (0, 1, 'CCO', 'foo')::sim$$),
  (16, 'mols', $$m @ (0, 1, 'CCO', 'tversky 2 2')::sim$$),
  (17, 'mols', $$m @ (0.6, 0.4, 'CCO', '')::sim$$),
  (18, 'mols', $$m @< 'abc'::mass$$),
  (19, 'mols', $$m @> ''::mass$$),
  (20, 'mols', $$m @ ('c1ccccc1', 'B_ID 0;')::sub$$),
  (21, 'mols', $$m @ ('c1ccccc1', 'B_ID x;')::sub$$),
  (22, 'rxns', $$x @ ('C1CC>>C', '')::rsub$$),
  (23, 'rxns', $$x @ ('[C>>', '')::rsmarts$$),
  (24, 'rxns', $$x @ ('C1CC>>C', '')::rexact$$),
  (25, 'rxns', $$x @ ('CCO>>CC=O', 'ALL NONE')::rexact$$),
  (26, 'rxns', $$x @ ('CCO>>CC=O', 'FOO')::rexact$$),
  (27, 'mols', $$m @ (0.6, 0.4, 'C1CC', '')::sim$$),
  (28, 'mols', $$m @ ('NaN', 'NaN', 'CCO', '')::sim$$),
  (29, 'mols', $$m @ ('CC(C', '')::sub$$),
  (30, 'mols', $$m @ ('()', '')::smarts$$),
  (31, 'mols', $$m @ ('(C)C', '')::smarts$$),
  (32, 'mols', $$m @ ('(CO', '')::smarts$$),
  (33, 'mols', $$m @ ('C%5', '')::exact$$),
  (34, 'mols', $$m @ (0, 1, 'CC |ha:0', '')::sim$$),
  (35, 'mols', $$m @ (E'\n  x\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\n', '')::sub$$),
  (36, 'mols', $$m @ ('c1ccccc1', 'AFF x1')::sub$$),
  (37, 'mols', $$m @> '1.2.3'::mass$$),
  (38, 'rxns', $$x @ ('CCO', '')::rsub$$),
  (39, 'rxns', $$x @ ('CCO', '')::rsmarts$$),
  (40, 'rxns', $$x @ ('C>C', '')::rexact$$),
  (41, 'rxns', $$x @ ('CC(C>>C', '')::rsub$$),
  (42, 'rxns', $$x @ ('()>>C', '')::rsmarts$$),
  (43, 'mols', $$m @ ('c1ccccc1', 'AFF 1e')::sub$$),
  (44, 'mols', $$m @ ('CCO', 'ALL 1ex')::exact$$);
SELECT n, cond, p.plan, failure(format('SELECT count(*) FROM %I WHERE %s', tbl, cond), p.indexed)
  FROM searches, (VALUES ('rows', false), ('index', true)) AS p(plan, indexed)
 ORDER BY n, p.indexed;

-- The row-by-row functions behind the operators.
SELECT f, failure(f) FROM unnest(ARRAY[
  $$SELECT _sub_internal('C1CC', 'CCO', '')$$,
  $$SELECT _sub_internal('CCO', 'CCO', 'FOO')$$,
  $$SELECT _smarts_internal('[OX2', 'CCO', '')$$,
  $$SELECT _exact_internal('CCO', 'CCO', 'TAU R33')$$,
  $$SELECT getsimilarity('CCO', 'C1CC', '')$$,
  $$SELECT getsimilarity('CCO', 'CCO', 'foo')$$,
  $$SELECT _sim_internal(0, 1, 'CCO', 'CCO', 'foo')$$,
  $$SELECT _sim_internal(0.6, 0.4, 'CCO', 'CCO', '')$$,
  $$SELECT _gross_internal('~', 'C6', 'CCO')$$,
  $$SELECT _match_mass_less('CCO', 'abc')$$,
  $$SELECT _rsub_internal('C1CC>>C', 'CCO>>CC=O', '')$$,
  $$SELECT _rexact_internal('CCO>>CC=O', 'CCO>>CC=O', 'ALL NONE')$$,
  $$SELECT _smarts_internal('()', 'CCO', '')$$,
  $$SELECT _sub_internal('CC(C', 'CCC', '')$$,
  $$SELECT _rsub_internal('CCO', 'CCO>>CC=O', '')$$,
  $$SELECT _rsmarts_internal('C>C', 'CCO>>CC=O', '')$$,
  $$SELECT _match_mass_great('CCO', '5e')$$]) AS f;

-- A match that runs past the time limit says nothing about the input. The
-- step that polls first past the limit (the machine's speed decides which)
-- names itself in the message, and is left out.
UPDATE vorzo_config SET cvalue = '50' WHERE cname = 'timeout';
SELECT f LIKE 'XX000 [error: vorzo: Error while vorzoSUB % molecule: %The operation timed out: 50 ms]' AS timed_out
  FROM failure($$SELECT _sub_internal('C1' || repeat('C', 23) || 'C1',
  'C1C2C3C4C5C6C7C8C9CC%10C9%11C89C78C67C56C45C34C23C1C1C32C43C54C65C76C87C98C%119C%10C%10C9%11C89C78C67C56C45C34C23C1C1C32C43C54C65C76C87C98C%119C%10C%10C9%11C89C78C67C56C45C34C23C1C1C32C43C54C65C76C87C98C%119C%10C%10C9%11C89C78C67C56C45C34C23C1C1C32C43C54C65C76C87C98C%119C%10CC9C8C7C6C5C4C3C2C1', '')$$) AS f;
UPDATE vorzo_config SET cvalue = '60000' WHERE cname = 'timeout';

-- Conversions raise an error with reject_invalid_structures 1 (else a
-- WARNING and NULL). InChI options are written "-Name" or "/Name", each.
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'reject_invalid_structures';
SELECT f, failure(f) FROM unnest(ARRAY[
  $$SELECT smiles('C1CC')$$,
  $$SELECT smiles(decode('00ff13e7c2ab0a0d7f80', 'hex'))$$,
  $$SELECT cansmiles('C1CC')$$,
  $$SELECT molfile('C1CC')$$,
  $$SELECT cml('C1CC')$$,
  $$SELECT gross('C1CC')$$,
  $$SELECT getweight('C1CC', '')$$,
  $$SELECT getweight('CCO', 'average')$$,
  $$SELECT getmass('C1CC')$$,
  $$SELECT fingerprint('C1CC', 'sim')$$,
  $$SELECT fingerprint('CCO', 'foo')$$,
  $$SELECT compactmolecule('C1CC', false)$$,
  $$SELECT compactmolecule('CCO', true)$$,
  $$SELECT inchi('C1CC', '')$$,
  $$SELECT inchi('CCO', 'SNon')$$,
  $$SELECT inchi('CCO', '-SNon SNon')$$,
  $$SELECT inchi('CCO', '-NoSuchOption')$$,
  $$SELECT inchikey('garbage')$$,
  $$SELECT standardize('C1CC', '')$$,
  $$SELECT rsmiles('C1CC>>C')$$,
  $$SELECT rxnfile('C1CC>>C')$$,
  $$SELECT rcml('C1CC>>C')$$,
  $$SELECT rfingerprint('C1CC>>C', 'sub')$$,
  $$SELECT rfingerprint('CCO>>CC=O', 'foo')$$,
  $$SELECT compactreaction('C1CC>>C', false)$$,
  $$SELECT compactreaction('CCO>>CC=O', true)$$,
  $$SELECT aam('C1CC>>C', 'discard')$$,
  $$SELECT aam('CCO>>CC=O', 'foo')$$,
  $$SELECT cansmiles('CC(C')$$,
  $$SELECT smiles('C(..)')$$,
  $$SELECT smiles('CC |ha:0')$$,
  $$SELECT molfile(E'\n  x\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 2 1 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 2 C 0 0 0 0\nM  V30 END ATOM\nM  V30 BEGIN BOND\n')$$,
  $$SELECT molfile(E'\n  x\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 C   0  0\n')$$,
  $$SELECT rsmiles('CC(C>>C')$$,
  $$SELECT rsmiles('C>>C |ha:0')$$,
  $$SELECT rsmiles(decode('00ff13e7c2ab7f80', 'hex'))$$,
  $$SELECT rsmiles(decode('00ff13e7c2ab0a0d7f80', 'hex'))$$,
  $$SELECT rxnfile('CCO')$$,
  $$SELECT rxnfile(E'$RXN\n\n  x\n')$$,
  $$SELECT aam('CCO', 'discard')$$]) AS f;

UPDATE vorzo_config SET cvalue = '0' WHERE cname = 'reject_invalid_structures';

-- A conversion or check that runs past the time limit says nothing about
-- the structure: it fails the statement with XX000, under the WARNING rule
-- too, a check included (its verdict is no time-out text), and so does an
-- insert that computes a stored column by one. Under a limit of 1 ms: a
-- ring of 60 aromatic nitrogens, whose hydrogens take exponential time to
-- restore, and 33000 rings of three carbons, which take seconds to read
-- and write. The step the limit stops depends on the machine, so only the
-- time-out is shown.
CREATE TABLE slow (ring text, rings text);
INSERT INTO slow VALUES ('c1' || repeat('n', 60) || 'cnc1', repeat('C1CC1', 33000));
CREATE TABLE stored_canonical (m text, c text GENERATED ALWAYS AS (cansmiles(m)) STORED);
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'timeout';
SELECT f, left(r, 5) AS state, r LIKE '%The operation timed out: 1 ms%' AS timed_out
  FROM unnest(ARRAY[
    $$SELECT smiles(rings) FROM slow$$,
    $$SELECT cansmiles(ring) FROM slow$$,
    $$SELECT molfile(rings) FROM slow$$,
    $$SELECT cml(rings) FROM slow$$,
    $$SELECT gross(ring) FROM slow$$,
    $$SELECT getweight(ring, '') FROM slow$$,
    $$SELECT getmass(ring) FROM slow$$,
    $$SELECT fingerprint(ring, 'sim') FROM slow$$,
    $$SELECT compactmolecule(rings, false) FROM slow$$,
    $$SELECT inchi(ring, '') FROM slow$$,
    $$SELECT standardize(rings, '') FROM slow$$,
    $$SELECT checkmolecule(ring) FROM slow$$,
    $$SELECT rsmiles(rings || '>>C') FROM slow$$,
    $$SELECT rxnfile(rings || '>>C') FROM slow$$,
    $$SELECT rcml(rings || '>>C') FROM slow$$,
    $$SELECT rfingerprint(ring || '>>C', 'sub') FROM slow$$,
    $$SELECT compactreaction(rings || '>>C', false) FROM slow$$,
    $$SELECT aam(rings || '>>C', 'discard') FROM slow$$,
    $$SELECT checkreaction(ring || '>>C') FROM slow$$,
    $$INSERT INTO stored_canonical SELECT ring FROM slow$$]) AS f, LATERAL failure(f) AS r;
UPDATE vorzo_config SET cvalue = '60000' WHERE cname = 'timeout';
SELECT count(*) AS stored_rows FROM stored_canonical;

-- Files, settings, index options, field lists and structures the server
-- refuses, and mass bounds and metrics read whole (a decimal number,
-- blanks around it allowed; a metric and its two weights): each statement
-- row by row and, where it searches, through the index too. Paths are
-- relative to the data directory, where PG_VERSION is a file; the server
-- may not read /etc/shadow nor write into the root directory, and refuses
-- both with 42501, as COPY and pg_read_file do. A function of a schema
-- whose configuration table has no check meets a setting that is no
-- integer when it reads it.
CREATE SCHEMA input_sqlstate_cfg;
CREATE TABLE input_sqlstate_cfg.vorzo_config AS SELECT * FROM vorzo_config;
CREATE TABLE input_sqlstate_cfg.vorzo_tau_config AS SELECT * FROM vorzo_tau_config;
UPDATE input_sqlstate_cfg.vorzo_config SET cvalue = 'abc' WHERE cname = 'timeout';
CREATE FUNCTION input_sqlstate_cfg.smiles(text) RETURNS text AS '$libdir/vorzo', 'smiles' LANGUAGE C STRICT;
CREATE TABLE unreadable (id int, m text, x text);
INSERT INTO unreadable VALUES (1, 'CCO', 'CCO>>CC=O'), (2, 'C1CC', 'C1CC>>C');
CREATE TABLE strict_mols (id int, m text);
CREATE INDEX strict_mols_idx ON strict_mols USING vorzo (m) WITH (reject_invalid_structures = 1);
CREATE TABLE strict_rxns (id int, x text);
CREATE INDEX strict_rxns_idx ON strict_rxns USING vorzo (x reaction_ops) WITH (reject_invalid_structures = 1);
CREATE TABLE refusals (n int, statement text, both_plans bool);
INSERT INTO refusals VALUES
  (1, $$SELECT count(*) FROM mols WHERE m @< '94,5'::mass$$, true),
  (2, $$SELECT count(*) FROM mols WHERE m @< '94abc'::mass$$, true),
  (3, $$SELECT count(*) FROM mols WHERE m @> '0x10'::mass$$, true),
  (4, $$SELECT count(*) FROM mols WHERE m @< '94.5 g/mol'::mass$$, true),
  (5, $$SELECT count(*) FROM mols WHERE m @< 'nan'::mass$$, true),
  (6, $$SELECT count(*) FROM mols WHERE m @> '-inf'::mass$$, true),
  (7, $$SELECT count(*) FROM mols WHERE m @< '1e 2'::mass$$, true),
  (8, $$SELECT count(*) FROM mols WHERE m @< '1e99999999999'::mass$$, true),
  (9, $$SELECT count(*) FROM mols WHERE m @> '40'::mass AND m @< '94.5.1'::mass$$, true),
  (10, $$SELECT _match_mass_great('CCO', '94abc')$$, false),
  (11, $$SELECT count(*) FROM mols WHERE m @< E' 94.5\n'::mass$$, true),
  (12, $$SELECT count(*) FROM mols WHERE m @< '-9.45E+1'::mass$$, true),
  (13, $$SELECT filetotext('input_sqlstate_missing.txt')$$, false),
  (14, $$SELECT filetoblob('input_sqlstate_missing.txt')$$, false),
  (15, $$SELECT filetotext('.')$$, false),
  (16, $$SELECT filetoblob('PG_VERSION/x')$$, false),
  (17, $$SELECT importsdf('mols', 'm', '', 'input_sqlstate_missing.sdf')$$, false),
  (18, $$SELECT importrdf('rxns', 'x', '', 'input_sqlstate_missing.rdf')$$, false),
  (19, $$SELECT importsmiles('mols', 'm', '', 'input_sqlstate_missing.smi')$$, false),
  (20, $$SELECT importsdf('mols', 'm', '', '.')$$, false),
  (21, $$SELECT exportsdf('mols', 'm', '', 'input_sqlstate_missing/x.sdf')$$, false),
  (22, $$SELECT exportrdf('rxns', 'x', '', 'input_sqlstate_missing/x.rdf')$$, false),
  (23, $$SELECT exportsdf('mols', 'm', '', '.')$$, false),
  (24, $$SELECT importsdf('mols', 'm', 'id', 'PG_VERSION')$$, false),
  (25, $$SELECT importrdf('rxns', 'x', 'id', 'PG_VERSION')$$, false),
  (26, $$SELECT importsdf('mols', 'm', 'ID id, name', 'PG_VERSION')$$, false),
  (27, $$SELECT importsdf('mols', 'm', ', ID id', 'PG_VERSION')$$, false),
  (28, $$SELECT exportsdf('mols', 'm', 'id m', 'input_sqlstate.sdf')$$, false),
  (29, $$SELECT _precache_database('mols_idx'::regclass, 'foo')$$, false),
  (30, $$CREATE INDEX ON mols USING vorzo (m) WITH (fp_ord_size = 1024)$$, false),
  (31, $$CREATE INDEX ON rxns USING vorzo (x reaction_ops) WITH (fp_ord_size = 1024)$$, false),
  (32, $$SELECT _exact_internal('c1ccccc1', 'c1ccccc1', 'ALL 0.1')$$, false),
  (33, $$SELECT count(*) FROM mols WHERE m @ ('c1ccccc1', 'ALL 0.1')::exact$$, true),
  (34, $$UPDATE vorzo_config SET cvalue = 'abc' WHERE cname = 'timeout'$$, false),
  (35, $$INSERT INTO vorzo_config VALUES ('timeout', '99999999999')$$, false),
  (36, $$SELECT input_sqlstate_cfg.smiles('CCO')$$, false),
  (37, $$CREATE INDEX ON unreadable USING vorzo (m) WITH (reject_invalid_structures = 1)$$, false),
  (38, $$CREATE INDEX ON unreadable USING vorzo (x reaction_ops) WITH (reject_invalid_structures = 1)$$, false),
  (39, $$INSERT INTO strict_mols VALUES (1, 'CCO'), (2, 'C1CC')$$, false),
  (40, $$INSERT INTO strict_rxns VALUES (1, 'CCO>>CC=O'), (2, 'C1CC>>C')$$, false),
  (41, $$SELECT filetotext('/etc/shadow')$$, false),
  (42, $$SELECT filetoblob('/etc/shadow')$$, false),
  (43, $$SELECT importsdf('mols', 'm', '', '/etc/shadow')$$, false),
  (44, $$SELECT importrdf('rxns', 'x', '', '/etc/shadow')$$, false),
  (45, $$SELECT importsmiles('mols', 'm', '', '/etc/shadow')$$, false),
  (46, $$SELECT exportsdf('mols', 'm', '', '/input_sqlstate.sdf')$$, false),
  (47, $$SELECT exportrdf('rxns', 'x', '', '/input_sqlstate.rdf')$$, false),
  (48, $$COPY mols TO '/input_sqlstate.txt'$$, false),
  (49, $$SELECT pg_read_file('/etc/shadow')$$, false),
  (50, $$SELECT count(*) FROM mols WHERE m @ (0, 1, 'CCO', 'tversky 0.7 0.3 junk')::sim$$, true),
  (51, $$SELECT getsimilarity('CCO', 'CCO', 'tversky 0.7 0.3 0.1')$$, false);
SELECT n, statement, p.plan, failure(statement, p.indexed)
  FROM refusals, (VALUES ('rows', false), ('index', true)) AS p(plan, indexed)
 WHERE both_plans OR NOT p.indexed
 ORDER BY n, p.indexed;
DROP SCHEMA input_sqlstate_cfg CASCADE;

SELECT 1 AS still_running;

DROP SCHEMA input_sqlstate CASCADE;
DROP EXTENSION vorzo;
