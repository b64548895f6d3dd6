SET search_path = public, vorzo;
SET enable_seqscan = off;
INSERT INTO t (m) VALUES (repeat('C', 1 + (nextval('k') % 12)::int) || 'N');
SELECT count(*) FROM t WHERE m @ ('CCN', '')::sub;
SELECT count(*) FROM t WHERE m @ ('NCC', '')::exact;
