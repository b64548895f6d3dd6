-- One session rebuilds the indexes of a table (CREATE INDEX CONCURRENTLY,
-- REINDEX INDEX CONCURRENTLY, REINDEX TABLE CONCURRENTLY, REINDEX TABLE)
-- while another inserts rows into it. Two columns of the same molecules,
-- one index each, so that a search can be sent to either index.
CREATE EXTENSION vorzo;
SET search_path = public, vorzo;
CREATE FUNCTION index_setting(regclass, text) RETURNS text
  AS 'vorzo_test', 'vorzo_test_index_setting' LANGUAGE C STRICT;
CREATE TABLE t (id serial, a text, b text);
INSERT INTO t (a, b) SELECT m, m FROM (SELECT format('C%sC(=O)N%sc1ccc(%s)cc1', repeat('C', g % 7), repeat('C', g % 3),
                                       (ARRAY['O', 'N', 'Cl', 'C#N', 'OC'])[1 + g % 5]) AS m
                                       FROM generate_series(1, 600) g) s;
CREATE INDEX t_idx ON t USING vorzo (a);
CREATE SEQUENCE step;
CHECKPOINT;
