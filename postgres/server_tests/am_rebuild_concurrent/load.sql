\if :client_id = 0
SELECT nextval('step') % 4 AS step \gset
\if :step = 0
DROP INDEX IF EXISTS cic_idx;
CREATE INDEX CONCURRENTLY cic_idx ON t USING vorzo (b);
\elif :step = 1
REINDEX INDEX CONCURRENTLY t_idx;
\elif :step = 2
REINDEX TABLE CONCURRENTLY t;
\else
REINDEX TABLE t;
\endif
\else
INSERT INTO t (a, b) SELECT m, m FROM (SELECT format('C%sOc1ccc(%s)cc1', repeat('C', g % 5), (ARRAY['N', 'Cl', 'O'])[1 + g % 3]) AS m
                                       FROM generate_series(1, 5) g) s;
\sleep 300 ms
\endif
