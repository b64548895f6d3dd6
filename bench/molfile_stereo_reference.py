#!/usr/bin/python3
"""RDKit's side of molfile_stereo_bench (an independent toolkit, Debian's
python3-rdkit): the stereoisomers to draw, RDKit's reading of the molfiles
the toolkit wrote, and RDKit's reading of its own drawings of them.

  molfile_stereo_reference.py isomers FILE COUNT MAX OUT
      the stereoisomers of the first COUNT structures of FILE that RDKit
      reads, every stereocentre and double bond enumerated
      (EnumerateStereoisomers, at most MAX per structure), into OUT: one
      line "SMILES<TAB>structure number<TAB>1 when bridged, else 0"; prints
      "written N"
  molfile_stereo_reference.py read SDF ISOMERS
      reads each record of SDF (named by its line number in ISOMERS, from
      0) and compares it with the isomer; prints "read N other M
      unreadable U bridged B other_bridged OB" and a line "other NAME" or
      "unreadable NAME" per record concerned
  molfile_stereo_reference.py own ISOMERS
      the same count for RDKit's own drawings (Compute2DCoords, then its
      molfile writer) of the isomers

An isomer counts as read as another one when the canonical SMILES RDKit
makes of the record differs from the one it makes of the isomer's SMILES.
"""
import sys

from rdkit import Chem
from rdkit import RDLogger
from rdkit.Chem import AllChem
from rdkit.Chem import rdMolDescriptors
from rdkit.Chem.EnumerateStereoisomers import EnumerateStereoisomers, StereoEnumerationOptions

from reference_input import read_smiles

RDLogger.DisableLog("rdApp.*")


def has_stereo(mol):
    return any(atom.GetChiralTag() != Chem.ChiralType.CHI_UNSPECIFIED for atom in mol.GetAtoms()) or \
        any(bond.GetStereo() != Chem.BondStereo.STEREONONE for bond in mol.GetBonds())


def isomers(path, count, most, out_path):
    options = StereoEnumerationOptions(onlyUnassigned=False, maxIsomers=most, unique=True)
    written = 0
    with open(out_path, "w") as out:
        for number, (_, mol) in enumerate(read_smiles(path, count)):
            bridged = 1 if rdMolDescriptors.CalcNumBridgeheadAtoms(mol) > 0 else 0
            for isomer in EnumerateStereoisomers(mol, options=options):
                if not has_stereo(isomer):
                    continue
                out.write(f"{Chem.MolToSmiles(isomer)}\t{number + 1}\t{bridged}\n")
                written += 1
    print(f"written {written}")


def read_isomers(path):
    rows = []
    with open(path) as handle:
        for line in handle:
            fields = line.rstrip("\n").split("\t")
            rows.append((fields[0], len(fields) > 2 and fields[2] == "1"))
    return rows


class Tally:
    def __init__(self):
        self.read = self.other = self.unreadable = self.bridged = self.other_bridged = 0
        self.lines = []

    def add(self, name, expected, mol, bridged):
        self.bridged += 1 if bridged else 0
        if mol is None:
            self.unreadable += 1
            self.lines.append(f"unreadable {name}")
            return
        self.read += 1
        if Chem.MolToSmiles(mol) != expected:
            self.other += 1
            self.other_bridged += 1 if bridged else 0
            self.lines.append(f"other {name}")

    def show(self):
        print(f"read {self.read} other {self.other} unreadable {self.unreadable} "
              f"bridged {self.bridged} other_bridged {self.other_bridged}")
        for line in self.lines:
            print(line)


def canonical(smiles):
    mol = Chem.MolFromSmiles(smiles)
    return Chem.MolToSmiles(mol) if mol is not None else None


def read(sdf_path, isomers_path):
    rows = read_isomers(isomers_path)
    tally = Tally()
    supplier = Chem.SDMolSupplier(sdf_path)
    for index in range(len(supplier)):
        mol = supplier[index]
        name = supplier.GetItemText(index).split("\n", 1)[0].strip()
        smiles, bridged = rows[int(name)]
        tally.add(name, canonical(smiles), mol, bridged)
    tally.show()


def own(isomers_path):
    tally = Tally()
    for index, (smiles, bridged) in enumerate(read_isomers(isomers_path)):
        mol = Chem.MolFromSmiles(smiles)
        back = None
        if mol is not None:
            AllChem.Compute2DCoords(mol)
            back = Chem.MolFromMolBlock(Chem.MolToMolBlock(mol))
        tally.add(str(index), canonical(smiles), back, bridged)
    tally.show()


def main():
    mode = sys.argv[1]
    if mode == "isomers":
        isomers(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
    elif mode == "read":
        read(sys.argv[2], sys.argv[3])
    elif mode == "own":
        own(sys.argv[2])
    else:
        raise SystemExit(f"unknown mode {mode}")


if __name__ == "__main__":
    main()
