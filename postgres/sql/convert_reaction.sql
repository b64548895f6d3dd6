-- Reaction conversion and check functions: notations, mapping, the
-- fingerprint and the compact container from text and bytea input, the
-- conversion failure rule under each value of reject_invalid_structures,
-- the check and NULLs.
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

-- The mapping numbers of the atom lines of an rxnfile (V2000 columns 61 to
-- 63), in order.
CREATE FUNCTION public.atom_maps(rxn text) RETURNS text LANGUAGE sql AS $$
  SELECT string_agg(btrim(substr(l, 61, 3)), ',' ORDER BY n)
    FROM regexp_split_to_table(rxn, E'\n') WITH ORDINALITY AS t(l, n)
   WHERE l ~ '^ +-?[0-9]+\.[0-9]{4} +-?[0-9]+\.[0-9]{4} +-?[0-9]+\.[0-9]{4} [A-Za-z]' $$;

-- Notations.
SELECT r, rsmiles(r) FROM (VALUES ('CCO>>CC=O'), ('CC(=O)O.OCC>>CC(=O)OCC.O'), ('C>O>C')) AS t(r);
SELECT split_part(rxnfile('CCO>>CC=O'), E'\n', 1) AS first_line, rsmiles(rxnfile('CCO>>CC=O')) AS back,
       rsmiles(convert_to('CCO>>CC=O', 'UTF8')) = rsmiles('CCO>>CC=O') AS bytea_like_text;
SELECT rcml('CCO>>CC=O') LIKE '%<reaction%' AS is_cml, rsmiles(rcml('CCO>>CC=O')) AS back;
-- Stereo without coordinates is drawn before the rxnfile is written, so
-- that it comes back.
SELECT r, rsmiles(rxnfile(r)) AS back
  FROM (VALUES ('C[C@@H](O)CC>>CC(=O)CC'), ('C/C=C/C>>CC(Br)C(Br)C'), ('CC=NO.C[C@@H](N)O>>CC=O')) AS t(r);
-- A bridgehead's wedges come back from the rxnfile and the mapped rxnfile
-- alike.
SELECT r, rsmiles(rxnfile(r)) AS back, rsmiles(aam(r, 'clear')) AS mapped_back
  FROM (VALUES ('S1(=O)(=O)[C@H]2[C@H](O)CC[C@@H]1C=CC2>>O')) AS t(r);

-- The fingerprint: reactant and product halves of the molecule parts.
SELECT t AS type, octet_length(rfingerprint('CCO>>CC=O', t)) AS bytes
  FROM unnest(ARRAY['', 'sim', 'sub', 'full', 'SUB']) AS t;
SELECT rtrim(encode(substr(rfingerprint('CCO>>CC=O', 'sim'), 1, 406), 'hex'), '0') = '' AS leading_zero,
       rtrim(encode(substr(rfingerprint('CCO>>CC=O', 'sim'), 407), 'hex'), '0') <> '' AS similarity_bits;

-- The compact container converts back like the text it was made from.
SELECT _rexact_internal(rsmiles(compactreaction('CCO>>CC=O', false)), 'CCO>>CC=O', '') AS round_trip,
       rsmiles(compactreaction(rxnfile('CCO>>CC=O'), true)) AS with_coordinates;

-- Mapping: clear in any letter case removes every number; the mapper's
-- modes give every heavy atom one.
SELECT m AS mode, atom_maps(aam('[CH3:1][CH2:2][OH:3]>>[CH3:1][CH:2]=[O:3]', m)) AS maps
  FROM unnest(ARRAY['clear', 'CLEAR', 'Clear']) AS m;
SELECT m AS mode, atom_maps(aam('CCO>>CC=O', m)) AS maps, split_part(aam('CCO>>CC=O', m), E'\n', 1) AS first_line
  FROM unnest(ARRAY['discard', 'DISCARD', 'alter', 'keep']) AS m;
SELECT atom_maps(aam('[CH3:5]CO>>[CH3:5]C=O', 'keep')) AS kept, atom_maps(aam('[CH3:5]CO>>[CH3:5]C=O', 'discard')) AS discarded;

-- The failure rule with reject_invalid_structures 0: one WARNING naming
-- the function, the structure shown, and NULL.
SELECT rsmiles('C1CC>>C') AS unreadable;
SELECT f, result IS NULL AS is_null FROM (VALUES
    ('rxnfile', rxnfile('C1CC>>C')),
    ('rcml', rcml('C1CC>>C')),
    ('aam', aam('C1CC>>C', 'discard'))) AS t(f, result);
SELECT aam('CCO>>CC=O', 'foo') IS NULL AS unknown_mode;
SELECT rfingerprint('CCO>>CC=O', 'foo') IS NULL AS unknown_type;
SELECT compactreaction('CCO>>CC=O', true) IS NULL AS no_coordinates, compactreaction('CCO>>CC=O', false) IS NULL AS plain;
SELECT compactreaction('>>[*2147483647]', false) IS NULL AS isotope_beyond_the_record;
SELECT rsmiles(convert_to('C1CC>>C', 'UTF8')) IS NULL AS bytea_input;
SELECT f, kind, result IS NULL AS is_null FROM (VALUES
    ('rsmiles', 'brackets', rsmiles(repeat('[', 1000000))),
    ('rsmiles', 'random bytes', rsmiles(decode('00ff13e7c2ab0a0d7f80', 'hex'))),
    ('rxnfile', 'random bytes', rxnfile(decode('00ff13e7c2ab0a0d7f80', 'hex')))) AS t(f, kind, result);
SELECT 1 AS still_running;

-- With reject_invalid_structures 1 a failed conversion is an ERROR.
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'reject_invalid_structures';
SELECT failure($$SELECT rsmiles('C1CC>>C')$$);
SELECT failure($$SELECT aam('CCO>>CC=O', 'foo')$$);
SELECT failure($$SELECT compactreaction('CCO>>CC=O', true)$$);
SELECT rsmiles('CCO>>CC=O') AS still_converts;
UPDATE vorzo_config SET cvalue = '0' WHERE cname = 'reject_invalid_structures';

-- The check: NULL for a sound reaction, the problem otherwise, whatever the
-- setting says.
SELECT r, checkreaction(r) FROM (VALUES ('CCO>>CC=O'), ('C(C)(C)(C)(C)C>>C'), ('C1CC>>C')) AS t(r);
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'reject_invalid_structures';
SELECT checkreaction('CCO>>CC=O') IS NULL AS sound;
UPDATE vorzo_config SET cvalue = '0' WHERE cname = 'reject_invalid_structures';
-- Without a loader setting's row the check runs under its default.
DELETE FROM vorzo_config WHERE cname = 'treat_x_as_pseudoatom';
SELECT r, checkreaction(r) FROM (VALUES ('CCO>>CC=O'), ('C(C)(C)(C)(C)C>>C')) AS t(r);
INSERT INTO vorzo_config VALUES ('treat_x_as_pseudoatom', '0');

-- NULL anywhere gives NULL, also through declarations without STRICT.
CREATE FUNCTION public.aam_any(text, text) RETURNS text AS '$libdir/vorzo', 'aam' LANGUAGE C;
CREATE FUNCTION public.compact_any(text, boolean) RETURNS bytea AS '$libdir/vorzo', 'compactreaction' LANGUAGE C;
SELECT public.aam_any(NULL, 'clear') IS NULL AS aam_reaction, public.aam_any('C>>C', NULL) IS NULL AS aam_mode,
       public.compact_any(NULL, true) IS NULL AS compact_reaction, public.compact_any('C>>C', NULL) IS NULL AS compact_flag;
SELECT 1 AS still_running;

DROP FUNCTION public.aam_any(text, text), public.compact_any(text, boolean), public.atom_maps(text);
DROP FUNCTION public.failure(text);
DROP EXTENSION vorzo;
