-- What the demo shows in a fresh database: the committed structures loaded,
-- indexed and searched in every way, a few descriptors, and a small set of
-- reactions indexed and searched. The structure set comes on
-- standard input: a SMILES, a tab and the name on each line.
CREATE EXTENSION vorzo;
SET search_path TO public, vorzo;
\echo 'vorzo release:'
SELECT getversion();

-- CSV with a tab delimiter keeps the backslashes of cis/trans bonds, which
-- the text format would read as escapes.
CREATE TABLE public_structures (smiles text, name text);
\copy public_structures FROM pstdin (FORMAT csv, DELIMITER E'\t')
\echo 'structures loaded:'
SELECT count(*) AS structures FROM public_structures;

CREATE INDEX public_structures_idx ON public_structures USING vorzo (smiles);
ANALYZE public_structures;

\echo 'substructure search for a carboxylic acid on a benzene ring:'
EXPLAIN (COSTS OFF)
SELECT name FROM public_structures WHERE smiles @ ('c1ccccc1C(=O)[OH]', '')::sub;
SELECT name, smiles FROM public_structures WHERE smiles @ ('c1ccccc1C(=O)[OH]', '')::sub ORDER BY name;

\echo 'structures at least 0.5 similar to aspirin:'
EXPLAIN (COSTS OFF)
SELECT name FROM public_structures WHERE smiles @ (0.5, 1, 'CC(=O)Oc1ccccc1C(=O)O', '')::sim;
SELECT name, round(getsimilarity(smiles, 'CC(=O)Oc1ccccc1C(=O)O', '')::numeric, 3) AS similarity
  FROM public_structures WHERE smiles @ (0.5, 1, 'CC(=O)Oc1ccccc1C(=O)O', '')::sim
 ORDER BY similarity DESC, name;

\echo 'exact search: ethanol written another way:'
SELECT name FROM public_structures WHERE smiles @ ('OCC', '')::exact ORDER BY name;
\echo 'exact search up to tautomers: the enol form of acetone:'
SELECT name FROM public_structures WHERE smiles @ ('CC(O)=C', 'TAU')::exact ORDER BY name;
\echo 'SMARTS search: a primary aromatic amine:'
SELECT name FROM public_structures WHERE smiles @ ('[NX3;H2]c', '')::smarts ORDER BY name;
\echo 'gross formula search: C8 H10 N4 O2:'
SELECT name FROM public_structures WHERE smiles @ ('=', 'C8 H10 N4 O2')::gross ORDER BY name;

\echo 'descriptors and conversions of three structures:'
SELECT name, cansmiles(smiles) AS canonical, gross(smiles) AS formula,
       round(getmass(smiles)::numeric, 3) AS weight, inchikey(inchi(smiles, '')) AS inchikey
  FROM public_structures WHERE name IN ('aspirin', 'caffeine', 'L-alanine') ORDER BY name;

-- A few textbook reactions, indexed and searched the same way.
CREATE TABLE public_reactions (name text, reaction text);
INSERT INTO public_reactions VALUES
  ('esterification', 'CC(=O)O.OCC>>CC(=O)OCC.O'),
  ('ester hydrolysis', 'CCOC(C)=O.O>>CCO.CC(=O)O'),
  ('ethanol oxidation', 'CCO>>CC=O'),
  ('acetone reduction', 'CC(C)=O>>CC(C)O'),
  ('aspirin synthesis', 'OC(=O)c1ccccc1O.CC(=O)OC(C)=O>>CC(=O)Oc1ccccc1C(=O)O.CC(=O)O'),
  ('benzene nitration', 'c1ccccc1.O[N+]([O-])=O>>[O-][N+](=O)c1ccccc1.O'),
  ('benzene bromination', 'c1ccccc1.BrBr>>Brc1ccccc1.Br'),
  ('Friedel-Crafts acylation', 'c1ccccc1.CC(=O)Cl>>CC(=O)c1ccccc1.Cl'),
  ('aniline acetylation', 'CC(=O)Cl.Nc1ccccc1>>CC(=O)Nc1ccccc1.Cl'),
  ('reductive amination', 'O=Cc1ccccc1.CN>>CNCc1ccccc1.O'),
  ('styrene hydrogenation', 'C=Cc1ccccc1.[H][H]>>CCc1ccccc1'),
  ('Diels-Alder reaction', 'C=CC=C.C=C>>C1CCC=CC1'),
  ('decarboxylation', 'CC(=O)CC(=O)O>>CC(C)=O.O=C=O'),
  ('methane chlorination', 'C.ClCl>>CCl.Cl'),
  ('nitrobenzene reduction', '[O-][N+](=O)c1ccccc1>>Nc1ccccc1');
CREATE INDEX public_reactions_idx ON public_reactions USING vorzo (reaction reaction_ops);
ANALYZE public_reactions;
\echo 'reaction substructure search: reactions that start from a benzene ring:'
EXPLAIN (COSTS OFF)
SELECT name FROM public_reactions WHERE reaction @ ('c1ccccc1>>', '')::rsub;
SELECT name FROM public_reactions WHERE reaction @ ('c1ccccc1>>', '')::rsub ORDER BY name;
\echo 'reaction SMARTS search: a hydroxyl oxygen among the reactants:'
SELECT name FROM public_reactions WHERE reaction @ ('[OX2H1]>>', '')::rsmarts ORDER BY name;
\echo 'an automatic atom-to-atom mapping:'
SELECT name, rsmiles(aam(reaction, 'discard')) AS mapped FROM public_reactions WHERE name = 'ethanol oxidation';

-- The plans shown above are the planner's own choice with its default
-- settings: the demo stops here if a search would not use its index.
DO $$
DECLARE
  q text;
  plan json;
BEGIN
  FOREACH q IN ARRAY ARRAY[
    $q$SELECT name FROM public_structures WHERE smiles @ ('c1ccccc1C(=O)[OH]', '')::sub$q$,
    $q$SELECT name FROM public_structures WHERE smiles @ (0.5, 1, 'CC(=O)Oc1ccccc1C(=O)O', '')::sim$q$,
    $q$SELECT name FROM public_structures WHERE smiles @ ('OCC', '')::exact$q$,
    $q$SELECT name FROM public_structures WHERE smiles @ ('CC(O)=C', 'TAU')::exact$q$,
    $q$SELECT name FROM public_structures WHERE smiles @ ('[NX3;H2]c', '')::smarts$q$,
    $q$SELECT name FROM public_structures WHERE smiles @ ('=', 'C8 H10 N4 O2')::gross$q$,
    $q$SELECT name FROM public_reactions WHERE reaction @ ('c1ccccc1>>', '')::rsub$q$,
    $q$SELECT name FROM public_reactions WHERE reaction @ ('[OX2H1]>>', '')::rsmarts$q$]
  LOOP
    EXECUTE 'EXPLAIN (FORMAT JSON) ' || q INTO plan;
    IF plan->0->'Plan'->>'Node Type' <> 'Index Scan' THEN
      RAISE EXCEPTION 'the planner does not take the index for: %', q;
    END IF;
  END LOOP;
END $$;
