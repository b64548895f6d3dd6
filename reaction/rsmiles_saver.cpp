// RSmilesSaver: reaction SMILES and its reaction-level extended block, with
// atoms, bonds and components numbered reaction-wide in written order.
#include "reaction/rsmiles_saver.h"

#include "base/reusable_variables_pool.h"
#include "formats/smiles_saver.h"
#include "io/output.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"

namespace tarvic
{

// Writes the molecules of a reaction side by side and then, when something calls for it, one block
// between bars that describes the whole text. Writing a molecule also records its atoms, bonds,
// ring marks and component count in shared arrays, and the position of an atom or bond in them is
// its reaction-wide number. The block writers look up these positions, so they must run after the
// last molecule. They share _startEntry, which opens the block at the first entry and separates
// the later ones.
LOCAL_POOL_DEFINE(RSmilesSaver)

RSmilesSaver::RSmilesSaver(Output& output)
    : smarts_mode(false), _reaction(nullptr), _query_reaction(nullptr), _plain_reaction(nullptr), _output(output),
      LOCAL_POOL_INIT(), LOCAL_POOL_BIND(_atom_order), LOCAL_POOL_BIND(_bond_order),
      LOCAL_POOL_BIND(_component_counts), LOCAL_POOL_BIND(_bond_ring_cistrans), _block_open(false)
{
}

RSmilesSaver::~RSmilesSaver()
{
}

// A null _query_reaction makes _writeMolecule take the plain branch, while the block writers go
// through _reaction and work alike for both kinds.
void RSmilesSaver::saveReaction(Reaction& reaction)
{
    _plain_reaction = &reaction;
    _reaction = &reaction;
    _query_reaction = nullptr;
    _saveReaction();
}

void RSmilesSaver::saveQueryReaction(QueryReaction& reaction)
{
    _plain_reaction = nullptr;
    _reaction = &reaction;
    _query_reaction = &reaction;
    _saveReaction();
}

void RSmilesSaver::_saveReaction()
{
    // Numbers are positions in these arrays, so entries left from an earlier save would shift
    // every atom and bond of this one.
    _atom_order.clear();
    _bond_order.clear();
    _component_counts.clear();
    _bond_ring_cistrans.clear();
    _block_open = false;

    // This order fixes both the text and the numbering. Both '>' are written even when a side is
    // empty: one reactant and one product without catalysts give A>>B.
    const int sides[] = {REACTANT, CATALYST, PRODUCT};
    for (int s = 0; s < 3; s++)
    {
        if (s > 0)
            _output.writeChar('>');
        int side = sides[s];
        // Kept per side, so that no '.' is written before a side's first molecule.
        bool first = true;
        for (int i = _reaction->sideBegin(side); i != _reaction->sideEnd(); i = _reaction->sideNext(side, i))
        {
            if (!first)
                _output.writeChar('.');
            first = false;
            _writeMolecule(i);
        }
    }

    _writeFragmentsInfo();
    _writeRingCisTrans();
    _writeStereogroups();
    _writeRadicals();
    _writePseudoAtoms();
    _writeHighlighting();
    // If no writer had an entry, no opening bar was written and none may be closed here.
    if (_block_open)
        _output.writeChar('|');
}

void RSmilesSaver::_writeMolecule(int index)
{
    SmilesSaver saver(_output);
    // A block written here would land in the middle of the reaction text and number the atoms of
    // one molecule only; _saveReaction adds a single one at the end.
    saver.write_extended_block = false;
    saver.detach_rsites = false;
    saver.rsite_as_map_number = false;
    saver.write_atom_mapping = true;
    saver.smarts_mode = smarts_mode;
    if (_query_reaction != nullptr)
        saver.saveQueryMolecule(_query_reaction->getQueryMolecule(index));
    else
        saver.saveMolecule(_plain_reaction->getMolecule(index));
    // The written lists belong to the local saver and describe the save just done, so they are
    // copied before it goes out of scope.
    _recordWritten(index, saver);
}

void RSmilesSaver::_recordWritten(int index, SmilesSaver& saver)
{
    _component_counts.push(saver.writtenComponents());
    // Pushing in written order makes the position the reaction-wide number: after a first molecule
    // of 3 atoms, the first atom written for the next one is number 3. The pair stored there leads
    // back to the molecule and its own atom index.
    const Array<int>& atoms = saver.writtenAtoms();
    for (int i = 0; i < atoms.size(); i++)
        _atom_order.push(_Idx{index, atoms[i]});
    const Array<int>& bonds = saver.writtenBonds();
    const Array<int>& ring_marks = saver.writtenRingCisTrans();
    for (int i = 0; i < bonds.size(); i++)
    {
        _bond_order.push(_Idx{index, bonds[i]});
        // The list of marks may be shorter than the list of bonds. A missing mark counts as 0,
        // which keeps this array in step with _bond_order.
        _bond_ring_cistrans.push(i < ring_marks.size() ? ring_marks[i] : 0);
    }
}

// Call it once per entry and only when text is sure to follow, or an empty entry is left in the
// block.
void RSmilesSaver::_startEntry()
{
    if (_block_open)
        _output.writeChar(',');
    else
    {
        _output.writeString(" |");
        _block_open = true;
    }
}

// "f:" lists the reaction-wide component numbers of every molecule written
// with two or more components, one group per molecule.
void RSmilesSaver::_writeFragmentsInfo()
{
    // Molecules of one component at the start are passed over, but s still adds them up, so it
    // holds the number of the first component of molecule first.
    int first = 0;
    int s = 0;
    while (first < _component_counts.size() && _component_counts[first] < 2)
        s += _component_counts[first++];
    if (first == _component_counts.size())
        return;

    _startEntry();
    _output.writeString("f:");
    bool written = false;
    for (int i = first; i < _component_counts.size(); i++)
    {
        int c = _component_counts[i];
        if (c >= 2)
        {
            if (written)
                _output.writeChar(',');
            written = true;
            // Dots join the components of one molecule and commas part the molecules: counts of 1,
            // 2, 1 and 3 give f:1.2,4.5.6.
            _output.printf("%d", s);
            for (int k = 1; k < c; k++)
                _output.printf(".%d", s + k);
        }
        // Molecules of one component use up a number too, although they are not listed.
        s += c;
    }
}

// "c:" and "t:" list the reaction-wide numbers of the written bonds whose
// configuration only the block can give (double bonds in rings), as the
// molecule writer would mark them in its own block.
void RSmilesSaver::_writeRingCisTrans()
{
    // Passing _startEntry as the callback puts these entries under the same separator rule as the
    // rest of the block.
    SmilesSaver::writeRingCisTransEntries(_output, _bond_ring_cistrans, [this]() { _startEntry(); });
}

// "w:" any, "a:" abs, "&<k>:" and, "o<k>:" or; and and or groups are
// renumbered from 1 across the molecules, equal group numbers sharing one
// entry.
void RSmilesSaver::_writeStereogroups()
{
    int n = _atom_order.size();
    POOLED_LOCAL(Array<int>, types);
    POOLED_LOCAL(Array<int>, groups);
    POOLED_LOCAL(Array<int>, marked);
    types.clear_resize(n);
    groups.clear_resize(n);
    marked.clear_resize(n);
    marked.zerofill();
    // Absolute centres alone produce no entry at all; "a:" is written only beside a centre of
    // another type.
    bool other_than_abs = false;
    for (int i = 0; i < n; i++)
    {
        MoleculeStereocenters& stereo = _reaction->getBaseMolecule(_atom_order[i].mol_index).stereocenters;
        int atom = _atom_order[i].item_index;
        types[i] = stereo.getType(atom);
        groups[i] = types[i] != 0 ? stereo.getGroup(atom) : 0;
        if (types[i] != 0 && types[i] != MoleculeStereocenters::STEREO_ABS)
            other_than_abs = true;
    }
    if (!other_than_abs)
        return;

    int and_counter = 1;
    int or_counter = 1;
    for (int i = 0; i < n; i++)
    {
        // A marked atom was already listed in the entry of an earlier one.
        if (marked[i] != 0 || types[i] <= 0)
            continue;
        int type = types[i];
        // Group numbers separate only and and or centres; any centres share one entry, and so do
        // abs centres, whatever their groups.
        bool by_group = type == MoleculeStereocenters::STEREO_AND || type == MoleculeStereocenters::STEREO_OR;
        _startEntry();
        if (type == MoleculeStereocenters::STEREO_ANY)
            _output.printf("w:%d", i);
        else if (type == MoleculeStereocenters::STEREO_ABS)
            _output.printf("a:%d", i);
        else if (type == MoleculeStereocenters::STEREO_AND)
            _output.printf("&%d:%d", and_counter++, i);
        else
            _output.printf("o%d:%d", or_counter++, i);
        // Later atoms that match join the entry of atom i. With atoms 0 and 5 as and centres of
        // group 2 and atom 3 as an or centre of group 1, the text is &1:0,5,o1:3.
        for (int j = i + 1; j < n; j++)
        {
            if (marked[j] != 0 || types[j] != type || (by_group && groups[j] != groups[i]))
                continue;
            marked[j] = 1;
            _output.printf(",%d", j);
        }
    }
}

// "^3:" singlet, "^1:" doublet, "^4:" triplet, one entry per radical kind
// in order of first appearance.
void RSmilesSaver::_writeRadicals()
{
    int n = _atom_order.size();
    POOLED_LOCAL(Array<int>, radicals);
    POOLED_LOCAL(Array<int>, marked);
    radicals.clear_resize(n);
    marked.clear_resize(n);
    marked.zerofill();
    for (int i = 0; i < n; i++)
    {
        BaseMolecule& mol = _reaction->getBaseMolecule(_atom_order[i].mol_index);
        int atom = _atom_order[i].item_index;
        // Labels and template atoms carry no radical.
        if (mol.isRSite(atom) || mol.isPseudoAtom(atom) || mol.isTemplateAtom(atom))
            radicals[i] = 0;
        else
            radicals[i] = mol.getAtomRadical(atom);
    }

    for (int i = 0; i < n; i++)
    {
        int r = radicals[i];
        if (marked[i] != 0 || r <= 0)
            continue;
        _startEntry();
        // The digit written is not the radical value: 1 becomes ^3, 2 becomes ^1 and a higher
        // value ^4. Values 2, 0, 1, 2 on atoms 0 to 3 give ^1:0,3,^3:2.
        if (r == 1)
            _output.writeString("^3:");
        else if (r == 2)
            _output.writeString("^1:");
        else
            _output.writeString("^4:");
        _output.printf("%d", i);
        for (int j = i + 1; j < n; j++)
        {
            if (marked[j] != 0 || radicals[j] != r)
                continue;
            marked[j] = 1;
            _output.printf(",%d", j);
        }
    }
}

// "$l0;l1;...$": the pseudo-atom labels and R-site numbers of the written
// atoms, an empty field for every other atom.
void RSmilesSaver::_writePseudoAtoms()
{
    int n = _atom_order.size();
    bool any = false;
    // Looks for a first label before anything is written, because the list below spends a
    // separator on every atom, labelled or not. The test has to agree with the two branches that
    // write a label.
    for (int i = 0; i < n && !any; i++)
    {
        BaseMolecule& mol = _reaction->getBaseMolecule(_atom_order[i].mol_index);
        int atom = _atom_order[i].item_index;
        any = mol.isPseudoAtom(atom) || (mol.isRSite(atom) && mol.getRSiteBits(atom) != 0);
    }
    if (!any)
        return;

    _startEntry();
    _output.writeChar('$');
    for (int i = 0; i < n; i++)
    {
        // Labels are matched to atoms by position, so n atoms need n - 1 semicolons. With three
        // atoms, of which only the last is an R-site, numbered 2, the text is $;;_R2$.
        if (i > 0)
            _output.writeChar(';');
        BaseMolecule& mol = _reaction->getBaseMolecule(_atom_order[i].mol_index);
        int atom = _atom_order[i].item_index;
        if (mol.isPseudoAtom(atom))
            SmilesSaver::writePseudoAtom(mol.getPseudoAtom(atom), _output);
        else if (mol.isRSite(atom) && mol.getRSiteBits(atom) != 0)
            _output.printf("_R%d", mol.getSingleAllowedRGroup(atom));
    }
    _output.writeChar('$');
}

void RSmilesSaver::_writeHighlighting()
{
    bool started = false;
    for (int i = 0; i < _atom_order.size(); i++)
    {
        if (!_reaction->getBaseMolecule(_atom_order[i].mol_index).isAtomHighlighted(_atom_order[i].item_index))
            continue;
        // The entry is opened at the first highlighted atom, so a reaction without any gets no
        // empty "ha:".
        if (!started)
        {
            _startEntry();
            _output.writeString("ha:");
            started = true;
        }
        else
            _output.writeChar(',');
        _output.printf("%d", i);
    }

    // Bonds get an entry of their own: highlighted atoms 1 and 4 and bond 2 give ha:1,4,hb:2.
    started = false;
    for (int i = 0; i < _bond_order.size(); i++)
    {
        if (!_reaction->getBaseMolecule(_bond_order[i].mol_index).isBondHighlighted(_bond_order[i].item_index))
            continue;
        if (!started)
        {
            _startEntry();
            _output.writeString("hb:");
            started = true;
        }
        else
            _output.writeChar(',');
        _output.printf("%d", i);
    }
}

} // namespace tarvic
