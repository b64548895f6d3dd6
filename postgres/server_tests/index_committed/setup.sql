-- A build, committed inserts and removals, then a kill without load.
CREATE FUNCTION load_build(regclass) RETURNS bool AS 'vorzo_test', 'vorzo_test_load_build' LANGUAGE C STRICT;
CREATE FUNCTION load_insert(regclass, int) RETURNS int AS 'vorzo_test', 'vorzo_test_load_insert' LANGUAGE C STRICT;
CREATE FUNCTION load_remove(regclass, int) RETURNS int AS 'vorzo_test', 'vorzo_test_load_remove' LANGUAGE C STRICT;
CREATE FUNCTION load_check(regclass, int[]) RETURNS text AS 'vorzo_test', 'vorzo_test_load_check' LANGUAGE C STRICT;
CREATE FUNCTION load_used(regclass) RETURNS int AS 'vorzo_test', 'vorzo_test_load_used' LANGUAGE C STRICT;
CREATE FUNCTION test_am_handler(internal) RETURNS index_am_handler
  AS 'vorzo_test', 'vorzo_test_am_handler' LANGUAGE C;
CREATE ACCESS METHOD test_am TYPE INDEX HANDLER test_am_handler;
CREATE OPERATOR CLASS test_ops DEFAULT FOR TYPE int4 USING test_am AS OPERATOR 1 =;
CREATE TABLE t (x int);
CREATE INDEX idx ON t USING test_am (x);
-- The paged index is laid out by the fake build engine; the rows whose
-- inserts committed are kept beside it.
SELECT load_build('idx');
CREATE TABLE committed (r int);
CREATE SEQUENCE rows;
-- No checkpoint: the built index comes back from its one logged image of
-- every page.
-- Index pages change without a transaction id of their own; each change
-- here commits with one, so its commit waits for the log to be written.
BEGIN;
SELECT count(load_insert('idx', r)) FROM generate_series(1, 300) AS r;
INSERT INTO committed SELECT generate_series(1, 300);
COMMIT;
BEGIN;
SELECT txid_current() > 0 AS has_id, load_remove('idx', 40);
COMMIT;
