# A failing export (a table the caller may not read, a missing table or
# column, a statement timeout, a cancel or a termination mid-way) leaves an
# existing target file untouched and no new file behind; a successful one
# replaces the target, keeping its mode, and a new target gets the mode a
# file the server creates gets; a target that is no regular file is
# refused.
set -u
dir=$SERVER_TEST_DIR
target=$dir/out.sdf

sqlstate() {
  { echo "SET search_path = public, vorzo;"; echo "$1;"; echo '\echo :LAST_ERROR_SQLSTATE'; } |
    pg_as_owner "$PG_BIN/psql" -X -q -At -h "$PGHOST" -p "$PGPORT" -U postgres -d vorzo_server_test 2>/dev/null |
    tail -n 1
}

query() {
  pg_psql -q -At -d vorzo_server_test -c "SET client_min_messages = warning" -c "$1"
}

# The target's first line and mode, and the other files in its directory.
state() {
  echo "$1: $(head -n 1 "$target") (mode $(stat -c %a "$target")), other files: $(ls -A "$dir" | grep -vc '^out.sdf$')"
}

export_to() {
  echo "SELECT exportsdf('$1', 'm', '${2:-}', '$target')"
}

printf 'old content\nsecond line\n' >"$target"
chmod 640 "$target"
[ "$(id -u)" -eq 0 ] && chown postgres: "$target"
state "before"

echo "no read right: $(sqlstate "SET ROLE writer; $(export_to secret)")"
state "after"
echo "missing table: $(sqlstate "$(export_to no_table)")"
echo "missing column: $(sqlstate "$(export_to small no_column)")"
echo "bad field list: $(sqlstate "$(export_to small 'id name')")"
state "after"
# The slow view takes ten minutes at least, on any machine; the limit is
# far longer than the export's start needs to make its file.
echo "statement timeout: $(sqlstate "SET statement_timeout = '3s'; $(export_to slow)")"
state "after"

# A cancel and a termination from another session, mid-way through a view
# that takes minutes.
for signal in cancel terminate; do
  sqlstate "SET application_name = 'exporter'; $(export_to slow)" >"$dir/../exporter.out" &
  exporter=$!
  # Signalled once the new file is there (waited for two minutes at most).
  for _ in $(seq 1200); do
    ls -A "$dir" | grep -q '^\.vorzo-export-' && break
    sleep 0.1
  done
  echo "$signal while exporting: $(ls -A "$dir" | grep -c '^\.vorzo-export-') new file"
  query "SELECT pg_${signal}_backend(pid) FROM pg_stat_activity WHERE application_name = 'exporter'" >/dev/null
  wait $exporter
  code=$(cat "$dir/../exporter.out")
  echo "$signal: ${code:-connection ended}"
  state "after"
done

echo "success: $(sqlstate "$(export_to small name)")"
state "after"
grep -c '^\$\$\$\$' "$target"

# A new file gets the mode of a file the server creates.
target=$dir/new.sdf
echo "new file: $(sqlstate "$(export_to small)")"
echo "new file mode $(stat -c %a "$target"), records $(grep -c '^\$\$\$\$' "$target")"

# Through a symbolic link the file it leads to is replaced and the link
# stays; a target that is no regular file (a device) is refused, and stays
# as it was.
printf 'old content\n' >"$dir/linked.sdf"
ln -s "$dir/linked.sdf" "$dir/link.sdf"
[ "$(id -u)" -eq 0 ] && chown -h postgres: "$dir/linked.sdf" "$dir/link.sdf"
target=$dir/link.sdf
echo "through a link: $(sqlstate "$(export_to small)")"
echo "link still a link: $([ -L "$dir/link.sdf" ] && echo yes || echo no), records in the file: $(grep -c '^\$\$\$\$' "$dir/linked.sdf")"
target=/dev/null
echo "to /dev/null: $(sqlstate "$(export_to small)"), still a device: $([ -c /dev/null ] && echo yes || echo no)"
