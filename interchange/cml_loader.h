// CmlLoader: one molecule written in Chemical Markup Language into a plain or
// query molecule: atoms in the element or the array form with the "mrv"
// extension attributes, bonds, hydrogen counts, stereocentres and cis-trans
// bonds, and query atoms and bonds. cml_loader.cpp holds the document, the
// atom records, plain atoms and bonds; cml_loader_stereo.cpp the
// stereochemistry; cml_loader_query.cpp the query features.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/reusable_obj_array.h"
#include "interchange/cml_id_map.h"
#include "molecule/molecule_stereocenters.h"

class TiXmlElement;
class TiXmlHandle;
class TiXmlNode;

namespace tarvic
{

class BaseMolecule;
class Molecule;
class QueryMolecule;
class Scanner;

class CmlLoader
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "CML loader");

    // Reads the rest of the scanner's input as one XML document and loads
    // its first molecule element.
    explicit CmlLoader(Scanner& scanner);
    // Loads the molecule element the handle wraps; the document behind it
    // must outlive the load.
    explicit CmlLoader(TiXmlHandle& handle);

    CmlLoader(const CmlLoader&) = delete;
    CmlLoader& operator=(const CmlLoader&) = delete;

    void loadMolecule(Molecule& mol);
    void loadQueryMolecule(QueryMolecule& mol);

    // Options, all false after construction.
    StereocentersOptions stereochemistry_options;
    bool ignore_bad_valence;

    // One atom as the document gives it; every field a zero-terminated text,
    // empty (size 0) when not given.
    struct Atom
    {
        void clear();

        Array<char> id;
        Array<char> element_type;
        Array<char> label;
        Array<char> alias;
        Array<char> isotope;
        Array<char> formal_charge;
        Array<char> spin_multiplicity;
        Array<char> radical;
        Array<char> valence;
        Array<char> rgroupref;
        Array<char> attpoint;
        Array<char> attorder;
        Array<char> query_props;
        Array<char> hydrogen_count;
        Array<char> atom_mapping;
        Array<char> reaction_stereo;
        Array<char> exact_change;
        Array<char> x;
        Array<char> y;
        Array<char> z;
    };

private:
    // What one molecule element builds up while it is read; each read of a
    // molecule element borrows its own.
    struct _State
    {
        void clear();

        ReusableObjArray<Atom> atoms;
        CmlIdMap record_index_by_id;
        // -1 for an omitted "*" atom.
        CmlIdMap atom_index_by_id;
        Array<int> total_h_count;
        Array<int> query_h_count;
        // Per bond element of bondArray that starts with "bond": the bond it
        // made, -1 when it was skipped.
        Array<int> bond_of_element;
        bool cis_trans_given;
    };

    // How an atom record resolves to an atom.
    enum
    {
        _OMITTED = -2
    };

    void _loadMolecule();
    bool _findMolecule(TiXmlNode* node);
    void _loadMoleculeElement(TiXmlHandle& handle);

    void _readArrayForm(TiXmlElement* atom_array, _State& state);
    void _readElementForm(TiXmlElement* atom_array, _State& state);
    // The element number of the record, ELEM_PSEUDO, ELEM_RSITE or
    // _OMITTED.
    int _resolveElement(Atom& atom);
    void _addPlainAtom(Atom& atom, int element, _State& state);
    void _addQueryAtom(Atom& atom, int element, _State& state);
    void _setCommonAttributes(Atom& atom, int idx);
    void _readBonds(TiXmlElement* bond_array, _State& state);
    int _readBondOrder(TiXmlElement* bond);
    int _addPlainBond(TiXmlElement* bond, int beg, int end, int order);
    int _addQueryBond(TiXmlElement* bond, int beg, int end, int order);
    void _setPlainHydrogens(_State& state);
    void _setQueryHydrogens(_State& state);

    // Stereochemistry (cml_loader_stereo.cpp).
    void _readStereo(TiXmlElement* atom_array, TiXmlElement* bond_array, _State& state);
    bool _readAtomParities(TiXmlElement* atom_array, _State& state);
    void _readWedges();
    void _readCisTransNotation(TiXmlElement* bond_array, _State& state);
    void _readAtomRefs4(const char* text, _State& state, int ids[4]);

    // S-groups and R-groups (cml_loader_groups.cpp).
    void _loadSGroupElement(TiXmlElement* element, CmlIdMap& ids, int parent);
    void _readAtomList(const char* text, CmlIdMap& ids, Array<int>& atoms);
    void _loadRgroupElement(TiXmlHandle& handle);
    void _parseRlogicRange(const char* text, Array<int>& ranges);

    int _atomIndexById(_State& state, const char* id);

    Scanner* _scanner;
    TiXmlHandle* _handle;
    TiXmlNode* _molecule_node;
    Molecule* _mol;
    QueryMolecule* _qmol;
    BaseMolecule* _bmol;
};

} // namespace tarvic
