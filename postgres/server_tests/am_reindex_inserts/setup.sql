-- Twelve sessions insert single rows while another rebuilds the table's
-- indexes concurrently. Three indexed columns: molecules in m (rebuilt by
-- REINDEX INDEX CONCURRENTLY and REINDEX TABLE CONCURRENTLY), the same
-- molecules in c (indexed anew by CREATE INDEX CONCURRENTLY, rebuilt by
-- REINDEX TABLE CONCURRENTLY) and reactions in r. The 300 structures are
-- built from rings, chains and end groups and drawn by a sequence.
SET client_min_messages = warning;
CREATE EXTENSION vorzo;
SET search_path = public, vorzo;
CREATE FUNCTION index_setting(regclass, text) RETURNS text
  AS 'vorzo_test', 'vorzo_test_index_setting' LANGUAGE C STRICT;
CREATE TABLE src (id int, m text, r text);
INSERT INTO src
  SELECT g, m, format('C%s>>%s', m, m)
    FROM (SELECT g, (ARRAY['c1ccccc1', 'C1CCCCC1', 'c1ccsc1', 'c1ccc2ccccc2c1', 'C1CCOC1'])[g % 5 + 1]
                    || repeat('C', g / 5 % 6)
                    || (ARRAY['O', 'N', 'Cl', 'C(=O)O', 'S', 'C#N', 'OC', 'Br', 'C(C)=O', 'F'])[g / 30 + 1] AS m
            FROM generate_series(0, 299) g) s;
CREATE TABLE t (id serial, m text, c text, r text);
INSERT INTO t (m, c, r) SELECT s.m, s.m, s.r FROM src s, generate_series(1, 5);
CREATE INDEX t_idx ON t USING vorzo (m);
CREATE INDEX c_idx ON t USING vorzo (c);
CREATE INDEX r_idx ON t USING vorzo (r reaction_ops);
CREATE SEQUENCE k;
-- A row here turns the inserts still queued into no-ops.
CREATE TABLE stop (x int);
