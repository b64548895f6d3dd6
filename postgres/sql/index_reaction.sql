-- Reaction indexes through the access method: the reaction operator class
-- and its three strategies, with the sequential scan as oracle.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA index_reaction;
SET search_path = index_reaction, vorzo;

CREATE FUNCTION both_ways(cond text, OUT seq text, OUT indexed text, OUT plan text) LANGUAGE plpgsql AS $$
DECLARE
  line text;
BEGIN
  PERFORM set_config('enable_seqscan', 'on', true);
  PERFORM set_config('enable_indexscan', 'off', true);
  PERFORM set_config('enable_bitmapscan', 'off', true);
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id) FROM r WHERE %s', cond) INTO seq;
  PERFORM set_config('enable_seqscan', 'off', true);
  PERFORM set_config('enable_indexscan', 'on', true);
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id) FROM r WHERE %s', cond) INTO indexed;
  FOR line IN EXECUTE format('EXPLAIN (COSTS OFF) SELECT id FROM r WHERE %s', cond) LOOP
    IF line LIKE '%Scan%' THEN
      plan := trim(line);
      EXIT;
    END IF;
  END LOOP;
END $$;

CREATE TABLE e (x text);
CREATE INDEX e_idx ON e USING vorzo (x reaction_ops);
CREATE TABLE r (id int, x text);
INSERT INTO r VALUES (1, 'CCO>>CC=O'), (2, 'CCC>>CCC');
CREATE INDEX r_idx ON r USING vorzo (x reaction_ops);
SELECT cond, b.* FROM unnest(ARRAY[
  $$x @ ('CCO>>CC=O', '')::rexact$$,
  $$x @ ('CC>>', '')::rsub$$,
  $$x @ ('CCO>>', '')::rsub$$,
  $$x @ ('[#6]>>[#6]', '')::rsmarts$$,
  $$x @ ('[#8]>>', '')::rsmarts$$]) AS cond, both_ways(cond) b;

-- An unlogged copy: its init fork is an empty index, its shadow table is
-- unlogged with it, and the searches agree.
CREATE UNLOGGED TABLE u (id int, x text);
INSERT INTO u SELECT * FROM r;
CREATE INDEX u_idx ON u USING vorzo (x reaction_ops);
SELECT pg_relation_size('u_idx', 'init') AS init_bytes, pg_relation_size('e_idx') AS empty_index_bytes;
SELECT regexp_replace(relname, '[0-9]+', '<oid>') AS relname, relpersistence FROM pg_class
 WHERE relname = 'u_idx' OR relname LIKE 'index_' || 'u_idx'::regclass::oid || '\_%' ORDER BY 1;
SET enable_seqscan = off;
SELECT id FROM u WHERE x @ ('CC>>', '')::rsub ORDER BY id;
SELECT id FROM u WHERE x @ ('CCC>>CCC', '')::rexact ORDER BY id;
RESET enable_seqscan;

DROP SCHEMA index_reaction CASCADE;
DROP EXTENSION vorzo;
