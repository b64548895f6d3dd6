-- Six sessions insert into one molecule index at once: 300 structures
-- built from rings, chains and end groups, drawn by sequences so that the
-- rows inserted do not depend on how the sessions interleave.
CREATE EXTENSION vorzo;
SET search_path = public, vorzo;
CREATE FUNCTION index_summary(regclass) RETURNS text
  AS 'vorzo_test', 'vorzo_test_index_summary' LANGUAGE C STRICT;
CREATE TABLE src (id int, m text);
INSERT INTO src
  SELECT g, (ARRAY['c1ccccc1', 'C1CCCCC1', 'c1ccncc1', 'c1ccc2ccccc2c1', 'C1CCOC1'])[g % 5 + 1]
            || repeat('C', g / 5 % 6)
            || (ARRAY['O', 'N', 'Cl', 'C(=O)O', 'S', 'C#N', 'OC', 'Br', 'N(C)C', 'F'])[g / 30 + 1]
    FROM generate_series(0, 299) g;
CREATE TABLE t (id serial, m text);
INSERT INTO t (m) SELECT m FROM src WHERE id < 50;
CREATE INDEX t_idx ON t USING vorzo (m);
CREATE SEQUENCE k;
CREATE SEQUENCE b;
