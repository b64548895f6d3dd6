#!/usr/bin/env python3
"""Writes molecule/element_isotope_data.cpp, the isotope rows of the
element table, from the element and isotope files of Debian's "bodr" package.

Run by hand when the data is to be regenerated (the build never runs it):
    apt-get install bodr
    python3 molecule/tools/gen_element_isotopes.py > molecule/element_isotope_data.cpp

The packaged data is newer than the table the toolkit keeps, so the script
enforces the toolkit's own values over it: element symbols, the older standard
atomic weights, the standard-weight keys of the elements without a standard
weight, one isotope for each of the elements 105-118, and the reference rows
checked at the end. Every value is written as a single-precision literal, so
the table reads back the nearest float widened to double.
"""

import struct
import sys
import xml.etree.ElementTree as ET
from fractions import Fraction

DATA_DIR = "/usr/share/bodr"
NS = {"c": "http://www.xml-cml.org/schema"}

SYMBOLS = (
    "H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni "
    "Cu Zn Ga Ge As Se Br Kr Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I "
    "Xe Cs Ba La Ce Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb Lu Hf Ta W Re Os Ir Pt "
    "Au Hg Tl Pb Bi Po At Rn Fr Ra Ac Th Pa U Np Pu Am Cm Bk Cf Es Fm Md No Lr "
    "Rf Db Sg Bh Hs Mt Ds Rg Cn Nh Fl Mc Lv Ts Og"
).split()
assert len(SYMBOLS) == 118

# Placeholder names the packaged data may carry for the heaviest elements.
PLACEHOLDERS = {"Uub": "Cn", "Uut": "Nh", "Uuq": "Fl", "Uup": "Mc", "Uuh": "Lv",
                "Uus": "Ts", "Uuo": "Og"}

# Elements without a standard atomic weight: the mass number of the isotope
# whose mass stands in for it.
KEYS = {
    43: 98, 61: 145, 84: 209, 85: 210, 86: 222, 87: 223, 88: 226, 89: 227,
    93: 237, 94: 244, 95: 243, 96: 247, 97: 247, 98: 251, 99: 252, 100: 257,
    101: 258, 102: 259, 103: 262, 104: 267, 105: 268, 106: 271, 107: 272,
    108: 270, 109: 276, 110: 281, 111: 280, 112: 285, 113: 284, 114: 289,
    115: 288, 116: 293, 117: 292, 118: 294,
}
STANDARD_WEIGHT_ELEMENTS = [n for n in range(1, 84) if n not in (43, 61)] + [90, 91, 92]
assert len(KEYS) == 34 and len(STANDARD_WEIGHT_ELEMENTS) == 84
assert not set(KEYS) & set(STANDARD_WEIGHT_ELEMENTS)

# The toolkit keeps these older standard atomic weights.
WEIGHT_OVERRIDES = {1: "1.00794", 6: "12.0107", 17: "35.453", 35: "79.904", 92: "238.02891"}

# Mass-number ranges the toolkit keeps where the packaged data lists more.
MASS_NUMBER_LIMITS = {1: (1, 6)}

MAX_ISOTOPES_PER_ELEMENT = 40
MASS_NUMBER_RANGE = (1, 294)

# Reference rows: (element, mass number or -1, mass, abundance) as stored,
# to nine significant digits.
REFERENCE_ROWS = [
    (1, -1, "1.00794005", "0"), (1, 1, "1.00782502", "99.9885025"),
    (1, 2, "2.01410174", "0.0115"), (1, 3, "3.01604939", "0"), (1, 6, "6.04493999", "0"),
    (6, -1, "12.0107002", "0"), (6, 12, "12", "98.9300003"), (6, 13, "13.003355", "1.07000005"),
    (6, 11, "11.0114336", "0"),
    (17, -1, "35.4529991", "0"), (17, 35, "34.968853", "75.7799988"),
    (17, 37, "36.9659042", "24.2199993"),
    (35, -1, "79.9039993", "0"), (35, 79, "78.918335", "50.6899986"),
    (35, 80, "79.9185333", "0"), (35, 81, "80.9162903", "49.3100014"),
    (92, -1, "238.028915", "0"), (92, 238, "238.050781", "99.274498"),
]


# Key isotopes that the packaged data lacks: relative atomic masses from the
# reference table of atomic weights and isotopic compositions (no natural
# abundance). Every element must have at least one isotope row.
KEY_ISOTOPE_SUPPLEMENT = {
    116: ("293.20449", "0"),
    117: ("292.20746", "0"),
    118: ("294.21392", "0"),
}


def nearest_float(text):
    """The single-precision number nearest to a decimal text, exactly."""
    exact = Fraction(text)
    guess = struct.unpack("<f", struct.pack("<f", float(exact)))[0]
    bits = struct.unpack("<I", struct.pack("<f", guess))[0]
    candidates = [guess]
    for step in (-1, 1):
        if 0 <= bits + step < 0x7F800000:
            candidates.append(struct.unpack("<f", struct.pack("<I", bits + step))[0])
    return min(candidates, key=lambda f: abs(Fraction(f) - exact))


def literal(text):
    """A C++ float literal naming exactly the nearest float to the text."""
    digits = "%.9g" % nearest_float(text)  # nine digits name one float
    if "." not in digits and "e" not in digits:
        digits += ".0"
    return digits + "f"


def fail(message):
    sys.exit("gen_element_isotopes: " + message)


def read_weights():
    weights = {}
    root = ET.parse(DATA_DIR + "/elements.xml").getroot()
    for atom in root.findall("c:atom", NS):
        scalars = {s.get("dictRef"): (s.text or "").strip() for s in atom.findall("c:scalar", NS)}
        labels = {l.get("dictRef"): l.get("value") for l in atom.findall("c:label", NS)}
        n = int(scalars["bo:atomicNumber"])
        if n == 0:
            continue
        symbol = PLACEHOLDERS.get(labels["bo:symbol"], labels["bo:symbol"])
        if symbol != SYMBOLS[n - 1]:
            fail("element %d is %s in the data, %s here" % (n, symbol, SYMBOLS[n - 1]))
        weights[n] = scalars.get("bo:mass")
    return weights


def read_isotopes():
    isotopes = {n: [] for n in range(1, 119)}
    root = ET.parse(DATA_DIR + "/isotopes.xml").getroot()
    for group in root.findall("c:isotopeList", NS):
        for iso in group.findall("c:isotope", NS):
            scalars = {s.get("dictRef"): (s.text or "").strip() for s in iso.findall("c:scalar", NS)}
            n = int(scalars["bo:atomicNumber"])
            symbol = PLACEHOLDERS.get(iso.get("elementType"), iso.get("elementType"))
            if symbol != SYMBOLS[n - 1]:
                fail("isotope %s of element %d is named %s" % (iso.get("id"), n, symbol))
            if "bo:exactMass" not in scalars:
                fail("isotope %s has no mass" % iso.get("id"))
            isotopes[n].append((int(iso.get("number")), scalars["bo:exactMass"],
                                scalars.get("bo:relativeAbundance", "0")))
    return isotopes


def select(weights, isotopes, notes):
    """Applies the toolkit's rules; returns per element its key and rows."""
    table = {}
    for n in range(1, 119):
        rows = sorted(isotopes[n])
        if len({a for a, _, _ in rows}) != len(rows):
            fail("element %s lists a mass number twice" % SYMBOLS[n - 1])
        low, high = MASS_NUMBER_LIMITS.get(n, MASS_NUMBER_RANGE)
        dropped = [a for a, _, _ in rows if not low <= a <= high]
        if dropped:
            notes.append("%s: left out mass numbers %s" % (SYMBOLS[n - 1], dropped))
        rows = [r for r in rows if low <= r[0] <= high]
        key = KEYS.get(n, -1)
        if n >= 105:
            kept = [r for r in rows if r[0] == key]
            if not kept and n in KEY_ISOTOPE_SUPPLEMENT:
                kept = [(key,) + KEY_ISOTOPE_SUPPLEMENT[n]]
                notes.append("%s: isotope %d taken from the reference table, not the data" % (SYMBOLS[n - 1], key))
            if rows and len(rows) != len(kept):
                notes.append("%s: kept only isotope %d of %d" % (SYMBOLS[n - 1], key, len(rows)))
            if not kept:
                notes.append("%s: the data has no isotope %d" % (SYMBOLS[n - 1], key))
            rows = kept
        if len(rows) > MAX_ISOTOPES_PER_ELEMENT:
            fail("%s has %d isotopes" % (SYMBOLS[n - 1], len(rows)))
        if key != -1 and n < 105 and key not in [a for a, _, _ in rows]:
            notes.append("%s: the data has no isotope %d" % (SYMBOLS[n - 1], key))
        out = []
        if key == -1:
            out.append((-1, WEIGHT_OVERRIDES.get(n, weights[n]), "0"))
        out.extend(rows)
        table[n] = (key, out)
    return table


def same(a, b):
    return "%.9g" % nearest_float(a) == "%.9g" % nearest_float(b)


def enforce_reference_rows(table, notes):
    """Gives every reference row its stored value, and checks hydrogen's range."""
    for n, a, mass, abundance in REFERENCE_ROWS:
        rows = table[n][1]
        at = [i for i, row in enumerate(rows) if row[0] == a]
        if not at:
            fail("reference row (%s, %d) missing" % (SYMBOLS[n - 1], a))
        _, got_mass, got_abundance = rows[at[0]]
        if not (same(got_mass, mass) and same(got_abundance, abundance)):
            notes.append("%s-%d: %s %s in the data, kept as %s %s" % (
                SYMBOLS[n - 1], a, got_mass, got_abundance, mass, abundance))
            rows[at[0]] = (a, mass, abundance)
    h = [a for a, _, _ in table[1][1] if a != -1]
    if (min(h), max(h)) != (1, 6):
        fail("hydrogen isotopes run from %d to %d" % (min(h), max(h)))


def write(table, notes):
    isotopes = sum(1 for _, rows in table.values() for a, _, _ in rows if a != -1)
    weights = sum(1 for _, rows in table.values() for a, _, _ in rows if a == -1)
    out = sys.stdout
    out.write("// Isotope rows of the element table: per element the standard atomic weight\n"
              "// (mass number -1) or nothing, then its isotopes by mass number.\n"
              "// Generated by molecule/tools/gen_element_isotopes.py; do not edit.\n")
    out.write("// %d isotopes and %d standard atomic weights.\n" % (isotopes, weights))
    for note in notes:
        out.write("// %s\n" % note)
    out.write('\n#include "molecule/element_isotope_data.h"\n\nnamespace tarvic {\n\n')
    out.write("const int ELEMENT_STANDARD_WEIGHT_KEYS[ELEMENT_ISOTOPE_DATA_ELEMENTS + 1] = {\n    0,")
    for n in range(1, 119):
        out.write("%s %d," % ("\n   " if n % 16 == 1 else "", table[n][0]))
    out.write("\n};\n\nconst ElementIsotopeRow ELEMENT_ISOTOPE_ROWS[] = {\n")
    for n in range(1, 119):
        out.write("    // %s\n" % SYMBOLS[n - 1])
        for a, mass, abundance in table[n][1]:
            out.write("    {%d, %d, %s, %s},\n" % (n, a, literal(mass), literal(abundance)))
    out.write("};\n\nconst int ELEMENT_ISOTOPE_ROW_COUNT =\n"
              "    static_cast<int>(sizeof(ELEMENT_ISOTOPE_ROWS) / sizeof(ELEMENT_ISOTOPE_ROWS[0]));\n\n"
              "} // namespace tarvic\n")
    for note in notes:
        sys.stderr.write(note + "\n")
    sys.stderr.write("%d isotopes, %d standard atomic weights\n" % (isotopes, weights))


def main():
    notes = []
    table = select(read_weights(), read_isotopes(), notes)
    enforce_reference_rows(table, notes)
    write(table, notes)


if __name__ == "__main__":
    main()
