-- Reading and identity of structures written in aromatic notation: rings
-- whose unwritten hydrogens have more than one Kekule placement, ring
-- sulfones written aromatic, one canonical text and one exact-search answer
-- per structure whatever its spelling, tautomer targets read as the plain
-- match reads them, canonical texts that read back to themselves, and
-- substructure, similarity and tautomer searches in which an aromatic and a
-- Kekule spelling find each other.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA structure_identity;
SET search_path = structure_identity, vorzo;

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

-- Unwritten hydrogens are the fewest the rings need: these read without
-- any (several placements with more exist), imidazole's one hydrogen has
-- two places and stays an error. Ring sulfones written aromatic read as
-- six-valent sulfur with a Kekule ring. Each gives the canonical text of
-- its Kekule spelling.
SELECT s, checkmolecule(s) AS problem, cansmiles(s)
  FROM (VALUES ('c1nncc2nccnc12'), ('C1=NN=CC2=NC=CN=C12'),
               ('c1cc2nnnn2nc1'),
               ('n1nccc2c1ccc3nonc32'),
               ('O=c1c(=C)sc2ncnn12'), ('O=C1C(=C)SC2=NC=NN12'),
               ('O=s1(=O)ccc2ccccc21'), ('s1(nc(c2c1cccc2)N)(=O)=O'), ('O=S1(=O)C=CC2=CC=CC=C21'),
               ('c1ncnc1')) AS c(s);

-- One structure, one canonical text: a ring the aromaticity model does not
-- take as aromatic gives the same text written aromatic or Kekule.
SELECT a, b, cansmiles(a) AS canonical, cansmiles(a) = cansmiles(b) AS same
  FROM (VALUES ('O=c1cccc[nH]1', 'O=C1C=CC=CN1'),
               ('N=c1[nH]ccs1', 'N=C1NC=CS1'),
               ('O=s1(=O)ccc2ccccc21', 'O=S1(=O)C=CC2=CC=CC=C21'),
               ('c1ccc2[nH]ccc2c1', 'C1=CC=C2NC=CC2=C1')) AS c(a, b);

-- Canonical texts read back to themselves: a star atom's isotope, which
-- the text cannot carry, does not order the atoms; an aromatic carbon
-- whose count cannot be computed is written with the count a reader gives
-- it.
SELECT s, cansmiles(s) AS canonical, cansmiles(cansmiles(s)) = cansmiles(s) AS stable
  FROM (VALUES ('[*1]C**'), ('**C* |$A;A;;A$|'), ('C1C(O):2cc21'), ('Oc12Cc:1C2')) AS c(s);

-- Exact search, row by row, in both directions.
SELECT q, s, _exact_internal(q, s, '') AS exact
  FROM (VALUES ('O=c1cccc[nH]1', 'O=C1C=CC=CN1'), ('O=C1C=CC=CN1', 'O=c1cccc[nH]1'),
               ('N=c1[nH]ccs1', 'N=C1NC=CS1'), ('O=S1(=O)C=CC2=CC=CC=C21', 's1ccc2ccccc21')) AS c(q, s);

-- The index stores every row (no WARNING above the index build), and exact
-- search finds a structure in either spelling by both plans.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'c1nncc2nccnc12'), (2, 'c1cc2nnnn2nc1'), (3, 'n1nccc2c1ccc3nonc32'),
  (4, 'O=c1c(=C)sc2ncnn12'), (5, 'O=s1(=O)ccc2ccccc21'), (6, 's1(nc(c2c1cccc2)N)(=O)=O'),
  (7, 'O=C1C=CC=CN1'), (8, 'O=c1cccc[nH]1'), (9, 'N=C1NC=CS1'), (10, 'N=c1[nH]ccs1'),
  (11, 'O=S1(=O)C=CC2=CC=CC=C21');
CREATE INDEX t_idx ON t USING vorzo (m);
SELECT getindexstructurescount('t_idx'::regclass) AS stored;
SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('O=c1cccc[nH]1', '')::exact$$,
  $$m @ ('O=C1C=CC=CN1', '')::exact$$,
  $$m @ ('N=C1NC=CS1', '')::exact$$,
  $$m @ ('O=s1(=O)ccc2ccccc21', '')::exact$$,
  $$m @ ('C1=NN=CC2=NC=CN=C12', '')::exact$$,
  $$m @ ('C1=CC2=NN=NN2N=C1', '')::exact$$]) AS cond, LATERAL both_ways(cond) b;
DROP TABLE t;

-- Tautomer substructure search reads its targets as the plain match and
-- the index do: fused rings around a bridgehead nitrogen load.
SELECT _sub_internal('c1ccccc1O', 'Oc1ccccc1.c1ccn2nccc2c1', 'TAU') AS tau,
       _sub_internal('c1ccccc1O', 'Oc1ccccc1.c1ccn2nccc2c1', '') AS plain;
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'Oc1ccccc1.c1nc2ncccn2n1'), (2, 'Oc1ccccc1.c1ccn2nccc2c1'),
  (3, 'Oc1ccccc1.c1ncn2ccnc2n1'), (4, 'Oc1ccccc1'), (5, 'CCO');
CREATE INDEX t_idx ON t USING vorzo (m);
SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('c1ccccc1O', 'TAU')::sub$$,
  $$m @ ('c1ccccc1O', '')::sub$$]) AS cond, LATERAL both_ways(cond) b;
DROP TABLE t;

-- Rings written aromatic that the model does not take as aromatic (an atom
-- with an exocyclic double bond): each spelling finds the other row by row,
-- in both directions.
SELECT q, s, _sub_internal(q, s, '') AS sub, _sub_internal(q, s, 'TAU') AS tau
  FROM (VALUES ('O=c1ccc2ccccc2o1', 'O=C1C=CC2=CC=CC=C2O1'), ('O=C1C=CC2=CC=CC=C2O1', 'O=c1ccc2ccccc2o1'),
               ('O=c1cc[nH]cc1', 'O=C1C=CNC=C1'), ('O=C1C=CNC=C1', 'O=c1cc[nH]cc1')) AS c(q, s);

-- Both spellings of coumarin (1, 2), 2-pyridone (3, 4), 4-pyridone (5, 6),
-- 2(3H)-benzothiazolethione (7, 8) and tropolone (9, 10) stored: each
-- spelling finds both rows of its structure by substructure, similarity at
-- 0.9 and tautomer substructure search, by both plans.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'O=c1ccc2ccccc2o1'), (2, 'O=C1C=CC2=CC=CC=C2O1'),
  (3, 'O=c1cccc[nH]1'), (4, 'O=C1C=CC=CN1'), (5, 'O=c1cc[nH]cc1'), (6, 'O=C1C=CNC=C1'),
  (7, 'S=c1[nH]c2ccccc2s1'), (8, 'S=C1NC2=CC=CC=C2S1'), (9, 'O=c1cccccc1O'), (10, 'O=C1C=CC=CC=C1O');
CREATE INDEX t_idx ON t USING vorzo (m);
SELECT q.id, k.search, w.* FROM t q,
  LATERAL unnest(ARRAY['sub', 'sim 0.9', 'sub TAU'],
                 ARRAY[format('m @ (%L, %L)::sub', q.m, ''), format('m @ (0.9, 1, %L, %L)::sim', q.m, ''),
                       format('m @ (%L, %L)::sub', q.m, 'TAU')]) WITH ORDINALITY AS k(search, cond, n),
  LATERAL both_ways(k.cond) w
  ORDER BY q.id, k.n;
-- A SMARTS pattern keeps its meaning: an aromatic atom or bond in it is
-- aromatic under the model, so coumarin written aromatic as SMARTS finds
-- no coumarin; written Kekule it finds both rows.
SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('c1ccc2c(c1)ccc(=O)o2', '')::smarts$$,
  $$m @ ('O=C1C=Cc2ccccc2O1', '')::smarts$$]) AS cond, LATERAL both_ways(cond) b;
DROP TABLE t;

-- Reactions: the spellings of 2-pyridone find each other through the index.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'O=c1cccc[nH]1>>Oc1ccccn1'), (2, 'O=C1C=CC=CN1>>OC1=NC=CC=C1'), (3, 'CCO>>CC=O');
CREATE INDEX t_idx ON t USING vorzo (m reaction_ops);
SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('O=c1cccc[nH]1>>', '')::rsub$$,
  $$m @ ('O=C1C=CC=CN1>>', '')::rsub$$,
  $$m @ ('O=c1cccc[nH]1>>Oc1ccccn1', '')::rexact$$,
  $$m @ ('O=C1C=CC=CN1>>OC1=NC=CC=C1', '')::rexact$$]) AS cond, LATERAL both_ways(cond) b;
DROP TABLE t;
-- The SMARTS valence and ring-count primitives, on text, compact record and
-- index alike.

-- Fused rings whose only Kekule form is quinoid take the model's verdict
-- on that form, which leaves no ring aromatic: quinazolin-2(3H)-one and
-- 1,2,4-benzotriazin-3(2H)-one find their other spelling by exact and
-- substructure search, row by row in both directions.
SELECT q, s, _exact_internal(q, s, '') AS exact, _sub_internal(q, s, '') AS sub
  FROM (VALUES ('O=c1nc2ccccc2c[nH]1', 'O=C1NC=C2C=CC=CC2=N1'), ('O=C1NC=C2C=CC=CC2=N1', 'O=c1nc2ccccc2c[nH]1'),
               ('O=c1nc2ccccc2n[nH]1', 'O=C1NN=C2C=CC=CC2=N1'), ('O=C1NN=C2C=CC=CC2=N1', 'O=c1nc2ccccc2n[nH]1'))
       AS c(q, s);
-- Both spellings of each (1, 2 and 3, 4) and of benzene (5, 6) stored:
-- each spelling finds the rows of its structure by exact and substructure
-- search, by both plans; benzene as SMARTS finds benzene alone, whatever
-- the quinoid rows were written with.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'O=c1nc2ccccc2c[nH]1'), (2, 'O=C1NC=C2C=CC=CC2=N1'),
  (3, 'O=c1nc2ccccc2n[nH]1'), (4, 'O=C1NN=C2C=CC=CC2=N1'), (5, 'c1ccccc1'), (6, 'C1=CC=CC=C1');
CREATE INDEX t_idx ON t USING vorzo (m);
SELECT q.id, k.search, w.* FROM t q,
  LATERAL unnest(ARRAY['exact', 'sub'],
                 ARRAY[format('m @ (%L, %L)::exact', q.m, ''), format('m @ (%L, %L)::sub', q.m, '')])
    WITH ORDINALITY AS k(search, cond, n),
  LATERAL both_ways(k.cond) w
  ORDER BY q.id, k.n;
SELECT cond, b.* FROM unnest(ARRAY[$$m @ ('c1ccccc1', '')::smarts$$]) AS cond, LATERAL both_ways(cond) b;
DROP TABLE t;
-- One structure, one fingerprint of every type, as the index and the
-- similarity search compute it, whatever the spelling.
SELECT a, b, fingerprint(a, 'sim') = fingerprint(b, 'sim') AS sim, fingerprint(a, 'sub') = fingerprint(b, 'sub') AS sub,
       fingerprint(a, 'sub-res') = fingerprint(b, 'sub-res') AS sub_res,
       fingerprint(a, 'sub-tau') = fingerprint(b, 'sub-tau') AS sub_tau,
       fingerprint(a, 'full') = fingerprint(b, 'full') AS full, fingerprint(a, '') = fingerprint(b, '') AS default_type
  FROM (VALUES ('c1ccccc1', 'C1=CC=CC=C1'), ('Oc1ccc2ccccc2c1', 'OC1=CC=C2C=CC=CC2=C1'),
               ('O=c1ccc2ccccc2o1', 'O=C1C=CC2=CC=CC=C2O1'),
               ('O=c1nc2ccccc2c[nH]1', 'O=C1NC=C2C=CC=CC2=N1')) AS c(a, b);
SELECT a, b, rfingerprint(a, 'sim') = rfingerprint(b, 'sim') AS sim, rfingerprint(a, 'sub') = rfingerprint(b, 'sub') AS sub,
       rfingerprint(a, 'full') = rfingerprint(b, 'full') AS full
  FROM (VALUES ('c1ccccc1O>>c1ccccc1OC', 'C1=CC=CC=C1O>>C1=CC=CC=C1OC'),
               ('O=c1nc2ccccc2c[nH]1>>O=c1ccc2ccccc2o1', 'O=C1NC=C2C=CC=CC2=N1>>O=C1C=CC2=CC=CC=C2O1')) AS c(a, b);
-- A structure that reads but cannot be aromatized (an aromatic oxygen with
-- three bonds): the conversion's WARNING and NULL, or its ERROR under
-- reject_invalid_structures.
SELECT fingerprint('c1cc[o](C)cc1', 'full') IS NULL AS fp_null, rfingerprint('c1cc[o](C)cc1>>C', 'full') IS NULL AS rfp_null;
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'reject_invalid_structures';
SELECT fingerprint('c1cc[o](C)cc1', 'full');
SELECT rfingerprint('c1cc[o](C)cc1>>C', 'full');
UPDATE vorzo_config SET cvalue = '0' WHERE cname = 'reject_invalid_structures';

-- Similarity and reaction searches over a table holding a structure the
-- index leaves out: both plans give the same rows.

-- Ring cis/trans double bonds in exact search, reaction exact search and
-- reaction SMILES.

DROP SCHEMA structure_identity CASCADE;
DROP EXTENSION vorzo;
