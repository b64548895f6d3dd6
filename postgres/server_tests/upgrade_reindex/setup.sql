-- Indexes of an earlier record form among current ones, in the places a
-- search through the planner does not reach: a partial index, an old and
-- a new index on one column, a partial new index beside an old one, and a
-- reaction index and an index of a quoted name in another schema. An old
-- index is one whose block 1 lost its record form (as before the forms
-- were numbered); reference_idx is built by this library.
SET client_min_messages = warning;
CREATE EXTENSION vorzo;
SET search_path = public, vorzo;
CREATE FUNCTION forget_record_form(regclass) RETURNS bool
  AS 'vorzo_test', 'vorzo_test_forget_record_form' LANGUAGE C STRICT;
CREATE FUNCTION index_setting(regclass, text) RETURNS text
  AS 'vorzo_test', 'vorzo_test_index_setting' LANGUAGE C STRICT;
CREATE TABLE partial (id int, m text);
CREATE TABLE pair (id int, m text);
CREATE TABLE beside (id int, m text);
CREATE TABLE rxns (id int, x text);
CREATE SCHEMA "Other";
CREATE TABLE "Other"."Mols" (id int, m text);
INSERT INTO partial SELECT g, 'c1ccccc1' || repeat('C', g % 5) FROM generate_series(1, 200) g;
INSERT INTO pair SELECT * FROM partial;
INSERT INTO beside SELECT * FROM partial;
INSERT INTO "Other"."Mols" SELECT * FROM partial;
INSERT INTO rxns VALUES (1, 'CCO>>CC=O'), (2, 'C=C>>CC');
CREATE INDEX partial_old ON partial USING vorzo (m) WHERE id < 100;
CREATE INDEX pair_old ON pair USING vorzo (m);
CREATE INDEX pair_new ON pair USING vorzo (m);
CREATE INDEX beside_old ON beside USING vorzo (m);
CREATE INDEX beside_partial_new ON beside USING vorzo (m) WHERE id < 100;
CREATE INDEX rxns_old ON rxns USING vorzo (x reaction_ops);
CREATE INDEX "Odd Name" ON "Other"."Mols" USING vorzo (m);
CREATE INDEX reference_idx ON partial USING vorzo (m);
SELECT forget_record_form(i) FROM unnest(ARRAY['partial_old', 'pair_old', 'beside_old', 'rxns_old',
                                                '"Other"."Odd Name"']::regclass[]) AS i;
