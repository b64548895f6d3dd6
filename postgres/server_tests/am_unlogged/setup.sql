-- An unlogged table with its index: a crash resets both, and the shadow
-- table with them.
CREATE EXTENSION vorzo;
SET search_path = public, vorzo;
CREATE UNLOGGED TABLE u (id int, x text);
INSERT INTO u SELECT g, repeat('C', 1 + g % 12) || 'O>>' || repeat('C', 1 + g % 12) || '=O' FROM generate_series(1, 100) g;
CREATE INDEX u_idx ON u USING vorzo (x reaction_ops);
CHECKPOINT;
INSERT INTO u VALUES (101, 'CCO>>CC=O');
