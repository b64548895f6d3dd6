"""The structures the RDKit reference scripts read: the first word of each
non-empty line of a SMILES file, kept where RDKit reads it."""

from rdkit import Chem


def read_smiles(path, limit=None):
    """(text, molecule) pairs of the file, at most limit of them."""
    out = []
    with open(path) as handle:
        for line in handle:
            fields = line.split()
            if not fields:
                continue
            mol = Chem.MolFromSmiles(fields[0])
            if mol is not None:
                out.append((fields[0], mol))
            if limit is not None and len(out) >= limit:
                break
    return out


def read_molecules(path):
    """The molecules of the file that RDKit reads."""
    return [mol for _, mol in read_smiles(path)]
