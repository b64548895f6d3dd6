#!/usr/bin/env python3
"""Yardstick for canonical_smiles_bench, fingerprint_bench and cip_bench: the
same step timed in RDKit (an independent toolkit, Debian's python3-rdkit) on
the same structures. A benchmark runs it once per round, between its own
rounds, and reads the one line it prints.

  hot_path_reference.py canonical FILE   canonical SMILES of every structure
  hot_path_reference.py pattern FILE     PatternFingerprint of every structure
  hot_path_reference.py cip FILE         rdCIPLabeler.AssignCIPLabels
  hot_path_reference.py isomers FILE OUT up to 4 stereoisomers per structure
                                         of FILE (EnumerateStereoisomers)
                                         into OUT, one a line (see below)

Structures are parsed outside the timing. Prints "seconds N molecules M"
(and for cip also "slowest S"), or for isomers the count written.

An isomer line holds five fields separated by tabs: the isomer's SMILES,
its Kekule spelling with the atoms in another order, the number of the
structure of FILE it comes from (1 for the first structure read), the
rdCIPLabeler labels as "(R)@3 (E)@1,2" (atoms numbered as in the first
field, the two atoms of a bond in ascending order, sorted; ERR when the
labeller fails) and, for each atom of the Kekule spelling in turn, the
number of the same atom in the first field, comma-separated."""
import sys
import time

from rdkit import Chem
from rdkit import RDLogger
from rdkit.Chem import rdCIPLabeler
from rdkit.Chem.EnumerateStereoisomers import EnumerateStereoisomers, StereoEnumerationOptions

from reference_input import read_molecules, read_smiles

RDLogger.DisableLog("rdApp.*")


def timed(mols, step):
    slowest = 0.0
    start = time.perf_counter()
    for mol in mols:
        one = time.perf_counter()
        step(mol)
        slowest = max(slowest, time.perf_counter() - one)
    return time.perf_counter() - start, slowest


def cip_labels(mol):
    """The rdCIPLabeler labels of the molecule, as an isomer line holds them."""
    try:
        rdCIPLabeler.AssignCIPLabels(mol)
    except Exception:
        return "ERR"
    labels = []
    for atom in mol.GetAtoms():
        if atom.HasProp("_CIPCode"):
            labels.append((atom.GetIdx(), -1, atom.GetProp("_CIPCode")))
    for bond in mol.GetBonds():
        if bond.HasProp("_CIPCode"):
            ends = sorted((bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()))
            labels.append((ends[0], ends[1], bond.GetProp("_CIPCode")))
    texts = [f"({code})@{a}" + (f",{b}" if b >= 0 else "") for a, b, code in sorted(labels)]
    return " ".join(texts)


def kekule_spelling(mol):
    """The Kekule SMILES of the molecule and, per atom written, its index."""
    kekule = Chem.Mol(mol)
    Chem.Kekulize(kekule, clearAromaticFlags=True)
    text = Chem.MolToSmiles(kekule, canonical=False, kekuleSmiles=True)
    order = list(kekule.GetPropsAsDict(True, True)["_smilesAtomOutputOrder"])
    return text, order


def isomers(path, out_path):
    options = StereoEnumerationOptions(onlyUnassigned=True, maxIsomers=4, rand=None, unique=True)
    written = 0
    with open(out_path, "w") as out:
        for number, (_, mol) in enumerate(read_smiles(path), 1):
            for isomer in EnumerateStereoisomers(mol, options=options):
                if not any(atom.GetChiralTag() != Chem.ChiralType.CHI_UNSPECIFIED for atom in isomer.GetAtoms()) and \
                        not any(bond.GetStereo() != Chem.BondStereo.STEREONONE for bond in isomer.GetBonds()):
                    continue
                text = Chem.MolToSmiles(isomer)
                written_mol = Chem.MolFromSmiles(text)
                if written_mol is None:
                    continue
                kekule, order = kekule_spelling(written_mol)
                fields = [text, kekule, str(number), cip_labels(written_mol), ",".join(map(str, order))]
                out.write("\t".join(fields) + "\n")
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
