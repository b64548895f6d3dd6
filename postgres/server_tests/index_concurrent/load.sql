SELECT nextval('rows') AS r \gset
BEGIN;
SELECT load_insert('idx', :r);
INSERT INTO committed VALUES (:r);
COMMIT;
\if :r % 50 = 0
SELECT txid_current() > 0 AS has_id, load_remove('idx', 3);
\endif
