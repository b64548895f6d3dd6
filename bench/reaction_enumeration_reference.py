#!/usr/bin/env python3
"""Yardstick for reaction_enumeration_bench: the same figures from RDKit (an
independent toolkit, Debian's python3-rdkit). The amide coupling runs through
rdChemReactions RunReactants over every acid x amine pair, each product
sanitized and written as canonical SMILES for the duplicate test; the nitro
rule runs over every structure of the SMILES file. Molecules are read outside
the timing. Arguments as the benchmark's: acid file, amine file ("-" for the
built-in lists), structure file.

With --against BIN (the benchmark program) both run in alternating rounds
(--rounds, default 3) and the script prints the ratios of the benchmark's
rates to RDKit's with the machine's load beside them."""
import argparse
import re
import resource
import subprocess
import time

from rdkit import Chem
from rdkit import RDLogger
from rdkit.Chem import rdChemReactions

RDLogger.DisableLog("rdApp.*")

COUPLING = "[C:1](=[O:2])[OX2H1].[N;H2:3]>>[C:1](=[O:2])[N:3]"
NITRO = "[N+:1](=[O:2])[O-:3]>>[N:1](=[O:2])=[O:3]"
NCI = "/usr/share/RDKit/Data/NCI/first_5K.smi"
ACIDS = ["CC(=O)O", "OC(=O)c1ccccc1", "CCC(=O)O", "OC(=O)CCl"]
AMINES = ["CN", "CCN", "NCc1ccccc1", "Nc1ccccc1"]
BUILT_IN = 100


def smiles_list(path, built_in):
    if path and path != "-":
        with open(path) as handle:
            return [line.split()[0] for line in handle if line.split()]
    return [built_in[i % len(built_in)] for i in range(BUILT_IN)]


def molecules(smiles):
    out = []
    for text in smiles:
        mol = Chem.MolFromSmiles(text)
        if mol is not None:
            out.append(mol)
    return out


def enumerate_products(acids, amines):
    rxn = rdChemReactions.ReactionFromSmarts(COUPLING)
    seen = {}
    built = 0
    start = time.perf_counter()
    for acid in acids:
        for amine in amines:
            for products in rxn.RunReactants((acid, amine)):
                product = products[0]
                try:
                    Chem.SanitizeMol(product)
                except Exception:
                    continue
                built += 1
                smiles = Chem.MolToSmiles(product)
                seen[smiles] = seen.get(smiles, 0) + 1
    took = time.perf_counter() - start
    print(f"enumeration: {len(acids)} acids x {len(amines)} amines, {built} products built, "
          f"{len(seen)} distinct, {built - len(seen)} duplicates")
    print(f"enumeration: {took:.3f} s, {built / took:.0f} products/s")
    return built / took


def transform(structures):
    rxn = rdChemReactions.ReactionFromSmarts(NITRO)
    changed = 0
    start = time.perf_counter()
    for mol in structures:
        # Applied until it no longer matches, one site per pass, as the
        # transformation does. The pentavalent nitrogen it makes does not
        # sanitize in RDKit: products are only given their valences and rings.
        current = mol
        applied = False
        for _ in range(100):
            products = rxn.RunReactants((current,))
            if not products:
                break
            current = products[0][0]
            current.UpdatePropertyCache(strict=False)
            Chem.FastFindRings(current)
            applied = True
        changed += applied
    took = time.perf_counter() - start
    print(f"transformation: {len(structures)} structures, {changed} transformed")
    print(f"transformation: {took:.3f} s, {len(structures) / took:.0f} transformations/s")
    return len(structures) / took


def rates_of(output):
    products = float(re.search(r"enumeration: [\d.]+ s, (\d+) products/s", output).group(1))
    transforms = float(re.search(r"transformation: [\d.]+ s, (\d+) transformations/s", output).group(1))
    return products, transforms


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("acids", nargs="?", default="-")
    parser.add_argument("amines", nargs="?", default="-")
    parser.add_argument("structures", nargs="?", default=NCI)
    parser.add_argument("--against")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()

    acids = molecules(smiles_list(args.acids, ACIDS))
    amines = molecules(smiles_list(args.amines, AMINES))
    structures = molecules(smiles_list(args.structures, []))

    rounds = args.rounds if args.against else 1
    for round_number in range(rounds):
        if args.against:
            output = subprocess.run([args.against, args.acids, args.amines, args.structures],
                                    capture_output=True, text=True, check=True).stdout
            ours = rates_of(output)
        print(f"-- RDKit, round {round_number + 1}")
        theirs = (enumerate_products(acids, amines), transform(structures))
        if args.against:
            with open("/proc/loadavg") as handle:
                load = " ".join(handle.read().split()[:3])
            print(f"ratios (benchmark / RDKit): products {ours[0] / theirs[0]:.2f}, "
                  f"transformations {ours[1] / theirs[1]:.2f}; load {load}")
    print(f"peak memory: {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss} KB")


if __name__ == "__main__":
    main()
