-- Three rows of a V3000 molfile of a square grid of 100 x 100 carbons
-- (10,000 atoms, 19,800 bonds), whose fingerprint enumerates millions of
-- small rings and trees: seconds of work in each record, nearly all of it
-- in the fingerprint, while loading and checking the record take a small
-- part of it.
CREATE EXTENSION vorzo;
CREATE TABLE grid (id int, m text);
INSERT INTO grid SELECT 1,
    E'grid\n  vorzo\n\n  0  0  0     0  0            999 V3000\n'
    || E'M  V30 BEGIN CTAB\nM  V30 COUNTS 10000 19800 0 0 0\nM  V30 BEGIN ATOM\n'
    || (SELECT string_agg(format(E'M  V30 %s C %s %s 0 0\n', r * 100 + c + 1, c * 1.5, r * 1.5), '' ORDER BY r, c)
          FROM generate_series(0, 99) r, generate_series(0, 99) c)
    || E'M  V30 END ATOM\nM  V30 BEGIN BOND\n'
    || (SELECT string_agg(format(E'M  V30 %s 1 %s %s\n', n, a, b), '' ORDER BY n)
          FROM (SELECT row_number() OVER (ORDER BY a, b) AS n, a, b
                  FROM (SELECT r * 100 + c + 1 AS a, r * 100 + c + 2 AS b
                          FROM generate_series(0, 99) r, generate_series(0, 98) c
                        UNION ALL
                        SELECT r * 100 + c + 1, (r + 1) * 100 + c + 1
                          FROM generate_series(0, 98) r, generate_series(0, 99) c) AS pairs) AS bonds)
    || E'M  V30 END BOND\nM  V30 END CTAB\nM  END\n';
INSERT INTO grid SELECT i, m FROM grid, generate_series(2, 3) AS i;
-- One record alone, to time its build.
CREATE TABLE grid_one AS SELECT * FROM grid WHERE id = 1;
