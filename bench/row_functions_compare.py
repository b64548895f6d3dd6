#!/usr/bin/env python3
"""Sets two builds of bench/row_functions_bench side by side: each round runs
every call once with each build (each row three times, the bench's
default), the two builds alternating and taking turns at going first, and
the medians of the processor time per row are printed per call and row
class with their ratio new/old, between the machine's load before and
after.

  row_functions_compare.py OLD_BENCH NEW_BENCH SMILES_FILE [ROUNDS [CALL...]]

OLD_BENCH and NEW_BENCH are row_functions_bench built in the two trees;
ROUNDS defaults to 5, the calls to all of them.
"""
import os
import statistics
import subprocess
import sys

CALLS = ["arom", "sub", "smarts", "exact", "sim", "cansmiles", "fingerprint"]


def run(bench, path, call):
    """{(call, class): microseconds per row} of one run, classes with rows."""
    out = subprocess.run([bench, path, call], check=True, capture_output=True, text=True).stdout
    figures = {}
    for line in out.splitlines():
        name, row_class, rows, us = line.split()
        if int(rows) > 0:
            figures[(name, row_class)] = float(us)
    return figures


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    old, new, path = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    calls = sys.argv[5:] or CALLS
    print("load before: %.2f %.2f %.2f" % os.getloadavg())
    times = {"old": {}, "new": {}}
    for r in range(rounds):
        for call in calls:
            order = [("old", old), ("new", new)]
            if r % 2:
                order.reverse()
            for label, bench in order:
                for key, us in run(bench, path, call).items():
                    times[label].setdefault(key, []).append(us)
    print("%-12s %-6s %10s %10s %7s" % ("call", "rows", "old us", "new us", "new/old"))
    for key in sorted(times["old"], key=lambda k: (calls.index(k[0]), k[1])):
        o = statistics.median(times["old"][key])
        n = statistics.median(times["new"][key])
        print("%-12s %-6s %10.2f %10.2f %7.3f" % (key[0], key[1], o, n, n / o))
    print("load after: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
