// MoleculeCdxLoader: the atoms and bonds of every fragment of a binary CDX
// document (ChemDraw's exchange format) as one molecule, with abbreviation
// nodes expanded through their connection points, then stereocentres, allene
// centres and cis-trans bonds from the coordinates and wedges. Reads whole
// documents and the fragment records that MultipleCdxLoader cuts out.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"
#include "molecule/molecule_stereocenters.h"

namespace tarvic
{

class CdxItemReader;
class Molecule;
class Scanner;

class MoleculeCdxLoader
{
private:
    // Before the scratch members, which are bound from it.
    LOCAL_POOL_DECLARE();

public:
    TARVIC_DECLARE_ERROR(Error, Exception, "molecule CDX loader");

    // Fragments nested in nodes (or in fragments) are read one level of
    // recursion each; a deeper document is refused.
    static constexpr int MAX_FRAGMENT_NESTING = 32;
    // CDX coordinates are in units of 1/1857710 of a drawing unit; the factor
    // is the single-precision value of that fraction. The page's y grows
    // downwards, so y is read with its sign changed.
    static const float COORDINATE_FACTOR;

    // The scanner must outlive the loader.
    explicit MoleculeCdxLoader(Scanner& scanner);
    ~MoleculeCdxLoader();

    MoleculeCdxLoader(const MoleculeCdxLoader&) = delete;
    MoleculeCdxLoader& operator=(const MoleculeCdxLoader&) = delete;

    // Clears the molecule and reads from the scanner's position (after the
    // document header, when there is one) to the end of the input or of the
    // outermost object.
    void loadMolecule(Molecule& mol);

    // Options, false after construction.
    StereocentersOptions stereochemistry_options;
    bool ignore_bad_valence;

private:
    // A fragment node's attachment: the outer bond, the connection point of
    // its nested fragment, and the inner atom bonded to that point.
    struct _ExtConnection
    {
        int bond_id;
        int point_id;
        int atom_id;
    };

    struct _NodeDesc
    {
        int id;
        int type;
        int element;
        int isotope;
        int charge;
        int radical;
        int x;
        int y;
        int z;
        int atom_index;
        // The node's connections: a run of _connections.
        int connection_begin;
        int connection_count;
    };

    struct _BondDesc
    {
        int id;
        int begin_id;
        int end_id;
        int order;
        int direction;
        bool reversed;
    };

    void _readDocument();
    void _readFragment(int depth);
    void _readNode(int id, int depth);
    void _readBond(int id);
    void _readConnectionOrder(int length);
    void _skipObject();

    void _buildMolecule();
    void _addAtoms();
    void _addBonds();
    void _buildStereo();

    Scanner& _scanner;
    Array<_NodeDesc>& _nodes;
    Array<_BondDesc>& _bonds;
    Array<_ExtConnection>& _connections;
    Array<int>& _sensible_bonds;
    // The reader of the load under way.
    CdxItemReader* _in;
    Molecule* _mol;
};

} // namespace tarvic
