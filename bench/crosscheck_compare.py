#!/usr/bin/env python3
"""Compares crosscheck_dump's figures with crosscheck_reference.py's and
lists the differences by class, with a count and examples for each.

  crosscheck_compare.py OURS_TSV REF_TSV [OURS_SDF REF_SDF] [--v3000 OURS_V3000_SDF]
        [--hits OURS REF] [--dump CROSSCHECK_DUMP] [--examples N] [--class NAME]

With the two SD files (written by the dump modes), the InChI library's own
program (inchi_main, Debian's libinchi-bin) is run on each, so that our
InChI can be checked against what the library makes of our own molfile and
of the other toolkit's; the other toolkit also reads our laid-out molfiles,
which must not gain a double-bond configuration the input did not define.
With --v3000 it reads our V3000 records (the dump's V3000_SDF_OUT), which
must give the input's structure. Structure identity is decided by the other
toolkit: our canonical SMILES, read by it, must give its canonical SMILES of
the input. With --dump and OpenBabel's obabel installed (Debian's
openbabel), each input is also spelled as OpenBabel's aromatic SMILES and
read by our dump program: our canonical SMILES of that spelling must be our
canonical SMILES of the input. Run it with /usr/bin/python3 (it needs
python3-rdkit).
"""
import argparse
import collections
import os
import shutil
import subprocess
import tempfile

from rdkit import Chem
from rdkit import RDLogger

RDLogger.DisableLog("rdApp.*")


def read_tsv(path):
    rows = collections.OrderedDict()
    with open(path) as handle:
        header = handle.readline().rstrip("\n").split("\t")
        for line in handle:
            fields = line.rstrip("\n").split("\t")
            fields += [""] * (len(header) - len(fields))
            row = dict(zip(header, fields))
            rows[row["id"]] = row
    return rows


def run_inchi(sdf):
    """InChI per record number (1-based) from the library's program."""
    out = tempfile.NamedTemporaryFile(suffix=".out", delete=False).name
    log = out + ".log"
    prb = out + ".prb"
    subprocess.run(["inchi_main", sdf, out, log, prb, "-Key", "-AuxNone", "-Tabbed"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    result = {}
    with open(out) as handle:
        for line in handle:
            fields = line.rstrip("\n").split("\t")
            if not fields[0].startswith("Structure:"):
                continue
            number = int(fields[0].split(":")[1].split()[0].rstrip("."))
            inchi = next((f for f in fields if f.startswith("InChI=")), "")
            key = next((f[len("InChIKey="):] for f in fields if f.startswith("InChIKey=")), "")
            result[number] = (inchi, key)
    for path in (out, log, prb):
        if os.path.exists(path):
            os.unlink(path)
    return result


def reference_canonical(smiles):
    params = Chem.SmilesParserParams()
    params.removeHs = False
    mol = Chem.MolFromSmiles(smiles, params)
    if mol is None:
        return None
    return Chem.MolToSmiles(Chem.RemoveHs(mol, sanitize=False))


def canonical_without_stereo(smiles):
    mol = Chem.MolFromSmiles(smiles)
    if mol is None:
        return None
    return Chem.MolToSmiles(mol, isomericSmiles=False)


class Differences:
    def __init__(self):
        self.classes = collections.OrderedDict()

    def add(self, name, ident, detail):
        self.classes.setdefault(name, []).append((ident, detail))

    def report(self, examples, only):
        for name, items in self.classes.items():
            if only and name != only:
                continue
            print("%-40s %6d" % (name, len(items)))
            for ident, detail in items[:examples]:
                print("    %-8s %s" % (ident, detail))


def compare_rows(ours, ref, diffs):
    for ident, our in ours.items():
        theirs = ref.get(ident)
        smiles = our["smiles"]
        if theirs is None:
            diffs.add("missing in reference", ident, smiles)
            continue
        our_ok = our["status"] == "ok"
        their_ok = theirs["status"] == "ok"
        if our_ok != their_ok:
            name = "load: only ours fails" if their_ok else "load: only reference fails"
            diffs.add(name, ident, "%s  %s" % (our["status"], smiles))
            continue
        if not our_ok:
            diffs.add("load: both fail", ident, "%s  %s" % (our["status"], smiles))
            continue
        for column in ("atoms", "bonds", "heavy"):
            if our[column] != theirs[column]:
                diffs.add("count: " + column, ident, "%s vs %s  %s" % (our[column], theirs[column], smiles))
        if our["aromatic"] != theirs["aromatic"]:
            diffs.add("aromatic atom count", ident, "%s vs %s  %s" % (our["aromatic"], theirs["aromatic"], smiles))
        compare_formula_and_mass(ident, our, theirs, smiles, diffs)
        compare_canonical(ident, our, theirs, smiles, diffs)
        for column, name in (("stereo", "stereocentre count"), ("cistrans", "cis-trans count")):
            if our[column] != theirs[column]:
                diffs.add(name, ident, "%s vs %s  %s" % (our[column], theirs[column], smiles))
        for column in ("v2000", "v3000", "cmf", "zcm"):
            if our[column] != "same":
                diffs.add("round trip: " + column, ident, "%s  %s" % (our[column][:160], smiles))
        if our["inchi"].startswith("ERR:"):
            diffs.add("inchi: ours fails", ident, "%s  %s" % (our["inchi"], smiles))


def compare_formula_and_mass(ident, our, theirs, smiles, diffs):
    if our["formula"].startswith("ERR:"):
        diffs.add("formula: ours fails", ident, "%s  %s" % (our["formula"], smiles))
    elif our["formula"].replace(" ", "") != theirs["formula"]:
        diffs.add("formula", ident, "%s vs %s  %s" % (our["formula"], theirs["formula"], smiles))
    for column, tolerance in (("weight", 0.01), ("mono", 0.001)):
        if our[column].startswith("ERR:"):
            diffs.add(column + ": ours fails", ident, "%s  %s" % (our[column], smiles))
        elif abs(float(our[column]) - float(theirs[column])) > tolerance:
            diffs.add(column, ident, "%s vs %s  %s" % (our[column], theirs[column], smiles))


def compare_canonical(ident, our, theirs, smiles, diffs):
    ours = our["cansmiles"]
    if ours.startswith("ERR:"):
        diffs.add("canonical: ours fails", ident, "%s  %s" % (ours, smiles))
        return
    if our["reread"] != "same":
        diffs.add("canonical: reread differs", ident, "%s -> %s" % (ours, our["reread"]))
    if our["reversed"] != "same":
        diffs.add("canonical: reversed order differs", ident, "%s vs %s" % (ours, our["reversed"]))
    seen = reference_canonical(ours)
    if seen is None:
        diffs.add("canonical: unreadable by reference", ident, "%s  %s" % (ours, smiles))
    elif seen != theirs["cansmiles"]:
        if canonical_without_stereo(ours) == canonical_without_stereo(theirs["cansmiles"]):
            diffs.add("canonical: other structure (stereo only)", ident,
                      "%s vs %s  %s" % (ours, theirs["cansmiles"], smiles))
        else:
            diffs.add("canonical: other structure", ident, "%s vs %s  %s" % (ours, theirs["cansmiles"], smiles))


def compare_inchi(ours, our_sdf, ref_sdf, diffs):
    from_ours = run_inchi(our_sdf)
    from_ref = run_inchi(ref_sdf)
    for number, (ident, our) in enumerate(ours.items(), 1):
        if our["status"] != "ok" or our["inchi"].startswith("ERR:"):
            continue
        mine = our["inchi"]
        smiles = our["smiles"]
        lib_ours = from_ours.get(number, ("", ""))
        lib_ref = from_ref.get(number, ("", ""))
        if mine != lib_ours[0]:
            diffs.add("inchi: differs from library on our molfile", ident,
                      "%s vs %s  %s" % (mine, lib_ours[0] or "(none)", smiles))
        if mine != lib_ref[0]:
            name = "inchi: differs from reference molfile"
            if mine.split("/t")[0].split("/b")[0] == lib_ref[0].split("/t")[0].split("/b")[0]:
                name += " (stereo layers only)"
            diffs.add(name, ident, "%s vs %s  %s" % (mine, lib_ref[0] or "(none)", smiles))
        if lib_ours[0] == mine and lib_ours[1] and our["inchikey"] != lib_ours[1]:
            diffs.add("inchikey", ident, "%s vs %s" % (our["inchikey"], lib_ours[1]))


def read_records(path):
    """The molfile texts of an SD file, in order."""
    with open(path) as handle:
        return [record.strip("\n") + "\n" for record in handle.read().split("$$$$\n") if record.strip()]


def read_molblock(block):
    mol = Chem.MolFromMolBlock(block, removeHs=False)
    if mol is None:
        return None
    return mol


def defined_double_bonds(mol):
    return sum(1 for bond in mol.GetBonds()
               if bond.GetStereo() not in (Chem.BondStereo.STEREONONE, Chem.BondStereo.STEREOANY))


def compare_layout_ez(ours, ref, our_sdf, diffs):
    """The other toolkit reads our laid-out molfiles: a configuration the
    input does not define must not appear."""
    for (ident, our), block in zip(ours.items(), read_records(our_sdf)):
        theirs = ref.get(ident)
        if our["status"] != "ok" or theirs is None or theirs["status"] != "ok":
            continue
        mol = read_molblock(block)
        if mol is None:
            diffs.add("E/Z after layout: refused by reference", ident, our["smiles"])
            continue
        source = Chem.MolFromSmiles(our["smiles"])
        if source is None:
            continue
        drawn = defined_double_bonds(mol)
        given = defined_double_bonds(source)
        if drawn > given:
            diffs.add("E/Z after layout: gained", ident, "%d vs %d  %s" % (drawn, given, our["smiles"]))
        elif drawn < given:
            diffs.add("E/Z after layout: lost", ident, "%d vs %d  %s" % (drawn, given, our["smiles"]))


def compare_v3000(ours, ref, v3000_sdf, diffs):
    """The other toolkit reads our V3000 records as the molfile conversion
    writes them: each must give the input's structure."""
    for (ident, our), block in zip(ours.items(), read_records(v3000_sdf)):
        theirs = ref.get(ident)
        if our["status"] != "ok" or theirs is None or theirs["status"] != "ok":
            continue
        mol = read_molblock(block)
        if mol is None:
            diffs.add("v3000 read by reference: refused", ident, our["smiles"])
            continue
        seen = Chem.MolToSmiles(Chem.RemoveHs(mol, sanitize=False))
        if seen != theirs["cansmiles"]:
            diffs.add("v3000 read by reference: other structure", ident,
                      "%s vs %s  %s" % (seen, theirs["cansmiles"], our["smiles"]))


def compare_openbabel(ours, dump_program, diffs):
    """Our canonical SMILES of OpenBabel's aromatic spelling of each input
    against our canonical SMILES of the input itself."""
    if shutil.which("obabel") is None:
        print("(obabel is not installed: no comparison with OpenBabel's spelling)")
        return
    inputs = tempfile.NamedTemporaryFile("w", suffix=".smi", delete=False)
    for ident, our in ours.items():
        if our["status"] == "ok" and not our["cansmiles"].startswith("ERR:"):
            inputs.write("%s\t%s\n" % (our["smiles"], ident))
    inputs.close()
    spelled = inputs.name + ".obabel.smi"
    subprocess.run(["obabel", "-ismi", inputs.name, "-osmi", "-O", spelled],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    by_obabel = {}
    with open(spelled) as handle:
        for line in handle:
            fields = line.split()
            if len(fields) >= 2:
                by_obabel[fields[1]] = fields[0]
    result = subprocess.run([dump_program, "canonical", spelled], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, universal_newlines=True, check=False)
    for path in (inputs.name, spelled):
        os.unlink(path)
    for line in result.stdout.splitlines():
        ident, _, canonical = line.partition("\t")
        our = ours.get(ident)
        if our is None:
            continue
        detail = "%s vs %s  %s" % (our["cansmiles"], canonical, by_obabel.get(ident, ""))
        if canonical.startswith("ERR:"):
            diffs.add("canonical: OpenBabel's spelling unreadable", ident, detail)
        elif canonical != our["cansmiles"]:
            diffs.add("canonical: OpenBabel's spelling gives another text", ident, detail)


def read_hits(path):
    result = collections.OrderedDict()
    with open(path) as handle:
        for line in handle:
            fields = line.rstrip("\n").split("\t")
            if fields[0] != "hits":
                continue
            ids = set(fields[3].split(",")) if len(fields) > 3 and fields[3] else set()
            result[fields[1]] = (fields[2], ids)
    return result


def compare_hits(ours_path, ref_path, rows, examples):
    ours = read_hits(ours_path)
    ref = read_hits(ref_path)
    print("\nsubstructure hits (ours, reference, only ours, only reference)")
    for query, (count, ids) in ours.items():
        their_count, their_ids = ref.get(query, ("?", set()))
        only_ours = sorted(ids - their_ids, key=lambda x: int(x) if x.isdigit() else 0)
        only_ref = sorted(their_ids - ids, key=lambda x: int(x) if x.isdigit() else 0)
        print("  %-32s %6s %6s %5d %5d" % (query, count, their_count, len(only_ours), len(only_ref)))
        for label, items in (("only ours", only_ours), ("only ref", only_ref)):
            for ident in items[:examples]:
                print("      %-9s %-8s %s" % (label, ident, rows[ident]["smiles"] if ident in rows else ""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ours")
    parser.add_argument("ref")
    parser.add_argument("sdf", nargs="*")
    parser.add_argument("--v3000")
    parser.add_argument("--hits", nargs=2)
    parser.add_argument("--dump", help="crosscheck_dump, for the comparison with OpenBabel's spelling")
    parser.add_argument("--examples", type=int, default=5)
    parser.add_argument("--class", dest="only")
    args = parser.parse_args()

    ours = read_tsv(args.ours)
    ref = read_tsv(args.ref)
    diffs = Differences()
    compare_rows(ours, ref, diffs)
    if len(args.sdf) == 2:
        compare_inchi(ours, args.sdf[0], args.sdf[1], diffs)
        compare_layout_ez(ours, ref, args.sdf[0], diffs)
    if args.v3000:
        compare_v3000(ours, ref, args.v3000, diffs)
    if args.dump:
        compare_openbabel(ours, args.dump, diffs)
    print("%d structures compared\n" % len(ours))
    diffs.report(args.examples, args.only)
    if args.hits:
        compare_hits(args.hits[0], args.hits[1], ours, args.examples)


if __name__ == "__main__":
    main()
