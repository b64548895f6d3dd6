# Twelve sessions insert single rows, each in a transaction of its own,
# while another session runs REINDEX INDEX CONCURRENTLY, REINDEX TABLE
# CONCURRENTLY and CREATE INDEX CONCURRENTLY on the table, with every
# processor kept busy meanwhile: the old index of a concurrent rebuild
# takes inserts until it is marked dead, after its replacement was swapped
# in, and that window is wide only on a busy machine. No insert may fail;
# afterwards every index finds what a sequential scan finds, for every
# search kind, and holds exactly its own shadow tables.
set -u
dir=$SERVER_TEST_DIR
sessions=12
rounds=${REBUILD_ROUNDS:-1}
stopfile=$dir/stop

# Every statement is bounded, so that a session that hangs ends the test
# (an hour: a rebuild takes seconds, a minute on a loaded machine).
psql_session() {
  pg_as_owner env PGOPTIONS="-c statement_timeout=3600s" \
    "$PG_BIN/psql" -X -q -At -h "$PGHOST" -p "$PGPORT" -U postgres -d vorzo_server_test "$@"
}

busy=()
inserters=()
cleanup() {
  touch "$stopfile"
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${busy[@]}" "${inserters[@]}"; do wait "$pid" 2>/dev/null; done
}
trap cleanup EXIT

# Busy loops on every processor for the length of the rebuilds.
for _ in $(seq "$(( $(nproc) + 4 ))"); do
  (while :; do :; done) &
  busy+=($!)
done

# Each session is fed one INSERT after the other until the stop file
# appears, at most $most_inserts of them, so that the table stays small on a
# fast machine; what its pipe still holds then inserts nothing.
most_inserts=1500
insert="INSERT INTO t (m, c, r) SELECT m, m, r FROM src WHERE id = (SELECT nextval('k') % 300) AND NOT EXISTS (SELECT FROM stop);"
for n in $(seq "$sessions"); do
  {
    for _ in $(seq "$most_inserts"); do
      [ -e "$stopfile" ] && break
      echo "$insert"
    done
  } | psql_session >/dev/null 2>"$dir/insert_$n.err" &
  inserters+=($!)
done

start=$(date +%s)
for _ in $(seq "$rounds"); do
  psql_session -v ON_ERROR_STOP=1 >/dev/null 2>>"$dir/rebuild.err" <<'SQL' || echo "rebuild failed: $(grep -m 1 ERROR "$dir/rebuild.err")"
REINDEX INDEX CONCURRENTLY t_idx;
REINDEX TABLE CONCURRENTLY t;
DROP INDEX c_idx;
CREATE INDEX CONCURRENTLY c_idx ON t USING vorzo (c);
SQL
done
end=$(date +%s)
psql_session -c "INSERT INTO stop VALUES (1)" >/dev/null
touch "$stopfile"
for pid in "${inserters[@]}"; do wait "$pid"; done
inserters=()
for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
busy=()

failed=$(cat "$dir"/insert_*.err | grep -c 'ERROR' || true)
echo "failed inserts: $failed"
[ "$failed" -gt 0 ] && cat "$dir"/insert_*.err | grep -m 3 'ERROR'
inserted=$(psql_session -c "SELECT count(*) - 1500 FROM t")
echo "# $inserted rows inserted by $sessions sessions during $rounds rounds of rebuilds in $((end - start)) s, load $(cut -d ' ' -f 1-3 /proc/loadavg)"

pg_psql -q -At -d vorzo_server_test <<'SQL'
SET search_path = public, vorzo;
SELECT string_agg(c.relname || ':' || i.indisvalid, ' ' ORDER BY c.relname) AS indexes
  FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid WHERE i.indrelid = 't'::regclass;
CREATE FUNCTION both_ways(cond text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  indexed bigint;
  sequential bigint;
BEGIN
  PERFORM set_config('enable_seqscan', 'off', true);
  PERFORM set_config('enable_bitmapscan', 'off', true);
  EXECUTE 'SELECT count(*) FROM t WHERE ' || cond INTO indexed;
  PERFORM set_config('enable_seqscan', 'on', true);
  PERFORM set_config('enable_indexscan', 'off', true);
  EXECUTE 'SELECT count(*) FROM t WHERE ' || cond INTO sequential;
  RETURN CASE WHEN indexed = sequential AND indexed > 0 THEN 'same'
              ELSE 'index ' || indexed || ', sequential ' || sequential END;
END $$;
SELECT col || ' ' || q || ': ' || both_ways(replace(c, '%s', col))
  FROM (VALUES
    ('sub', $q$%s @ ('c1ccccc1', '')::sub$q$),
    ('sub thiophene', $q$%s @ ('c1ccsc1', '')::sub$q$),
    ('tautomer sub', $q$%s @ ('CC(=O)C', 'TAU')::sub$q$),
    ('smarts', $q$%s @ ('C(=O)[OH]', '')::smarts$q$),
    ('exact', $q$%s @ ('c1ccccc1CCCO', '')::exact$q$),
    ('tautomer exact', $q$%s @ ('C1CCCCC1CC(C)=O', 'TAU')::exact$q$),
    ('gross', $q$%s @ ('>=', 'C10')::gross$q$),
    ('mass below', $q$%s @< '150'::mass$q$),
    ('mass above', $q$%s @> '200'::mass$q$),
    ('sim', $q$%s @ (0.6, 1, 'c1ccccc1CCO', '')::sim$q$)) AS v(q, c), unnest(ARRAY['m', 'c']) col
  ORDER BY col DESC, q;
SELECT 'r ' || q || ': ' || both_ways(c)
  FROM (VALUES
    ('rsub', $q$r @ ('c1ccccc1>>c1ccccc1', '')::rsub$q$),
    ('rsmarts', $q$r @ ('[CH3]c>>', '')::rsmarts$q$),
    ('rexact', $q$r @ ('Cc1ccccc1CCO>>c1ccccc1CCO', '')::rexact$q$)) AS v(q, c)
  ORDER BY q;
-- Each index is tied to exactly the shadow tables it reads, and no other
-- shadow table is left.
SELECT c.relname || ' ties its tables: '
       || ((SELECT array_agg(objid ORDER BY objid) FROM pg_depend
             WHERE refclassid = 'pg_class'::regclass AND refobjid = c.oid AND classid = 'pg_class'::regclass)
           = (SELECT array_agg(o ORDER BY o) FROM unnest(ARRAY[index_setting(c.oid, 'shadow_table_oid')::oid,
                                                              index_setting(c.oid, 'shadow_hash_table_oid')::oid]) o
               WHERE o IS NOT NULL))
  FROM pg_class c WHERE c.relname IN ('t_idx', 'c_idx', 'r_idx') ORDER BY 1;
SELECT 'shadow tables: ' || count(*) || ', of the indexes: '
       || count(*) FILTER (WHERE relname ~ ('^index_(' || 't_idx'::regclass::oid || '|' || 'c_idx'::regclass::oid
                                            || '|' || 'r_idx'::regclass::oid || ')_shadow'))
  FROM pg_class WHERE relnamespace = 'pg_vorzo'::regnamespace AND relkind = 'r';
SQL
