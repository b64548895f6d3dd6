#!/usr/bin/env bash
# The main job: install what is needed, build and install the extension, start
# a throw-away PostgreSQL 15 server, create the extension there and show what
# it does: load the committed set of public structures, index them and run
# every kind of molecule search through the index, then index and search a
# few reactions, and run the first session the README shows. The server is
# stopped and removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install_deps.sh
BUILD_DIR=$root/build bash scripts/build.sh
cmake --install build >/dev/null

. scripts/pg_cluster.sh
trap pg_cluster_stop EXIT
pg_cluster_start
pg_psql -d postgres -q -f "$root/scripts/demo.sql" <"$root/samples/public_structures.smi"

# The README's first session, as written there, in a new database.
session=$(sed -n '/^<!-- session -->$/,/^<!-- end session -->$/{/^<!--/d;s/^    //;p}' "$root/README.md")
[ -n "$session" ] || { echo "the README holds no first session" >&2; exit 1; }
echo "the README's first session:"
pg_psql -d postgres -q -c 'CREATE DATABASE first_session'
printf '%s\n' "$session" | pg_psql -d first_session
