-- Two sessions insert molecules at once, each insert followed by indexed
-- searches, into a table with a molecule index.
CREATE EXTENSION vorzo;
SET search_path = public, vorzo;
CREATE FUNCTION index_summary(regclass) RETURNS text
  AS 'vorzo_test', 'vorzo_test_index_summary' LANGUAGE C STRICT;
CREATE TABLE t (id serial, m text);
INSERT INTO t (m) SELECT repeat('C', 1 + g % 12) || 'O' FROM generate_series(1, 100) g;
CREATE INDEX t_idx ON t USING vorzo (m);
-- The rows the load inserts depend only on the numbers it draws.
CREATE SEQUENCE k;
CHECKPOINT;
