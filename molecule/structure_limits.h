// The size of one structure. Every reader refuses a structure of more atoms
// or bonds than these before it builds the molecule, so that the memory of a
// call stays bounded by its input however small that input is (a short gzip
// can stand for a huge text); gzip data of one structure may inflate to at
// most MAX_STRUCTURE_INFLATED_BYTES.
#pragma once

namespace tarvic
{

// Room for every real structure, polymers and biomolecules written atom by
// atom included.
const int MAX_STRUCTURE_ATOMS = 100000;
const int MAX_STRUCTURE_BONDS = 2 * MAX_STRUCTURE_ATOMS;

// Bytes of text one atom with its share of the bonds takes in the most
// verbose notation read (CML with 3D coordinates and hydrogen counts takes
// under 200); the inflation limit of gzip data gives every structure of the
// largest size this much.
const int MAX_STRUCTURE_TEXT_BYTES_PER_ATOM = 256;
const int MAX_STRUCTURE_INFLATED_BYTES = MAX_STRUCTURE_ATOMS * MAX_STRUCTURE_TEXT_BYTES_PER_ATOM;

// Raises the reader's error class when a structure would get more atoms or
// bonds than the limits allow; the message names the limit.
template <typename Error> void checkStructureAtoms(long long atoms)
{
    if (atoms > MAX_STRUCTURE_ATOMS)
        throw Error("the structure has more than %d atoms, the limit of one structure", MAX_STRUCTURE_ATOMS);
}

template <typename Error> void checkStructureBonds(long long bonds)
{
    if (bonds > MAX_STRUCTURE_BONDS)
        throw Error("the structure has more than %d bonds, the limit of one structure", MAX_STRUCTURE_BONDS);
}

template <typename Error> void checkStructureSize(long long atoms, long long bonds)
{
    checkStructureAtoms<Error>(atoms);
    checkStructureBonds<Error>(bonds);
}

} // namespace tarvic
