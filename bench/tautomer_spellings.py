#!/usr/bin/env python3
"""Writes the spellings bench/tautomer_spelling_check asks each other, as
RDKit spells them: per structure its aromatic SMILES, its Kekule SMILES,
and SPELLINGS more pairs of both from random atom orders (a structure with
several Kekule forms gets several of them, as the Kekule form RDKit picks
follows the atom order). One line per case, tab-separated:

  id  expected  name  spellings of A  spellings of B

with the spellings of one structure separated by blanks. From a SMILES file
(the first word of each line, the default the NCI set of Debian's
rdkit-data) each structure with aromatic rings is one case, A and B alike,
expected 1; with --tautomers N, each of up to N other tautomers that RDKit's
TautomerEnumerator gives for a structure (aromatic or not) is a case
instead, A the structure and B the tautomer, expected 1 (RDKit's rules are
not the search's: a figure, not a verdict). From a file of tautomer pairs
(--pairs; lines "A B expected name", as bench/tautomer_pairs.smi) each line
is a case, A and B its two structures.

  tautomer_spellings.py [--pairs | --tautomers N] [--spellings N] [FILE [OUT_TSV]]

Run it with /usr/bin/python3 (it needs python3-rdkit).
"""
import argparse
import os
import random
import sys

from rdkit import Chem
from rdkit import RDLogger
from rdkit.Chem.MolStandardize import rdMolStandardize

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from reference_input import read_smiles  # noqa: E402

RDLogger.DisableLog("rdApp.*")

NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"


def kekule_text(mol, canonical=True):
    """The molecule's Kekule SMILES, from the form RDKit picks for its atom
    order."""
    kekule = Chem.Mol(mol)
    Chem.Kekulize(kekule, clearAromaticFlags=True)
    return Chem.MolToSmiles(kekule, kekuleSmiles=True, canonical=canonical)


def spellings(mol, extra, rng):
    """Aromatic and Kekule SMILES of the molecule, then extra pairs of both
    from shuffled atom orders, each text once."""
    texts = [Chem.MolToSmiles(mol), kekule_text(mol)]
    for _ in range(extra):
        order = list(range(mol.GetNumAtoms()))
        rng.shuffle(order)
        shuffled = Chem.RenumberAtoms(mol, order)
        texts.append(Chem.MolToSmiles(shuffled, canonical=False))
        texts.append(kekule_text(shuffled, canonical=False))
    unique = []
    for text in texts:
        if text not in unique:
            unique.append(text)
    return " ".join(unique)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pairs", action="store_true", help="the input holds tautomer pairs")
    parser.add_argument("--tautomers", type=int, default=0, help="other tautomers per structure")
    parser.add_argument("--spellings", type=int, default=2, help="random pairs of spellings per structure")
    parser.add_argument("input", nargs="?", default=NCI)
    parser.add_argument("output", nargs="?")
    args = parser.parse_args()
    rng = random.Random(1)
    out = open(args.output, "w") if args.output else sys.stdout
    if args.pairs:
        with open(args.input) as handle:
            for number, line in enumerate(handle, 1):
                fields = line.split(None, 3)
                if len(fields) < 3:
                    continue
                a, b = Chem.MolFromSmiles(fields[0]), Chem.MolFromSmiles(fields[1])
                if a is None or b is None:
                    sys.stderr.write("line %d: RDKit does not read it\n" % number)
                    continue
                name = fields[3].strip() if len(fields) > 3 else ""
                out.write("%d\t%s\t%s\t%s\t%s\n" % (number, fields[2], name, spellings(a, args.spellings, rng),
                                                    spellings(b, args.spellings, rng)))
    elif args.tautomers > 0:
        enumerator = rdMolStandardize.TautomerEnumerator()
        for number, (text, mol) in enumerate(read_smiles(args.input), 1):
            own = Chem.MolToSmiles(mol)
            try:
                others = sorted(t for t in (Chem.MolToSmiles(m) for m in enumerator.Enumerate(mol)) if t != own)
            except Exception:  # noqa: BLE001 - RDKit's own refusals
                continue
            for k, other in enumerate(others[: args.tautomers]):
                tautomer = Chem.MolFromSmiles(other)
                if tautomer is None:
                    continue
                out.write("%d.%d\t1\t%s\t%s\t%s\n" % (number, k + 1, text, spellings(mol, args.spellings, rng),
                                                     spellings(tautomer, args.spellings, rng)))
    else:
        for number, (text, mol) in enumerate(read_smiles(args.input), 1):
            if not any(atom.GetIsAromatic() for atom in mol.GetAtoms()):
                continue
            texts = spellings(mol, args.spellings, rng)
            out.write("%d\t1\t%s\t%s\t%s\n" % (number, text, texts, texts))
    if out is not sys.stdout:
        out.close()


if __name__ == "__main__":
    main()
