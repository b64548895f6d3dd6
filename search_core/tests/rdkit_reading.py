#!/usr/bin/python3
"""RDKit's reading of the records of an SD file, for the tests that check
what another toolkit makes of the molfiles the core writes: one line per
record, its isomeric SMILES, or an empty line for a record RDKit refuses.
Exits with 3 when python3-rdkit is missing."""
import sys

try:
    from rdkit import Chem
    from rdkit import RDLogger
except ImportError:
    sys.exit(3)

RDLogger.DisableLog("rdApp.*")
for mol in Chem.SDMolSupplier(sys.argv[1]):
    print(Chem.MolToSmiles(mol) if mol is not None else "")
