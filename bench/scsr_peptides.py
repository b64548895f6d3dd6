#!/usr/bin/python3
# Writes scsr_peptides.smi, the input of scsr_bench: the 20 amino acids as
# free L residues, then peptides of 10, 100 and 1,000 residues of random
# sequence (fixed seed), each drawn in full by RDKit's Chem.MolFromSequence
# (Debian's python3-rdkit). Lines: SMILES, a tab, "residue X" or
# "peptide N SEQUENCE".
import random
import sys

from rdkit import Chem

LETTERS = "ACDEFGHIKLMNPQRSTVWY"


def smiles(sequence):
    mol = Chem.MolFromSequence(sequence)
    return Chem.MolToSmiles(mol)


def main(path):
    rng = random.Random(20101)
    with open(path, "w") as out:
        for letter in LETTERS:
            out.write("%s\tresidue %s\n" % (smiles(letter), letter))
        for length in (10, 100, 1000):
            sequence = "".join(rng.choice(LETTERS) for _ in range(length))
            out.write("%s\tpeptide %d %s\n" % (smiles(sequence), length, sequence))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "scsr_peptides.smi")
