#!/usr/bin/env python3
"""Writes each structure of a SMILES file that has aromatic rings twice, as
RDKit spells it: with aromatic bonds (Chem.MolToSmiles) and Kekule
(Chem.Kekulize with clearAromaticFlags, kekuleSmiles=True). One line per
structure: its position among the structures RDKit reads, the aromatic
spelling and the Kekule spelling, tab-separated; bench/spelling_check and
bench/sql_spelling_check.sh read such a file.

  spelling_pairs.py [SMILES_FILE [OUT_TSV]]

The default input is the NCI set of Debian's rdkit-data, the default output
stdout. Run it with /usr/bin/python3 (it needs python3-rdkit).
"""
import os
import sys

from rdkit import Chem
from rdkit import RDLogger

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from reference_input import read_smiles  # noqa: E402

RDLogger.DisableLog("rdApp.*")

NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else NCI
    out = open(sys.argv[2], "w") if len(sys.argv) > 2 else sys.stdout
    for number, (_, mol) in enumerate(read_smiles(path), 1):
        if not any(atom.GetIsAromatic() for atom in mol.GetAtoms()):
            continue
        aromatic = Chem.MolToSmiles(mol)
        kekule = Chem.Mol(mol)
        Chem.Kekulize(kekule, clearAromaticFlags=True)
        out.write("%d\t%s\t%s\n" % (number, aromatic, Chem.MolToSmiles(kekule, kekuleSmiles=True)))
    if out is not sys.stdout:
        out.close()


if __name__ == "__main__":
    main()
