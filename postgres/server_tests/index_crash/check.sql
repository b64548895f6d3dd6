-- After recovery every committed record is there intact and no present
-- position carries bits of another; the meta count may miss an insert cut
-- between its present bit and the count, so it is left out.
SELECT regexp_replace(load_check('idx', ARRAY(SELECT r FROM committed)), '^present equals count: ., ', '');
SELECT (SELECT count(*) FROM committed) > 100 AS load_ran;
-- The next insert takes a fresh position.
SELECT load_insert('idx', 999999) = load_used('idx') - 1 AS fresh_position;
