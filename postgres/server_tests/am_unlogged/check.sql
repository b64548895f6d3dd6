-- The table, its shadow table and the index agree: all kept, or all
-- emptied by the crash reset; an insert afterwards is found.
SET search_path = public, vorzo;
SELECT 'pg_vorzo.index_' || 'u_idx'::regclass::oid || '_shadow' AS shadow \gset
SELECT count(*) = (SELECT count(*) FROM :shadow) AS shadow_matches FROM u;
SET enable_seqscan = off;
SELECT (SELECT count(*) FROM u WHERE x @ ('CCO>>CC=O', '')::rexact) = (SELECT count(*) FROM u WHERE x = 'CCO>>CC=O')
       AS exact_agrees;
BEGIN;
INSERT INTO u VALUES (0, 'CCCCCCCCCCCCCCCCCCCCCCCN>>CCCCCCCCCCCCCCCCCCCCCCCO');
SELECT count(*) FROM u WHERE x @ ('CCCCCCCCCCCCCCCCCCCCCCCN>>', '')::rsub;
ROLLBACK;
