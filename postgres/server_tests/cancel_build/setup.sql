-- 200,000 generated rows of eight aromatic heterocycles, every fifth with a
-- dotted alkane beside it: long enough to build that a cancel or a
-- statement timeout reaches the build in every stage (the heap scan, the
-- core's workers inside the dearomatizer, the shadow-table inserts). The
-- last row of m and of m_small is a ring of 60 aromatic nitrogens, whose
-- hydrogens take exponential time to restore (each nitrogen more doubles
-- it; 24 take some 40 s): a build of m and an insert of m_small never
-- end on any machine, so every limit stops them. The core's own limit of
-- ten minutes only ends a run whose stop never came.
CREATE EXTENSION vorzo;
UPDATE vorzo.vorzo_config SET cvalue = '600000' WHERE cname = 'timeout';
CREATE TABLE m (id int, m text);
INSERT INTO m SELECT i, (ARRAY['c1ccncc1', 'c1ccoc1', 'c1ccsc1', 'c1cnccn1', 'c1ccc2[nH]ccc2c1', 'c1ncncn1',
                               'c1ccc2ncccc2c1', 'c1cc[nH]c1'])[1 + i % 8]
                        || CASE WHEN i % 5 = 0 THEN '.' || repeat('C', 1 + i % 7) ELSE '' END
  FROM generate_series(1, 200000) AS i;
CREATE TABLE m_small (id int, m text);
INSERT INTO m_small SELECT * FROM m WHERE id <= 20000;
INSERT INTO m VALUES (200001, 'c1' || repeat('n', 60) || 'cnc1');
INSERT INTO m_small VALUES (20001, 'c1' || repeat('n', 60) || 'cnc1');
CREATE TABLE target (id int, m text);
CREATE INDEX target_idx ON target USING vorzo (m);
-- The relations a failed statement must leave as they were.
CREATE VIEW relations AS SELECT count(*) AS n FROM pg_class WHERE relnamespace = 'public'::regnamespace;
