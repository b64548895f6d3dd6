-- After recovery the shadow tables hold exactly the committed rows, the
-- index finds every committed row and no other, and the next insert is
-- indexed.
SET search_path = public, vorzo;
SELECT 'pg_vorzo.index_' || 't_idx'::regclass::oid || '_shadow' AS shadow \gset
SELECT count(*) = (SELECT count(*) FROM :shadow) AS shadow_matches, count(*) > 200 AS load_ran FROM t;
CREATE TEMP TABLE seq AS SELECT id FROM t WHERE false;
SET enable_indexscan = off;
SET enable_bitmapscan = off;
INSERT INTO seq SELECT id FROM t WHERE m @ ('CCN', '')::sub;
INSERT INTO seq SELECT -id FROM t WHERE m @ ('NCCC', '')::exact;
RESET enable_indexscan;
RESET enable_bitmapscan;
SET enable_seqscan = off;
CREATE TEMP TABLE idx AS SELECT id FROM t WHERE m @ ('CCN', '')::sub;
INSERT INTO idx SELECT -id FROM t WHERE m @ ('NCCC', '')::exact;
SELECT (SELECT count(*) FROM seq) > 0 AS found,
       NOT EXISTS (SELECT id FROM seq EXCEPT SELECT id FROM idx) AND NOT EXISTS (SELECT id FROM idx EXCEPT SELECT id FROM seq)
       AS same_rows;
INSERT INTO t (m) VALUES ('CCCCCCCCCCCCCCCCCCCCN');
SELECT count(*) FROM t WHERE m @ ('CCCCCCCCCCCCCCCCCCCCN', '')::exact;
