#!/usr/bin/env python3
"""Yardstick for tautomer_enumerator_bench: RDKit's rdMolStandardize
TautomerEnumerator (an independent toolkit, Debian's python3-rdkit) over the
same first 1,000 structures of the SMILES file: molecules per second of
Enumerate and tautomers per molecule. Molecules are read outside the timing.

With --against BIN (the benchmark program) both run in alternating rounds
(--rounds, default 3); the script prints per round the benchmark's rule
method rate and its ratio to RDKit's with the machine's load beside it, then
the median ratio and the share of molecules for which both give the same set
of canonical SMILES (a figure, not a target: the rule sets differ), reading
the benchmark's tautomers from the file it writes."""
import argparse
import os
import re
import resource
import subprocess
import tempfile
import time

from rdkit import Chem
from rdkit import RDLogger
from rdkit.Chem.MolStandardize import rdMolStandardize

from reference_input import read_smiles

RDLogger.DisableLog("rdApp.*")

NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"
COUNT = 1000


def enumerate_all(mols):
    enumerator = rdMolStandardize.TautomerEnumerator()
    sets = {}
    total = 0
    start = time.perf_counter()
    for smiles, mol in mols:
        forms = enumerator.Enumerate(mol)
        total += len(forms)
        sets[smiles] = {Chem.MolToSmiles(form) for form in forms}
    took = time.perf_counter() - start
    rate = len(mols) / took
    print(f"RDKit: {len(mols)} molecules, {rate:.0f} molecules/s, {total / len(mols):.2f} tautomers per molecule")
    return rate, sets


def ours(path):
    """Per input SMILES, the benchmark's tautomers as RDKit canonical SMILES;
    None for a molecule that timed out or whose forms RDKit cannot read."""
    out = {}
    with open(path) as handle:
        for line in handle:
            fields = line.split()
            if not fields:
                continue
            if fields[1:] == ["-"]:
                out[fields[0]] = None
                continue
            forms = set()
            for text in fields[1:]:
                mol = Chem.MolFromSmiles(text)
                if mol is None:
                    forms = None
                    break
                forms.add(Chem.MolToSmiles(mol))
            out[fields[0]] = forms
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("structures", nargs="?", default=NCI)
    parser.add_argument("--against")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()

    mols = read_smiles(args.structures, COUNT)
    rounds = args.rounds if args.against else 1
    ratios = []
    with tempfile.TemporaryDirectory() as work:
        dump = os.path.join(work, "tautomers.txt")
        for round_number in range(rounds):
            if args.against:
                output = subprocess.run([args.against, args.structures, dump], capture_output=True, text=True,
                                        check=True).stdout
                rules = float(re.search(r"rules: \d+ molecules, (\d+) molecules/s", output).group(1))
            print(f"-- round {round_number + 1}")
            rate, sets = enumerate_all(mols)
            if args.against:
                with open("/proc/loadavg") as handle:
                    load = " ".join(handle.read().split()[:3])
                ratios.append(rules / rate)
                print(f"rule method: {rules:.0f} molecules/s; ratio (rule method / RDKit): {rules / rate:.2f}; "
                      f"load {load}")
        if args.against:
            ratios.sort()
            print(f"median ratio over {len(ratios)} rounds: {ratios[len(ratios) // 2]:.2f} "
                  f"(from {ratios[0]:.2f} to {ratios[-1]:.2f})")
            mine = ours(dump)
            same = sum(1 for smiles, forms in sets.items() if mine.get(smiles) == forms)
            print(f"same set of tautomers: {same} of {len(sets)} molecules ({100.0 * same / len(sets):.1f}%)")
    print(f"peak memory: {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss} KB")


if __name__ == "__main__":
    main()
