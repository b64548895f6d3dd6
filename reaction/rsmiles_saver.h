// RSmilesSaver: writes a reaction as reaction SMILES, reactants>catalysts>
// products, with the reaction-level extended block that carries component
// groups, ring cis-trans marks, stereocentre groups, radicals, labels and
// highlighting.
#pragma once

#include "base/array.h"
#include "base/exception.h"
#include "base/local_variables_pool.h"

namespace tarvic
{

class BaseReaction;
class Output;
class QueryReaction;
class Reaction;
class SmilesSaver;

class RSmilesSaver
{
public:
    TARVIC_DECLARE_ERROR(Error, Exception, "reaction SMILES saver");

    explicit RSmilesSaver(Output& output);
    ~RSmilesSaver();

    RSmilesSaver(const RSmilesSaver&) = delete;
    RSmilesSaver& operator=(const RSmilesSaver&) = delete;

    // Neither writes the reaction's name nor a line end; text written before
    // a failure stays in the output.
    void saveReaction(Reaction& reaction);
    void saveQueryReaction(QueryReaction& reaction);

    // Molecules are written as SMARTS.
    bool smarts_mode;

protected:
    // An atom or bond of the reaction, in written order.
    struct _Idx
    {
        int mol_index;
        int item_index;
    };

    void _saveReaction();
    void _writeMolecule(int index);
    // Adds what the molecule writer wrote for molecule index to the orders.
    void _recordWritten(int index, SmilesSaver& saver);
    // ',' between entries, " |" before the first.
    void _startEntry();

    void _writeFragmentsInfo();
    void _writeRingCisTrans();
    void _writeStereogroups();
    void _writeRadicals();
    void _writePseudoAtoms();
    void _writeHighlighting();

    BaseReaction* _reaction;
    QueryReaction* _query_reaction;
    Reaction* _plain_reaction;
    Output& _output;

    LOCAL_POOL_DECLARE();
    Array<_Idx>& _atom_order;
    Array<_Idx>& _bond_order;
    Array<int>& _component_counts;
    // Per entry of _bond_order, its ring cis-trans mark (0, 1 cis, 2 trans).
    Array<int>& _bond_ring_cistrans;

    bool _block_open;
};

} // namespace tarvic
