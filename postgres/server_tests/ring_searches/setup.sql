-- Ring searches on large structures: a saturated 150 x 300 honeycomb sheet
-- of carbons (brick-wall layout: single bonds along each row, a vertical
-- bond at every other column) as a V3000 molfile, with and without one
-- vertical bond near the middle moved to the diagonal, which leaves one
-- region of larger, unequal rings; and molecules of many bridged ring
-- systems beside one whose relevant rings take a long search.
-- The core's own time limit is off: the calls take seconds.
CREATE EXTENSION vorzo;
UPDATE vorzo.vorzo_config SET cvalue = '0' WHERE cname = 'timeout';

CREATE FUNCTION sheet(defect boolean) RETURNS text LANGUAGE sql AS $$
  WITH bonds AS (
    SELECT r * 300 + c AS a, r * 300 + c + 1 AS b FROM generate_series(0, 149) r, generate_series(0, 298) c
    UNION ALL
    SELECT r * 300 + c, (r + 1) * 300 + c FROM generate_series(0, 148) r, generate_series(0, 299) c
     WHERE (r + c) % 2 = 0 AND NOT (defect AND r = 75 AND c = 151)
    UNION ALL
    SELECT 75 * 300 + 151, 76 * 300 + 152 WHERE defect),
  numbered AS (SELECT a, b, row_number() OVER (ORDER BY a, b) AS i FROM bonds)
  SELECT E'\n  sheet\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 45000 '
         || (SELECT count(*) FROM numbered) || E' 0 0 0\nM  V30 BEGIN ATOM\n'
         || (SELECT string_agg('M  V30 ' || i || ' C 0 0 0 0', E'\n' ORDER BY i) FROM generate_series(1, 45000) i)
         || E'\nM  V30 END ATOM\nM  V30 BEGIN BOND\n'
         || (SELECT string_agg('M  V30 ' || i || ' 1 ' || a + 1 || ' ' || b + 1, E'\n' ORDER BY i) FROM numbered)
         || E'\nM  V30 END BOND\nM  V30 END CTAB\nM  END\n'
$$;
CREATE TABLE sheets (name text, m text);
INSERT INTO sheets VALUES ('moved bond', sheet(true)), ('plain', sheet(false));

-- A bicyclic or a necklace of 20 four-rings joined 1,3 into a macrocycle,
-- beside thousands of perhydropyrenes.
CREATE TABLE systems (name text, m text);
INSERT INTO systems VALUES
  ('bicycle and 2000 perhydropyrenes', 'C12CCCC(CCC1)CCC2' || repeat('.C1CC2CCC3CCCC4CCC(C1)C2C34', 2000)),
  ('ring and 2000 perhydropyrenes', 'C1CCCCCCC1' || repeat('.C1CC2CCC3CCCC4CCC(C1)C2C34', 2000)),
  ('necklace and 3000 perhydropyrenes',
   'C%102CC(C2)' || repeat('C2CC(C2)', 18) || 'C2CC%10C2' || repeat('.C1CC2CCC3CCCC4CCC(C1)C2C34', 3000)),
  ('necklace and 1000 perhydropyrenes',
   'C%102CC(C2)' || repeat('C2CC(C2)', 18) || 'C2CC%10C2' || repeat('.C1CC2CCC3CCCC4CCC(C1)C2C34', 1000));
