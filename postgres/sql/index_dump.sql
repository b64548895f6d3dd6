-- A database with a molecule index and a reaction index, rows deleted and
-- inserted again, dumped and restored with the standard tools: plain text
-- through psql and the custom format through pg_restore, both stopping at
-- the first error. Neither dump holds a shadow table; the restored CREATE
-- INDEX makes them anew, and the restored indexes answer as the original.
\set VERBOSITY terse
\set regression_db :DBNAME
CREATE DATABASE vorzo_dump_source;
CREATE DATABASE vorzo_dump_plain;
CREATE DATABASE vorzo_dump_custom;
\c vorzo_dump_source
SET client_min_messages = warning;
CREATE EXTENSION vorzo;
SET search_path = public, vorzo;
CREATE TABLE mols (id int PRIMARY KEY, m text);
INSERT INTO mols SELECT g, format('C%sC(=O)N%sc1ccc(%s)cc1', repeat('C', g % 6), repeat('C', g % 4),
                                  (ARRAY['O', 'N', 'Cl', 'C#N', 'OC', 'Br'])[1 + g % 6])
  FROM generate_series(1, 300) g;
CREATE INDEX mols_idx ON mols USING vorzo (m);
CREATE TABLE rxns (id int PRIMARY KEY, x text);
INSERT INTO rxns VALUES (1, 'CC(=O)O.OCC>>CC(=O)OCC.O'), (2, 'CCO>>CC=O'), (3, 'CC(C)=O>>CC(C)O'),
  (4, 'c1ccccc1.BrBr>>Brc1ccccc1.Br'), (5, 'c1ccccc1.CC(=O)Cl>>CC(=O)c1ccccc1.Cl'),
  (6, 'CC(=O)Cl.Nc1ccccc1>>CC(=O)Nc1ccccc1.Cl'), (7, 'C=CC=C.C=C>>C1CCC=CC1'), (8, 'C.ClCl>>CCl.Cl');
CREATE INDEX rxns_idx ON rxns USING vorzo (x reaction_ops);
DELETE FROM mols WHERE id % 7 = 0;
DELETE FROM rxns WHERE id IN (2, 5);
VACUUM mols, rxns;
INSERT INTO mols SELECT g, format('C%sOc1ccc(%s)cc1', repeat('C', g % 5), (ARRAY['N', 'Cl', 'O'])[1 + g % 3])
  FROM generate_series(7, 300, 7) g;
INSERT INTO rxns VALUES (2, 'CCO>>CC=O'), (5, 'c1ccccc1.O[N+]([O-])=O>>[O-][N+](=O)c1ccccc1.O');
-- Ten searches through the indexes, and their answers in the original.
CREATE TABLE searches (n int, cond text);
INSERT INTO searches VALUES
  (1, $$mols WHERE m @ ('c1ccc(Cl)cc1', '')::sub$$), (2, $$mols WHERE m @ ('CCOc1ccc(N)cc1', '')::exact$$),
  (3, $$mols WHERE m @ ('[NX3;H1]C(=O)', '')::smarts$$), (4, $$mols WHERE m @ ('>=', 'C12')::gross$$),
  (5, $$mols WHERE m @< '200'::mass$$), (6, $$mols WHERE m @> '300'::mass$$),
  (7, $$mols WHERE m @ (0.6, 1, 'CCCC(=O)NCCc1ccc(O)cc1', '')::sim$$), (8, $$rxns WHERE x @ ('c1ccccc1>>', '')::rsub$$),
  (9, $$rxns WHERE x @ ('CCO>>CC=O', '')::rexact$$), (10, $$rxns WHERE x @ ('[OX2H1]>>', '')::rsmarts$$);
CREATE FUNCTION answers() RETURNS TABLE (n int, ids text, plan text) LANGUAGE plpgsql AS $$
DECLARE s record;
BEGIN
  PERFORM set_config('enable_seqscan', 'off', true);
  FOR s IN SELECT * FROM searches ORDER BY 1 LOOP
    n := s.n;
    EXECUTE 'SELECT string_agg(id::text, '','' ORDER BY id) FROM ' || s.cond INTO ids;
    EXECUTE 'EXPLAIN (COSTS OFF) SELECT id FROM ' || s.cond INTO plan;
    RETURN NEXT;
  END LOOP;
END $$;
CREATE TABLE original AS SELECT * FROM answers();
SELECT n, plan, cardinality(string_to_array(ids, ',')) AS hits FROM original ORDER BY n;
-- What the dump holds of the extension's schema pg_vorzo: nothing.
\! "$(pg_config --bindir)/pg_dump" -Fp vorzo_dump_source | grep -c -e pg_vorzo -e _shadow
-- Both restores print nothing: no error, no warning of a dependency loop.
\! "$(pg_config --bindir)/pg_dump" -Fp vorzo_dump_source 2>&1 | "$(pg_config --bindir)/psql" -X -q -o /dev/null -v ON_ERROR_STOP=1 -d vorzo_dump_plain 2>&1
\! "$(pg_config --bindir)/pg_dump" -Fc vorzo_dump_source 2>&1 | "$(pg_config --bindir)/pg_restore" --exit-on-error -d vorzo_dump_custom 2>&1
\d mols
SELECT count(*) AS shadow_tables FROM pg_class WHERE relnamespace = 'pg_vorzo'::regnamespace AND relkind = 'r';

-- In each restored database: the same answers, the same index, one set of
-- shadow tables per index, each tied to its index.
\c vorzo_dump_plain
SET search_path = public, vorzo;
SELECT count(*) AS differing FROM answers() a FULL JOIN original o USING (n)
 WHERE a.ids IS DISTINCT FROM o.ids OR a.plan IS DISTINCT FROM o.plan;
\d mols
SELECT regexp_replace(c.relname, '[0-9]+', '<oid>') AS shadow_table, d.refobjid::regclass AS tied_to, d.deptype
  FROM pg_class c LEFT JOIN pg_depend d ON d.objid = c.oid AND d.classid = 'pg_class'::regclass
                                        AND d.refclassid = 'pg_class'::regclass
 WHERE c.relnamespace = 'pg_vorzo'::regnamespace AND c.relkind = 'r' ORDER BY 2, 1;
\c vorzo_dump_custom
SET search_path = public, vorzo;
SELECT count(*) AS differing FROM answers() a FULL JOIN original o USING (n)
 WHERE a.ids IS DISTINCT FROM o.ids OR a.plan IS DISTINCT FROM o.plan;
\d rxns
SELECT regexp_replace(c.relname, '[0-9]+', '<oid>') AS shadow_table, d.refobjid::regclass AS tied_to, d.deptype
  FROM pg_class c LEFT JOIN pg_depend d ON d.objid = c.oid AND d.classid = 'pg_class'::regclass
                                        AND d.refclassid = 'pg_class'::regclass
 WHERE c.relnamespace = 'pg_vorzo'::regnamespace AND c.relkind = 'r' ORDER BY 2, 1;

\c :regression_db
DROP DATABASE vorzo_dump_source;
DROP DATABASE vorzo_dump_plain;
DROP DATABASE vorzo_dump_custom;
