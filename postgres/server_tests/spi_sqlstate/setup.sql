-- Indexed molecule and reaction tables, a table to import into and an SD
-- file to import.
CREATE EXTENSION vorzo;
SET search_path = public, vorzo;
CREATE TABLE m (id int, m text);
INSERT INTO m SELECT i, repeat('C', 1 + i % 9) || 'O' FROM generate_series(1, 500) AS i;
CREATE INDEX m_idx ON m USING vorzo (m);
CREATE TABLE r (id int, r text);
INSERT INTO r VALUES (1, 'CCO>>CC=O'), (2, 'C=C>>CC');
CREATE INDEX r_idx ON r USING vorzo (r reaction_ops);
CREATE TABLE imported (m text);
CREATE TABLE forbidden (m text);
CREATE ROLE reader;
GRANT pg_read_server_files TO reader;
GRANT SELECT ON forbidden TO reader;
DO $do$ BEGIN
  EXECUTE format('COPY (SELECT molfile(%L) || E''\n$$$$'' FROM generate_series(1, 20)) TO %L', 'CCO',
                 current_setting('data_directory') || '/spi.sdf');
END $do$;
-- The tables that another session holds locked: the indexes' shadow
-- tables, found by their dependency on the index, and the plain tables.
CREATE VIEW locked AS
  SELECT c.oid::regclass AS rel FROM pg_depend d JOIN pg_class c ON c.oid = d.objid
   WHERE d.refobjid IN ('m_idx'::regclass, 'r_idx'::regclass) AND c.relkind = 'r'
  UNION ALL SELECT 'imported'::regclass;
