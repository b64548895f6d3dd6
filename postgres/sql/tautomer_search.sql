-- Tautomer substructure search over targets with aromatic nitrogens whose
-- chains pass through rings: every target the plain match loads is
-- matched, row by row, through the index and by sequential scan, and the
-- two plans give the same rows, for rows stored by the index build and by
-- inserts; and tautomer searches give one answer whatever the spelling of
-- query and target.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA tautomer_search;
SET search_path = tautomer_search, vorzo;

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

-- Row by row: the tautomer match answers wherever the plain one does.
SELECT q, s, _sub_internal(q, s, 'TAU') AS tau, _sub_internal(q, s, '') AS plain
  FROM (VALUES ('NC=O', 'c1csc(CC(=O)Cc2nc(O)cc(C=O)n2)c1NNC=O'),
               ('CC(=O)C', 'c1csc(CC(=O)Cc2nc(O)cc(C=O)n2)c1NNC=O'),
               ('NC=O', 'O=C(NN=C1CCCCC1)c1cc(O)c2cc(SC3=NCCCC3)ccc2n1'),
               ('CC(=O)C', 'O=C(NN=C1CCCCC1)c1cc(O)c2cc(SC3=NCCCC3)ccc2n1'),
               ('CC(=O)C', 'C[n+]1cccc2ccc(O)cc21'),
               ('CC(=O)C', 'CC(=O)C')) AS c(q, s);

-- Rows 1 and 2 are stored by the build, 3 to 5 by inserts.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'O=C(NN=C1CCCCC1)c1cc(O)c2cc(SC3=NCCCC3)ccc2n1'), (2, 'CC(=O)C');
CREATE INDEX t_idx ON t USING vorzo (m);
INSERT INTO t VALUES (3, 'c1csc(CC(=O)Cc2nc(O)cc(C=O)n2)c1NNC=O'), (4, 'NC=O'), (5, 'C[n+]1cccc2ccc(O)cc21');
SELECT getindexstructurescount('t_idx'::regclass) AS stored;

SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT id FROM t WHERE m @ ('CC(=O)C', 'TAU')::sub;
RESET enable_seqscan;
SET enable_indexscan = off;
SET enable_bitmapscan = off;
EXPLAIN (COSTS OFF) SELECT id FROM t WHERE m @ ('CC(=O)C', 'TAU')::sub;
RESET enable_indexscan;
RESET enable_bitmapscan;

SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('CC(=O)C', 'TAU')::sub$$,
  $$m @ ('NC=O', 'TAU')::sub$$,
  $$m @ ('CC(=O)C', '')::sub$$,
  $$m @ ('NC=O', '')::sub$$]) AS cond, LATERAL both_ways(cond) b;

-- The rules are the rows of vorzo_tau_config as they stand: a rule taken
-- out is gone from the next statement, a row the core cannot read is
-- refused (also by an index build) instead of leaving the rule it replaced,
-- and rule 32 is a rule as the word R32 is a word.
CREATE FUNCTION failure(statement text) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE statement;
  RETURN 'no error';
EXCEPTION WHEN OTHERS THEN
  RETURN SQLSTATE || ' ' || SQLERRM;
END $$;
SELECT _exact_internal('CC(=O)C', 'C=C(O)C', 'TAU R4') AS without_rule_4;
INSERT INTO vorzo_tau_config VALUES (4, '0C', 'O'), (32, '0C', 'O');
SELECT _exact_internal('CC(=O)C', 'C=C(O)C', 'TAU R4') AS rule_4,
       _exact_internal('CC(=O)C', 'C=C(O)C', 'TAU R32') AS rule_32;
UPDATE vorzo_tau_config SET tau_beg = '2C' WHERE rule_idx = 4;
SELECT failure($$SELECT _exact_internal('CC(=O)C', 'C=C(O)C', 'TAU R4')$$) AS unreadable_rule;
SELECT failure($$CREATE INDEX t_unreadable_rule ON t USING vorzo (m)$$) AS unreadable_rule_build;
DELETE FROM vorzo_tau_config WHERE rule_idx = 4;
SELECT _exact_internal('CC(=O)C', 'C=C(O)C', 'TAU R4') AS rule_4_deleted;
REINDEX INDEX t_idx;
SELECT cond, b.* FROM unnest(ARRAY[
  $$m @ ('C=C(O)C', 'TAU R32')::exact$$,
  $$m @ ('C=C(O)C', 'TAU R4')::exact$$]) AS cond, LATERAL both_ways(cond) b;
DELETE FROM vorzo_tau_config WHERE rule_idx = 32;
DROP TABLE t;

-- One answer whatever the spelling: 2-hydroxypyridine and 2-pyridone are
-- tautomers, each written aromatic and Kekule (the aromatic NH states its
-- hydrogen, which asks nothing the Kekule N does not); so are
-- 6-hydroxypurine and hypoxanthine, 2-hydroxyquinoline and 2-quinolinone,
-- 4- and 5-methylimidazole. Exact search finds as much for 2-naphthol and
-- its keto form and for the chlorinated hydroquinone and its dione; a
-- substructure query keeps a carbocyclic aromatic ring as written, so that
-- there the keto forms are found by the Kekule spelling, in a form whose
-- chains reach them (in one form only are the hydroquinone's two chains
-- apart), and not by the aromatic one. Every target reads and is matched,
-- never refused, and the tautomer search finds what the plain one finds. A
-- hydrogen count the spelling does not force is the writer's own and
-- stays: no tautomer of N,N-dimethylacetamide has an NH, nor neopentane a
-- CH.
SELECT q, s, _exact_internal(q, s, 'TAU') AS exact_tau, _sub_internal(q, s, 'TAU') AS sub_tau,
       _sub_internal(q, s, '') AS sub_plain
  FROM (VALUES ('Oc1ccccn1', 'O=C1C=CC=CN1'),
               ('Oc1ccccn1', 'O=c1cccc[nH]1'),
               ('OC1=NC=CC=C1', 'O=C1C=CC=CN1'),
               ('O=C1C=CC=CN1', 'Oc1ccccn1'),
               ('O=c1cccc[nH]1', 'Oc1ccccn1'),
               ('O=c1cccc[nH]1', 'O=c1cccc[nH]1'),
               ('O=c1cccc[nH]1', 'O=c1ccccn1C'),
               ('O=C1C=CC=CN1', 'O=c1ccccn1C'),
               ('O=C1C=CC=CN1', 'Oc1cccnc1'),
               ('Oc1ncnc2[nH]cnc12', 'O=c1[nH]cnc2nc[nH]c12'),
               ('OC1=NC=NC2=C1N=CN2', 'O=C1NC=NC2=C1NC=N2'),
               ('Oc1ccc2ccccc2c1', 'O=C1C=CC2=CC=CC=C2C1'),
               ('OC1=CC=C2C=CC=CC2=C1', 'O=C1C=CC2=CC=CC=C2C1'),
               ('O=C1C=CC2=CC=CC=C2C1', 'Oc1ccc2ccccc2c1'),
               ('Oc1ccc2ccccc2n1', 'O=c1ccc2ccccc2[nH]1'),
               ('Oc1ccc(O)c(Cl)c1', 'O=C1C=CC(=O)C(Cl)C1'),
               ('OC1=CC=C(O)C(Cl)=C1', 'O=C1C=CC(=O)C(Cl)C1'),
               ('OC1=CC(Cl)=C(O)C=C1', 'O=C1C=CC(=O)C(Cl)C1'),
               ('Cc1c[nH]cn1', 'Cc1cnc[nH]1'),
               ('CC1=CNC=N1', 'CC1=CN=CN1'),
               ('c1ccccc1', 'Oc1ccccc1'),
               ('C[NH]C(C)=O', 'CN(C)C(C)=O'),
               ('C[CH](C)C', 'CC(C)(C)C')) AS c(q, s);
-- An exact query whose aromatic hydrogen could sit on either nitrogen is
-- refused as the plain exact search refuses it, not at every target.
SELECT failure($$SELECT _exact_internal('Cc1cncn1', 'Cc1cnc[nH]1', 'TAU')$$) AS ambiguous_exact_query;

-- Through the index, by both plans, for rows stored by the build and by
-- inserts: the spellings of one query select the same rows (but for the
-- carbocyclic substructure queries above), and screening drops no row the
-- match accepts.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'Oc1ccccn1'), (2, 'O=C1C=CC=CN1'), (3, 'O=c1ccccn1C'), (4, 'Oc1cccnc1'),
                     (5, 'O=c1[nH]cnc2nc[nH]c12');
CREATE INDEX t_idx ON t USING vorzo (m);
INSERT INTO t VALUES (6, 'OC1=NC=NC2=C1N=CN2'), (7, 'O=C1C=CC2=CC=CC=C2C1'), (8, 'OC1=CC2=CC=CC=C2C=C1'),
                     (9, 'O=C1C=CC(=O)C(Cl)C1'), (10, 'Oc1ccc(O)c(Cl)c1');
SELECT q, k, b.* FROM (VALUES ('Oc1ccccn1'), ('OC1=NC=CC=C1'), ('O=c1cccc[nH]1'), ('O=C1C=CC=CN1'),
                              ('Oc1ncnc2[nH]cnc12'), ('OC1=NC=NC2=C1N=CN2'), ('O=C1NC=NC2=C1NC=N2'),
                              ('Oc1ccc2ccccc2c1'), ('OC1=CC=C2C=CC=CC2=C1'),
                              ('Oc1ccc(O)c(Cl)c1'), ('OC1=CC=C(O)C(Cl)=C1')) AS q(q)
  CROSS JOIN (VALUES ('sub'), ('exact')) AS k(k),
  LATERAL both_ways(format('m @ (%L, %L)::%s', q, 'TAU', k)) b;
DROP TABLE t;

-- A tautomer keeps the formula: a saturated six-ring needs hydrogens that
-- 1,3,5-trichlorobenzene (three, none that can move) and its trifluoro and
-- tricyano kin do not hold, nor 1,3,5-trinitrobenzene when only real
-- hydrogens move; without HYD the nitro groups' charges count as replaced
-- hydrogens, which can saturate the ring. The aldehydes' hydrogens of
-- benzene-1,3,5-tricarbaldehyde can (a tri-ketene of the same formula), but
-- no rule lets them move to carbon. The same for tetralin in
-- 1,3-dinitronaphthalene. A Kekule form of pyridine needs double bonds a
-- chain of saturated rings does not hold: the search refuses it before it
-- tries the chains through twenty rings. Both plans, for rows stored by the
-- build and by inserts.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'Clc1cc(Cl)cc(Cl)c1'), (2, 'Fc1cc(F)cc(F)c1'), (3, 'N#Cc1cc(C#N)cc(C#N)c1'),
                     (4, 'O=[N+]([O-])c1cc(cc(c1)[N+](=O)[O-])[N+](=O)[O-]'), (5, 'O=Cc1cc(C=O)cc(C=O)c1');
CREATE INDEX t_idx ON t USING vorzo (m);
INSERT INTO t VALUES (6, 'O=[N+]([O-])c1cc([N+](=O)[O-])c2ccccc2c1'), (7, 'Clc1cccc(Cl)c1'), (8, 'c1ccccc1'),
                     (9, 'CC1CCCCC1'), (10, 'C1CCc2ccccc2C1'), (11, 'C' || repeat('C1CCNCC1C', 20));
SELECT q, o, b.* FROM unnest(ARRAY['C1CCCCC1', 'C1CCc2ccccc2C1', 'c1ccncc1', 'C1=CC=NC=C1', 'C1CCNCC1'])
                           WITH ORDINALITY AS q(q, i)
  CROSS JOIN unnest(ARRAY['TAU', 'TAU HYD', 'TAU R*', 'TAU R* HYD']) WITH ORDINALITY AS o(o, j),
  LATERAL both_ways(format('m @ (%L, %L)::sub', q, o)) b
  ORDER BY i, j;
DROP TABLE t;

-- A hydrogen may reach the query through an aromatic ring outside it: the
-- pyrrole's NH gives its hydrogen to the phenol ring (its tautomer
-- O=C1CC=CCC1=C1C=CC=N1 holds cyclohexene), or to the enol carbon that makes
-- the thiazolone an aminothiazole, as the methyl of an o-tolyl does (whose
-- ring, taking a hydrogen of that methyl, holds cyclohexene as well).
-- Without the hydroxyl, or the thiazolone's NH, the hydrogens are not there.
-- The thiophene of 2-amino-4,5,6,7-tetrahydrobenzothiophene gives up its
-- aromaticity to a hydrogen of the amine (N=C1SC2=C(CCCC2)C1) or of the
-- saturated ring: its tautomers hold cyclohexene. Row by row the searches
-- that prove the first and the last, then both plans, TAU and TAU HYD, for
-- rows stored by the build and by inserts.
SELECT _exact_internal('O=C1CC=CCC1=C1C=CC=N1', 'Oc1ccccc1-c1ccc[nH]1', 'TAU') AS tautomer,
       _sub_internal('C1=CCCCC1', 'O=C1CC=CCC1=C1C=CC=N1', '') AS holds_cyclohexene,
       _exact_internal('N=C1SC2=C(CCCC2)C1', 'Nc1sc2CCCCc2c1', 'TAU') AS imine_tautomer,
       _sub_internal('C1=CCCCC1', 'N=C1SC2=C(CCCC2)C1', '') AS imine_holds_cyclohexene;
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'Oc1ccccc1-c1ccc[nH]1'), (2, 'N=C1NC(=O)C(=Cc2cc[nH]c2C)S1');
CREATE INDEX t_idx ON t USING vorzo (m);
INSERT INTO t VALUES (3, 'N=C1NC(=O)C(=Cc2ccccc2C)S1'), (4, 'COc1ccccc1-c1ccc[nH]1'),
                     (5, 'N=C1N(C)C(=O)C(=Cc2cc[nH]c2C)S1'), (6, 'Nc1sc2CCCCc2c1');
SELECT q, o, b.* FROM unnest(ARRAY['C1=CCCCC1', 'Nc1nccs1', 'NC1=NC=CS1']) WITH ORDINALITY AS q(q, i)
  CROSS JOIN unnest(ARRAY['TAU', 'TAU HYD']) WITH ORDINALITY AS o(o, j),
  LATERAL both_ways(format('m @ (%L, %L)::sub', q, o)) b
  ORDER BY i, j;
DROP TABLE t;

-- Hydrogens drawn as atoms are the hydrogens of their atoms, in the target
-- and in the query: the ring NH of 2-iminobenzothiazoline goes to the imine
-- however it is drawn; acetamide with its NH2 drawn is in acetimidic acid,
-- not in an N,N-dimethyl amide, whose nitrogen has none, nor in
-- 4-phenylphthalazin-1-ol, whose ring nitrogen can hold one.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'N=c1sc2ccccc2[nH]1'), (2, '[H]N=c1sc2ccccc2n1[H]');
CREATE INDEX t_idx ON t USING vorzo (m);
INSERT INTO t VALUES (3, 'N=c1sc2ccccc2n1[H]'), (4, 'CC(O)=N'), (5, 'CN(C)C(C)=O'),
                     (6, 'Oc1nnc(-c2ccccc2)c2ccccc12'), (7, '[H]N=c1sc2ccccc2n1C');
SELECT q, o, b.* FROM unnest(ARRAY['Nc1nccs1', '[H]N([H])C(=O)C']) WITH ORDINALITY AS q(q, i)
  CROSS JOIN unnest(ARRAY['TAU', 'TAU HYD']) WITH ORDINALITY AS o(o, j),
  LATERAL both_ways(format('m @ (%L, %L)::sub', q, o)) b
  ORDER BY i, j;
DROP TABLE t;
DROP SCHEMA tautomer_search CASCADE;
DROP EXTENSION vorzo;
