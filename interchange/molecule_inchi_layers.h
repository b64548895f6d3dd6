// The layers of the toolkit's own layered identifier. A layer is built on one
// component molecule; it prints its text for that molecule, compares two
// components' layers (to order components), and compares two candidate
// numberings of its molecule or tests an atom permutation (to steer the
// canonical numbering).
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "interchange/molecule_inchi_utils.h"

namespace tarvic
{

class Molecule;
class MoleculeStereocenters;
class Output;

namespace MoleculeInChILayers
{

class AbstractLayer
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "InChI layer");

    AbstractLayer();
    virtual ~AbstractLayer();

    void construct(Molecule& mol);

protected:
    virtual void _construct();
    Molecule& _getMolecule();

    Molecule* _mol;
};

// Atom counts per element; implicit hydrogens count as element 1.
class MainLayerFormula : public AbstractLayer
{
public:
    // Zero-terminated: carbon, hydrogen, then the rest in label order when
    // there is carbon, otherwise plain label order.
    void printFormula(Array<char>& text);

    // Over the label order without hydrogen: b's count minus a's at the
    // first element where they differ.
    static int compareComponentsAtomsCountNoH(MainLayerFormula& a, MainLayerFormula& b);
    static int compareComponentsTotalHydrogensCount(MainLayerFormula& a, MainLayerFormula& b);

protected:
    void _construct() override;

private:
    void _collectAtomsCount();
    void _printAtom(Output& out, int element) const;

    Array<int> _atoms_count;
};

// The connection table: for every atom in index order, the atom followed by
// its neighbours of lower index, ascending.
class MainLayerConnections : public AbstractLayer
{
public:
    // Zero-terminated; empty for a molecule without bonds.
    void printConnectionTable(Array<char>& text);

    // Greater for the numbering whose atoms have the smaller neighbour
    // positions, position by position.
    int compareMappings(const MoleculeInChIUtils::Mapping& m1, const MoleculeInChIUtils::Mapping& m2);

    // The longer table first, then the larger entry at the first difference.
    static int compareComponentsConnectionTables(MainLayerConnections& a, MainLayerConnections& b);

protected:
    void _construct() override;

private:
    void _linearizeConnectionTable();

    Array<int> _connection_table;
};

// Implicit hydrogens per atom.
class HydrogensLayer : public AbstractLayer
{
public:
    void print(Array<char>& text);

    static int compareComponentsHydrogens(HydrogensLayer& a, HydrogensLayer& b);
    int compareMappings(const MoleculeInChIUtils::Mapping& m1, const MoleculeInChIUtils::Mapping& m2);
    bool checkAutomorphism(const Array<int>& mapping);

protected:
    void _construct() override;

private:
    Array<int> _per_atom_hydrogens;
    Array<int> _atom_indices;
};

// Non-ring double bonds with a cis-trans parity.
class CisTransStereochemistryLayer : public AbstractLayer
{
public:
    void print(Array<char>& text);

    static int compareComponents(CisTransStereochemistryLayer& a, CisTransStereochemistryLayer& b);
    int compareMappings(const MoleculeInChIUtils::Mapping& m1, const MoleculeInChIUtils::Mapping& m2);
    bool checkAutomorphism(const Array<int>& mapping);

protected:
    void _construct() override;

private:
    Array<int> _bond_is_cis_trans;
};

// Tetrahedral centres ("/t") and the component's absolute sense ("/m").
class TetrahedralStereochemistryLayer : public AbstractLayer
{
public:
    void print(Array<char>& text);
    void printEnantiomers(Array<char>& text);

    static int compareComponents(TetrahedralStereochemistryLayer& a, TetrahedralStereochemistryLayer& b);
    static int compareComponentsEnantiomers(TetrahedralStereochemistryLayer& a, TetrahedralStereochemistryLayer& b);
    int compareMappings(const MoleculeInChIUtils::Mapping& m1, const MoleculeInChIUtils::Mapping& m2);
    bool checkAutomorphism(const Array<int>& mapping);

private:
    int _getMappingSign(const MoleculeStereocenters& centres, const MoleculeInChIUtils::Mapping* m, int index);
    int _getFirstSign();
};

} // namespace MoleculeInChILayers

} // namespace tarvic
