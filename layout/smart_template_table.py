#!/usr/bin/env python3
"""Writes smart_template_table.cpp, the drawn ring skeletons of the smart
layout graph, from the molfiles in layout/smart_templates/.

Run by hand from the repository root after changing a drawing:

    python3 layout/smart_template_table.py > layout/smart_template_table.cpp

With --check FILE it compares its output with FILE instead and fails on any
difference (the test command runs it that way).

Each molfile is a V2000 record whose first line is the template's name; the
table keeps the files' texts as they stand, in the order below, which is the
order the pattern finder tries them in. Before writing, every file is checked
against its row: the name, the atom count per element, the bond count per
bond type (1 single, 2 double, 8 any), a biconnected skeleton, coordinates
without z except where the row allows them, and the "group" data item of the
crown ethers.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "smart_templates")

# (line 1, {element: count}, {bond type: count}, z allowed, crown ether)
TEMPLATES = [
    ("1293.mol", {"C": 7}, {1: 7, 2: 1}, False, False),
    ("adamantane.mol", {"C": 10}, {1: 12}, False, False),
    ("aw00196.mol", {"C": 7}, {1: 8}, False, False),
    ("btb12419.mol", {"C": 12}, {1: 17}, False, False),
    ("cd00846.mol", {"C": 10}, {1: 12}, False, False),
    ("complexring1.mol", {"C": 49}, {1: 56}, False, False),
    ("complexring2.mol", {"C": 56}, {1: 64}, False, False),
    ("complexring3.mol", {"C": 42}, {1: 48}, False, False),
    ("complexring4.mol", {"C": 80}, {1: 104}, False, False),
    ("complexring5.mol", {"C": 70}, {1: 91}, False, False),
    ("complexring6.mol", {"C": 100}, {1: 130}, False, False),
    ("complexring7.mol", {"C": 50}, {1: 65}, False, False),
    ("cube.mol", {"C": 8}, {8: 12}, False, False),
    ("highvalence.mol", {"C": 7}, {1: 11}, False, False),
    ("krabe.mol", {"C": 9}, {1: 10}, False, False),
    ("krabe2.mol", {"C": 8}, {1: 9}, False, False),
    ("s13133.mol", {"C": 14}, {1: 16, 2: 1}, False, False),
    ("sphere.mol", {"C": 60}, {8: 90}, False, False),
    ("sphere2.mol", {"C": 80}, {1: 210}, True, False),
    ("sphere_mod1.mol", {"C": 68}, {8: 100}, False, False),
    ("superstar.mol", {"C": 70}, {8: 105}, False, False),
    ("12-Crown-4", {"C": 8, "O": 4}, {1: 12}, False, True),
    ("13-Crown-4", {"C": 9, "O": 4}, {1: 13}, False, True),
    ("14-Crown-4", {"C": 10, "O": 4}, {1: 14}, False, True),
    ("15-Crown-5", {"C": 10, "O": 5}, {1: 15}, False, True),
    ("16-Crown-5", {"C": 11, "O": 5}, {1: 16}, False, True),
    ("17-Crown-5", {"C": 12, "O": 5}, {1: 17}, False, True),
    ("18-Crown-6", {"C": 12, "O": 6}, {1: 18}, False, True),
    ("20-Crown-6", {"C": 14, "O": 6}, {1: 20}, False, True),
    ("21-Crown-7", {"C": 14, "O": 7}, {1: 21}, False, True),
    ("24-Crown-8", {"C": 16, "O": 8}, {1: 24}, False, True),
    ("27-Crown-9", {"C": 18, "O": 9}, {1: 27}, False, True),
    ("30-Crown-10", {"C": 20, "O": 10}, {1: 30}, False, True),
    ("big_ring_correct.mol", {"C": 20}, {1: 12, 2: 8}, False, False),
]


def file_name(name):
    return name if name.endswith(".mol") else name + ".mol"


def histogram(values):
    counts = {}
    for v in values:
        counts[v] = counts.get(v, 0) + 1
    return counts


def is_biconnected(n, edges):
    """Connected, and still connected without any one atom."""
    def connected(removed):
        adj = [[] for _ in range(n)]
        for a, b in edges:
            if removed not in (a, b):
                adj[a].append(b)
                adj[b].append(a)
        start = 0 if removed != 0 else 1
        seen = {start}
        stack = [start]
        while stack:
            v = stack.pop()
            for w in adj[v]:
                if w not in seen:
                    seen.add(w)
                    stack.append(w)
        return len(seen) == n - (0 if removed < 0 else 1)
    return connected(-1) and all(connected(v) for v in range(n))


def read_template(row):
    name, elements, bond_types, z_allowed, crown = row
    path = os.path.join(FOLDER, file_name(name))
    with open(path) as f:
        text = f.read()
    lines = text.split("\n")

    def fail(message):
        raise SystemExit("%s: %s" % (path, message))

    if lines[0] != name:
        fail("line 1 is %r, not %r" % (lines[0], name))
    counts = lines[3]
    if not counts.endswith("999 V2000"):
        fail("the counts line does not end with 999 V2000")
    n_atoms, n_bonds = int(counts[0:3]), int(counts[3:6])
    atoms = lines[4:4 + n_atoms]
    bonds = lines[4 + n_atoms:4 + n_atoms + n_bonds]
    if lines[4 + n_atoms + n_bonds] != "M  END":
        fail("M  END does not follow the bond block")
    tail = lines[5 + n_atoms + n_bonds:]
    if crown and tail[:3] != ["> <group>", "Crown Ethers", ""]:
        fail("the group item of a crown ether is missing")
    if not crown and any(line for line in tail):
        fail("text after M  END")

    found = histogram(line[31:34].strip() for line in atoms)
    if found != elements:
        fail("atoms %s, not %s" % (found, elements))
    if not z_allowed and any(float(line[20:30]) != 0.0 for line in atoms):
        fail("z coordinates in a 2D template")
    edges = [(int(line[0:3]) - 1, int(line[3:6]) - 1) for line in bonds]
    found = histogram(int(line[6:9]) for line in bonds)
    if found != bond_types:
        fail("bond types %s, not %s" % (found, bond_types))
    if not is_biconnected(n_atoms, edges):
        fail("the skeleton is not biconnected")
    return text


def c_string(text):
    out = []
    for line in text.split("\n")[:-1]:
        escaped = line.replace("\\", "\\\\").replace('"', '\\"')
        out.append('    "%s\\n"' % escaped)
    return "\n".join(out)


def write_table(texts):
    parts = [
        "// Generated by layout/smart_template_table.py from layout/smart_templates/;\n"
        "// do not edit by hand. The drawn ring skeletons of the smart layout graph,\n"
        "// one molfile text each, in the order they are tried.\n"
        '#include "layout/smart_template_table.h"\n'
        "\n"
        "namespace tarvic\n"
        "{\n"
        "\n"
        "const char* const layout_templates[] = {\n"
    ]
    for (name, *_), text in zip(TEMPLATES, texts):
        parts.append("    // %s\n%s,\n" % (file_name(name), c_string(text)))
    parts.append("};\n"
                 "\n"
                 "const int LAYOUT_TEMPLATE_COUNT = sizeof(layout_templates) / sizeof(layout_templates[0]);\n"
                 "\n"
                 "} // namespace tarvic\n")
    return "".join(parts)


def main(argv):
    texts = [read_template(row) for row in TEMPLATES]
    text = write_table(texts)
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2]) as f:
            if f.read() != text:
                sys.stderr.write("%s differs from the generator's output\n" % argv[2])
                return 1
        return 0
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
