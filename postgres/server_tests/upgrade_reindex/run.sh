# The REINDEX statements of the reference's upgrade section, taken from
# docs/reference.md and run by psql's \gexec, rebuild every index of
# another record form, also those a search through the planner never
# meets and the session's own temporary index: afterwards each index has
# the form of an index this library builds, and the inserts the old
# indexes refused (55000) go in.
set -u
case_dir=$(cd "$(dirname "$0")" && pwd)
dir=$SERVER_TEST_DIR
doc=$case_dir/../../../docs/reference.md
run() { pg_psql -q -At -d vorzo_server_test "$@" 2>&1; }

# The indented block that begins with the REINDEX format and ends at \gexec.
awk '/^    SELECT format\(.REINDEX INDEX/ {on = 1} on {print substr($0, 5)} on && /\\gexec/ {exit}' "$doc" \
  >"$dir/reindex.sql"
[ -s "$dir/reindex.sql" ] || echo "no REINDEX statements found in the reference"
sed 's/\\gexec$//' "$dir/reindex.sql" >"$dir/list.sql"
chmod 644 "$dir/reindex.sql" "$dir/list.sql"

forms() {
  run -c "SELECT c.relname || ': ' || CASE WHEN index_setting(c.oid, 'record_form')
                                             IS NOT DISTINCT FROM index_setting('reference_idx', 'record_form')
                                        THEN 'current form' ELSE 'other form' END
            FROM pg_class c JOIN pg_am a ON a.oid = c.relam
           WHERE a.amname = 'vorzo' AND c.relpersistence <> 't' ORDER BY c.relname"
}
inserts() {
  for stmt in "INSERT INTO partial VALUES (5, 'CCO')" "INSERT INTO pair VALUES (5, 'CCO')" \
              "INSERT INTO beside VALUES (5, 'CCO')" "INSERT INTO rxns VALUES (5, 'CCO>>CC')" \
              "INSERT INTO \"Other\".\"Mols\" VALUES (5, 'CCO')"; do
    echo "$stmt: $(run -v VERBOSITY=sqlstate -c "$stmt" -c "SELECT 'inserted'")"
  done
}

forms
inserts
# The statements listed and run in a session that has a temporary index
# of another form (the number of its schema shown as N).
temp_form="SELECT 'temp_old: ' || CASE WHEN index_setting('temp_old', 'record_form')
                                          IS NOT DISTINCT FROM index_setting('reference_idx', 'record_form')
                                     THEN 'current form' ELSE 'other form' END"
echo "statements:"
run -c "CREATE TEMP TABLE temp_mols AS SELECT * FROM partial" -c "CREATE INDEX temp_old ON temp_mols USING vorzo (m)" \
    -c "DO \$\$BEGIN PERFORM forget_record_form('temp_old'); END \$\$" -c "$temp_form" \
    -f "$dir/list.sql" -f "$dir/reindex.sql" -c "$temp_form" | sed 's/pg_temp_[0-9]*/pg_temp_N/; s/^/  /'
forms
inserts
