# Paths on the server that no file reader can open as a file: a FIFO
# (whose open would wait for a writer), a loop of symbolic links and a
# name too long. The imports and the whole-file reads refuse each at once
# with a message naming the path, never as bad data in a file (22P02), and
# import nothing.
set -u
dir=$SERVER_TEST_DIR
fifo=$dir/pipe.sdf
mkfifo "$fifo"
ln -s "$dir/loop_b" "$dir/loop_a"
ln -s "$dir/loop_a" "$dir/loop_b"
long=$dir/$(printf 'n%.0s' $(seq 300))
[ "$(id -u)" -eq 0 ] && chown -h postgres: "$fifo" "$dir/loop_a" "$dir/loop_b"

# Should a read wait on the FIFO after all, a writer ends each wait after
# two minutes, so that the fault fails the test instead of hanging it.
( sleep 120; while :; do timeout 10 sh -c "echo >'$fifo'"; done ) &
guard=$!

# The SQLSTATE and message of the statement's error, the server test's
# directory shown as <dir>, the long name as <300 n>.
failure() {
  { echo "SET search_path = public, vorzo;"; echo "$1;"; echo '\echo :LAST_ERROR_SQLSTATE'; } |
    pg_as_owner "$PG_BIN/psql" -X -q -At -v VERBOSITY=terse -h "$PGHOST" -p "$PGPORT" -U postgres \
      -d vorzo_server_test 2>&1 | tac | paste -sd ' ' | sed 's/ ERROR: */ /'
}
shown() { sed "s|$dir|<dir>|g; s|n\{300\}|<300 n>|g"; }

for path in "$fifo" "$dir/loop_a" "$long"; do
  for call in "importsdf('mols', 'm', '', '%s')" "importrdf('rxns', 'x', '', '%s')" \
              "importsmiles('mols', 'm', '', '%s')" "filetotext('%s')" "filetoblob('%s')"; do
    statement="SELECT $(printf "$call" "$path")"
    echo "$statement: $(failure "$statement")" | shown
  done
done
echo "rows imported: $(pg_psql -q -At -d vorzo_server_test -c "SELECT (SELECT count(*) FROM mols) + (SELECT count(*) FROM rxns)")"
kill "$guard" 2>/dev/null
wait "$guard" 2>/dev/null
true
