# Ring searches and other calls on large structures keep the backend's
# memory bounded, and ring searches answer a cancel.
# Memory: in one session, after a small call has loaded the library, calls
# on the sheet with the moved bond: a search that needs no rings ([#6]), its
# smallest ring size ([r9]), the plain sheet's, then the canonical SMILES
# (which ends in a WARNING: the sheet needs more ring-closure numbers at
# once than SMILES has), the gross formula, the similarity fingerprint and an exact search of a
# small query in the sheet with the moved bond, and a small call again. The backend's peak
# (VmHWM) must stay below 300 MB, and after each call its anonymous resident
# memory (RssAnon) within 8 MB of what it was before the sheets: a call on
# so large a structure keeps nothing of it for the next call, neither its
# tables nor the free memory of the allocator. The times are figures.
# Cancel: the relevant-ring counts ([R3]) of molecules of many bridged ring
# systems answer; then the relevant rings of the sheet with the moved bond
# ([R2]), timed once, and 20 times over with a cancel from another session
# at half the time of one, which must end the call with 57014. The times
# are figures.
set -u
# One line "mem <label> <VmHWM kB> <RssAnon kB>" from the backend's status.
mem() {
  echo "\\! awk '/^VmHWM:/ { h = \$2 } /^RssAnon:/ { r = \$2 } END { print \"mem $1\", h, r }' /proc/\$BACKEND/status"
}
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# The calls on the sheets: a label for the memory figures, then the
# statement, whose first column names the call.
moved="FROM sheets WHERE name = 'moved bond'"
calls=(
  "no-rings|SELECT 'no rings', vorzo._smarts_internal('[#6]', m, '') $moved;"
  "moved|SELECT 'sheet with a moved bond', vorzo._smarts_internal('[r9]', m, '') $moved;"
  "plain|SELECT 'plain sheet', vorzo._smarts_internal('[r9]', m, '') FROM sheets WHERE name = 'plain';"
  "cansmiles|SELECT 'canonical SMILES', vorzo.cansmiles(m) IS NOT NULL $moved;"
  "gross|SELECT 'gross formula', vorzo.gross(m) $moved;"
  "fingerprint|SELECT 'fingerprint', octet_length(vorzo.fingerprint(m, '')) > 0 $moved;"
  "exact|SELECT 'exact search', vorzo._exact_internal('C1CCCCC1', m, '') $moved;"
)
script=$SERVER_TEST_DIR/ring_memory.sql
{
  echo "\\set VERBOSITY terse"
  echo "SELECT pg_backend_pid() AS pid \\gset"
  echo "\\setenv BACKEND :pid"
  echo "SELECT 'warm', vorzo._smarts_internal('[r9]', 'C1CCCCCCCC1', '');"
  mem before
  echo "\\timing on"
  for call in "${calls[@]}"; do
    echo "${call#*|}"
    mem "${call%%|*}"
  done
  echo "SELECT 'small', vorzo._smarts_internal('[r9]', 'C1CCCCCCCC1', '');"
  mem small
} >"$script"
[ "$(id -u)" -eq 0 ] && chown postgres: "$script"
output=$(pg_psql -q -At -d vorzo_server_test -f "$script" 2>&1)
grep -q '^mem small ' <<<"$output" || { echo "the memory session failed:"; echo "$output"; exit 1; }
awk '/^[A-Za-z][A-Za-z ]*\|/ { call = $0; sub(/\|.*$/, "", call) } /^Time:/ && call != "" { printf "# %s: %d ms\n", call, $2; call = "" }' <<<"$output"
grep -v '^\(mem \|Time:\|warm|\|small|\)' <<<"$output" | sed 's/^psql:[^ ]*: //'
read -r _ _ before_hwm before_rss < <(grep '^mem before ' <<<"$output")
echo "# before the sheets: peak $((before_hwm / 1024)) MB, anonymous resident $((before_rss / 1024)) MB"
for label in "${calls[@]%%|*}" small; do
  read -r _ _ hwm rss < <(grep "^mem $label " <<<"$output")
  echo "# after $label: peak $((hwm / 1024)) MB, anonymous resident $((rss / 1024)) MB"
  [ "$hwm" -lt $((300 * 1024)) ] && echo "after $label: peak below 300 MB" || echo "after $label: peak of $((hwm / 1024)) MB"
  kept=$(((rss - before_rss) / 1024))
  [ "$kept" -lt 8 ] && echo "after $label: less than 8 MB kept" || echo "after $label: $kept MB kept"
done

# Runs the statement in a session of its own; prints its output and the
# SQLSTATE of the last failure (00000 for none).
session() {
  { echo "$1"; echo '\echo :LAST_ERROR_SQLSTATE'; } |
    pg_as_owner "$PG_BIN/psql" -X -q -At -h "$PGHOST" -p "$PGPORT" -U postgres -d vorzo_server_test 2>/dev/null |
    tr '\n' ' '
}
query() {
  pg_psql -q -At -d vorzo_server_test -c "$1"
}

for name in 'bicycle and 2000 perhydropyrenes' 'ring and 2000 perhydropyrenes' \
  'necklace and 3000 perhydropyrenes' 'necklace and 1000 perhydropyrenes'; do
  start=$(now_ms)
  out=$(session "SELECT vorzo._smarts_internal('[R3]', m, '') FROM systems WHERE name = '$name';")
  echo "# [R3] of the $name: $(($(now_ms) - start)) ms"
  echo "[R3] of the $name: $out"
done

slow="SELECT vorzo._smarts_internal('[R2]', m, '') FROM sheets WHERE name = 'moved bond';"
start=$(now_ms)
out=$(session "$slow")
natural=$(($(now_ms) - start))
echo "# [R2] of the sheet with the moved bond: $natural ms"
echo "[R2] of the sheet with the moved bond: $out"

# The cancelled statement asks the sheet 20 times over, so that it still
# runs when the cancel comes, however the machine's speed varies between
# the two runs.
long="SELECT count(*) FROM sheets, generate_series(1, 20) WHERE name = 'moved bond' AND vorzo._smarts_internal('[R2]', m, '');"
session "$long" >"$SERVER_TEST_DIR/out" 2>&1 &
client=$!
while [ "$(query "SELECT count(*) FROM pg_stat_activity WHERE query = \$q\$$long\$q\$")" = "0" ]; do sleep 0.02; done
started=$(now_ms)
sleep "$(awk -v t="$natural" 'BEGIN { printf "%.3f", t / 2000 }')"
cancelled=$(now_ms)
query "SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE query = \$q\$$long\$q\$" >/dev/null
wait "$client"
ended=$(now_ms)
echo "# cancel $((cancelled - started)) ms into the call, which ended $((ended - cancelled)) ms later"
echo "[R2] of the sheet with the moved bond, cancelled: $(cat "$SERVER_TEST_DIR/out")"
