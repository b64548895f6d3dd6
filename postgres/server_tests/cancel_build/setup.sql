-- 200,000 generated rows of eight aromatic heterocycles, every fifth with a
-- dotted alkane beside it: long enough to build that a cancel or a
-- statement timeout reaches the build in every stage (the heap scan, the
-- core's workers inside the dearomatizer, the shadow-table inserts).
CREATE EXTENSION vorzo;
CREATE TABLE m (id int, m text);
INSERT INTO m SELECT i, (ARRAY['c1ccncc1', 'c1ccoc1', 'c1ccsc1', 'c1cnccn1', 'c1ccc2[nH]ccc2c1', 'c1ncncn1',
                               'c1ccc2ncccc2c1', 'c1cc[nH]c1'])[1 + i % 8]
                        || CASE WHEN i % 5 = 0 THEN '.' || repeat('C', 1 + i % 7) ELSE '' END
  FROM generate_series(1, 200000) AS i;
CREATE TABLE m_small (id int, m text);
INSERT INTO m_small SELECT * FROM m WHERE id <= 20000;
CREATE TABLE target (id int, m text);
CREATE INDEX target_idx ON target USING vorzo (m);
-- The relations a failed statement must leave as they were.
CREATE VIEW relations AS SELECT count(*) AS n FROM pg_class WHERE relnamespace = 'public'::regnamespace;
