-- Molecule conversion and check functions: notations, descriptors and the
-- compact container from text and bytea input, the conversion failure rule
-- under each value of reject_invalid_structures, the checks and NULLs.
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

-- Notations.
SELECT s, smiles(s), cansmiles(s)
  FROM (VALUES ('CCO'), ('OCC'), ('C(O)C'), ('C1=CC=CC=C1'), ('[NH4+]'), ('C[C@H](N)C(=O)O')) AS t(s);
SELECT cansmiles('OCC') = cansmiles('C(O)C') AS same_canonical,
       smiles(convert_to('CCO', 'UTF8')) = smiles('CCO') AS bytea_like_text;
SELECT split_part(molfile('CCO'), E'\n', 4) AS counts_line, molfile('CCO') LIKE '%M  END%' AS ends,
       smiles(molfile('CCO')) AS back;
SELECT cml('CCO') LIKE '%<molecule>%' AS is_cml, smiles(cml('CCO')) AS back;
SELECT inchi('CCO', '') AS inchi, inchikey(inchi('CCO', '')) AS key,
       inchi('C[C@H](N)C(=O)O', '') AS with_stereo, inchi('C[C@H](N)C(=O)O', '/SNon') AS without_stereo;
SELECT standardize('[O-]C(=O)C.[Na+]', 'standardize-charges') LIKE '%M  END%' AS standardized;

-- Molfiles read back as the structure written: stereo without coordinates
-- is drawn with wedges, a double bond the input leaves open stays open,
-- valences and hydrogen counts the element's default would not give are
-- stated, V3000 counts the S-groups it writes, a zero-order bond is V3000.
SELECT s, split_part(molfile(s), E'\n', 4) LIKE '%V3000' AS v3000, cansmiles(molfile(s)) AS back,
       cansmiles(molfile(s)) = cansmiles(s) AS same
  FROM (VALUES ('C[C@@H](O)CC'), ('C/C=C/C'), ('C[C@@H](O)C=NO'), ('CC=NO'),
               ('C[C@@H](O)[C@@H](C)N |&1:1,o2:3|'), ('C[C@@H](O)[C@@H](C)c1cc[nH]c1 |&1:1,o2:3|'),
               ('F[P](F)(F)(F)(F)F'), ('F[Si](F)(F)(F)(F)F'), ('c1cc[nH]c1')) AS t(s);
-- A trans double bond in a ring of 8 to 30 atoms, two in one 30-ring, a
-- polyene macrolide (natamycin) and a bridgehead the standard layout draws
-- with two ring bonds in one line: the molfile and the standardizer's
-- molfile read back as the structure.
SELECT ring, cansmiles(molfile(s)) = cansmiles(s) AS molfile_same,
       cansmiles(standardize(s, '')) = cansmiles(s) AS standardized_same
  FROM (SELECT n, 'C1' || repeat('C', n - 4) || '/C=C/C1' FROM generate_series(8, 30) AS n) AS t(ring, s);
SELECT s, cansmiles(molfile(s)) = cansmiles(s) AS molfile_same,
       cansmiles(standardize(s, '')) = cansmiles(s) AS standardized_same
  FROM (VALUES ('C1CCCCCC/C=C/CCCCCCCCCCCCC/C=C/CCCCCC1'),
               ('C[C@@H]1C/C=C/C=C/C=C/C=C/[C@@H](C[C@H]2[C@@H]([C@H](C[C@](O2)(C[C@H]3[C@H](O3)/C=C/C(=O)O1)O)O)'
                'C(=O)O)O[C@H]4[C@H]([C@H]([C@@H]([C@H](O4)C)O)N)O'),
               ('S1(=O)(=O)[C@H]2[C@H](O)CC[C@@H]1C=CC2')) AS t(s);
-- A double bond whose configuration the standardizer clears or leaves open
-- is written with the double bond's own unknown mark, which reads back on a
-- drawing without coordinates; so does every word's molfile (words that
-- refuse these inputs give NULL before the read and are left out).
SELECT s, w, smiles(standardize(s, w)) AS back
  FROM (VALUES ('F/C=C/F'), ('CC(F)=CC'), ('OC(=O)[C@@H](N)C/C=C/C')) AS t(s),
       (VALUES ('clear-cis-trans-bond-stereo'), ('standardize-stereo'), ('clear-stereo')) AS u(w);
SET client_min_messages = error;
SELECT s, w AS unreadable
  FROM (VALUES ('F/C=C/F'), ('F/C=C\F'), ('CC(F)=CC'), ('C[C@H](N)O'), ('C[C@@H]1CC[C@H](C)CC1'),
               ('CC=C=CC'), ('OC(=O)[C@@H](N)C/C=C/C'), ('[O-]C(=O)/C=C/[NH3+]')) AS t(s),
       (VALUES ('standardize-stereo'), ('standardize-charges'), ('center-molecule'),
               ('remove-single-atom-fragments'), ('keep-smallest-fragment'), ('keep-largest-fragment'),
               ('remove-largest-fragment'), ('make-non-h-atoms-c-atoms'), ('make-non-h-atoms-a-atoms'),
               ('make-non-c-h-atoms-q-atoms'), ('make-all-bonds-single'), ('clear-coordinates'),
               ('fix-coordinate-dimension'), ('straighten-triple-bonds'), ('straighten-allenes'),
               ('clear-molecule'), ('remove-molecule'), ('clear-stereo'), ('clear-enhanced-stereo'),
               ('clear-unknown-stereo'), ('clear-unknown-atom-stereo'), ('clear-unknown-cis-trans-bond-stereo'),
               ('clear-cis-trans-bond-stereo'), ('set-stereo-from-coordinates'), ('reposition-stereo-bonds'),
               ('reposition-axial-stereo-bonds'), ('fix-direction-of-wedge-bonds'), ('clear-charges'),
               ('clear-pi-bonds'), ('clear-highlight-colors'), ('clear-query-info'), ('clear-atom-labels'),
               ('clear-bond-labels'), ('neutralize-bonded-zwitterions'), ('clear-unusual_valence'),
               ('clear-isotopes'), ('clear-dative-bonds'), ('clear-hydrogen-bonds'),
               ('localize-markush-r-atoms-on-rings'), ('create-coordination-bonds'), ('create-hydrogen-bonds'),
               ('remove-extra-stereo-bonds'), ('standardize-stereo clear-cis-trans-bond-stereo')) AS u(w)
 WHERE standardize(s, w) IS NOT NULL AND smiles(standardize(s, w)) IS NULL;
RESET client_min_messages;
WITH t(m) AS (VALUES (replace('|  program||  0  0  0  0  0  0  0  0  0  0999 V3000|M  V30 BEGIN CTAB|'
                              'M  V30 COUNTS 2 1 0 0 0|M  V30 BEGIN ATOM|M  V30 1 Fe 0 0 0 0|M  V30 2 C 1.5 0 0 0|'
                              'M  V30 END ATOM|M  V30 BEGIN BOND|M  V30 1 9 1 2|M  V30 END BOND|M  V30 END CTAB|'
                              'M  END|', '|', E'\n')))
SELECT split_part(molfile(m), E'\n', 4) LIKE '%V3000' AS zero_order_v3000,
       molfile(m) LIKE '%M  V30 1 9 1 2%' AS coordination_bond, cansmiles(molfile(m)) = cansmiles(m) AS reads_back
  FROM t;
SELECT substring(molfile('C[C@@H](O)[C@@H](C)c1cc[nH]c1 |&1:1,o2:3|') FROM 'M  V30 COUNTS [0-9 ]*') AS counts,
       substring(molfile('F[Si](F)(F)(F)(F)F') FROM '(?n)^.* Si .*$') AS silicon_line,
       substring(molfile('C[C@@H](O)C=NO') FROM '(?n)^  4  5  2  [0-9]') AS oxime_bond;

-- Descriptors: the gross formula and the masses.
SELECT s, gross(s), round(getmass(s)::numeric, 2) AS weight
  FROM (VALUES ('CCO'), ('c1ccccc1'), ('[NH4+]'), ('OC(=O)c1ccccc1O'), ('[2H]C')) AS t(s);
SELECT t AS type, round(getweight('CCO', t)::numeric, 4) AS mass
  FROM unnest(ARRAY['', 'molecular-weight', 'most-abundant-mass', 'monoisotopic-mass', 'MONOISOTOPIC-MASS']) AS t;
SELECT gross(convert_to('OCC', 'UTF8')) = gross('CCO') AS bytea_like_text,
       getmass(compactmolecule('CCO', false)) = getmass('CCO') AS compact_like_text;

-- Fingerprints have the configured size; their parts stay zero when the
-- type leaves them out.
SELECT t AS type, octet_length(fingerprint('CCO', t)) AS bytes,
       length(replace(encode(fingerprint('c1ccccc1O', t), 'hex'), '0', '')) > 0 AS has_bits
  FROM unnest(ARRAY['', 'sim', 'sub', 'sub-res', 'sub-tau', 'full', 'FULL']) AS t;
SELECT fingerprint('CCO', 'full') = fingerprint(convert_to('OCC', 'UTF8'), 'full') AS same_molecule_same_bits;

-- The compact container converts back like the text it was made from.
SELECT cansmiles(compactmolecule('CCO', false)) = cansmiles('CCO') AS round_trip,
       octet_length(compactmolecule('CCO', false)) > 0 AS has_bytes,
       cansmiles(compactmolecule(molfile('CCO'), true)) = cansmiles('CCO') AS with_coordinates;

-- The failure rule with reject_invalid_structures 0: one WARNING naming
-- the function, the structure shown, and NULL.
SELECT smiles('C1CC') AS unreadable;
SELECT f, result IS NULL AS is_null FROM (VALUES
    ('cansmiles', cansmiles('C1CC')),
    ('molfile', molfile('C1CC')),
    ('cml', cml('C1CC')),
    ('inchi', inchi('C1CC', '')),
    ('standardize', standardize('C1CC', ''))) AS t(f, result);
SELECT getweight('CCO', 'average') IS NULL AS unknown_mass_type;
SELECT gross('C1CC') IS NULL AS gross_unreadable, getmass('C1CC') IS NULL AS mass_unreadable;
SELECT fingerprint('CCO', 'foo') IS NULL AS unknown_type;
SELECT compactmolecule('CCO', true) IS NULL AS no_coordinates, compactmolecule('CCO', false) IS NULL AS plain;
SELECT compactmolecule('[2147483647C]', false) IS NULL AS isotope_beyond_the_record;
SELECT t, inchikey(t) FROM (VALUES ('InChI=1S/CH4/h1H4'), ('not an InChI'), ('')) AS c(t);
SELECT smiles(convert_to('C1CC', 'UTF8')) IS NULL AS bytea_input;
-- Bad structures of every kind through three functions: a WARNING and NULL
-- each, the detail cut to 100 characters; the session goes on.
SELECT f, kind, result IS NULL AS is_null FROM (VALUES
    ('smiles', 'empty', smiles('')),
    ('smiles', 'brackets', smiles(repeat('[', 1000000))),
    ('smiles', 'random bytes', smiles(decode('00ff13e7c2ab0a0d7f80', 'hex'))),
    ('molfile', 'empty', molfile('')),
    ('molfile', 'brackets', molfile(repeat('[', 1000000))),
    ('molfile', 'random bytes', molfile(decode('00ff13e7c2ab0a0d7f80', 'hex'))),
    ('inchi', 'empty', inchi('', '')),
    ('inchi', 'brackets', inchi(repeat('[', 1000000), '')),
    ('inchi', 'random bytes', inchi(decode('00ff13e7c2ab0a0d7f80', 'hex'), ''))) AS t(f, kind, result);
SELECT 1 AS still_running;

-- With reject_invalid_structures 1 a failed conversion is an ERROR.
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'reject_invalid_structures';
SELECT failure($$SELECT smiles('C1CC')$$);
SELECT failure($$SELECT fingerprint('CCO', 'foo')$$);
SELECT failure($$SELECT getweight('CCO', 'average')$$);
SELECT failure($$SELECT compactmolecule('CCO', true)$$);
SELECT smiles('CCO') AS still_converts;
-- Without the row the setting is its default: the rule takes the WARNING
-- path, with the failed read's own text.
DELETE FROM vorzo_config WHERE cname = 'reject_invalid_structures';
SELECT smiles('C1CC') IS NULL AS is_null;
INSERT INTO vorzo_config VALUES ('reject_invalid_structures', '0');

-- A conversion that runs past the configured time limit is no fault of the
-- structure and no case of the rule: it fails the statement with the
-- core's time-out text. The ring of 60 aromatic nitrogens takes
-- exponential time to restore its hydrogens; where the limit of 1 ms stops
-- it depends on the machine.
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'timeout';
SELECT failure($$SELECT cansmiles('c1' || repeat('n', 60) || 'cnc1')$$)
       LIKE 'XX000 [error: vorzo: cansmiles: %The operation timed out: 1 ms] detail [structure: c1nnn%' AS timed_out;
UPDATE vorzo_config SET cvalue = '60000' WHERE cname = 'timeout';

-- Checks: NULL for a sound molecule, the problem otherwise, whatever the
-- setting says.
SELECT s, checkmolecule(s) FROM (VALUES ('CCO'), ('C(C)(C)(C)(C)C'), ('C1CC')) AS t(s);
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'reject_invalid_structures';
SELECT s, checkmolecule(s) FROM (VALUES ('CCO'), ('C(C)(C)(C)(C)C')) AS t(s);
UPDATE vorzo_config SET cvalue = '0' WHERE cname = 'reject_invalid_structures';
-- Without a loader setting's row the check runs under its default.
DELETE FROM vorzo_config WHERE cname = 'treat_x_as_pseudoatom';
SELECT s, checkmolecule(s) FROM (VALUES ('CCO'), ('C(C)(C)(C)(C)C')) AS t(s);
INSERT INTO vorzo_config VALUES ('treat_x_as_pseudoatom', '0');

-- NULL anywhere gives NULL, also through declarations without STRICT.
CREATE FUNCTION public.smiles_any(text) RETURNS text AS '$libdir/vorzo', 'smiles' LANGUAGE C;
CREATE FUNCTION public.inchikey_any(text) RETURNS text AS '$libdir/vorzo', 'inchikey' LANGUAGE C;
CREATE FUNCTION public.fingerprint_any(text, text) RETURNS bytea AS '$libdir/vorzo', 'fingerprint' LANGUAGE C;
CREATE FUNCTION public.getweight_any(text, text) RETURNS float8 AS '$libdir/vorzo', 'getweight' LANGUAGE C;
SELECT public.smiles_any(NULL) IS NULL AS smiles, public.inchikey_any(NULL) IS NULL AS inchikey,
       public.fingerprint_any(NULL, 'sim') IS NULL AS fingerprint_structure,
       public.fingerprint_any('CCO', NULL) IS NULL AS fingerprint_type,
       public.getweight_any(NULL, '') IS NULL AS weight_structure, public.getweight_any('CCO', NULL) IS NULL AS weight_type;
SELECT 1 AS still_running;

DROP FUNCTION public.smiles_any(text), public.inchikey_any(text), public.fingerprint_any(text, text),
    public.getweight_any(text, text);
DROP FUNCTION public.failure(text);
DROP EXTENSION vorzo;
