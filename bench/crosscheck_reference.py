#!/usr/bin/env python3
"""Reference figures for crosscheck_dump from an independent toolkit
(Debian's python3-rdkit; run with /usr/bin/python3).

  crosscheck_reference.py dump SMILES_FILE [SDF_OUT]
      one tab-separated line per structure: id, status, atoms, bonds, heavy
      atoms, aromatic atoms, Hill formula, molecular weight, monoisotopic
      mass, canonical SMILES, stereocentre and cis-trans counts, the input;
      SDF_OUT gets a V2000 record per structure (2D coordinates, wedges) for
      the InChI library.
  crosscheck_reference.py match QUERY_FILE SMILES_FILE
      hits per query in the dump program's form.

Explicit hydrogens of the input are kept, as the dump program keeps them.
"""
import re
import sys

from rdkit import Chem
from rdkit import RDLogger
from rdkit.Chem import AllChem, Descriptors, rdMolDescriptors

RDLogger.DisableLog("rdApp.*")

COLUMNS = ["id", "status", "atoms", "bonds", "heavy", "aromatic", "formula", "weight", "mono",
           "cansmiles", "stereo", "cistrans", "smiles"]


def read_entries(path):
    entries = []
    with open(path) as handle:
        for number, line in enumerate(handle, 1):
            fields = line.split()
            if not fields:
                continue
            entries.append((fields[1] if len(fields) > 1 else str(number), fields[0]))
    return entries


def parse(smiles):
    params = Chem.SmilesParserParams()
    params.removeHs = False
    return Chem.MolFromSmiles(smiles, params)


def describe(mol):
    heavy = sum(1 for atom in mol.GetAtoms() if atom.GetAtomicNum() != 1)
    aromatic = sum(1 for atom in mol.GetAtoms() if atom.GetIsAromatic())
    stereo = sum(1 for atom in mol.GetAtoms()
                 if atom.GetChiralTag() in (Chem.ChiralType.CHI_TETRAHEDRAL_CW,
                                            Chem.ChiralType.CHI_TETRAHEDRAL_CCW))
    cistrans = sum(1 for bond in mol.GetBonds() if bond.GetStereo() != Chem.BondStereo.STEREONONE
                   and bond.GetStereo() != Chem.BondStereo.STEREOANY)
    formula = rdMolDescriptors.CalcMolFormula(mol)
    # The charge suffix is not part of a gross formula.
    formula = re.sub(r"[+-][0-9]*$", "", formula)
    return [str(mol.GetNumAtoms()), str(mol.GetNumBonds()), str(heavy), str(aromatic),
            formula, "%.4f" % Descriptors.MolWt(mol), "%.4f" % Descriptors.ExactMolWt(mol),
            Chem.MolToSmiles(Chem.RemoveHs(mol, sanitize=False)), str(stereo), str(cistrans)]


def empty_record(ident):
    return "%s\n  crosscheck\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n$$$$\n" % ident


def dump(path, sdf_path):
    sdf = open(sdf_path, "w") if sdf_path else None
    print("\t".join(COLUMNS))
    for ident, smiles in read_entries(path):
        mol = parse(smiles)
        if mol is None:
            print("\t".join([ident, "ERR:unreadable"] + [""] * (len(COLUMNS) - 3) + [smiles]))
            if sdf:
                sdf.write(empty_record(ident))
            continue
        print("\t".join([ident, "ok"] + describe(mol) + [smiles]))
        if sdf:
            try:
                drawn = Chem.Mol(mol)
                AllChem.Compute2DCoords(drawn)
                Chem.WedgeMolBonds(drawn, drawn.GetConformer())
                drawn.SetProp("_Name", ident)
                sdf.write(Chem.MolToMolBlock(drawn, kekulize=True) + "$$$$\n")
            except Exception:  # noqa: BLE001 - a record that cannot be drawn stays empty
                sdf.write(empty_record(ident))
    if sdf:
        sdf.close()


def match(query_path, target_path):
    targets = []
    for ident, smiles in read_entries(target_path):
        mol = parse(smiles)
        if mol is not None:
            targets.append((ident, mol))
    with open(query_path) as handle:
        for line in handle:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            kind, _, text = line.partition(" ")
            query = Chem.MolFromSmarts(text) if kind == "smarts" else Chem.MolFromSmiles(text, sanitize=False)
            if query is None:
                print("hits\t%s\tERR:unreadable\t" % text)
                continue
            if kind != "smarts":
                query.UpdatePropertyCache(strict=False)
                Chem.SetAromaticity(query)
            hits = [ident for ident, mol in targets if mol.HasSubstructMatch(query, useChirality=True)]
            print("hits\t%s\t%d\t%s" % (text, len(hits), ",".join(hits)))


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "dump":
        dump(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None)
    elif len(sys.argv) >= 4 and sys.argv[1] == "match":
        match(sys.argv[2], sys.argv[3])
    else:
        sys.stderr.write(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main()
