#!/usr/bin/env python3
"""Yardstick for substructure_bench: pairs per second of RDKit's
HasSubstructMatch (an independent toolkit, Debian's python3-rdkit) over the
same targets and queries. Targets are parsed once outside the timing; queries
are the benchmark's list, the R-group query written as the SMARTS of its three
expansions and the query molecules as SMARTS with their hydrogens."""
import sys
import time

from rdkit import Chem
from rdkit import RDLogger

RDLogger.DisableLog("rdApp.*")

QUERIES = [
    "c1ccccc1", "c1ccncc1", "c1ccc2ccccc2c1", "C(=O)[OH]", "C(=O)N", "[#7;R]",
    "[Cl,Br,I]", "[$(C=O)O]", "[N+](=O)[O-]", "S(=O)(=O)", "c1ccc2[nH]ccc2c1",
    "[OH]c1ccccc1", "C1CCCCC1", "[CX4][F,Cl,Br,I]", "C=CC(=O)", "*~*~*~*~*~*",
    "[#6]-,:[#7]-,:[#6](=O)", "[U]",
    "[OH]C(=O)c1ccccc1", "[NH2]c1ccccc1", "C[C@H](N)C(=O)O", "c1ccccc1[O,N,Cl]",
]


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/RDKit/Data/NCI/first_5K.smi"
    targets = []
    with open(path) as handle:
        for line in handle:
            fields = line.split()
            if not fields:
                continue
            mol = Chem.MolFromSmiles(fields[0])
            if mol is not None:
                targets.append(mol)
    print(f"{len(targets)} targets, {len(QUERIES)} queries")
    total = 0.0
    pairs = 0
    for text in QUERIES:
        query = Chem.MolFromSmarts(text)
        start = time.perf_counter()
        hits = sum(1 for mol in targets if mol.HasSubstructMatch(query, useChirality=True))
        took = time.perf_counter() - start
        total += took
        pairs += len(targets)
        print(f"{text:26s} {hits:6d} {len(targets) / took:12.0f}")
    print(f"total: {pairs} pairs, {pairs / total:.0f} pairs/s")


if __name__ == "__main__":
    main()
