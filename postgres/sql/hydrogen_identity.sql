-- Structures that differ only in the hydrogens of an aromatic atom (a ring
-- radical, a nitrogen written without its hydrogen, a ring anion or
-- cation) are different structures: exact search tells them apart by rows
-- and through the index, under the settings that let unknown aromatic
-- hydrogens and bad valences pass too; canonical SMILES and molfiles
-- written from them read back with the same gross formula; and a text
-- whose written aromatic bonds have no reading is refused by canonical
-- SMILES as by the searches.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA hydrogen_identity;
SET search_path = hydrogen_identity, vorzo;
-- The ids a condition selects by sequential scan and through the index.
CREATE FUNCTION both_ways(cond text, OUT seq text, OUT indexed text) LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('enable_seqscan', 'on', true);
  PERFORM set_config('enable_indexscan', 'off', true);
  PERFORM set_config('enable_bitmapscan', 'off', true);
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id) FROM t WHERE %s', cond) INTO seq;
  PERFORM set_config('enable_seqscan', 'off', true);
  PERFORM set_config('enable_indexscan', 'on', true);
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id) FROM t WHERE %s', cond) INTO indexed;
END $$;
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'c1cc[n]c1'), (2, 'c1cc[nH]c1'), (3, 'c1ccccc1'), (4, 'c1cc[c]cc1'),
  (5, 'c1cc[nH+]cc1'), (6, 'c1cc[n+]cc1'), (7, 'c1ccc2[nH]ccc2c1'), (8, 'c1ccc2[n]ccc2c1'),
  (9, 'c1nc[nH]c1'), (10, 'c1nccn1'), (11, 'c1cc[cH-]c1'), (12, 'c1cc[c-]c1'),
  (13, '[c]1ccc2ccccc2c1'), (14, 'c1ccc2ccccc2c1');
-- Each query finds its own row and no other; without ELE the hydrogens
-- are free, as the bond orders are. Imidazole written without its
-- hydrogen (10) fails the index's check and is found by neither plan.
-- Substructure search never counted the hydrogens of the whole.
CREATE TABLE conds (cond text);
INSERT INTO conds VALUES ($$m @ ('c1cc[nH]c1', '')::exact$$), ($$m @ ('C1=CNC=C1', '')::exact$$),
  ($$m @ ('c1cc[n]c1', '')::exact$$), ($$m @ ('c1ccccc1', '')::exact$$), ($$m @ ('c1cc[c]cc1', 'ALL')::exact$$),
  ($$m @ ('c1cc[nH+]cc1', '')::exact$$), ($$m @ ('c1cc[n+]cc1', '')::exact$$),
  ($$m @ ('c1ccc2[nH]ccc2c1', '')::exact$$), ($$m @ ('c1ccc2[n]ccc2c1', '')::exact$$),
  ($$m @ ('c1nc[nH]c1', '')::exact$$), ($$m @ ('c1cc[cH-]c1', '')::exact$$), ($$m @ ('c1cc[c-]c1', '')::exact$$),
  ($$m @ ('[c]1ccc2ccccc2c1', '')::exact$$), ($$m @ ('c1ccc2ccccc2c1', '')::exact$$),
  ($$m @ ('c1cc[nH]c1', 'ELE')::exact$$), ($$m @ ('c1cc[nH]c1', 'NONE')::exact$$),
  ($$m @ ('c1cc[nH]c1', 'ALL -ELE')::exact$$), ($$m @ ('c1nc[nH]c1', 'NONE')::exact$$),
  ($$m @ ('c1cc[nH]c1', '')::sub$$);
CREATE INDEX t_idx ON t USING vorzo (m);
SET client_min_messages = error;
SELECT cond, b.* FROM conds, LATERAL both_ways(cond) b;
RESET client_min_messages;
DROP INDEX t_idx;
-- The settings that let imidazole written without its hydrogen into the
-- index (NONE finds it) give it none, or keep its bad valence: it is
-- another structure than imidazole all the same.
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'zero_unknown_aromatic_hydrogens';
CREATE INDEX t_idx ON t USING vorzo (m);
SET client_min_messages = error;
SELECT cond, b.* FROM conds, LATERAL both_ways(cond) b WHERE cond LIKE '%exact';
RESET client_min_messages;
DROP INDEX t_idx;
UPDATE vorzo_config SET cvalue = '0' WHERE cname = 'zero_unknown_aromatic_hydrogens';
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'ignore_bad_valence';
CREATE INDEX t_idx ON t USING vorzo (m);
SET client_min_messages = error;
SELECT cond, b.* FROM conds, LATERAL both_ways(cond) b WHERE cond LIKE '%exact';
RESET client_min_messages;
DROP INDEX t_idx;
UPDATE vorzo_config SET cvalue = '0' WHERE cname = 'ignore_bad_valence';
SELECT _exact_internal('c1ccccc1', 'c1cc[c]cc1', 'ALL') AS benzene_phenyl,
       _exact_internal('c1cc[nH]c1', 'c1cc[n]c1', '') AS pyrrole_pyrrolyl,
       _exact_internal('c1cc[nH]c1', 'C1=CNC=C1', '') AS pyrrole_kekule;
DROP TABLE t, conds;
-- The canonical SMILES and the molfile keep the hydrogens each atom
-- states, and their texts read back to themselves; ordinary aromatic
-- structures are written as before.
SELECT s, gross(s), cansmiles(s), gross(cansmiles(s)) = gross(s) AS smiles_keeps,
       cansmiles(cansmiles(s)) = cansmiles(s) AS fixed_point, gross(molfile(s)) = gross(s) AS molfile_keeps,
       cansmiles(molfile(s)) = cansmiles(s) AS molfile_same
  FROM (VALUES ('c1cc[c]cc1'), ('C1=CC=C[C]=C1'), ('[c]1ccc2ccccc2c1'), ('c1cc[n]c1'), ('c1ccc2[n]ccc2c1'),
               ('c1cc[c-]c1'), ('c1cc[cH-]c1'), ('c1cc[n+]cc1'), ('c1cc[nH+]cc1'), ('[c]1cc[n]c1'),
               ('c1ccccc1'), ('c1ccncc1'), ('c1cc[nH]c1'), ('Cc1ccc2ccccc2c1'), ('O=c1cccc[nH]1')) AS c(s);
-- Written aromatic bonds at an atom whose valence no rule gives: refused
-- alike by the structure check, exact search and canonical SMILES.
SELECT s, checkmolecule(s) AS problem, cansmiles(s) IS NULL AS canonical_refused,
       _exact_internal('C1=CC=S1', s, '') AS exact_target
  FROM (VALUES ('s1=cc=c1'), ('[se]1=cc=c1')) AS c(s);
SELECT _exact_internal('s1=cc=c1', 'C1=CC=S1', '');
SELECT cansmiles('C1=CC=S1') AS kekule, cansmiles(cansmiles('C1=CC=S1')) = cansmiles('C1=CC=S1') AS fixed_point;
DROP SCHEMA hydrogen_identity CASCADE;
DROP EXTENSION vorzo;
