-- Pages written through handles and caches in committed transactions, with
-- no checkpoint after them: after a crash they come back only by replay.
CREATE FUNCTION write_pages(text, int) RETURNS int AS 'vorzo_test', 'vorzo_test_write_pages' LANGUAGE C STRICT;
CREATE FUNCTION test_am_handler(internal) RETURNS index_am_handler
  AS 'vorzo_test', 'vorzo_test_am_handler' LANGUAGE C;
CREATE ACCESS METHOD test_am TYPE INDEX HANDLER test_am_handler;
CREATE OPERATOR CLASS test_ops DEFAULT FOR TYPE int4 USING test_am AS OPERATOR 1 =;
CREATE SCHEMA layer_pages;
CREATE TABLE layer_pages.t (x int);
CREATE INDEX rounds_idx ON layer_pages.t USING test_am (x);
CHECKPOINT;
SELECT write_pages('rounds_idx', r) FROM generate_series(1, 12) AS r;
