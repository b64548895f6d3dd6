# Shared by the SQL benchmarks; sourced after scripts/pg_cluster.sh: the
# default structure file, a structure file cut for COPY, the plan settings
# that force an index scan or a sequential scan, and the tautomer queries.

# The 5,000 NCI structures of Debian's rdkit-data.
NCI_SMILES=/usr/share/RDKit/Data/NCI/first_5K.smi

# COPY options for a file of smiles_input: CSV with a quote no SMILES
# holds, since the text format would take the backslash of a cis/trans bond
# for an escape.
SMILES_COPY="WITH (FORMAT csv, DELIMITER E'\t', QUOTE E'\x01')"

# Plan settings of an index scan and of a sequential scan.
THROUGH_INDEX="SET enable_seqscan = off; SET enable_indexscan = on; SET enable_bitmapscan = on;"
BY_SCAN="SET enable_seqscan = on; SET enable_indexscan = off; SET enable_bitmapscan = off;"

# Tautomer substructure queries over the NCI set, and a polycyclic diketone
# whose rings only a chain search could saturate.
TAUTOMER_QUERIES="NC=O CC(=O)C [OH]C=C c1ccccc1O O=C1CCCCC1"
DIKETONE='O=C1C2=CC=CC=C2C3=CC=C4C5=CC=C6C7=C(C=CC=C7)C(=O)C8=C6C5=C(C=C8)C9=C4C3=C1C=C9'

# smiles_input SOURCE DEST [COUNT]: the first token of each line of SOURCE
# that holds one (of the first COUNT such lines, when given), into DEST,
# readable by the server.
smiles_input() {
  awk -v n="${3:-0}" 'NF > 0 && $1 !~ /^#/ && (n == 0 || k++ < n) { print $1 }' "$1" >"$2"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$2"; fi
}
