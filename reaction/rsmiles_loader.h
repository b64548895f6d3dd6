// RSmilesLoader: reads a reaction written as reaction SMILES or SMARTS
// (reactants>agents>products), with the reaction-level extended block and a
// name, into a plain or a query reaction.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "molecule/molecule_stereocenters.h"

namespace tarvic
{

class BaseMolecule;
class BaseReaction;
class QueryReaction;
class Reaction;
class Scanner;

class RSmilesLoader
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "reaction SMILES loader");

    explicit RSmilesLoader(Scanner& scanner);

    RSmilesLoader(const RSmilesLoader&) = delete;
    RSmilesLoader& operator=(const RSmilesLoader&) = delete;

    // Clears the reaction and reads one reaction through its name. A failed
    // load leaves the reaction empty or holding the molecules added so far.
    void loadReaction(Reaction& reaction);
    void loadQueryReaction(QueryReaction& reaction);

    bool ignore_closing_bond_direction_mismatch;
    bool smarts_mode;
    bool ignore_cistrans_errors;
    bool ignore_bad_valence;
    StereocentersOptions stereochemistry_options;

protected:
    // The three parts of the text: reactants, agents, products.
    enum
    {
        PARTS = 3
    };

    // The reaction-wide numbers of one kind (atoms, bonds or components) run
    // over the parts in order; these pick the part and make index local to it.
    static int _selectGroup(int& index, int count0, int count1, int count2);
    static int _selectGroupByPair(int& first, int& second, int count0, int count1, int count2);

    struct _LoadState;

    void _loadReaction();
    // Collects the text of a part (0 reactants, 1 agents, 2 products).
    void _readPartText(Array<char>& buf, int part, bool& block);
    void _loadPart(_LoadState& state, int part, Scanner& text, Array<int>* ignorable);
    // The reaction-level extended block after its opening '|'.
    void _readBlock(_LoadState& state);
    void _readBlockKeys(_LoadState& state);
    void _readStereoKey(_LoadState& state, char key);
    void _readRadicalKey(_LoadState& state);
    void _readFragmentsKey(_LoadState& state);
    void _readRingCisTransKey(_LoadState& state, char key);
    void _readLabelsKey(_LoadState& state);
    void _readHighlightKey(_LoadState& state);
    void _setLabel(_LoadState& state, int atom, const Array<char>& label);
    struct _GroupRecords;
    struct _SplitRange;
    struct _SplitScope;

    // Ranges a part's components are cut into at each step of its split.
    static const int _SPLIT_WAYS = 8;

    void _assemble(_LoadState& state);
    void _splitPart(_LoadState& state, int part, const Array<int>& units, const Array<int>& group_next,
                    int atom_offset, int bond_offset, _GroupRecords& records);
    static int _rangeStart(int c, int count, int ways);
    void _bucketUnits(_SplitScope& scope, BaseMolecule& mol, const Array<int>& to_part, int lo, int hi, int ways);
    void _copyUnits(_SplitScope& scope, BaseMolecule& mol, const Array<int>& to_part, int lo, int hi);
    void _emitUnit(_SplitScope& scope, int k, BaseMolecule& fragment, const Array<int>& mapping);
    void _addComponent(_LoadState& state, int part, BaseMolecule& fragment, const Array<int>& mapping,
                       bool whole_part, int atom_offset, int bond_offset, _GroupRecords& records);
    void _addGroupMolecule(_LoadState& state, int part, BaseMolecule& assembled, _GroupRecords& records);

    Scanner& _scanner;
    BaseReaction* _reaction;
    QueryReaction* _query_reaction;
    Reaction* _plain_reaction;
};

} // namespace tarvic
