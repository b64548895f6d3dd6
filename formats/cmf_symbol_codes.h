// The byte codes of a CMF record, shared by CmfSaver and CmfLoader. Every
// code is one byte; the comments say which operands follow.
#pragma once

namespace tarvic
{

enum
{
    // 1..118: element of that atomic number.
    CMF_MIN_ELEMENT = 1,
    CMF_MAX_ELEMENT = 118,
    CMF_PSEUDOATOM = 119,   // byte L (1..255), then L label bytes
    CMF_RSITE = 120,        // byte: R-group bits 0..255
    CMF_RSITE_EXT = 234,    // packed R-group bits above 255

    CMF_BOND_SINGLE_CHAIN = 121,
    CMF_BOND_SINGLE_RING = 122,
    CMF_BOND_DOUBLE_CHAIN = 123,
    CMF_BOND_DOUBLE_RING = 124,
    CMF_BOND_DOUBLE_CHAIN_CIS = 125,
    CMF_BOND_DOUBLE_CHAIN_TRANS = 126,
    CMF_BOND_DOUBLE_RING_CIS = 127,
    CMF_BOND_DOUBLE_RING_TRANS = 128,
    CMF_BOND_TRIPLE_CHAIN = 129,
    CMF_BOND_TRIPLE_RING = 130,
    CMF_BOND_AROMATIC = 131,
    CMF_BOND_DOUBLE_IGNORED_CIS_TRANS_RING = 232,
    CMF_BOND_DOUBLE_IGNORED_CIS_TRANS_CHAIN = 233,

    CMF_OPEN_BRACKET = 132,
    CMF_CLOSE_BRACKET = 133,

    // 134..149: ring-closure number 0..15; each 150 before it adds 16.
    CMF_CYCLES = 134,
    CMF_NUM_OF_CYCLES = 16,
    CMF_CYCLES_PLUS = 150,

    // 151..164 except 156: charge code - 156.
    CMF_CHARGES = 156,
    CMF_MIN_CHARGE = -5,
    CMF_MAX_CHARGE = 8,
    CMF_SEPARATOR = 156,
    CMF_CHARGE_EXT = 235, // byte: charge + 128

    // 165..169: default isotope + 0, +1, +2, -1, -2.
    CMF_ISOTOPE_ZERO = 165,
    CMF_ISOTOPE_PLUS1 = 166,
    CMF_ISOTOPE_PLUS2 = 167,
    CMF_ISOTOPE_MINUS1 = 168,
    CMF_ISOTOPE_MINUS2 = 169,
    CMF_ISOTOPE_OTHER = 170, // byte: difference + 100

    CMF_STEREO_ANY = 171,
    CMF_STEREO_AND_0 = 171, // + group 1..4
    CMF_STEREO_OR_0 = 175,  // + group 1..4
    CMF_STEREO_ABS_0 = 180,
    CMF_STEREO_INVERT = 9,  // added to 172..180 for an inverted pyramid
    CMF_STEREO_LAST = 189,

    CMF_STEREO_ALLENE_0 = 189, // + parity 1 or 2

    CMF_VALENCE = 192,      // + valence 0..6
    CMF_MAX_VALENCE = 6,
    CMF_VALENCE_EXT = 236,  // packed valence

    CMF_IMPLICIT_H = 199,   // + count 0..10
    CMF_MAX_IMPLICIT_H = 10,

    CMF_RADICAL_SINGLET = 210,
    CMF_RADICAL_DOUBLET = 211,
    CMF_RADICAL_TRIPLET = 212,

    CMF_BOND_FLAGS = 213,   // + bit 0..2
    CMF_NUM_OF_BOND_FLAGS = 3,
    CMF_ATOM_FLAGS = 216,   // + bit 0..1
    CMF_NUM_OF_ATOM_FLAGS = 2,

    CMF_BOND_UP = 218,
    CMF_BOND_DOWN = 219,
    CMF_BOND_EITHER = 220,
    CMF_BOND_SWAP_ENDS = 221,

    CMF_HIGHLIGHTED = 222,
    CMF_ATTACHPT = 223,     // byte: attachment order 1..255

    CMF_TERMINATOR = 224,
    CMF_EXT = 225,

    CMF_DATASGROUP = 226,
    CMF_SUPERATOM = 227,
    CMF_REPEATINGUNIT = 228,
    CMF_MULTIPLEGROUP = 229,
    CMF_GENERICSGROUP = 230,
    CMF_RSITE_ATTACHMENTS = 231,
    CMF_MAPPING = 237
};

} // namespace tarvic
