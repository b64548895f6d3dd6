-- 120 rows of a 6 x 6 square grid of carbons and an odd ring of 25 atoms
-- as the query: no embedding exists and every match of a row tries every
-- path, for seconds each (until the core's time limit of a minute), so that
-- a scan runs for minutes even on four threads; the query's fingerprint
-- does not screen the rows out.
CREATE EXTENSION vorzo;
CREATE TABLE g (id int, m text);
INSERT INTO g SELECT i, 'C1C2C3C4C5CC6C7C8C9CC%10C%11C%12C%13CC%14C%15C%16C1C21C32C43C56C74C85C9%10C%116C%127C%14%13C%158C%161C21C34C56C871' FROM generate_series(1, 120) AS i;
INSERT INTO g SELECT i, 'c1ccccc1' FROM generate_series(121, 130) AS i;
CREATE INDEX g_idx ON g USING vorzo (m) WITH (nthreads = 4);
