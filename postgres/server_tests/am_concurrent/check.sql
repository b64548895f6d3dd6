-- Every committed row is in the index and the shadow tables, and indexed
-- searches give the rows of a sequential scan.
SET search_path = public, vorzo;
SELECT 'pg_vorzo.index_' || 't_idx'::regclass::oid || '_shadow' AS shadow \gset
SELECT count(*) AS rows, (SELECT count(*) FROM :shadow) AS shadow_rows FROM t;
SELECT substring(index_summary('t_idx') from 'structures=[0-9]+ present=[0-9]+');
SET enable_seqscan = off;
SELECT count(*) FROM t WHERE m @ ('CCN', '')::sub;
SELECT count(*) FROM t WHERE m @ ('NCC', '')::exact;
SELECT count(*) FROM t WHERE m @ ('CCO', '')::sub;
SET enable_seqscan = on;
SET enable_indexscan = off;
SET enable_bitmapscan = off;
SELECT count(*) FROM t WHERE m @ ('CCN', '')::sub;
SELECT count(*) FROM t WHERE m @ ('NCC', '')::exact;
SELECT count(*) FROM t WHERE m @ ('CCO', '')::sub;
