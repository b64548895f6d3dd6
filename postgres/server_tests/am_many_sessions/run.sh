# Six sessions insert into one molecule index at once, single rows and
# statements of twenty rows (which the index builds together), while a
# seventh searches it; afterwards the index holds every row once and finds
# what a sequential scan finds.
set -u
load=$SERVER_TEST_DIR/load.sql
search=$SERVER_TEST_DIR/search.sql
cat >"$load" <<'SQL'
SET search_path = public, vorzo;
INSERT INTO t (m) SELECT m FROM src WHERE id = (SELECT nextval('k') % 300);
INSERT INTO t (m) SELECT s.m FROM src s, (SELECT nextval('b') * 7 % 280 AS a) n WHERE s.id BETWEEN n.a AND n.a + 19;
SQL
cat >"$search" <<'SQL'
SET search_path = public, vorzo;
SET enable_seqscan = off;
SELECT count(*) FROM t WHERE m @ ('c1ccccc1', '')::sub;
SELECT count(*) FROM t WHERE m @ ('CCCO', '')::exact;
SQL
pg_as_owner "$PG_BIN/pgbench" -n -h "$PGHOST" -p "$PGPORT" -U postgres -c 1 -T 600 -f "$search" vorzo_server_test \
  >"$SERVER_TEST_DIR/search.log" 2>&1 &
searcher=$!
if ! pg_as_owner "$PG_BIN/pgbench" -n -h "$PGHOST" -p "$PGPORT" -U postgres -c 6 -j 6 -t 60 -f "$load" \
  vorzo_server_test >"$SERVER_TEST_DIR/load.log" 2>&1; then
  echo "load failed"
  tail -n 5 "$SERVER_TEST_DIR/load.log"
fi
kill "$searcher" 2>/dev/null
wait "$searcher" 2>/dev/null
grep -q "ERROR" "$SERVER_TEST_DIR/search.log" && echo "search failed" && grep -m 3 ERROR "$SERVER_TEST_DIR/search.log"

pg_psql -q -At -d vorzo_server_test <<'SQL'
SET search_path = public, vorzo;
SELECT 'pg_vorzo.index_' || 't_idx'::regclass::oid || '_shadow' AS shadow \gset
SELECT 'rows ' || count(*), 'shadow rows ' || (SELECT count(*) FROM :shadow) FROM t;
SELECT substring(index_summary('t_idx') from 'structures=[0-9]+ present=[0-9]+');
CREATE FUNCTION both_ways(cond text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  indexed bigint;
  sequential bigint;
BEGIN
  PERFORM set_config('enable_seqscan', 'off', true);
  EXECUTE 'SELECT count(*) FROM t WHERE ' || cond INTO indexed;
  PERFORM set_config('enable_seqscan', 'on', true);
  PERFORM set_config('enable_indexscan', 'off', true);
  PERFORM set_config('enable_bitmapscan', 'off', true);
  EXECUTE 'SELECT count(*) FROM t WHERE ' || cond INTO sequential;
  RETURN CASE WHEN indexed = sequential THEN 'same ' || indexed ELSE 'index ' || indexed || ', sequential ' || sequential END;
END $$;
SELECT q || ': ' || both_ways(c) FROM (VALUES
  ('sub benzene', $q$m @ ('c1ccccc1', '')::sub$q$),
  ('sub pyridine', $q$m @ ('c1ccncc1', '')::sub$q$),
  ('smarts acid', $q$m @ ('C(=O)[OH]', '')::smarts$q$),
  ('exact', $q$m @ ('c1ccccc1CCCO', '')::exact$q$),
  ('gross', $q$m @ ('>=', 'C10')::gross$q$),
  ('mass', $q$m @< '150'::mass$q$),
  ('sim', $q$m @ (0.6, 1, 'c1ccccc1CCO', '')::sim$q$)) AS v(q, c);
SQL
