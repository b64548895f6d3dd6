#!/usr/bin/env python3
"""Yardstick for canonical_smiles_bench, fingerprint_bench and cip_bench: the
same step timed in RDKit (an independent toolkit, Debian's python3-rdkit) on
the same structures. A benchmark runs it once per round, between its own
rounds, and reads the one line it prints.

  hot_path_reference.py canonical FILE   canonical SMILES of every structure
  hot_path_reference.py pattern FILE     PatternFingerprint of every structure
  hot_path_reference.py cip FILE         rdCIPLabeler.AssignCIPLabels
  hot_path_reference.py isomers FILE OUT up to 4 stereoisomers per structure
                                         of FILE (EnumerateStereoisomers,
                                         one SMILES a line) into OUT

Structures are parsed outside the timing. Prints "seconds N molecules M"
(and for cip also "slowest S"), or for isomers the count written."""
import sys
import time

from rdkit import Chem
from rdkit import RDLogger
from rdkit.Chem import rdCIPLabeler
from rdkit.Chem.EnumerateStereoisomers import EnumerateStereoisomers, StereoEnumerationOptions

from reference_input import read_molecules

RDLogger.DisableLog("rdApp.*")


def timed(mols, step):
    slowest = 0.0
    start = time.perf_counter()
    for mol in mols:
        one = time.perf_counter()
        step(mol)
        slowest = max(slowest, time.perf_counter() - one)
    return time.perf_counter() - start, slowest


def isomers(path, out_path):
    options = StereoEnumerationOptions(onlyUnassigned=True, maxIsomers=4, rand=None, unique=True)
    written = 0
    with open(out_path, "w") as out:
        for mol in read_molecules(path):
            for isomer in EnumerateStereoisomers(mol, options=options):
                if not any(atom.GetChiralTag() != Chem.ChiralType.CHI_UNSPECIFIED for atom in isomer.GetAtoms()) and \
                        not any(bond.GetStereo() != Chem.BondStereo.STEREONONE for bond in isomer.GetBonds()):
                    continue
                out.write(Chem.MolToSmiles(isomer) + "\n")
                written += 1
    print(f"written {written}")


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "isomers":
        isomers(path, sys.argv[3])
        return
    mols = read_molecules(path)
    if mode == "canonical":
        seconds, slowest = timed(mols, Chem.MolToSmiles)
    elif mode == "pattern":
        seconds, slowest = timed(mols, Chem.PatternFingerprint)
    elif mode == "cip":
        seconds, slowest = timed(mols, rdCIPLabeler.AssignCIPLabels)
    else:
        raise SystemExit(f"unknown mode {mode}")
    print(f"seconds {seconds:.6f} molecules {len(mols)} slowest {slowest:.6f}")


if __name__ == "__main__":
    main()
