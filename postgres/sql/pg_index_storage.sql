-- Sections and the paged index with a fake build engine, checked inside the
-- backend by the test library on relations of its access method.
\set VERBOSITY terse
CREATE SCHEMA layer_index;
SET search_path TO layer_index, public;
CREATE FUNCTION run(text) RETURNS text AS 'vorzo_test', 'vorzo_test_run' LANGUAGE C STRICT;
CREATE FUNCTION test_am_handler(internal) RETURNS index_am_handler
  AS 'vorzo_test', 'vorzo_test_am_handler' LANGUAGE C;
CREATE ACCESS METHOD test_am TYPE INDEX HANDLER test_am_handler;
CREATE OPERATOR CLASS test_ops DEFAULT FOR TYPE int4 USING test_am AS OPERATOR 1 =;
CREATE TABLE t (x int);
SELECT format('CREATE INDEX %I ON t USING test_am (x)', n)
  FROM unnest(ARRAY['layout_idx', 'positions_idx', 'records_idx', 'dict_idx', 'removal_idx', 'cut_idx',
                    'growth_idx', 'append_idx', 'damaged_index_idx', 'snapshot_idx', 'pending_idx', 'old_section_idx']) AS n \gexec

-- The 64000 inserts of the positions check report their progress.
SET client_min_messages = warning;
SELECT g AS group, run(g) FROM unnest(ARRAY['index_layout', 'index_positions', 'index_records', 'index_dictionary',
  'index_removal', 'index_cut_insert', 'index_dictionary_growth', 'index_dictionary_append', 'index_damaged',
  'index_reader_snapshot', 'index_pending', 'index_old_section']) AS g;
RESET client_min_messages;
SELECT pg_relation_size('layout_idx') / 8192 AS layout_blocks;

-- The handler function takes the access method with it.
DROP SCHEMA layer_index CASCADE;
