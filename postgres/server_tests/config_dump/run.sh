# The settings and tautomer rules the owner changed survive pg_dump and a
# restore: into a new database from the custom format through pg_restore
# and from the plain format through psql, each stopping at the first
# error, the configuration and the answers of the restored indexes are the
# original's. The dump holds only what differs from the rows CREATE
# EXTENSION makes. Restoring the configuration again over the restored
# database, and the whole dump with --clean, neither fails nor doubles a
# row. A restore in one pass loads the rows of the other schemas before
# the configuration's, so the generated column is computed under the
# default settings; the restore in steps of the reference (the definitions,
# the configuration's rows, then the other rows and the indexes, here with
# -j 2) gives the original's everywhere. A data-only restore with
# --disable-triggers is refused on the configuration rows already there
# (23505) and leaves them as they were. A dump that holds a row the tables
# now refuse fails that table's COPY, naming the row.
set -u
case_dir=$(cd "$(dirname "$0")" && pwd)
dir=$SERVER_TEST_DIR
bin=$PG_BIN
as_owner() { pg_as_owner "$@" -h "$PGHOST" -p "$PGPORT" -U postgres; }
check() { pg_psql -q -At -d "$1" -f "$case_dir/check.sql" 2>&1; }
# The database's check against the original's.
compare() {
  if diff <(echo "$original") <(check "$1") >"$dir/diff" 2>&1; then
    echo "$2: same configuration and answers"
  else
    echo "$2: differs"
    cat "$dir/diff"
  fi
}

original=$(check vorzo_server_test)
echo "$original"
as_owner "$bin/pg_dump" -Fc -f "$dir/dump.fc" vorzo_server_test 2>&1
echo "dumped configuration rows:"
pg_as_owner "$bin/pg_restore" --data-only -n vorzo -f - "$dir/dump.fc" 2>&1 \
  | awk '/^COPY /{table=$2; next} /^\\\.$/{table=""; next} table != "" {print "  " table ": " $0}' | sort

pg_psql -q -d postgres -c "CREATE DATABASE restored_custom" -c "CREATE DATABASE restored_plain"
as_owner "$bin/pg_restore" --exit-on-error -d restored_custom "$dir/dump.fc" 2>&1
compare restored_custom "custom format"
as_owner "$bin/pg_dump" -Fp vorzo_server_test 2>&1 \
  | pg_psql -q -o /dev/null -v ON_ERROR_STOP=1 -d restored_plain 2>&1
compare restored_plain "plain format"

as_owner "$bin/pg_restore" --exit-on-error --data-only -n vorzo -d restored_custom "$dir/dump.fc" 2>&1
compare restored_custom "configuration restored again"
as_owner "$bin/pg_restore" --exit-on-error --clean --if-exists -d restored_custom "$dir/dump.fc" 2>&1
compare restored_custom "restored again with --clean"

pg_psql -q -d postgres -c "CREATE DATABASE restored_steps" -c "CREATE DATABASE restored_parallel"
as_owner "$bin/pg_restore" --exit-on-error --section=pre-data -d restored_steps "$dir/dump.fc" 2>&1
as_owner "$bin/pg_restore" --exit-on-error --data-only -n vorzo -d restored_steps "$dir/dump.fc" 2>&1
as_owner "$bin/pg_restore" --exit-on-error --section=data --section=post-data -j 2 -d restored_steps "$dir/dump.fc" 2>&1
compare restored_steps "in steps, with -j 2"
# In one pass with -j 2 the configuration survives (an index built while
# the configuration's rows load may not answer as the original's, so the
# searches are not compared).
as_owner "$bin/pg_restore" --exit-on-error -j 2 -d restored_parallel "$dir/dump.fc" 2>&1 | grep -v '^pg_restore: warning\|WARNING'
if diff <(grep '^settings\|^changed\|^deleted\|^rule\|^defaults\|^vorzo indexes' <<<"$original") \
        <(check restored_parallel | grep '^settings\|^changed\|^deleted\|^rule\|^defaults\|^vorzo indexes') \
        >"$dir/diff" 2>&1; then
  echo "one pass with -j 2: same configuration and indexes"
else
  echo "one pass with -j 2: differs"
  cat "$dir/diff"
fi

echo "data only with --disable-triggers:"
as_owner "$bin/pg_restore" --data-only --disable-triggers -n vorzo -d restored_steps "$dir/dump.fc" 2>&1 \
  | grep -o 'duplicate key value violates unique constraint "[a-z_]*"' | sort | sed 's/^/  /'
compare restored_steps "after it"

# An installation made before the rows were checked may hold a row the
# check refuses (here its table without the check): a restore of its dump
# fails that table's COPY (22023, naming the row), and the table keeps the
# rows CREATE EXTENSION made.
pg_psql -q -d postgres -c "CREATE DATABASE unchecked" -c "CREATE DATABASE restored_unchecked"
pg_psql -q -d unchecked -c "SET client_min_messages = warning" -c "CREATE EXTENSION vorzo" \
  -c "ALTER TABLE vorzo.vorzo_config DROP CONSTRAINT vorzo_config_setting" \
  -c "INSERT INTO vorzo.vorzo_config VALUES ('Timeout', '100'), ('nthreads', '2')"
as_owner "$bin/pg_dump" -Fc -f "$dir/unchecked.fc" unchecked 2>&1
echo "restore of a refused row:"
as_owner "$bin/pg_restore" -d restored_unchecked "$dir/unchecked.fc" 2>&1 | grep -o 'COPY failed.*\|ERROR: .*' | sed 's/^/  /'
echo "  after it: $(pg_psql -At -d restored_unchecked -c "SELECT count(*) || ' settings, nthreads ' || max(cvalue) FILTER (WHERE cname = 'nthreads') FROM vorzo.vorzo_config")"
