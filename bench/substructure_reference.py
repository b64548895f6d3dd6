#!/usr/bin/env python3
"""Yardstick for substructure_bench: pairs per second of RDKit's
HasSubstructMatch (an independent toolkit, Debian's python3-rdkit) over the
same targets and queries. Targets are parsed once outside the timing; queries
are the benchmark's list, the R-group query written as the SMARTS of its three
expansions and the query molecules as SMARTS with their hydrogens.

  substructure_reference.py [SMILES_FILE] [--bench PATH] [--rounds N]

With --bench (build/bench/substructure_bench) both toolkits run in this one
invocation, in alternating rounds (RDKit, then the benchmark program, N times,
3 by default); per query it prints the median rate of each and their ratio
(ours / RDKit's, above 1 means faster), over all queries the ratio of the
median totals, and the machine's load before and after."""
import os
import statistics
import subprocess
import sys
import time

from rdkit import Chem
from rdkit import RDLogger

from reference_input import read_molecules

RDLogger.DisableLog("rdApp.*")

QUERIES = [
    "c1ccccc1", "c1ccncc1", "c1ccc2ccccc2c1", "C(=O)[OH]", "C(=O)N", "[#7;R]",
    "[Cl,Br,I]", "[$(C=O)O]", "[N+](=O)[O-]", "S(=O)(=O)", "c1ccc2[nH]ccc2c1",
    "[OH]c1ccccc1", "C1CCCCC1", "[CX4][F,Cl,Br,I]", "C=CC(=O)", "*~*~*~*~*~*",
    "[#6]-,:[#7]-,:[#6](=O)", "[U]",
    "[OH]C(=O)c1ccccc1", "[NH2]c1ccccc1", "C[C@H](N)C(=O)O", "c1ccccc1[O,N,Cl]",
]


def rdkit_round(targets, queries):
    """Per query (hits, seconds) under RDKit."""
    figures = []
    for query in queries:
        start = time.perf_counter()
        hits = sum(1 for mol in targets if mol.HasSubstructMatch(query, useChirality=True))
        figures.append((hits, time.perf_counter() - start))
    return figures


def bench_round(bench, path):
    """Per query (hits, pairs per second as the search core runs it) of the
    toolkit's benchmark program, and its target count."""
    output = subprocess.run([bench, path], check=True, capture_output=True, text=True).stdout
    lines = output.splitlines()
    count = int(lines[0].split()[0])
    start = next(i for i, line in enumerate(lines) if line.startswith("query")) + 1
    figures = []
    for line in lines[start:start + len(QUERIES)]:
        fields = line[26:].split()
        figures.append((int(fields[0]), float(fields[1])))
    return count, figures


def load():
    return " ".join(f"{x:.2f}" for x in os.getloadavg())


def compare(path, bench, rounds):
    targets = read_molecules(path)
    queries = [Chem.MolFromSmarts(text) for text in QUERIES]
    print(f"RDKit reads {len(targets)} targets; {rounds} alternating rounds; load before: {load()}")
    ours = [[] for _ in QUERIES]
    theirs = [[] for _ in QUERIES]
    our_totals, their_totals = [], []
    our_hits, their_hits = [0] * len(QUERIES), [0] * len(QUERIES)
    count = 0
    for _ in range(rounds):
        figures = rdkit_round(targets, queries)
        their_totals.append(len(QUERIES) * len(targets) / sum(t for _, t in figures))
        for i, (hits, took) in enumerate(figures):
            theirs[i].append(len(targets) / took)
            their_hits[i] = hits
        count, figures = bench_round(bench, path)
        our_totals.append(len(QUERIES) * count / sum(count / rate for _, rate in figures))
        for i, (hits, rate) in enumerate(figures):
            ours[i].append(rate)
            our_hits[i] = hits
    print(f"{'query':26s} {'hits':>6s} {'rdkit hits':>10s} {'pairs/s':>10s} {'rdkit':>10s} {'ratio':>6s}")
    ratios = []
    for i, text in enumerate(QUERIES):
        a, b = statistics.median(ours[i]), statistics.median(theirs[i])
        ratios.append(a / b)
        print(f"{text:26s} {our_hits[i]:6d} {their_hits[i]:10d} {a:10.0f} {b:10.0f} {a / b:6.2f}")
    a, b = statistics.median(our_totals), statistics.median(their_totals)
    print(f"all queries: {a:.0f} pairs/s, RDKit {b:.0f}: ratio {a / b:.2f}; "
          f"lowest query ratio {min(ratios):.2f}; load after: {load()}")


def main():
    args = sys.argv[1:]
    bench = None
    rounds = 3
    if "--bench" in args:
        i = args.index("--bench")
        bench = args[i + 1]
        del args[i:i + 2]
    if "--rounds" in args:
        i = args.index("--rounds")
        rounds = int(args[i + 1])
        del args[i:i + 2]
    path = args[0] if args else "/usr/share/RDKit/Data/NCI/first_5K.smi"
    if bench is not None:
        compare(path, bench, rounds)
        return
    targets = read_molecules(path)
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
