# Paths on the server that no file reader can open as a file: a FIFO
# (whose open would wait for a writer), a loop of symbolic links and a
# name too long. The imports and the whole-file reads refuse each at once
# with a message naming the path, never as bad data in a file (22P02), and
# import nothing; none of them opens the FIFO. The whole-file reads also
# refuse devices that never end, the server's socket and a file larger
# than a value (sparse: it takes no room), before reading anything, and
# the exports refuse the FIFO, whose open for writing would wait for a
# reader, and leave it as it was. The slowest refusal's time is printed as
# a figure.
set -u
dir=$SERVER_TEST_DIR
fifo=$dir/pipe.sdf
mkfifo "$fifo"
ln -s "$dir/loop_b" "$dir/loop_a"
ln -s "$dir/loop_a" "$dir/loop_b"
long=$dir/$(printf 'n%.0s' $(seq 300))
[ "$(id -u)" -eq 0 ] && chown -h postgres: "$fifo" "$dir/loop_a" "$dir/loop_b"

sparse=$dir/sparse.sdf
truncate -s 1200M "$sparse"
[ "$(id -u)" -eq 0 ] && chown postgres: "$sparse"

# Should a read or a write wait on the FIFO after all, a writer and a
# reader end each wait after two minutes, so that the fault fails the test
# instead of hanging it.
( sleep 120; while :; do timeout 10 sh -c "echo >'$fifo'" & timeout 10 sh -c "cat '$fifo' >/dev/null"; wait; done ) &
guard=$!

# The SQLSTATE and message of the statement's error, the server test's
# directory shown as <dir>, the long name as <300 n>.
failure() {
  { echo "SET search_path = public, vorzo;"; echo "$1;"; echo '\echo :LAST_ERROR_SQLSTATE'; } |
    pg_as_owner "$PG_BIN/psql" -X -q -At -v VERBOSITY=terse -h "$PGHOST" -p "$PGPORT" -U postgres \
      -d vorzo_server_test 2>&1 | tac | paste -sd ' ' | sed 's/ ERROR: */ /'
}
socket=$PGHOST/.s.PGSQL.$PGPORT
shown() { sed "s|$socket|<socket>|g; s|$dir|<dir>|g; s|n\{300\}|<300 n>|g"; }

# refused STATEMENT: the statement and its failure; the slowest refusal
# is kept for the figure.
slowest=0
slowest_statement=""
refused() {
  local start took
  start=$(date +%s%N)
  echo "$1: $(failure "$1")" | shown
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ "$took" -gt "$slowest" ]; then
    slowest=$took
    slowest_statement=$1
  fi
}

# A writer that waits for a reader of the FIFO: no refusal opens the FIFO,
# which would let the writer go on and its line into a pipe that no one
# reads, so the line is still there for the reader after the refusals.
( echo "the writer's line" >"$fifo" ) &
writer=$!
for _ in $(seq 300); do
  [ "$(cat "/proc/$writer/wchan" 2>/dev/null)" = wait_for_partner ] && break
  sleep 0.1
done

for path in "$fifo" "$dir/loop_a" "$long"; do
  for call in "importsdf('mols', 'm', '', '%s')" "importrdf('rxns', 'x', '', '%s')" \
              "importsmiles('mols', 'm', '', '%s')" "filetotext('%s')" "filetoblob('%s')"; do
    refused "SELECT $(printf "$call" "$path")"
  done
done
for path in /dev/zero /dev/urandom "$socket" "$sparse"; do
  for call in "filetotext('%s')" "filetoblob('%s')"; do
    refused "SELECT length($(printf "$call" "$path"))"
  done
done
for call in "exportsdf('mols', 'm', '', '%s')" "exportrdf('rxns', 'x', '', '%s')"; do
  refused "SELECT $(printf "$call" "$fifo")"
done
echo "read from the FIFO after the refusals: $(timeout 60 cat "$fifo")"
wait "$writer" 2>/dev/null
echo "still a FIFO: $([ -p "$fifo" ] && echo yes || echo no), new files left: $(ls -A "$dir" | grep -c '^\.vorzo-export-')"
echo "# the slowest refusal took $slowest ms: $slowest_statement" | shown
echo "rows imported: $(pg_psql -q -At -d vorzo_server_test -c "SELECT (SELECT count(*) FROM mols) + (SELECT count(*) FROM rxns)")"
kill "$guard" 2>/dev/null
wait "$guard" 2>/dev/null
true
