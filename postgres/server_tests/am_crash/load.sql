\set k random(1, 12)
SET search_path = public, vorzo;
INSERT INTO t (m) VALUES (repeat('C', :k) || 'N');
