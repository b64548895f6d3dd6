-- What the demo shows in a fresh database. The structure set comes on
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
-- A table of a few hundred rows costs the planner about as much to read
-- through as through the index: it is told to take the index, so that the
-- demo shows the indexed searches.
SET enable_seqscan = off;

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
