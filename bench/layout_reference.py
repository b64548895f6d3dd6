#!/usr/bin/python3
"""Drawing faults of the toolkit's 2D layout beside RDKit's, on one SMILES file.

    /usr/bin/python3 bench/layout_reference.py build/bench/molecule_layout_bench FILE.smi [--list]

Runs the layout benchmark's --geometry mode on FILE.smi and lays out every
line with RDKit's rdDepictor.Compute2DCoords, then counts for both, over the
bridged structures and over all lines both toolkits read: structures with
bonds that cross, with atoms closer than 0.3 bond lengths and with bond
lengths outside 0.7-1.3 (the bond length being the drawing's median), the
same definitions as bench/layout_geometry.h. A ring system is bridged when
two of its smallest rings share more than two atoms. Prints the machine load
beside the figures. With --list, also the lines where the toolkit has a
crossing or overlap that RDKit has not.

    /usr/bin/python3 bench/layout_reference.py build/bench/molecule_layout_bench FILE.smi --smart

compares the smart layout mode instead: in three alternating rounds the
benchmark's smart and standard rates (--smart-rate) and RDKit's
rdDepictor.Compute2DCoords rate on FILE.smi, then, on the benchmark's
built-in macrocycles (--macrocycles), the share of drawings without clashes
(no two atoms closer than 0.3 bond lengths, no crossing bonds, every bond
within 0.8-1.2 bond lengths) for RDKit beside the benchmark's own shares
(--smart).
"""

import os
import subprocess
import sys
import time

from rdkit import Chem, RDLogger
from rdkit.Chem import rdDepictor


def segments_cross(a, b, c, d):
    rx, ry = b[0] - a[0], b[1] - a[1]
    sx, sy = d[0] - c[0], d[1] - c[1]
    den = rx * sy - ry * sx
    if abs(den) < 1e-9:
        return False
    qx, qy = c[0] - a[0], c[1] - a[1]
    t = (qx * sy - qy * sx) / den
    u = (qx * ry - qy * rx) / den
    eps = 1e-3
    return eps < t < 1 - eps and eps < u < 1 - eps


def is_bridged(mol):
    rings = [set(r) for r in Chem.GetSSSR(mol)]
    return any(len(rings[i] & rings[j]) > 2 for i in range(len(rings)) for j in range(i + 1, len(rings)))


def faults(mol, low=0.7, high=1.3):
    conf = mol.GetConformer()
    pos = [(conf.GetAtomPosition(i).x, conf.GetAtomPosition(i).y) for i in range(mol.GetNumAtoms())]
    bonds = [(b.GetBeginAtomIdx(), b.GetEndAtomIdx()) for b in mol.GetBonds()]
    if not bonds:
        return 0, 0, 0

    def dist(i, j):
        return ((pos[i][0] - pos[j][0]) ** 2 + (pos[i][1] - pos[j][1]) ** 2) ** 0.5

    lengths = [dist(a, b) for a, b in bonds]
    median = sorted(lengths)[len(lengths) // 2]
    if median < 1e-6:
        median = 1.0
    outliers = sum(1 for x in lengths if x < low * median or x > high * median)
    n = len(pos)
    overlaps = sum(1 for i in range(n) for j in range(i + 1, n) if dist(i, j) < 0.3 * median)
    crossings = 0
    for i in range(len(bonds)):
        a, b = bonds[i]
        for j in range(i + 1, len(bonds)):
            c, d = bonds[j]
            if len({a, b, c, d}) < 4:
                continue
            if segments_cross(pos[a], pos[b], pos[c], pos[d]):
                crossings += 1
    return crossings, overlaps, outliers


def reference(path):
    """line number -> (bridged, crossings, overlaps, outliers) for RDKit."""
    RDLogger.DisableLog("rdApp.*")
    result = {}
    number = 0
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            number += 1
            mol = Chem.MolFromSmiles(line.split()[0])
            if mol is None:
                continue
            rdDepictor.Compute2DCoords(mol)
            result[number] = (is_bridged(mol),) + faults(mol)
    return result


def ours(bench, path):
    out = subprocess.run([bench, "--geometry", path], check=True, capture_output=True, text=True).stdout
    result = {}
    for line in out.splitlines():
        if line.startswith("#"):
            continue
        number, status, bridged, crossings, overlaps, outliers = line.split("\t")
        if status == "ok":
            result[int(number)] = (bridged == "1", int(crossings), int(overlaps), int(outliers))
    return result


def totals(table, lines):
    counts = [0, 0, 0, 0]
    for n in lines:
        _, crossings, overlaps, outliers = table[n]
        counts[0] += crossings > 0
        counts[1] += overlaps > 0
        counts[2] += outliers > 0
        counts[3] += crossings > 0 or overlaps > 0 or outliers > 0
    return counts


def rdkit_rate(path):
    molecules = []
    with open(path) as f:
        for line in f:
            if line.strip():
                mol = Chem.MolFromSmiles(line.split()[0])
                if mol is not None:
                    molecules.append(mol)
    start = time.perf_counter()
    for mol in molecules:
        rdDepictor.Compute2DCoords(mol)
    return len(molecules) / (time.perf_counter() - start)


def smart(bench, path):
    RDLogger.DisableLog("rdApp.*")
    print("load: %s" % os.popen("uptime").read().strip())
    for round_number in range(3):
        ours = subprocess.run([bench, "--smart-rate", path], check=True, capture_output=True, text=True).stdout.strip()
        theirs = rdkit_rate(path)
        print("round %d: %s; RDKit %.0f molecules/s" % (round_number + 1, ours, theirs))
    print("load: %s" % os.popen("uptime").read().strip())
    listing = subprocess.run([bench, "--macrocycles"], check=True, capture_output=True, text=True).stdout
    clean = 0
    count = 0
    for line in listing.splitlines():
        name, text = line.split("\t")
        mol = Chem.MolFromSmiles(text)
        rdDepictor.Compute2DCoords(mol)
        crossings, overlaps, outliers = faults(mol, 0.8, 1.2)
        ok = crossings == 0 and overlaps == 0 and outliers == 0
        clean += ok
        count += 1
        print("%-34s RDKit %s (crossings %d, overlaps %d, bonds off %d)"
              % (name, "clean" if ok else "faults", crossings, overlaps, outliers))
    print("clean macrocycle drawings: RDKit %d of %d" % (clean, count))
    ours = subprocess.run([bench, "--smart", path], check=True, capture_output=True, text=True).stdout
    print(ours.splitlines()[-1])
    return 0


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    bench, path = argv[1], argv[2]
    if "--smart" in argv:
        return smart(bench, path)
    mine = ours(bench, path)
    theirs = reference(path)
    common = sorted(set(mine) & set(theirs))
    disagree = [n for n in common if mine[n][0] != theirs[n][0]]
    bridged = [n for n in common if mine[n][0] and theirs[n][0]]
    print("load: %s" % os.popen("uptime").read().strip())
    print("%s: %d lines read by both (toolkit %d, RDKit %d); bridged %d, bridged by one toolkit only %d"
          % (os.path.basename(path), len(common), len(mine), len(theirs), len(bridged), len(disagree)))
    print("%-9s %-8s %10s %10s %10s %10s" % ("set", "layout", "crossings", "overlaps", "outliers", "any"))
    for title, lines in (("bridged", bridged), ("all", common)):
        for name, table in (("toolkit", mine), ("RDKit", theirs)):
            print("%-9s %-8s %10d %10d %10d %10d" % ((title, name) + tuple(totals(table, lines))))
    if "--list" in argv:
        smiles = {}
        with open(path) as f:
            number = 0
            for line in f:
                if line.strip():
                    number += 1
                    smiles[number] = line.split()[0]
        for n in common:
            m, t = mine[n], theirs[n]
            if (m[1] > 0 and t[1] == 0) or (m[2] > 0 and t[2] == 0):
                print("%d\tbridged=%d\tcrossings %d/%d\toverlaps %d/%d\toutliers %d/%d\t%s"
                      % (n, m[0], m[1], t[1], m[2], t[2], m[3], t[3], smiles[n]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
