#!/usr/bin/env bash
# Installs every Debian package that building and testing need. Safe to run
# again: packages already present are left as they are.
set -euo pipefail

packages=(
  g++ make cmake
  libgtest-dev libgmock-dev
  postgresql-15 postgresql-server-dev-15
  zlib1g-dev libtinyxml-dev libinchi-dev libinchi-bin pkg-config
  locales
  procps       # pgrep: the server tests find the server's processes
  clang libclang-rt-14-dev
  rdkit-data   # benchmark input: the NCI structure set
  python3-rdkit   # yardstick of bench/substructure_reference.py and bench/layout_reference.py
  postgresql-15-rdkit   # yardstick of the SQL benchmarks (bench/rdkit_cartridge.sh)
  python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]}; run this script as root" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The mass composition test also formats numbers under a comma-decimal
# locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && [ "$(id -u)" -eq 0 ]; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
fi
