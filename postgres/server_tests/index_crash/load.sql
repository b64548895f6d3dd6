SELECT nextval('rows') AS r \gset
BEGIN;
SELECT load_insert('idx', :r);
INSERT INTO committed VALUES (:r);
COMMIT;
