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

-- A ring that the model takes as aromatic with an atom the reader would not
-- take back aromatic (boron, silicon or iodine without a substituent,
-- selenium of three ring bonds) keeps a Kekule form, and a ring radical is
-- one structure in both spellings: each canonical text reads back to
-- itself, passes the valence check and is the structure of both spellings,
-- as text and as compact record.
SELECT a, b, cansmiles(a) AS canonical, cansmiles(a) = cansmiles(b) AS same,
       cansmiles(cansmiles(a)) = cansmiles(a) AS stable, checkmolecule(cansmiles(a)) AS problem,
       _exact_internal(a, b, '') AS exact, _exact_internal(cansmiles(a), a, '') AS exact_text,
       _exact_internal(a, cansmiles(a), '') AS exact_back,
       _exact_internal(cansmiles(a), compactmolecule(b, false), '') AS exact_record
  FROM (VALUES ('C1=CC=CC=B1', 'C1=CC=CB=C1'), ('C1=CB=CN=C1', 'B1=CN=CC=C1'), ('C1=CB=CS1', 'B1=CSC=C1'),
               ('C1=CC=C[Se]2=NSN=C12', 'N1=[Se]2C=CC=CC2=NS1'), ('C1=CC=CC=[Si]1', '[Si]1=CC=CC=C1'),
               ('C1=CC=IC=C1', 'I1=CC=CC=C1'), ('C1=INC=N1', 'N1C=NC=I1'),
               ('c1ccc2c(c1)[I+]c1ccccc1-2', 'C1=CC=C2C(=C1)[I+]C1=CC=CC=C12'),
               ('c1cc[c]cc1', 'C1=CC=[C]C=C1'), ('c1cc[n+]cc1', 'C1=CC=[N+]C=C1'),
               ('N=c1n[n+][nH][nH]1', 'N=C1N=[N+]NN1')) AS c(a, b);
-- Aromatic bonds that leave an atom without a valence are refused, as the
-- valence check refuses them; the aromatic spelling of borinine is such a
-- text.
SELECT s, checkmolecule(s) AS problem, cansmiles(s) IS NULL AS refused
  FROM (VALUES ('s1=cc=c1'), ('[b]1ccccc1'), ('c1:c:c:c:c:[Si]:1')) AS c(s);
-- Structures that pass the valence check only on the counts their brackets
-- state, or that mix aromatic and Kekule bonds, but whose every canonical
-- text would read back as another structure are refused: a four-bonded
-- neutral nitrogen and a three-bonded oxygen in aromatic rings, a ring that
-- a Kekule form would give an aromatic bond outside it.
SELECT s, checkmolecule(s) AS problem, cansmiles(s) IS NULL AS refused
  FROM (VALUES ('CC[CH](I)[n]1=CC=C(OC)C=[Se]1'), ('CCOC(=[Se])C1=CC=CC=[O]1'),
               ('CO:C1=CC=C([P+]=C1)C(=O)C2=CC=CC=C2')) AS c(s);
-- An attachment point keeps its atom's hydrogens, a hydride and a hydrogen
-- of a deuterium stay atoms, and a group written Kekule beside another
-- component takes one form: each canonical text reads back to itself and is
-- the structure of the text it came from.
SELECT s, cansmiles(s) AS canonical, cansmiles(cansmiles(s)) = cansmiles(s) AS stable,
       _exact_internal(cansmiles(s), s, '') AS exact_text, _exact_internal(s, cansmiles(s), '') AS exact_back
  FROM (VALUES ('[*:1]SC |$_AP1;;X$|'), ('*c1ccccc1 |$_AP1;;;;;;$|'), ('NNC(=O)C(=[H-])N'),
               ('[H][2H](N)CO'), ('OC(=O)C1=CC=CC=C1.OC2=C3N=CC=bC3=CC=C2')) AS c(s);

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
-- index alike. Total bond order (v) counts an aromatic bond as in a Kekule
-- form whatever the spelling; the ring count (R) counts the rings of every
-- smallest set (each bridge atom of a bicyclo[2.2.2] cage is in two rings,
-- a bridgehead in three), whatever the atom order.
SELECT q, s, _smarts_internal(q, s, '') AS text, _smarts_internal(q, compactmolecule(s, false), '') AS compact
  FROM (VALUES ('[cv4]', 'c1ccccc1'), ('[cv4]', 'C1=CC=CC=C1'), ('[cv3]', 'c1ccccc1'),
               ('[#16&v2]', 'c1ccsc1'), ('[#16&v2]', 'C1=CSC=C1'),
               ('[#7&v3]', 'Cn1ccnc1'), ('[#7&v3]', 'CN1C=CN=C1'), ('[#7&v4]', 'C[n+]1ccccc1'),
               ('[C;R1]=O', 'O=C1CC2CCC1CC2'), ('[C;R1]=O', 'C1CC2CCC1CC2=O'), ('[C;R1]=O', 'CN1C2CCC(CC2)C1=O'),
               ('[C;R2]=O', 'O=C1CC2CCC1CC2'), ('[C;R2]=O', 'C1CC2CCC1CC2=O'), ('[C;R2]=O', 'CN1C2CCC(CC2)C1=O'),
               ('[R3]', 'O=C1CC2CCC1CC2'), ('[R3]', 'c1ccc2ccccc2c1')) AS c(q, s);
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'c1ccccc1'), (2, 'C1=CC=CC=C1'), (3, 'c1ccsc1'), (4, 'C1=CSC=C1'),
  (5, 'Cn1ccnc1'), (6, 'CN1C=CN=C1'), (7, 'O=C1CC2CCC1CC2'), (8, 'C1CC2CCC1CC2=O'),
  (9, 'CN1C2CCC(CC2)C1=O'), (10, 'c1ccc2ccccc2c1');
CREATE INDEX t_idx ON t USING vorzo (m);
SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('[cv4]', '')::smarts$$,
  $$m @ ('[#16&v2]', '')::smarts$$,
  $$m @ ('[#7&v3]', '')::smarts$$,
  $$m @ ('[C;R1]=O', '')::smarts$$,
  $$m @ ('[C;R2]=O', '')::smarts$$,
  $$m @ ('[R3]', '')::smarts$$,
  $$m @ ('[R2]', '')::smarts$$]) AS cond, LATERAL both_ways(cond) b;
DROP TABLE t;

-- Fused rings whose only Kekule form is quinoid take the model's verdict
-- on that form, which leaves no ring aromatic: quinazolin-2(3H)-one and
-- 1,2,4-benzotriazin-3(2H)-one find their other spelling by exact and
-- substructure search, row by row in both directions. So do ring systems
-- with several Kekule forms that the model all takes alike (the outer
-- benzene ring alone aromatic): [1,2,4]triazino[5,6-b]indol-3(2H)-one,
-- benzo[f]isoquinolin-3(2H)-one, pyrimido[4,5-b]indol-2(3H)-one and
-- benzo[h]quinazolin-2(3H)-one.
SELECT q, s, _exact_internal(q, s, '') AS exact, _sub_internal(q, s, '') AS sub
  FROM (VALUES ('O=c1nc2ccccc2c[nH]1', 'O=C1NC=C2C=CC=CC2=N1'), ('O=C1NC=C2C=CC=CC2=N1', 'O=c1nc2ccccc2c[nH]1'),
               ('O=c1nc2ccccc2n[nH]1', 'O=C1NN=C2C=CC=CC2=N1'), ('O=C1NN=C2C=CC=CC2=N1', 'O=c1nc2ccccc2n[nH]1'),
               ('O=c1nc2[nH]c3ccccc3c2n[nH]1', 'O=C1N=C2NC3=C(C=CC=C3)C2=NN1'),
               ('O=C1N=C2NC3=C(C=CC=C3)C2=NN1', 'O=c1nc2[nH]c3ccccc3c2n[nH]1'),
               ('O=c1cc2ccc3ccccc3c2c[nH]1', 'O=C1C=C2C=CC3=CC=CC=C3C2=CN1'),
               ('O=C1C=C2C=CC3=CC=CC=C3C2=CN1', 'O=c1cc2ccc3ccccc3c2c[nH]1'),
               ('O=c1nc2[nH]c3ccccc3c2c[nH]1', 'O=C1N=C2NC3=CC=CC=C3C2=CN1'),
               ('O=C1N=C2NC3=CC=CC=C3C2=CN1', 'O=c1nc2[nH]c3ccccc3c2c[nH]1'),
               ('O=c1nc2c(ccc3ccccc32)c[nH]1', 'O=C1N=C2C(C=CC3=CC=CC=C32)=CN1'),
               ('O=C1N=C2C(C=CC3=CC=CC=C32)=CN1', 'O=c1nc2c(ccc3ccccc32)c[nH]1'))
       AS c(q, s);
-- One canonical text for both spellings of each.
SELECT a, b, cansmiles(a) AS canonical, cansmiles(a) = cansmiles(b) AS same
  FROM (VALUES ('O=c1nc2ccccc2c[nH]1', 'O=C1NC=C2C=CC=CC2=N1'),
               ('O=c1nc2[nH]c3ccccc3c2n[nH]1', 'O=C1N=C2NC3=C(C=CC=C3)C2=NN1'),
               ('O=c1cc2ccc3ccccc3c2c[nH]1', 'O=C1C=C2C=CC3=CC=CC=C3C2=CN1'),
               ('O=c1nc2[nH]c3ccccc3c2c[nH]1', 'O=C1N=C2NC3=CC=CC=C3C2=CN1'),
               ('O=c1nc2c(ccc3ccccc32)c[nH]1', 'O=C1N=C2C(C=CC3=CC=CC=C32)=CN1')) AS c(a, b);
-- Both spellings of each (1, 2; 3, 4; 7, 8; 9, 10; 11, 12) and of benzene
-- (5, 6) stored: each spelling finds the rows of its structure by exact and
-- substructure search, by both plans; benzene as SMARTS finds the rows
-- with an aromatic benzene ring, whatever spelling they were written with.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'O=c1nc2ccccc2c[nH]1'), (2, 'O=C1NC=C2C=CC=CC2=N1'),
  (3, 'O=c1nc2ccccc2n[nH]1'), (4, 'O=C1NN=C2C=CC=CC2=N1'), (5, 'c1ccccc1'), (6, 'C1=CC=CC=C1'),
  (7, 'O=c1nc2[nH]c3ccccc3c2n[nH]1'), (8, 'O=C1N=C2NC3=C(C=CC=C3)C2=NN1'),
  (9, 'O=c1cc2ccc3ccccc3c2c[nH]1'), (10, 'O=C1C=C2C=CC3=CC=CC=C3C2=CN1'),
  (11, 'O=c1nc2[nH]c3ccccc3c2c[nH]1'), (12, 'O=C1N=C2NC3=CC=CC=C3C2=CN1');
CREATE INDEX t_idx ON t USING vorzo (m);
SELECT q.id, k.search, w.* FROM t q,
  LATERAL unnest(ARRAY['exact', 'sub'],
                 ARRAY[format('m @ (%L, %L)::exact', q.m, ''), format('m @ (%L, %L)::sub', q.m, '')])
    WITH ORDINALITY AS k(search, cond, n),
  LATERAL both_ways(k.cond) w
  ORDER BY q.id, k.n;
SELECT cond, b.* FROM unnest(ARRAY[$$m @ ('c1ccccc1', '')::smarts$$]) AS cond, LATERAL both_ways(cond) b;
DROP TABLE t;
-- A ring system whose Kekule forms the model takes differently keeps its
-- written bonds whatever form its atom order picks: benzocyclobutadiene,
-- whose six-ring is benzene in some forms and not in the other, alone (1,
-- 2), beside coumarin (3, 4) and fused into a larger system (5, 6), each
-- in two atom orders. One canonical text per pair, and each row finds the
-- other of its pair by exact search as text and as compact record, by
-- substructure search, and through the index by both plans.
SELECT a, b, cansmiles(a) AS canonical, cansmiles(a) = cansmiles(b) AS same,
       _exact_internal(a, b, '') AS exact, _exact_internal(b, a, '') AS exact_back,
       _exact_internal(a, compactmolecule(b, false), '') AS exact_record,
       _exact_internal(b, compactmolecule(a, false), '') AS exact_record_back,
       _sub_internal(a, b, '') AS sub, _sub_internal(b, a, '') AS sub_back
  FROM (VALUES ('c12c(cc1)cccc2', 'c1cccc2c1cc2'),
               ('c12c(cc1)cccc2.O=c1ccc2ccccc2o1', 'c1cccc2c1cc2.O=c1ccc2ccccc2o1'),
               ('c1c2c(c1)cc1c(cccc1)c2', 'c12c(cc3ccccc3c1)cc2')) AS c(a, b);
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'c12c(cc1)cccc2'), (2, 'c1cccc2c1cc2'),
  (3, 'c12c(cc1)cccc2.O=c1ccc2ccccc2o1'), (4, 'c1cccc2c1cc2.O=c1ccc2ccccc2o1'),
  (5, 'c1c2c(c1)cc1c(cccc1)c2'), (6, 'c12c(cc3ccccc3c1)cc2');
CREATE INDEX t_idx ON t USING vorzo (m);
SELECT q.id, w.* FROM t q, LATERAL both_ways(format('m @ (%L, %L)::exact', q.m, '')) w ORDER BY q.id;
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
-- A bad valence of a plain atom, and aromatic atoms without a valence that
-- the gross formula and the mass alone would still count: the index skips
-- both (a WARNING each), every search by rows refuses them alike.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'CC(C)(C)(C)(C)C'), (2, 'CC(C)(C)C'), (3, '[b]1ccccc1'), (4, 'c1ccccc1');
CREATE INDEX t_idx ON t USING vorzo (m);
SET client_min_messages = error;
SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ (0.1, 1, 'CC(C)(C)C', '')::sim$$,
  $$m @ (0, 1, 'c1ccccc1', 'tversky')::sim$$,
  $$m @ ('C', '')::sub$$,
  $$m @ ('[#6]', '')::smarts$$,
  $$m @ ('CC(C)(C)C', '')::exact$$,
  $$m @ ('C', 'TAU')::sub$$,
  $$m @ ('CC(C)(C)C', 'TAU')::exact$$,
  $$m @ ('>=', 'C')::gross$$,
  $$m @> '1'::mass$$,
  $$m @< '1000'::mass$$]) AS cond, LATERAL both_ways(cond) b;
RESET client_min_messages;
-- Row by row a skipped structure has no score: a WARNING and NULL.
SELECT id, getsimilarity(m, 'CC(C)(C)C', '') IS NULL AS no_score FROM t ORDER BY id;
DROP TABLE t;
-- Imidazoles whose one hydrogen has two places: each setting that lets the
-- index store them lets every search by rows read them alike.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'c1ncnc1'), (2, 'Cc1ncnc1'), (3, 'c1ccccc1'), (4, 'Cc1cncn1');
CREATE TABLE conds (cond text);
INSERT INTO conds VALUES ($$m @ (0.1, 1, 'c1ccccc1C', '')::sim$$), ($$m @ ('C', '')::sub$$),
  ($$m @ ('[#6]', '')::smarts$$), ($$m @ ('CC1=CN=CN1', '')::exact$$), ($$m @ ('C', 'TAU')::sub$$),
  ($$m @ ('>=', 'C')::gross$$), ($$m @> '1'::mass$$);
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'allow_non_unique_dearomatization';
CREATE INDEX t_idx ON t USING vorzo (m);
SET client_min_messages = error;
SELECT cond, b.* FROM conds, LATERAL both_ways(cond) b;
RESET client_min_messages;
DROP INDEX t_idx;
UPDATE vorzo_config SET cvalue = '0' WHERE cname = 'allow_non_unique_dearomatization';
UPDATE vorzo_config SET cvalue = '1' WHERE cname = 'zero_unknown_aromatic_hydrogens';
CREATE INDEX t_idx ON t USING vorzo (m);
SET client_min_messages = error;
SELECT cond, b.* FROM conds, LATERAL both_ways(cond) b;
RESET client_min_messages;
UPDATE vorzo_config SET cvalue = '0' WHERE cname = 'zero_unknown_aromatic_hydrogens';
DROP TABLE t, conds;
-- Reactions with such a molecule on either side, or with an aromatic
-- reactant and a bad valence in the product.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'CCO>>CC(C)(C)(C)(C)C'), (2, 'CCO>>CC=O'), (3, 'CC(C)(C)(C)(C)C>>CCO'),
                     (4, 'c1ccccc1C>>CO1=O=C1'), (5, 'c1ccccc1C>>CO');
CREATE INDEX t_idx ON t USING vorzo (m reaction_ops);
SET client_min_messages = error;
SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('C>>', '')::rsub$$,
  $$m @ ('>>C', '')::rsub$$,
  $$m @ ('c1ccccc1>>', '')::rsub$$,
  $$m @ ('C>>', '')::rsmarts$$,
  $$m @ ('c1ccccc1>>', '')::rsmarts$$,
  $$m @ ('CCO>>CC=O', '')::rexact$$]) AS cond, LATERAL both_ways(cond) b;
RESET client_min_messages;
DROP TABLE t;

-- Ring cis/trans double bonds in exact search, reaction exact search and
-- reaction SMILES.
-- A double bond in a ring of eight or more atoms keeps its configuration,
-- as a chain bond does: trans- and cis-cycloundecene and -cyclooctene
-- differ under STE, and a query without a configuration takes either. A
-- ring of seven atoms or fewer fixes the bond: the marks of a cycloheptene
-- or a cyclohexene change nothing.
SELECT q, s, _exact_internal(q, s, 'ALL') AS "all", _exact_internal(q, s, 'ALL -STE') AS no_stereo
  FROM (VALUES ('C1CCCC/C=C/CCCC1', 'C1CCCC/C=C\CCCC1'), ('C1CCCC/C=C/CCCC1', 'C1CCCC/C=C/CCCC1'),
               ('C1CCCC/C=C/CCCC1', 'C1CCCCCCCCC=C1 |t:9|'), ('C1CCCCC=CCCCC1', 'C1CCCC/C=C\CCCC1'),
               ('C1CC/C=C/CCC1', 'C1CC/C=C\CCC1'), ('C/C=C/C', 'C/C=C\C'),
               ('C1CC/C=C/CC1', 'C1CC/C=C\CC1'), ('C1C/C=C\CC1', 'C1CC=CCC1')) AS c(q, s);

-- Through the index, by both plans: trans- (1) and cis-cycloundecene (2)
-- and the one without a configuration (3), trans- (4) and cis-cyclooctene
-- (5), a cycloheptene written with (6) and without marks (7).
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'C1CCCC/C=C/CCCC1'), (2, 'C1CCCC/C=C\CCCC1'), (3, 'C1CCCCC=CCCCC1'),
  (4, 'C1CC/C=C/CCC1'), (5, 'C1CC/C=C\CCC1'), (6, 'C1CC/C=C/CC1'), (7, 'C1CCC=CCC1');
CREATE INDEX t_idx ON t USING vorzo (m);
SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('C1CCCC/C=C/CCCC1', 'ALL')::exact$$,
  $$m @ ('C1CCCC/C=C\CCCC1', 'ALL')::exact$$,
  $$m @ ('C1CCCCCCCCC=C1 |c:9|', '')::exact$$,
  $$m @ ('C1CCCCC=CCCCC1', 'ALL')::exact$$,
  $$m @ ('C1CCCC/C=C/CCCC1', 'ALL -STE')::exact$$,
  $$m @ ('C1CC/C=C/CCC1', 'ALL')::exact$$,
  $$m @ ('C1CC/C=C\CCC1', 'ALL')::exact$$,
  $$m @ ('C1CC/C=C\CC1', 'ALL')::exact$$]) AS cond, LATERAL both_ways(cond) b;
DROP TABLE t;

-- Reaction SMILES write the configuration of a ring double bond in the
-- reaction's block, numbered across the reaction, and read it back; a
-- cycloheptene needs no entry and a chain bond keeps its slashes.
SELECT r, rsmiles(r) AS written, rsmiles(rsmiles(r)) AS again,
       _rexact_internal(r, rsmiles(rsmiles(r)), 'ALL') AS same
  FROM (VALUES ('C1CCC/C=C/CCC1>>C1CCCCCCCC1'), ('C1CCC/C=C\CCC1>>C1CCCCCCCC1'),
               ('CC>>C1CCC/C=C/CCC1.C1CCC/C=C\CCC1'), ('C1CCC/C=C/CCC1.O>>C |f:0.1|'),
               ('C>C1CC/C=C\CCC1>C'), ('C1CC/C=C/CC1>>C1CCCCCC1'), ('C/C=C/C>>CCCC')) AS c(r);

-- Reaction exact search tells the ring isomers apart under STE, row by row
-- and through the index by both plans: trans- (1) and cis-cyclononene (2)
-- to cyclononane, the same without a configuration (3), and cycloheptene
-- to cycloheptane written with (4) and without marks (5).
SELECT q, s, _rexact_internal(q, s, 'ALL') AS "all", _rexact_internal(q, s, 'ALL -STE') AS no_stereo
  FROM (VALUES ('C1CCC/C=C/CCC1>>C1CCCCCCCC1', 'C1CCC/C=C\CCC1>>C1CCCCCCCC1'),
               ('C1CCC/C=C/CCC1>>C1CCCCCCCC1', rsmiles('C1CCC/C=C/CCC1>>C1CCCCCCCC1')),
               ('C1CCCC=CCCC1>>C1CCCCCCCC1', 'C1CCC/C=C\CCC1>>C1CCCCCCCC1'),
               ('C1CC/C=C/CC1>>C1CCCCCC1', 'C1CC/C=C\CC1>>C1CCCCCC1')) AS c(q, s);
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'C1CCC/C=C/CCC1>>C1CCCCCCCC1'), (2, 'C1CCC/C=C\CCC1>>C1CCCCCCCC1'),
  (3, 'C1CCCC=CCCC1>>C1CCCCCCCC1'), (4, 'C1CC/C=C/CC1>>C1CCCCCC1'), (5, 'C1CCC=CCC1>>C1CCCCCC1');
CREATE INDEX t_idx ON t USING vorzo (m reaction_ops);
SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('C1CCC/C=C/CCC1>>C1CCCCCCCC1', 'ALL')::rexact$$,
  $$m @ ('C1CCC/C=C\CCC1>>C1CCCCCCCC1', '')::rexact$$,
  $$m @ ('C1CCCCCCC=C1>>C1CCCCCCCC1 |t:7|', 'ALL')::rexact$$,
  $$m @ ('C1CCCC=CCCC1>>C1CCCCCCCC1', 'ALL')::rexact$$,
  $$m @ ('C1CCC/C=C/CCC1>>C1CCCCCCCC1', 'ALL -STE')::rexact$$,
  $$m @ ('C1CC/C=C\CC1>>C1CCCCCC1', 'ALL')::rexact$$]) AS cond, LATERAL both_ways(cond) b;
DROP TABLE t;

-- A label holding a zero byte is refused: written, it would be cut short
-- at the byte and name another structure (Q_e, whose own canonical text is
-- that of Q). Labels without one read as before.
SELECT cansmiles('\x43207c24515f6500247c'::bytea) AS label_with_zero_byte;
SELECT rsmiles('\x433e3e43207c243b515f6500247c'::bytea) AS reaction_label_with_zero_byte;
SELECT cansmiles(convert_to('<molecule><atomArray><atom id="a1" elementType="Q', 'UTF8') || '\x00'::bytea ||
                 convert_to('e"/></atomArray></molecule>', 'UTF8')) AS cml_label_with_zero_byte;
SELECT cansmiles('C |$Q_e$|') AS label, cansmiles(cansmiles('C |$Q_e$|')) AS again;

DROP SCHEMA structure_identity CASCADE;
DROP EXTENSION vorzo;
