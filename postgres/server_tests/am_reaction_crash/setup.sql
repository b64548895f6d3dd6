-- Reactions inserted into a reaction index when the server is killed.
CREATE EXTENSION vorzo;
SET search_path = public, vorzo;
CREATE TABLE r (id serial, x text);
INSERT INTO r (x) VALUES ('CCO>>CC=O'), ('CCC>>CCC'), ('CC=O>>CCO'), ('c1ccccc1>>c1ccccc1O');
CREATE INDEX r_idx ON r USING vorzo (x reaction_ops);
CHECKPOINT;
