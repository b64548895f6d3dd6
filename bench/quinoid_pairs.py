#!/usr/bin/env python3
"""Writes fused ring systems with exocyclic C=O, C=S and ring NH, each
written aromatic and Kekule, for bench/spelling_check and
bench/sql_spelling_check.sh: the NCI file has almost none whose written
aromatic bonds the aromaticity model reads otherwise than their Kekule
forms, which is where the two spellings are hardest to bring together.

Each skeleton (benzenoid and other fused carbocycles of two to five rings)
gets, at every pair of distinct ring CH positions, a C=O at the first and,
by MODE, an NH (lactam), a C=O (quinone), a C=S, or an NH and a pyridine N
at a third position (aza-lactam). A structure is kept where RDKit finds a
Kekule form of it. One line per spelling, tab-separated: an id, the
structure with every ring bond aromatic, and a Kekule spelling by RDKit;
with --orders N, N more lines per structure with the Kekule spellings of
random atom orders (RDKit's Kekule form follows the atom order, so a system
with several forms gets several of them). Repeated Kekule spellings are
written once.

  quinoid_pairs.py [--mode lactam|quinone|thione|aza] [--orders N] [OUT_TSV]

Run it with /usr/bin/python3 (it needs python3-rdkit).
"""
import argparse
import itertools
import random
import sys

from rdkit import Chem
from rdkit import RDLogger

RDLogger.DisableLog("rdApp.*")

SKELETONS = [
    "c1ccc2ccccc2c1",
    "c1ccc2cc3ccccc3cc2c1",
    "c1ccc2c(c1)ccc1ccccc12",
    "c1cc2ccc3cccc4ccc(c1)c2c34",
    "c1ccc2c(c1)ccc1c2ccc2ccccc21",
    "c1ccc2c(c1)c1ccccc1c1ccccc21",
    "c1ccc2cc3c(ccc4ccccc43)cc2c1",
    "c1ccc2c(c1)ccc1ccc3ccccc3c12",
    "c1ccc2cc3cc4ccccc4cc3cc2c1",
    "c1ccc2c(c1)-c1ccccc1-2",
    "c1ccc2cccc2cc1",
    "c1cc2cccc3ccc(c1)c23",
]


def with_explicit_hydrogens(smiles):
    mol = Chem.RWMol(Chem.MolFromSmiles(smiles))
    for atom in mol.GetAtoms():
        count = atom.GetTotalNumHs()
        atom.SetNumExplicitHs(count)
        atom.SetNoImplicit(True)
    return mol


def exocyclic(mol, atom, element):
    other = mol.AddAtom(Chem.Atom(element))
    mol.AddBond(atom, other, Chem.BondType.DOUBLE)
    mol.GetAtomWithIdx(atom).SetNumExplicitHs(0)


def variants(skeleton, mode):
    positions = [a.GetIdx() for a in Chem.MolFromSmiles(skeleton).GetAtoms() if a.GetTotalNumHs() == 1]
    for first, second in itertools.permutations(positions, 2):
        thirds = [p for p in positions if p not in (first, second)] if mode == "aza" else [None]
        for third in thirds:
            mol = with_explicit_hydrogens(skeleton)
            exocyclic(mol, first, 8)
            if mode in ("lactam", "aza"):
                mol.GetAtomWithIdx(second).SetAtomicNum(7)
                mol.GetAtomWithIdx(second).SetNumExplicitHs(1)
            else:
                exocyclic(mol, second, 8 if mode == "quinone" else 16)
            if third is not None:
                mol.GetAtomWithIdx(third).SetAtomicNum(7)
                mol.GetAtomWithIdx(third).SetNumExplicitHs(0)
            yield mol


def kekule(mol):
    copy = Chem.Mol(mol)
    Chem.SanitizeMol(copy)
    Chem.Kekulize(copy, clearAromaticFlags=True)
    return copy


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=["lactam", "quinone", "thione", "aza"], default="lactam")
    parser.add_argument("--orders", type=int, default=0)
    parser.add_argument("out", nargs="?")
    args = parser.parse_args()
    out = open(args.out, "w") if args.out else sys.stdout
    shuffle = random.Random(1)
    seen = set()
    number = 0
    for skeleton in SKELETONS:
        for mol in variants(skeleton, args.mode):
            aromatic = Chem.MolToSmiles(mol)
            try:
                form = kekule(mol)
            except Exception:
                continue
            spellings = [Chem.MolToSmiles(form, kekuleSmiles=True)]
            if spellings[0] in seen:
                continue
            seen.add(spellings[0])
            number += 1
            for _ in range(args.orders):
                order = list(range(form.GetNumAtoms()))
                shuffle.shuffle(order)
                again = kekule(Chem.RenumberAtoms(mol, order))
                spellings.append(Chem.MolToSmiles(again, kekuleSmiles=True, canonical=False))
            for text in dict.fromkeys(spellings):
                out.write("%d\t%s\t%s\n" % (number, aromatic, text))
    if out is not sys.stdout:
        out.close()


if __name__ == "__main__":
    main()
