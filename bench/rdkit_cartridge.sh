# The RDKit cartridge (Debian's postgresql-15-rdkit) as a yardstick of the
# SQL benchmarks; sourced by them. rdkit_install DB loads the cartridge's
# install script into the schema rdkit of the database, in the benchmark's
# throw-away cluster: on PostgreSQL 15.8 and later the server refuses the
# @= operators' commutator and negator (= and <>, which are already each
# other's), so those two lines are left out, and the script runs as plain
# SQL rather than through CREATE EXTENSION, whose files belong to the
# system's installation.
rdkit_script=${RDKIT_SCRIPT:-$(ls /usr/share/postgresql/15/extension/rdkit--*.sql 2>/dev/null | sort -V | tail -n 1)}

rdkit_available() {
  [ -n "$rdkit_script" ] && [ -f "$rdkit_script" ] && [ -f "$(pg_config --pkglibdir)/rdkit.so" ]
}

rdkit_install() {
  local patched="$PG_CLUSTER_DIR/rdkit_install.sql"
  awk '/^\\echo/ { next }
       /^CREATE OPERATOR @= \(/ { in_eq = 1 }
       in_eq && /(COMMUTATOR|NEGATOR) *=/ { next }
       in_eq && /\);/ { in_eq = 0 }
       { gsub(/MODULE_PATHNAME/, "$libdir/rdkit"); print }' "$rdkit_script" >"$patched"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$patched"
  pg_psql -q -d "$1" -c "CREATE SCHEMA rdkit" >/dev/null
  pg_psql -q -d "$1" -c "SET search_path = rdkit" -c "SET client_min_messages = warning" -f "$patched" >/dev/null
}
