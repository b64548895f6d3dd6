# Drawing a large ring leaves no large table behind in the backend.
# molfile() of a ring with trans double bonds falls back to the smart
# layout, whose lattice walk around the ring needs memory growing with the
# fourth power of the ring's size, and whose segments of a ring take a
# layout graph each. In one session, after a small ring has loaded the
# library: rings of 180 and 351 atoms, the 351-atom ring again, and one of
# 5,409 atoms, too large for the lattice walk (the standard drawing
# stands). The backend's peak (VmHWM) must stay below 300 MB and its resident
# size (VmRSS) after each call within 20 MB of its size before the first;
# within 60 MB after the largest ring, whose atoms size the scratch arrays
# the layout keeps for reuse (a few MB) and the allocator's free blocks.
# The times and sizes are printed as figures.
set -u
ring() { echo "'C1' || repeat('CCCCC/C=C/CC', $1) || 'CCCCC/C=C/C1'"; }
# One line "mem <label> <VmHWM kB> <VmRSS kB>" from the backend's status.
mem() {
  echo "\\! awk '/^VmHWM:/ { h = \$2 } /^VmRSS:/ { r = \$2 } END { print \"mem $1\", h, r }' /proc/\$BACKEND/status"
}

script=$SERVER_TEST_DIR/layout_memory.sql
{
  echo "SELECT pg_backend_pid() AS pid \\gset"
  echo "\\setenv BACKEND :pid"
  echo "SELECT 'warm', length(vorzo.molfile('C1CCCCCCC/C=C/CCCCCC1')) > 0;"
  mem before
  echo "\\timing on"
  echo "SELECT 'ring 180', length(vorzo.molfile($(ring 19))) > 0;"
  mem 180
  echo "SELECT 'ring 351', length(vorzo.molfile($(ring 38))) > 0;"
  mem 351
  echo "SELECT 'ring 351 again', length(vorzo.molfile($(ring 38))) > 0;"
  mem again
  echo "SELECT 'ring 5409', length(vorzo.molfile($(ring 600))) > 0;"
  mem 5409
} >"$script"
[ "$(id -u)" -eq 0 ] && chown postgres: "$script"
output=$(pg_psql -q -At -d vorzo_server_test -f "$script" 2>&1)

# The figures: each call's time, and the backend's sizes in MB.
grep -q '^mem 5409 ' <<<"$output" || { echo "the session failed:"; echo "$output"; exit 1; }
awk '/^ring/ { call = $0; sub(/\|t$/, "", call) } /^Time:/ { printf "# %s: %d ms\n", call, $2 }' <<<"$output"
read -r _ _ before_hwm before_rss < <(grep '^mem before ' <<<"$output")
for label in 180 351 again 5409; do
  read -r _ _ hwm rss < <(grep "^mem $label " <<<"$output")
  echo "# after $label: peak $((hwm / 1024)) MB, resident $((rss / 1024)) MB (before: peak $((before_hwm / 1024)) MB, resident $((before_rss / 1024)) MB)"
  [ "$hwm" -lt $((300 * 1024)) ] && echo "after $label: peak below 300 MB" || echo "after $label: peak of $((hwm / 1024)) MB"
  kept=$(((rss - before_rss) / 1024))
  bound=20
  [ "$label" = 5409 ] && bound=60
  [ "$kept" -lt $bound ] && echo "after $label: less than $bound MB kept" || echo "after $label: $kept MB kept"
done
