-- Every position used once, every record intact, the meta count equal to
-- the present structures, and no row that was not removed missing.
SELECT load_check('idx', ARRAY(SELECT r FROM committed WHERE r % 3 <> 0));
SELECT load_used('idx') = (SELECT count(*) FROM committed) AS each_position_once,
       (SELECT count(*) FROM committed) AS inserted;
