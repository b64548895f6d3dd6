// CmlSaver: one molecule or query as a CML document, built as a TinyXML tree
// and printed once at the end, so that a failure leaves the output
// untouched: atoms with parities, bonds with query types and stereo, nested
// S-group elements and the Rgroup elements of the molecule's R-groups.
// cml_saver.cpp holds the document, atoms and bonds;
// cml_saver_groups.cpp the S-group and R-group elements.
#pragma once

#include "base/array.h"
#include "base/exception.h"

class TiXmlDocument;
class TiXmlElement;

namespace tarvic
{

class BaseMolecule;
class Molecule;
class Output;
class QueryMolecule;
class RGroup;
class SGroup;

class CmlSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "CML saver");

    // The output must outlive the saver.
    explicit CmlSaver(Output& output);

    CmlSaver(const CmlSaver&) = delete;
    CmlSaver& operator=(const CmlSaver&) = delete;

    // Writes the document; no terminating zero.
    void saveMolecule(Molecule& mol);
    void saveQueryMolecule(QueryMolecule& mol);

    // Leaves out the XML declaration and the cml root: the molecule element
    // (and the Rgroup elements) stand at the top of the text.
    bool omit_cml_wrapper;

    // The deepest S-group nesting written.
    static constexpr int MAX_SGROUP_DEPTH = 256;

private:
    void _saveMolecule(BaseMolecule& mol, bool query);
    void _addMoleculeElement(TiXmlElement* parent, BaseMolecule& mol, bool query);
    void _addAtomElement(TiXmlElement* atom_array, BaseMolecule& mol, int idx, bool query, bool have_xyz, bool have_z);
    void _addAttachmentAtoms(TiXmlElement* atom_array, BaseMolecule& mol);
    void _addBondElement(TiXmlElement* bond_array, BaseMolecule& mol, int idx, bool query);
    const char* _elementSymbol(BaseMolecule& mol, int idx, bool query, int kind, const Array<int>& list);
    void _writeQueryProps(QueryMolecule& mol, int idx, int kind, const Array<int>& list, Array<char>& text);

    static bool _getRingBondCountFlagValue(QueryMolecule& mol, int idx, int& value);
    static bool _getSubstitutionCountFlagValue(QueryMolecule& mol, int idx, int& value);

    // S-groups and R-groups (cml_saver_groups.cpp).
    void _addSgroups(TiXmlElement* molecule, BaseMolecule& mol);
    // One group's element, without the groups nested in it.
    TiXmlElement* _addSgroupElement(TiXmlElement* parent, BaseMolecule& mol, SGroup& sgroup);
    void _addRgroups(TiXmlElement* root, BaseMolecule& mol, bool query);
    void _addRgroupElement(TiXmlElement* rgroup_element, RGroup& rgroup, bool query);
    static void _writeOccurrenceRanges(Output& out, const Array<int>& ranges);

    Output& _output;
    TiXmlDocument* _doc;
    TiXmlElement* _root;
};

} // namespace tarvic
