#!/usr/bin/env python3
"""Writes layout_pattern_table.cpp, the compiled ring-system drawings of the
standard layout graph.

Run by hand from the repository root after changing a drawing:

    python3 layout/layout_pattern_table.py > layout/layout_pattern_table.cpp

With --check FILE it compares its output with FILE instead and fails on any
difference (the test command runs it that way). Every choice below is fixed
(the random searches use fixed seeds), so the output is the same byte for
byte on every run.

Each pattern is a biconnected graph with a fixed atom, bond and outline count,
degree sequence and bond conditions; its drawing is in units of about one bond
length, and its outline traces the outer contour of the drawing in order,
crossing points included. The table is sorted at run time by descending key
(Morgan code sum, atoms + bonds, atoms, bonds); the graphs are chosen so that
the sort leaves the order checked at the end of this script.
"""

import math
import random
import sys

# ---------------------------------------------------------------------------
# Graph helpers


def morgan_sum(n, edges):
    """Sum of the Morgan codes: degrees, then 7 rounds of 3 * own + neighbours."""
    adj = [[] for _ in range(n)]
    for a, b, _ in edges:
        adj[a].append(b)
        adj[b].append(a)
    codes = [len(x) for x in adj]
    for _ in range(7):
        codes = [3 * codes[v] + sum(codes[u] for u in adj[v]) for v in range(n)]
    return sum(codes)


def degrees(n, edges):
    deg = [0] * n
    for a, b, _ in edges:
        deg[a] += 1
        deg[b] += 1
    return deg


def is_biconnected(n, edges):
    adj = [[] for _ in range(n)]
    for a, b, _ in edges:
        adj[a].append(b)
        adj[b].append(a)
    disc = [-1] * n
    low = [0] * n
    counter = [0]
    articulation = [False]

    # Iterative depth-first search with low points.
    stack = [(0, -1, 0)]
    disc[0] = low[0] = 0
    root_children = 0
    while stack:
        v, parent, i = stack[-1]
        if i < len(adj[v]):
            stack[-1] = (v, parent, i + 1)
            w = adj[v][i]
            if disc[w] < 0:
                counter[0] += 1
                disc[w] = low[w] = counter[0]
                if v == 0:
                    root_children += 1
                stack.append((w, v, 0))
            elif w != parent:
                low[v] = min(low[v], disc[w])
        else:
            stack.pop()
            if parent >= 0:
                low[parent] = min(low[parent], low[v])
                if parent != 0 and low[v] >= disc[parent]:
                    articulation[0] = True
    if any(d < 0 for d in disc):
        return False
    return not articulation[0] and root_children <= 1


# ---------------------------------------------------------------------------
# Plane geometry


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def dist(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def cross(a, b):
    return a[0] * b[1] - a[1] * b[0]


def tilt2(v):
    angle = math.atan2(v[1], v[0])
    return angle + 2 * math.pi if angle < 0 else angle


def segment_crossing(a, b, c, d):
    """The crossing point of ab and cd strictly inside both, or None."""
    r = sub(b, a)
    s = sub(d, c)
    den = cross(r, s)
    if abs(den) < 1e-9:
        return None
    t = cross(sub(c, a), s) / den
    u = cross(sub(c, a), r) / den
    eps = 1e-6
    if eps < t < 1 - eps and eps < u < 1 - eps:
        return (a[0] + t * r[0], a[1] + t * r[1])
    return None


def trace_outline(pos, edges):
    """The outer contour from the lowest atom: at every point the walk turns
    farthest counter-clockwise from the way back, and onto every edge that
    crosses the one it follows."""
    n = len(pos)
    adj = [[] for _ in range(n)]
    for k, (a, b, _) in enumerate(edges):
        adj[a].append((b, k))
        adj[b].append((a, k))

    def turn(reference, v):
        angle = tilt2(v) - reference
        if angle < 0:
            angle += 2 * math.pi
        if abs(angle) < 1e-9:
            angle = 0.0
        return angle

    start = min(range(n), key=lambda v: (pos[v][1], v))
    points = []
    current, arrival = start, -1
    for _ in range(10000):
        if current == start and points:
            return points
        reference = 0.0
        if current != start:
            a, b, _ = edges[arrival]
            other = a if b == current else b
            reference = tilt2(sub(pos[other], pos[current]))
        points.append(pos[current])
        best, target, followed = 0.0, -1, -1
        for w, k in adj[current]:
            angle = turn(reference, sub(pos[w], pos[current]))
            if angle > best:
                best, target, followed = angle, w, k
        origin, entered = pos[current], arrival
        while True:
            nearest, hit, where = None, -1, None
            for k, (a, b, _) in enumerate(edges):
                if k in (followed, entered):
                    continue
                p = segment_crossing(origin, pos[target], pos[a], pos[b])
                if p is None:
                    continue
                d = dist(origin, p)
                if d > 1e-4 and (nearest is None or d < nearest):
                    nearest, hit, where = d, k, p
            if hit < 0:
                break
            points.append(where)
            a, b, _ = edges[hit]
            reference_here = tilt2(sub(origin, where))
            target = a if turn(reference_here, sub(pos[a], where)) > turn(reference_here, sub(pos[b], where)) else b
            entered, followed, origin = followed, hit, where
        arrival, current = followed, target
    raise RuntimeError("outline does not close")


def polygon_is_simple(poly):
    m = len(poly)
    for i in range(m):
        for j in range(i + 1, m):
            if j == i + 1 or (i == 0 and j == m - 1):
                continue
            if segment_crossing(poly[i], poly[(i + 1) % m], poly[j], poly[(j + 1) % m]) is not None:
                return False
    return True


def on_or_inside(poly, p):
    m = len(poly)
    for i in range(m):
        a, b = poly[i], poly[(i + 1) % m]
        ab = sub(b, a)
        length = math.hypot(*ab)
        if length > 0 and abs(cross(ab, sub(p, a))) / length < 1e-4 and -1e-4 <= ((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1]) / length <= length + 1e-4:
            return True
    inside = False
    for i in range(m):
        a, b = poly[i], poly[(i + 1) % m]
        if (a[1] > p[1]) != (b[1] > p[1]):
            x = a[0] + (p[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1])
            if x > p[0]:
                inside = not inside
    return inside


def rounded(points):
    return [(round(x, 6) + 0.0, round(y, 6) + 0.0) for x, y in points]


# ---------------------------------------------------------------------------
# Drawings


def regular_polygon(count, radius, phase=0.0, centre=(0.0, 0.0)):
    return [(centre[0] + radius * math.cos(phase + 2 * math.pi * i / count),
             centre[1] + radius * math.sin(phase + 2 * math.pi * i / count)) for i in range(count)]


def side_radius(count, side):
    return side / (2 * math.sin(math.pi / count))


def tutte(n, edges, outer, outer_pos):
    """Every atom off the outer ring at the mean of its neighbours (a planar
    drawing for a planar graph whose outer ring is a face)."""
    adj = [[] for _ in range(n)]
    for a, b, _ in edges:
        adj[a].append(b)
        adj[b].append(a)
    pos = [(0.0, 0.0)] * n
    fixed = [False] * n
    for v, p in zip(outer, outer_pos):
        pos[v] = p
        fixed[v] = True
    for _ in range(20000):
        worst = 0.0
        for v in range(n):
            if fixed[v]:
                continue
            x = sum(pos[u][0] for u in adj[v]) / len(adj[v])
            y = sum(pos[u][1] for u in adj[v]) / len(adj[v])
            worst = max(worst, abs(x - pos[v][0]) + abs(y - pos[v][1]))
            pos[v] = (x, y)
        if worst < 1e-12:
            break
    return pos


class Pattern:
    def __init__(self, name):
        self.name = name
        self.n = 0
        self.pos = []
        self.edges = []  # (begin, end, condition)
        self.outline = []

    def add_atoms(self, count):
        first = self.n
        self.n += count
        self.pos += [(0.0, 0.0)] * count
        return list(range(first, first + count))

    def bond(self, a, b, condition=1):
        assert a != b
        for x, y, _ in self.edges:
            assert {x, y} != {a, b}, (self.name, a, b)
        self.edges.append((a, b, condition))

    def ring(self, atoms, condition=1):
        for i in range(len(atoms)):
            self.bond(atoms[i], atoms[(i + 1) % len(atoms)], condition)

    def path(self, atoms, condition=1):
        for i in range(len(atoms) - 1):
            self.bond(atoms[i], atoms[i + 1], condition)

    def finish(self):
        self.pos = rounded(self.pos)
        self.outline = rounded(trace_outline(self.pos, self.edges))


def pattern_1293():
    """A bicyclo[3.1.1] system drawn flat: the six-ring through the
    three-atom bridge and the one-atom bridge 1 as a regular hexagon, the
    other one-atom bridge (2) at its centre, one bond length from every
    hexagon atom. The search puts whichever one-atom bridge carries fewer
    substituents at the centre."""
    p = Pattern("1293.mol")
    p.add_atoms(7)
    for a, b, c in [(0, 1, 1), (0, 2, 1), (0, 3, 1), (4, 1, 1), (3, 5, 2), (4, 6, 1), (4, 2, 1), (5, 6, 1)]:
        p.bond(a, b, c)
    hexagon = [0, 3, 5, 6, 4, 1]
    for v, q in zip(hexagon, regular_polygon(6, 1.0, -math.pi / 2)):
        p.pos[v] = q
    p.pos[2] = (0.0, 0.0)
    p.finish()
    return p


def pattern_norbornane(name):
    """A bicyclo[2.2.1] system drawn flat: the five-ring of the bridgeheads
    0 and 3, the two-atom bridge 1-2 and the one-atom bridge 4 outside, the
    other two-atom bridge 5-6 inside it. Relaxed once (not here) towards
    unit bonds with the non-bonded atoms kept apart; bonds 0.80 to 1.20 long,
    no two atoms closer than 0.56. The search puts the two-atom bridge with
    fewer substituents inside."""
    p = Pattern(name)
    p.add_atoms(7)
    p.pos = [(-0.9489, -0.3759), (-0.5578, 0.7595), (0.5578, 0.7595), (0.9489, -0.3759), (0.0, -0.8947),
             (-0.4138, 0.2138), (0.4138, 0.2138)]
    p.path([0, 1, 2, 3])
    p.bond(0, 4)
    p.bond(4, 3)
    p.path([0, 5, 6, 3])
    p.finish()
    return p


def one_atom_bridge_inside(name, ring_length):
    """A bicyclo[n.1.1] system drawn flat: the ring through the long bridge
    and the one-atom bridge (the last ring atom) as a regular polygon of unit
    sides, the other one-atom bridge inside, one bond length from both
    bridgeheads (ring atoms 0 and ring_length - 2)."""
    p = Pattern(name)
    ring = p.add_atoms(ring_length)
    p.pos[:ring_length] = regular_polygon(ring_length, side_radius(ring_length, 1.0), -math.pi / 2)
    p.ring(ring)
    inner = p.add_atoms(1)[0]
    atom_inside_chord(p, ring[0], ring[-2], inner)
    p.bond(ring[0], inner)
    p.bond(inner, ring[-2])
    p.finish()
    return p


def subdivided(p, base_atoms, base_edges, counts, positions_of_path):
    """Adds the base graph's edges, each with counts[i] atoms on it."""
    for (x, y), k in zip(base_edges, counts):
        inner = p.add_atoms(k)
        positions_of_path(x, y, inner)
        p.path([x] + inner + [y])


def planar_by_outer_face(name, n, edges, outer, side):
    p = Pattern(name)
    p.add_atoms(n)
    for a, b in edges:
        p.bond(a, b)
    radius = side_radius(len(outer), side)
    p.pos = tutte(n, p.edges, outer, regular_polygon(len(outer), radius, -math.pi / 2))
    p.finish()
    return p


def theta_subdivision_edges(base_edges, counts, base_count):
    """Edges of a base multigraph with counts[i] new atoms on base edge i."""
    edges = []
    n = base_count
    paths = []
    for (x, y), k in zip(base_edges, counts):
        chain = [x] + list(range(n, n + k)) + [y]
        n += k
        paths.append(chain)
        for i in range(len(chain) - 1):
            edges.append((chain[i], chain[i + 1]))
    return n, edges, paths


def atom_inside_chord(p, a, b, inner):
    """Places inner one bond length from the ring atoms a and b, on the side
    of their chord towards the origin (the ring's centre)."""
    pa, pb = p.pos[a], p.pos[b]
    middle = ((pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2)
    half = dist(pa, pb) / 2
    length = math.hypot(*middle)
    depth = math.sqrt(1.0 - half * half)
    p.pos[inner] = (middle[0] - middle[0] / length * depth, middle[1] - middle[1] / length * depth)


def pattern_big_semicube():
    # A four-cycle 0-1-2-3 with its sides 0-1 and 2-3 doubled, every side
    # carrying one atom: two four-rings joined by two one-atom links. Drawn
    # flat: the eight-ring through the links as a regular octagon, the second
    # atom of each four-ring inside it.
    base = [(0, 1), (0, 1), (2, 3), (2, 3), (1, 2), (3, 0)]
    n, edges, paths = theta_subdivision_edges(base, [1, 1, 1, 1, 1, 1], 4)
    p = Pattern("big_semicube.mol")
    p.add_atoms(n)
    for a, b in edges:
        p.bond(a, b)
    outer = [0, paths[0][1], 1, paths[4][1], 2, paths[2][1], 3, paths[5][1]]
    for v, q in zip(outer, regular_polygon(8, side_radius(8, 1.0), -math.pi / 2)):
        p.pos[v] = q
    atom_inside_chord(p, 0, 1, paths[1][1])
    atom_inside_chord(p, 2, 3, paths[3][1])
    p.finish()
    return p


def pattern_cd00846():
    # Adamantane: K4 with one atom on every side. Drawn flat: the six-ring of
    # the bridgeheads 1, 2, 3 as a regular hexagon, bridgehead 0 at its
    # centre, each atom between 0 and an outer bridgehead set off the spoke
    # so that the spoke is seen bent. Outer bonds 1.25, inner 0.72 long.
    base = [(0, 1), (0, 2), (0, 3), (1, 2), (1, 3), (2, 3)]
    n, edges, paths = theta_subdivision_edges(base, [1, 1, 1, 1, 1, 1], 4)
    p = Pattern("cd00846.mol")
    p.add_atoms(n)
    for a, b in edges:
        p.bond(a, b)
    radius = 1.25
    hexagon = [1, paths[3][1], 2, paths[5][1], 3, paths[4][1]]
    for v, q in zip(hexagon, regular_polygon(6, radius, math.pi / 2)):
        p.pos[v] = q
    p.pos[0] = (0.0, 0.0)
    for k in range(3):
        x, y = p.pos[1 + k]
        # Half way out, and 0.35 aside, counter-clockwise.
        p.pos[paths[k][1]] = (x / 2 - y / radius * 0.35, y / 2 + x / radius * 0.35)
    p.finish()
    return p


def pattern_btb12419():
    # A ten-ring with two chords cutting off its atoms 0 and 5, and a central
    # edge X-Y whose ends hold the top and bottom of the ring.
    edges = [(i, (i + 1) % 10) for i in range(10)]
    edges += [(1, 9), (4, 6), (10, 11), (10, 2), (10, 3), (11, 7), (11, 8)]
    p = Pattern("btb12419.mol")
    p.add_atoms(12)
    for a, b in edges:
        p.bond(a, b)
    radius = side_radius(10, 1.0)
    p.pos[:10] = regular_polygon(10, radius, 0.0)
    p.pos[10] = (0.0, 0.62)
    p.pos[11] = (0.0, -0.62)
    p.finish()
    return p


def pattern_cube():
    # The cube in oblique view: the back face shifted up and right.
    p = Pattern("cube.mol")
    p.add_atoms(8)
    front = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    shift = (0.5, 0.4)
    p.pos = front + [(x + shift[0], y + shift[1]) for x, y in front]
    p.ring([0, 1, 2, 3], 8)
    p.ring([4, 5, 6, 7], 8)
    for i in range(4):
        p.bond(i, i + 4, 8)
    p.finish()
    return p


def pattern_highvalence():
    # A six-ring around a centre bonded to five of its atoms.
    p = Pattern("highvalence.mol")
    rim = p.add_atoms(6)
    centre = p.add_atoms(1)[0]
    p.pos[:6] = regular_polygon(6, 1.0, math.pi / 2)
    p.pos[centre] = (0.0, -0.15)
    p.ring(rim)
    for i in range(5):
        p.bond(centre, rim[i])
    p.finish()
    return p


def pattern_s13133():
    # A triangular prism a b c / d e f whose face a-b-e-d carries two atoms
    # on each side; the bond c-f may be double.
    p = Pattern("s13133.mol")
    a, b, c, d, e, f = p.add_atoms(6)
    outer = []
    corners = [a, b, e, d]
    for i in range(4):
        x, y = corners[i], corners[(i + 1) % 4]
        inner = p.add_atoms(2)
        p.path([x] + inner + [y])
        outer += [x] + inner
    p.path([b, c, a])
    p.path([e, f, d])
    p.bond(c, f, 2)
    radius = side_radius(12, 1.0)
    ring = regular_polygon(12, radius, -math.pi / 2)
    for v, q in zip(outer, ring):
        p.pos[v] = q
    # c between a and b, f between d and e, both well inside.
    mid_ab = ((p.pos[a][0] + p.pos[b][0]) / 2, (p.pos[a][1] + p.pos[b][1]) / 2)
    mid_de = ((p.pos[d][0] + p.pos[e][0]) / 2, (p.pos[d][1] + p.pos[e][1]) / 2)
    p.pos[c] = (mid_ab[0] * 0.45, mid_ab[1] * 0.45)
    p.pos[f] = (mid_de[0] * 0.45, mid_de[1] * 0.45)
    p.finish()
    return p


def necklace(name, units):
    """Six-rings joined para to para through one atom each, around a circle:
    the contour passes each linker, the ring's two para atoms and its two
    outer atoms."""
    p = Pattern(name)
    step = 2 * math.pi / units
    # Ring centres on a circle wide enough for a ring (2 across its para
    # atoms) and a linker per step.
    pitch = 3.0
    radius = pitch / (2 * math.sin(step / 2))
    rings = []
    for u in range(units):
        hexagon = p.add_atoms(6)
        linker = p.add_atoms(1)[0]
        angle = u * step
        centre = (radius * math.cos(angle), radius * math.sin(angle))
        # Para atoms 0 and 3 along the tangent; 1, 2 outside, 4, 5 inside.
        tangent = (-math.sin(angle), math.cos(angle))
        outward = (math.cos(angle), math.sin(angle))
        for i in range(6):
            phi = math.pi * i / 3
            x = -math.cos(phi)
            y = math.sin(phi)
            p.pos[hexagon[i]] = (centre[0] + tangent[0] * x + outward[0] * y, centre[1] + tangent[1] * x + outward[1] * y)
        p.ring(hexagon)
        half = angle + step / 2
        p.pos[linker] = ((radius + 0.35) * math.cos(half), (radius + 0.35) * math.sin(half))
        rings.append((hexagon, linker))
    for u in range(units):
        hexagon, linker = rings[u]
        following = rings[(u + 1) % units][0]
        p.bond(hexagon[3], linker)
        p.bond(linker, following[0])
    p.finish()
    return p


def belt(name, units):
    """Two-ring units around an annulus, each joined to the next by two bonds
    that close a third six-ring: outer rim, inner rim and a middle atom per
    joining ring."""
    p = Pattern(name)
    outer_count = 4 * units
    # The inner rim has as many atoms as the outer one: a small belt is
    # widened so that they stay 0.62 apart.
    outer_radius = max(side_radius(outer_count, 1.0), side_radius(outer_count, 0.62) + 1.6)
    inner_radius = outer_radius - 1.6
    middle_radius = outer_radius - 0.8
    step = 2 * math.pi / outer_count

    def place(radius, position):
        angle = position * step
        return (radius * math.cos(angle), radius * math.sin(angle))

    units_atoms = []
    for u in range(units):
        atoms = p.add_atoms(10)
        base = 4 * u
        # Outer rim 4, 8, 3, 2; inner rim 6, 7, 9, 0; middle 5 and 1.
        where = {4: (outer_radius, 0.0), 8: (outer_radius, 1.0), 3: (outer_radius, 2.0), 2: (outer_radius, 3.0),
                 6: (inner_radius, -0.5), 7: (inner_radius, 0.5), 9: (inner_radius, 1.5), 0: (inner_radius, 2.5),
                 5: (middle_radius, -0.25), 1: (middle_radius, 2.75)}
        for local, (radius, offset) in where.items():
            p.pos[atoms[local]] = place(radius, base + offset)
        for x, y in [(9, 0), (0, 1), (1, 2), (2, 3), (3, 8), (8, 4), (4, 5), (5, 6), (6, 7), (7, 9), (8, 9)]:
            p.bond(atoms[x], atoms[y])
        units_atoms.append(atoms)
    for u in range(units):
        here, there = units_atoms[u], units_atoms[(u + 1) % units]
        p.bond(here[0], there[6])
        p.bond(here[2], there[4])
    p.finish()
    return p


def layered(name, rings, radii, phases, spokes, centre=None, condition=8):
    """Concentric rings joined by spokes: spokes[k] lists, for ring k, which
    of its atoms have a spoke to ring k + 1 ("o") or from ring k - 1 ("i");
    spokes are matched in angular order. centre: a pair of atoms inside the
    last ring joined to each other and to its outward atoms, half each."""
    p = Pattern(name)
    atoms = []
    for count, radius, phase in zip(rings, radii, phases):
        ring = p.add_atoms(count)
        for i, v in enumerate(ring):
            angle = phase + 2 * math.pi * i / count
            p.pos[v] = (radius * math.cos(angle), radius * math.sin(angle))
        p.ring(ring, condition)
        atoms.append(ring)
    for k in range(len(rings) - 1):
        out = [atoms[k][i] for i, s in enumerate(spokes[k]) if s == "o"]
        inn = [atoms[k + 1][i] for i, s in enumerate(spokes[k + 1]) if s == "i"]
        assert len(out) == len(inn), (name, k, len(out), len(inn))
        for a, b in zip(out, inn):
            p.bond(a, b, condition)
    if centre is not None:
        x, y = p.add_atoms(2)
        p.pos[x] = (-centre, 0.0)
        p.pos[y] = (centre, 0.0)
        p.bond(x, y, condition)
        out = [atoms[-1][i] for i, s in enumerate(spokes[-1]) if s == "o"]
        half = len(out) // 2
        # The outward atoms on the left go to x, those on the right to y.
        out.sort(key=lambda v: math.atan2(p.pos[v][1], p.pos[v][0]) % (2 * math.pi))
        right = [v for v in out if p.pos[v][0] > 0]
        left = [v for v in out if p.pos[v][0] <= 0]
        assert len(left) == half and len(right) == half, (name, len(left), len(right))
        for v in left:
            p.bond(v, x, condition)
        for v in right:
            p.bond(v, y, condition)
    p.finish()
    return p


def pattern_sphere():
    return layered("sphere.mol", [20, 30, 10], [5.0, 3.6, 2.0], [0.0, 0.0, 2 * math.pi * 2 / 30],
                   ["o" * 20, "iio" * 10, "i" * 10])


def pattern_superstar():
    l1 = "ioo" * 5
    l2 = "io" * 10
    l3 = "io" * 10
    return layered("superstar.mol", [5, 15, 20, 20, 10], [8.0, 6.0, 4.6, 3.3, 2.0],
                   [math.pi / 2, math.pi / 2, math.pi / 2, math.pi / 2 + math.pi / 20, math.pi / 2 + math.pi / 20],
                   ["o" * 5, l1, l2, l3, "i" * 10])


def spread(count, marked, mark, other):
    """count slots with `marked` of them `mark`, spread evenly."""
    slots = [other] * count
    for i in range(marked):
        slots[int(i * count / marked)] = mark
    return "".join(slots)


def pattern_sphere_mod1():
    l0 = spread(28, 22, "o", "-")
    l1 = spread(27, 5, "o", "i")
    l2 = spread(11, 5, "i", "o")
    return layered("sphere_mod1.mol", [28, 27, 11], [7.0, 5.2, 2.6], [0.0, 0.0, 0.0], [l0, l1, l2], centre=0.75)


def pattern_sphere2():
    """Dense: concentric rings, then the remaining bonds by a seeded greedy
    matching of free valences to the nearest atoms."""
    p = Pattern("sphere2.mol")
    sizes = [22, 20, 20, 18]
    radii = [5.0, 4.0, 3.0, 2.0]
    want = []
    for k, (count, radius) in enumerate(zip(sizes, radii)):
        ring = p.add_atoms(count)
        for i, v in enumerate(ring):
            angle = 2 * math.pi * i / count + 0.3 * k
            p.pos[v] = (radius * math.cos(angle), radius * math.sin(angle))
        p.ring(ring)
        want += [6 if k == 1 else 5] * count
    rng = random.Random(20240611)
    base_edges = list(p.edges)
    for attempt in range(1000):
        edges = list(base_edges)
        deg = degrees(p.n, edges)
        free = [want[v] - deg[v] for v in range(p.n)]
        adjacent = set((min(a, b), max(a, b)) for a, b, _ in edges)
        ok = True
        while sum(free) > 0:
            v = max(range(p.n), key=lambda x: (free[x], rng.random()))
            candidates = [w for w in range(p.n) if w != v and free[w] > 0 and (min(v, w), max(v, w)) not in adjacent]
            if not candidates:
                ok = False
                break
            w = min(candidates, key=lambda x: (dist(p.pos[v], p.pos[x]), rng.random()))
            edges.append((v, w, 1))
            adjacent.add((min(v, w), max(v, w)))
            free[v] -= 1
            free[w] -= 1
        if ok and is_biconnected(p.n, edges):
            p.edges = edges
            p.finish()
            return p
    raise RuntimeError("no dense graph found")


def build_patterns():
    patterns = [
        pattern_1293(),
        pattern_norbornane("aw00196.mol"),
        pattern_big_semicube(),
        pattern_btb12419(),
        pattern_cd00846(),
        necklace("complexring1.mol", 7),
        necklace("complexring2.mol", 8),
        necklace("complexring3.mol", 6),
        belt("complexring4.mol", 8),
        belt("complexring5.mol", 7),
        belt("complexring6.mol", 10),
        belt("complexring7.mol", 5),
        pattern_cube(),
        pattern_highvalence(),
        one_atom_bridge_inside("krabe.mol", 8),
        one_atom_bridge_inside("krabe2.mol", 7),
        pattern_s13133(),
        pattern_sphere(),
        pattern_sphere2(),
        pattern_sphere_mod1(),
        pattern_superstar(),
    ]
    return patterns


# ---------------------------------------------------------------------------
# Checks

# name: atoms, bonds, outline points, {condition: count}, {degree: count}
REQUIRED = {
    "1293.mol": (7, 8, 6, {1: 7, 2: 1}, {2: 5, 3: 2}),
    "aw00196.mol": (7, 8, 5, {1: 8}, {2: 5, 3: 2}),
    "big_semicube.mol": (10, 12, 8, {1: 12}, {2: 6, 3: 4}),
    "btb12419.mol": (12, 17, 10, {1: 17}, {2: 2, 3: 10}),
    "cd00846.mol": (10, 12, 6, {1: 12}, {2: 6, 3: 4}),
    "complexring1.mol": (49, 56, 35, {1: 56}, {2: 35, 3: 14}),
    "complexring2.mol": (56, 64, 40, {1: 64}, {2: 40, 3: 16}),
    "complexring3.mol": (42, 48, 30, {1: 48}, {2: 30, 3: 12}),
    "complexring4.mol": (80, 104, 32, {1: 104}, {2: 32, 3: 48}),
    "complexring5.mol": (70, 91, 28, {1: 91}, {2: 28, 3: 42}),
    "complexring6.mol": (100, 130, 40, {1: 130}, {2: 40, 3: 60}),
    "complexring7.mol": (50, 65, 20, {1: 65}, {2: 20, 3: 30}),
    "cube.mol": (8, 12, 6, {8: 12}, {3: 8}),
    "highvalence.mol": (7, 11, 6, {1: 11}, {2: 1, 3: 5, 5: 1}),
    "krabe.mol": (9, 10, 8, {1: 10}, {2: 7, 3: 2}),
    "krabe2.mol": (8, 9, 7, {1: 9}, {2: 6, 3: 2}),
    "s13133.mol": (14, 17, 12, {1: 16, 2: 1}, {2: 8, 3: 6}),
    "sphere.mol": (60, 90, 20, {8: 90}, {3: 60}),
    "sphere2.mol": (80, 210, 22, {1: 210}, {5: 60, 6: 20}),
    "sphere_mod1.mol": (68, 100, 28, {8: 100}, {2: 6, 3: 60, 4: 2}),
    "superstar.mol": (70, 105, 5, {8: 105}, {3: 70}),
}

SORTED = ["sphere2.mol", "superstar.mol", "sphere_mod1.mol", "sphere.mol", "complexring6.mol", "complexring4.mol",
          "complexring5.mol", "complexring7.mol", "complexring2.mol", "complexring1.mol", "complexring3.mol",
          "highvalence.mol", "btb12419.mol", "cube.mol", "s13133.mol", "big_semicube.mol", "cd00846.mol", "krabe.mol",
          "krabe2.mol", "1293.mol", "aw00196.mol"]


def histogram(values):
    result = {}
    for v in values:
        result[v] = result.get(v, 0) + 1
    return result


def check(p):
    atoms, bonds, outline, conditions, degree_counts = REQUIRED[p.name]
    problems = []
    if (p.n, len(p.edges), len(p.outline)) != (atoms, bonds, outline):
        problems.append("counts %d/%d/%d" % (p.n, len(p.edges), len(p.outline)))
    if histogram(c for _, _, c in p.edges) != conditions:
        problems.append("conditions %s" % histogram(c for _, _, c in p.edges))
    if histogram(degrees(p.n, p.edges)) != degree_counts:
        problems.append("degrees %s" % histogram(degrees(p.n, p.edges)))
    if not is_biconnected(p.n, p.edges):
        problems.append("not biconnected")
    closest = min(dist(p.pos[i], p.pos[j]) for i in range(p.n) for j in range(i + 1, p.n))
    if closest < 0.5:
        problems.append("atoms %.3f apart" % closest)
    if not polygon_is_simple(p.outline):
        problems.append("outline not simple")
    for v in range(p.n):
        if not on_or_inside(p.outline, p.pos[v]):
            problems.append("atom %d outside the outline" % v)
    if problems:
        raise RuntimeError("%s: %s" % (p.name, "; ".join(problems)))


def table_sort(items, cmp):
    """The toolkit's array sort, step for step (its order of equal keys is
    what the table relies on)."""
    a = list(items)
    start, end = 0, len(a) - 1
    if start >= end:
        return a
    if end - start < 10:
        for i in range(start + 1, end + 1):
            k = i
            while k > start and cmp(a[k - 1], a[k]) > 0:
                a[k - 1], a[k] = a[k], a[k - 1]
                k -= 1
    stack = [(start, end + 1)]
    while stack:
        lo, hi = stack.pop()
        i, j, pivot = lo, hi - 1, lo
        while True:
            while i < hi and i != pivot and cmp(a[i], a[pivot]) < 0:
                i += 1
            while j > lo and (j == pivot or cmp(a[j], a[pivot]) >= 0):
                j -= 1
            if i < j:
                a[i], a[j] = a[j], a[i]
                if pivot == i:
                    pivot = j
                j -= 1
                continue
            split = j + 1
            if split == hi:
                break
            if split - lo > hi - split:
                stack.append((lo, split))
                lo = i
            else:
                stack.append((split, hi))
                hi = split
            i, pivot, j = lo, lo, hi - 1
    return a


def key(p):
    return (morgan_sum(p.n, p.edges), p.n + len(p.edges), p.n, len(p.edges))


def check_order(patterns):
    def cmp(p1, p2):
        k1, k2 = key(p1), key(p2)
        return -1 if k1 > k2 else (1 if k1 < k2 else 0)

    names = [p.name for p in table_sort(patterns, cmp)]
    if names != SORTED:
        raise RuntimeError("table order %s" % names)
    by_name = {p.name: p for p in patterns}
    if key(by_name["big_semicube.mol"]) != key(by_name["cd00846.mol"]):
        raise RuntimeError("big_semicube.mol and cd00846.mol must share their key")


# ---------------------------------------------------------------------------
# Output


def identifier(name):
    return "PATTERN_" + name[: -len(".mol")].upper()


def number(value):
    text = "%.6f" % value
    return "0.000000" if text == "-0.000000" else text


def write_table(patterns):
    lines = []
    out = lines.append
    out("// Generated by layout/layout_pattern_table.py; do not edit by hand.")
    out("// The compiled ring-system drawings: per pattern its atom rows, bond rows")
    out("// and outline rows, in the order the layout graph builds them.")
    out('#include "layout/layout_pattern_table.h"')
    out("")
    out("namespace tarvic")
    out("{")
    out("")
    out("namespace")
    out("{")
    out("")
    for p in patterns:
        out("const LayoutPatternRow %s[] = {" % identifier(p.name))
        for i, (x, y) in enumerate(p.pos):
            out("    {0, %d, -1, -1, %sf, %sf}," % (i, number(x), number(y)))
        for a, b, c in p.edges:
            out("    {1, %d, %d, %d, -1.f, -1.f}," % (c, a, b))
        for i, (x, y) in enumerate(p.outline):
            out("    {2, %d, -1, -1, %sf, %sf}," % (i, number(x), number(y)))
        out("};")
        out("")
    out("} // namespace")
    out("")
    out("const LayoutPatternSource LAYOUT_PATTERN_SOURCES[] = {")
    for p in patterns:
        out('    {"%s", %s, sizeof(%s) / sizeof(%s[0])},' % (p.name, identifier(p.name), identifier(p.name), identifier(p.name)))
    out("};")
    out("")
    out("const int LAYOUT_PATTERN_SOURCE_COUNT = sizeof(LAYOUT_PATTERN_SOURCES) / sizeof(LAYOUT_PATTERN_SOURCES[0]);")
    out("")
    out("} // namespace tarvic")
    return "\n".join(lines) + "\n"


def main(argv):
    patterns = build_patterns()
    for p in patterns:
        check(p)
    check_order(patterns)
    text = write_table(patterns)
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2]) as f:
            if f.read() != text:
                sys.stderr.write("%s differs from the generator's output\n" % argv[2])
                return 1
        return 0
    if len(argv) == 2 and argv[1] == "--keys":
        for p in patterns:
            sys.stdout.write("%-18s %s\n" % (p.name, key(p)))
        return 0
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
