\set k random(1, 4)
SET search_path = public, vorzo;
INSERT INTO r (x) SELECT x FROM r WHERE id = :k;
