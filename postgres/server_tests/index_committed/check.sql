SELECT load_check('idx', ARRAY(SELECT r FROM committed WHERE r % 3 <> 0));
SELECT load_used('idx') AS used;
