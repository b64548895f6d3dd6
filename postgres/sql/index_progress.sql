-- The progress of CREATE INDEX and REINDEX in the server's progress view:
-- the index's own phase names, tuples done growing as the heap scan goes
-- on (its blocks come a page of rows at a time), and a report that ends
-- with the command. Builds run in a session of
-- their own (psql in the background) while this one samples them; the
-- long one is cancelled once sampled.
\set VERBOSITY terse
\set regression_db :DBNAME
CREATE DATABASE vorzo_progress;
\c vorzo_progress
CREATE EXTENSION vorzo;
CREATE SCHEMA index_progress;
SET search_path = index_progress, vorzo;
CREATE TABLE big (id int, m text);
INSERT INTO big SELECT g, format('C%sC(=O)N%sc1ccc(%s)cc1', repeat('C', g % 9), repeat('C', g % 5),
                                 (ARRAY['O', 'N', 'Cl', 'C#N', 'OC'])[1 + g % 5])
  FROM generate_series(1, 100000) g;
-- The table to rebuild: 30,000 rows take seconds, so that the sampling
-- session, polling every 50 ms, sees the rebuild under way on any machine.
CREATE TABLE small AS SELECT * FROM big WHERE id <= 30000;
SET client_min_messages = warning;
CREATE INDEX small_idx ON small USING vorzo (m) WITH (nthreads = 1);
RESET client_min_messages;
-- The report of the build that runs under the application name.
CREATE FUNCTION progress(app text) RETURNS TABLE (command text, phase text, tuples_done bigint, tuples_total bigint,
                                                  blocks_done bigint, blocks_total bigint) LANGUAGE sql AS $$
  SELECT p.command, p.phase, p.tuples_done, p.tuples_total, p.blocks_done, p.blocks_total
    FROM pg_stat_progress_create_index p JOIN pg_stat_activity a USING (pid) WHERE a.application_name = app $$;
-- Waits (at most ten minutes) until that build is in the phase, or gone.
CREATE PROCEDURE await(app text, wanted text) LANGUAGE plpgsql AS $$
BEGIN
  FOR i IN 1..12000 LOOP
    EXIT WHEN CASE WHEN wanted IS NULL THEN NOT EXISTS (SELECT FROM pg_stat_activity WHERE application_name = app)
                   ELSE EXISTS (SELECT FROM progress(app) WHERE phase = wanted) END;
    PERFORM pg_sleep(0.05);
    COMMIT;
  END LOOP;
END $$;

-- Waits (at most ten minutes) until that build reports more tuples done
-- than the samples taken so far.
CREATE PROCEDURE await_growth(app text) LANGUAGE plpgsql AS $$
BEGIN
  FOR i IN 1..12000 LOOP
    PERFORM pg_stat_clear_snapshot();
    EXIT WHEN EXISTS (SELECT FROM progress(app) WHERE tuples_done > (SELECT max(tuples_done) FROM samples));
    PERFORM pg_sleep(0.05);
  END LOOP;
END $$;

-- Three samples during CREATE INDEX of 100,000 rows, each taken once the
-- build has gone on (a fixed pause would ask a loaded machine to build some
-- rows within it).
\! PGAPPNAME=vorzo_progress_create "$(pg_config --bindir)/psql" -X -q -d vorzo_progress -c 'CREATE INDEX big_idx ON index_progress.big USING vorzo (m) WITH (nthreads = 1)' >/dev/null 2>&1 &
CALL await('vorzo_progress_create', 'building index: building records');
-- The server counts the whole table as done while its scan is on the first
-- block, so the first sample waits until the build is past it.
DO $$
BEGIN
  FOR i IN 1..12000 LOOP
    PERFORM pg_stat_clear_snapshot();
    EXIT WHEN EXISTS (SELECT FROM progress('vorzo_progress_create') WHERE tuples_done >= 1000);
    PERFORM pg_sleep(0.05);
  END LOOP;
END $$;
CREATE TABLE samples AS SELECT 1 AS n, * FROM progress('vorzo_progress_create');
CALL await_growth('vorzo_progress_create');
INSERT INTO samples SELECT 2, * FROM progress('vorzo_progress_create');
CALL await_growth('vorzo_progress_create');
INSERT INTO samples SELECT 3, * FROM progress('vorzo_progress_create');
SELECT n, command, phase, tuples_done > lag(tuples_done) OVER w AS tuples_growing,
       blocks_done >= lag(blocks_done) OVER w AS blocks_kept, tuples_total BETWEEN 50000 AND 200000 AS total_near,
       blocks_total = pg_relation_size('big') / 8192 AS all_blocks
  FROM samples WINDOW w AS (ORDER BY n) ORDER BY n;
SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE application_name = 'vorzo_progress_create';
CALL await('vorzo_progress_create', NULL);
SELECT count(*) AS left_behind FROM pg_class WHERE relname = 'big_idx';

-- REINDEX reports the same phases under its own command, and the report
-- ends with it.
\! PGAPPNAME=vorzo_progress_reindex "$(pg_config --bindir)/psql" -X -q -d vorzo_progress -c 'REINDEX INDEX index_progress.small_idx' >/dev/null 2>&1 &
CALL await('vorzo_progress_reindex', 'building index: building records');
SELECT command, phase, tuples_total > 0 AS has_total FROM progress('vorzo_progress_reindex');
CALL await('vorzo_progress_reindex', NULL);
SELECT count(*) AS reports FROM pg_stat_progress_create_index;
SELECT getindexstructurescount('small_idx'::regclass) AS structures;

-- A concurrent build goes on reporting after the index's own phases (the
-- shadow tables' indexes are builds of their own): held up by the snapshot
-- of this session's transaction, it reports its wait.
BEGIN ISOLATION LEVEL REPEATABLE READ;
SELECT count(*) > 0 AS has_snapshot FROM pg_class;
\! PGAPPNAME=vorzo_progress_concurrent "$(pg_config --bindir)/psql" -X -q -d vorzo_progress -c 'CREATE INDEX CONCURRENTLY small_cic_idx ON index_progress.small USING vorzo (m) WITH (nthreads = 1)' >/dev/null 2>&1 &
DO $$
BEGIN
  FOR i IN 1..12000 LOOP
    PERFORM pg_stat_clear_snapshot();
    EXIT WHEN EXISTS (SELECT FROM progress('vorzo_progress_concurrent') WHERE phase = 'waiting for old snapshots');
    PERFORM pg_sleep(0.05);
  END LOOP;
END $$;
SELECT command, phase FROM progress('vorzo_progress_concurrent');
COMMIT;
CALL await('vorzo_progress_concurrent', NULL);
SELECT indisvalid FROM pg_index WHERE indexrelid = 'small_cic_idx'::regclass;

\c :regression_db
DROP DATABASE vorzo_progress;
