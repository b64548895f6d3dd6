-- Tables to export: a small one, a large one and a slow view over it, one
-- the writing role may not read.
CREATE EXTENSION vorzo;
CREATE TABLE small (m text, name text);
INSERT INTO small VALUES ('CCO', 'ethanol'), ('c1ccccc1', 'benzene');
CREATE TABLE many (m text, name text);
INSERT INTO many SELECT repeat('C', 1 + i % 9), 'n' || i FROM generate_series(1, 300000) AS i;
CREATE VIEW slow AS SELECT m || pg_sleep(0.002)::text AS m FROM many;
CREATE TABLE secret (m text);
INSERT INTO secret VALUES ('CCO');
CREATE ROLE writer;
GRANT pg_write_server_files TO writer;
GRANT SELECT ON small TO writer;
