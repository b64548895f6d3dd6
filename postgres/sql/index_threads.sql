-- Index scans that match their candidates on worker threads: with nthreads
-- 0 (batches matched by the backend), 1 (one candidate after the other) and
-- 4 every scan returns the same rows in the same order and fails with the
-- same error; a scan follows the index's current nthreads option.
\set VERBOSITY terse
CREATE EXTENSION vorzo;
CREATE SCHEMA index_threads;
SET search_path = index_threads, vorzo;

-- The ids a scan returns, in its order; the hits with one thread, whether
-- the three settings return them in the same order, and whether they are
-- the rows of a sequential scan.
CREATE FUNCTION scan_order(tab text, idx text, cond text, threads int) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  result text;
BEGIN
  EXECUTE format('ALTER INDEX %I SET (nthreads = %s)', idx, threads);
  PERFORM set_config('enable_seqscan', 'off', true);
  PERFORM set_config('enable_bitmapscan', 'off', true);
  EXECUTE format('SELECT string_agg(id::text, '','') FROM (SELECT id FROM %I WHERE %s) s', tab, cond) INTO result;
  RETURN coalesce(result, '');
END $$;
CREATE FUNCTION compared(tab text, idx text, cond text, OUT hits int, OUT same_order bool, OUT as_seq_scan bool)
LANGUAGE plpgsql AS $$
DECLARE
  one text := scan_order(tab, idx, cond, 1);
  seq text;
BEGIN
  hits := CASE one WHEN '' THEN 0 ELSE array_length(string_to_array(one, ','), 1) END;
  same_order := one = scan_order(tab, idx, cond, 0) AND one = scan_order(tab, idx, cond, 4);
  PERFORM set_config('enable_seqscan', 'on', true);
  PERFORM set_config('enable_indexscan', 'off', true);
  PERFORM set_config('client_min_messages', 'error', true);
  EXECUTE format('SELECT string_agg(id::text, '','' ORDER BY id) FROM %I WHERE %s', tab, cond) INTO seq;
  as_seq_scan := coalesce(seq, '') = (SELECT coalesce(string_agg(x, ',' ORDER BY x::int), '')
                                      FROM unnest(string_to_array(one, ',')) x);
  PERFORM set_config('enable_indexscan', 'on', true);
END $$;

-- The landed fixture, with a structure that does not load.
CREATE TABLE t (id int, m text);
INSERT INTO t VALUES (1, 'CCO'), (2, 'c1ccccc1'), (3, 'Cc1ccccc1'), (4, 'CC.CC'), (5, 'OC(=O)c1ccccc1'),
  (6, 'C1CC'), (7, NULL);
CREATE INDEX t_idx ON t USING vorzo (m);
SELECT cond, c.* FROM unnest(ARRAY[
  $$m @ ('c1ccccc1', '')::sub$$, $$m @ ('[OX2H]', '')::smarts$$, $$m @ ('OCC', '')::exact$$,
  $$m @ ('C', '')::sub$$, $$m @ (0.5, 1, 'Cc1ccccc1', '')::sim$$]) AS cond, compared('t', 't_idx', cond) c;

-- Reactions.
CREATE TABLE r (id int, x text);
INSERT INTO r SELECT g, (ARRAY['CCO>>CC=O', 'CC(=O)O.OCC>>CC(=O)OCC', 'c1ccccc1>>c1ccccc1[N+](=O)[O-]',
                               'OC1CCCCC1>>O=C1CCCCC1', 'CC>>'])[1 + g % 5]
  FROM generate_series(1, 600) g;
CREATE INDEX r_idx ON r USING vorzo (x reaction_ops);
SELECT cond, c.* FROM unnest(ARRAY[
  $$x @ ('C>>C=O', '')::rsub$$, $$x @ ('[#6][OH]>>[#6]=O', '')::rsmarts$$,
  $$x @ ('CCO>>CC=O', '')::rexact$$]) AS cond, compared('r', 'r_idx', cond) c;

-- Three thousand NCI structures: several batches per scan.
CREATE TABLE nci (m text, id int);
COPY nci FROM '/usr/share/RDKit/Data/NCI/first_5K.smi' WITH (DELIMITER E'\t');
DELETE FROM nci WHERE id > 3000;
SET client_min_messages = error;
CREATE INDEX nci_idx ON nci USING vorzo (m);
RESET client_min_messages;
SELECT cond, c.* FROM unnest(ARRAY[
  $$m @ ('c1ccccc1', '')::sub$$, $$m @ ('c1ccc2ccccc2c1', '')::sub$$, $$m @ ('c1ccncc1', '')::sub$$,
  $$m @ ('[#7;R]', '')::smarts$$, $$m @ ('CC(=O)O', '')::sub$$, $$m @ ('NS(=O)=O', '')::sub$$,
  $$m @ ('FC(F)F', '')::sub$$, $$m @ ('O=C1CCCN1', 'TAU')::sub$$, $$m @ ('CC(=O)Nc1ccc(O)cc1', '')::exact$$,
  $$m @ ('Oc1ccccc1', 'TAU')::exact$$, $$m @ (0.7, 1, 'CC(=O)Nc1ccc(O)cc1', '')::sim$$,
  $$m @ ('C1CCC2(CC1)CCCCC2', '')::sub$$]) AS cond, compared('nci', 'nci_idx', cond) c;

SET enable_seqscan = off;
SET enable_bitmapscan = off;
-- A scan stopped early (a limit, a cursor closed half read) and a scan
-- searched again with other keys (the inner side of a nested loop) give
-- the rows a single-threaded scan gives.
CREATE TEMP TABLE firsts (threads int, ids text);
DO $$
DECLARE
  n int;
BEGIN
  FOREACH n IN ARRAY ARRAY[1, 0, 4] LOOP
    EXECUTE format('ALTER INDEX nci_idx SET (nthreads = %s)', n);
    INSERT INTO firsts SELECT n, string_agg(id::text, ',')
      FROM (SELECT id FROM nci WHERE m @ ('c1ccccc1', '')::sub LIMIT 7) s;
    INSERT INTO firsts SELECT n, string_agg(q || ':' || hits, ' ')
      FROM (SELECT q, (SELECT count(*) FROM nci WHERE m @ (q, '')::sub) AS hits
            FROM unnest(ARRAY['c1ccccc1', 'C1CCCCC1', 'ClC', 'C#N']) q) s;
  END LOOP;
END $$;
SELECT threads, ids FROM firsts ORDER BY ids, threads;
ALTER INDEX nci_idx SET (nthreads = 4);
BEGIN;
DECLARE c CURSOR FOR SELECT id FROM nci WHERE m @ ('c1ccccc1', '')::sub;
FETCH 3 FROM c;
FETCH 2 FROM c;
CLOSE c;
COMMIT;
SELECT count(*) FROM nci WHERE m @ ('c1ccccc1', '')::sub;

-- The SQLSTATE of a statement, whether it ran out of the time limit and
-- the row its message names. Which step polls first past the limit, and so
-- the rest of the message, depends on the machine's speed.
CREATE FUNCTION timed_out(stmt text, OUT state text, OUT timed_out bool, OUT row_named text)
LANGUAGE plpgsql AS $$
DECLARE
  message text;
BEGIN
  EXECUTE stmt;
  state := 'no error';
EXCEPTION WHEN OTHERS THEN
  GET STACKED DIAGNOSTICS state = RETURNED_SQLSTATE, message = MESSAGE_TEXT;
  timed_out := message LIKE '%The operation timed out: 10000 ms%';
  row_named := substring(message FROM 'ctid=''[^'']*''');
END $$;

-- A match that runs out of time is the scan's ERROR, naming the row, with
-- each setting; the next scan works. An odd ring never embeds into a
-- square grid: its match runs for hours (a ring of 17 takes a minute, each
-- two atoms more five times as long), while preparing the grid's record
-- takes some 40 ms and matching a small ring far less, far inside the
-- limit of 10 s (the index's, kept from its build, for each record).
UPDATE vorzo_config SET cvalue = '10000' WHERE cname = 'timeout';
CREATE TABLE g (id int, m text);
INSERT INTO g SELECT g, 'C1CCCCC1' FROM generate_series(1, 300) g;
INSERT INTO g VALUES (301, 'C1C2C3C4C5C6C7C8C9CC%10C9%11C89C78C67C56C45C34C23C1C1C32C43C54C65C76C87C98C%119C%10C%10C9%11C89C78C67C56C45C34C23C1C1C32C43C54C65C76C87C98C%119C%10C%10C9%11C89C78C67C56C45C34C23C1C1C32C43C54C65C76C87C98C%119C%10C%10C9%11C89C78C67C56C45C34C23C1C1C32C43C54C65C76C87C98C%119C%10CC9C8C7C6C5C4C3C2C1');
INSERT INTO g SELECT g, 'C1CCCCC1' FROM generate_series(302, 400) g;
CREATE INDEX g_idx ON g USING vorzo (m);
UPDATE vorzo_config SET cvalue = '60000' WHERE cname = 'timeout';
SELECT threads, r.* FROM unnest(ARRAY[1, 0, 4]) AS threads,
  LATERAL timed_out(format('SELECT scan_order(%L, %L, %L, %s)', 'g', 'g_idx',
                           $$m @ ('C1' || repeat('C', 23) || 'C1', '')::sub$$, threads)) r;
SELECT scan_order('g', 'g_idx', $$m @ ('C1CCCCC1', '')::sub$$, 4) = string_agg(g::text, ',') AS all_rows
  FROM generate_series(1, 400) g;

-- Preparing a record is one structure's work too: a ring of 60 aromatic
-- nitrogens, whose hydrogens take exponential time to restore, ends a build
-- on worker threads, a build by the backend alone and an insert at the time
-- limit, naming the row (the step that polls first names itself).
UPDATE vorzo_config SET cvalue = '10000' WHERE cname = 'timeout';
CREATE TABLE h (id int, m text);
INSERT INTO h SELECT g, 'CCO' FROM generate_series(1, 100) g;
INSERT INTO h VALUES (101, 'c1' || repeat('n', 60) || 'cnc1');
SELECT stmt, r.* FROM unnest(ARRAY[
  'CREATE INDEX h_idx ON h USING vorzo (m) WITH (nthreads = 4)',
  'CREATE INDEX h_idx ON h USING vorzo (m) WITH (nthreads = 1)']) AS stmt, LATERAL timed_out(stmt) r;
DELETE FROM h WHERE id = 101;
CREATE INDEX h_idx ON h USING vorzo (m);
SELECT r.* FROM timed_out($$INSERT INTO h VALUES (101, 'c1' || repeat('n', 60) || 'cnc1')$$) r;
UPDATE vorzo_config SET cvalue = '60000' WHERE cname = 'timeout';
SELECT count(*) FROM h WHERE m @ ('CCO', '')::exact;

DROP SCHEMA index_threads CASCADE;
DROP EXTENSION vorzo;
