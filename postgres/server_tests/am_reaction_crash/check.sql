-- After recovery the reaction searches give the rows of a sequential scan.
SET search_path = public, vorzo;
SELECT 'pg_vorzo.index_' || 'r_idx'::regclass::oid || '_shadow' AS shadow \gset
SELECT count(*) = (SELECT count(*) FROM :shadow) AS shadow_matches, count(*) > 50 AS load_ran FROM r;
CREATE TEMP TABLE seq AS SELECT id FROM r WHERE false;
SET enable_indexscan = off;
SET enable_bitmapscan = off;
INSERT INTO seq SELECT id FROM r WHERE x @ ('C>>C', '')::rsub;
INSERT INTO seq SELECT -id FROM r WHERE x @ ('CCO>>CC=O', '')::rexact;
INSERT INTO seq SELECT id + 1000000 FROM r WHERE x @ ('c1ccccc1>>', '')::rsmarts;
RESET enable_indexscan;
RESET enable_bitmapscan;
SET enable_seqscan = off;
CREATE TEMP TABLE idx AS SELECT id FROM r WHERE x @ ('C>>C', '')::rsub;
INSERT INTO idx SELECT -id FROM r WHERE x @ ('CCO>>CC=O', '')::rexact;
INSERT INTO idx SELECT id + 1000000 FROM r WHERE x @ ('c1ccccc1>>', '')::rsmarts;
SELECT (SELECT count(*) FROM seq) > 0 AS found,
       NOT EXISTS (SELECT id FROM seq EXCEPT SELECT id FROM idx) AND NOT EXISTS (SELECT id FROM idx EXCEPT SELECT id FROM seq)
       AS same_rows;
