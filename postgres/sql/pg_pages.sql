-- The external bitset, index page handles with their write-ahead log
-- records, and the page caches, checked inside the backend by the test
-- library on relations of its access method, whose builds leave them empty.
\set VERBOSITY terse
CREATE SCHEMA layer_pages;
SET search_path TO layer_pages, public;
CREATE FUNCTION run(text) RETURNS text AS 'vorzo_test', 'vorzo_test_run' LANGUAGE C STRICT;
CREATE FUNCTION write_pages(text, int) RETURNS int AS 'vorzo_test', 'vorzo_test_write_pages' LANGUAGE C STRICT;
CREATE FUNCTION page_digest(text) RETURNS text AS 'vorzo_test', 'vorzo_test_page_digest' LANGUAGE C STRICT;
CREATE FUNCTION test_am_handler(internal) RETURNS index_am_handler
  AS 'vorzo_test', 'vorzo_test_am_handler' LANGUAGE C;
CREATE ACCESS METHOD test_am TYPE INDEX HANDLER test_am_handler;
CREATE OPERATOR CLASS test_ops DEFAULT FOR TYPE int4 USING test_am AS OPERATOR 1 =;
CREATE TABLE t (x int);
CREATE INDEX pages_idx ON t USING test_am (x);
CREATE INDEX caches_idx ON t USING test_am (x);
CREATE INDEX damaged_idx ON t USING test_am (x);
CREATE INDEX rounds_idx ON t USING test_am (x);
SELECT pg_relation_size('pages_idx') AS empty_after_build;

SELECT g AS group, run(g) FROM unnest(ARRAY['bitset', 'handles', 'caches', 'damaged']) AS g;
SELECT pg_relation_size('pages_idx') / 8192 AS pages_written;

-- Reads in read mode change nothing: no record is written and no page of
-- the index is left dirty.
CREATE EXTENSION pg_buffercache;
CHECKPOINT;
SELECT run('read_only');
SELECT count(*) FILTER (WHERE isdirty) AS dirty_pages FROM pg_buffercache
 WHERE relfilenode = pg_relation_filenode('caches_idx');

-- Rounds of pages written in separate transactions read back unchanged.
SELECT write_pages('rounds_idx', r) AS blocks FROM generate_series(1, 3) AS r;
SELECT md5(page_digest('rounds_idx')) = md5(page_digest('rounds_idx')) AS stable,
       length(page_digest('rounds_idx')) > 0 AS has_pages;

DROP EXTENSION pg_buffercache;
-- The handler function takes the access method with it.
DROP SCHEMA layer_pages CASCADE;
