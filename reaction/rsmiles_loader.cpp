// RSmilesLoader: cuts reaction SMILES into its three parts, reads each with
// the molecule SMILES reader, applies the reaction-level extended block with
// reaction-wide atom, bond and component numbers, and splits the parts into
// the reaction's molecules by component groups.
#include "reaction/rsmiles_loader.h"

#include <climits>

#include "base/auto_ptr.h"
#include "base/ptr_array.h"
#include "base/reusable_variables_pool.h"
#include "formats/smiles_loader.h"
#include "graph/filter.h"
#include "io/scanner.h"
#include "molecule/molecule.h"
#include "molecule/query_molecule.h"
#include "reaction/query_reaction.h"
#include "reaction/reaction.h"
#include "molecule/structure_limits.h"
#include "reaction/reaction_size_limit.h"

namespace tarvic
{

namespace
{

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// An unsigned number of the block; one beyond int reads as INT_MAX, which
// every numbering refuses.
int readNumber(Scanner& scanner)
{
    unsigned int value = scanner.readUnsigned();
    return value > (unsigned int)INT_MAX ? INT_MAX : (int)value;
}

// Numbers while a digit follows, each followed by at most one ','.
template <typename Apply> void readNumberList(Scanner& scanner, Apply apply)
{
    while (!scanner.isEOF() && isDigit(scanner.lookNext()))
    {
        apply(readNumber(scanner));
        if (!scanner.isEOF() && scanner.lookNext() == ',')
            scanner.skip(1);
    }
}

// The decimal number at the start of text after blanks and a sign, as a
// number conversion of the C library reads it; false when there is none.
// Values beyond int read as INT_MAX or INT_MIN.
bool leadingNumber(const char* text, int& value)
{
    const char* p = text;
    while (isBlank((unsigned char)*p))
        p++;
    bool minus = false;
    if (*p == '+' || *p == '-')
        minus = *p++ == '-';
    if (!isDigit(*p))
        return false;
    long long v = 0;
    for (; isDigit(*p); p++)
        if (v <= INT_MAX)
            v = v * 10 + (*p - '0');
    if (minus)
        v = -v;
    value = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : (int)v);
    return true;
}

// Component groups as a forest whose roots are the lowest members.
int findGroup(Array<int>& groups, int c)
{
    while (groups[c] != c)
    {
        groups[c] = groups[groups[c]];
        c = groups[c];
    }
    return c;
}

void joinGroups(Array<int>& groups, int a, int b)
{
    int ra = findGroup(groups, a);
    int rb = findGroup(groups, b);
    if (ra < rb)
        groups[rb] = ra;
    else if (rb < ra)
        groups[ra] = rb;
}

} // namespace

// What one load works on: the three part molecules with their copied
// mapping numbers and ignorable flags, the component groups, the
// reaction-wide highlight flags and each part's atom, bond and component
// ranges.
struct RSmilesLoader::_LoadState
{
    _LoadState(Array<int>& hl_atoms_, Array<int>& hl_bonds_) : hl_atoms(hl_atoms_), hl_bonds(hl_bonds_)
    {
    }

    BaseMolecule& mol(int part)
    {
        return *parts[part];
    }

    int totalAtoms() const
    {
        return atoms[0] + atoms[1] + atoms[2];
    }

    // Scratch molecules lent for the load, so that a warm reader reuses
    // their storage.
    BaseMolecule* parts[PARTS] = {};
    BaseMolecule* assembled = nullptr;
    BaseMolecule* fragment = nullptr;
    Array<int>* aam[PARTS] = {};
    Array<int>* ignorable[PARTS] = {};
    Array<int>* groups[PARTS] = {};
    Array<int>& hl_atoms;
    Array<int>& hl_bonds;
    bool highlighting = false;
    int atoms[PARTS] = {};
    int bonds[PARTS] = {};
    int components[PARTS] = {};
    // Atoms and bonds of the molecules added to the reaction so far.
    long long reaction_atoms = 0;
    long long reaction_bonds = 0;
};

RSmilesLoader::RSmilesLoader(Scanner& scanner)
    : ignore_closing_bond_direction_mismatch(false), smarts_mode(false), ignore_cistrans_errors(false),
      ignore_bad_valence(false), _scanner(scanner), _reaction(nullptr), _query_reaction(nullptr),
      _plain_reaction(nullptr)
{
}

void RSmilesLoader::loadReaction(Reaction& reaction)
{
    _plain_reaction = &reaction;
    _reaction = &reaction;
    _query_reaction = nullptr;
    _loadReaction();
}

void RSmilesLoader::loadQueryReaction(QueryReaction& reaction)
{
    _plain_reaction = nullptr;
    _reaction = &reaction;
    _query_reaction = &reaction;
    _loadReaction();
}

int RSmilesLoader::_selectGroup(int& index, int count0, int count1, int count2)
{
    if (index < 0)
        throw Error("RSmilesLoader::_selectGroup(): Index out of range");
    if (index < count0)
        return 0;
    index -= count0;
    if (index < count1)
        return 1;
    index -= count1;
    if (index < count2)
        return 2;
    throw Error("RSmilesLoader::_selectGroup(): Index out of range");
}

int RSmilesLoader::_selectGroupByPair(int& first, int& second, int count0, int count1, int count2)
{
    if (first < 0)
        throw Error("RSmilesLoader::_selectGroup(): Index out of range");
    if (first < count0)
        return 0;
    first -= count0;
    second -= count0;
    if (first < count1)
        return 1;
    first -= count1;
    second -= count1;
    if (first < count2)
        return 2;
    throw Error("RSmilesLoader::_selectGroup(): Index out of range");
}

void RSmilesLoader::_loadReaction()
{
    _reaction->clear();

    POOLED_LOCAL(Array<char>, buf);
    POOLED_LOCAL(Array<int>, rcnt_aam);
    POOLED_LOCAL(Array<int>, ctlt_aam);
    POOLED_LOCAL(Array<int>, prod_aam);
    POOLED_LOCAL(Array<int>, rcnt_aam_ignorable);
    POOLED_LOCAL(Array<int>, prod_aam_ignorable);
    POOLED_LOCAL(Array<int>, r_fragments);
    POOLED_LOCAL(Array<int>, c_fragments);
    POOLED_LOCAL(Array<int>, p_fragments);
    POOLED_LOCAL(Array<int>, hl_atoms);
    POOLED_LOCAL(Array<int>, hl_bonds);
    POOLED_LOCAL(Molecule, reactants_mol);
    POOLED_LOCAL(Molecule, agents_mol);
    POOLED_LOCAL(Molecule, products_mol);
    POOLED_LOCAL(Molecule, assembled_mol);
    POOLED_LOCAL(Molecule, fragment_mol);
    POOLED_LOCAL(QueryMolecule, reactants_qmol);
    POOLED_LOCAL(QueryMolecule, agents_qmol);
    POOLED_LOCAL(QueryMolecule, products_qmol);
    POOLED_LOCAL(QueryMolecule, assembled_qmol);
    POOLED_LOCAL(QueryMolecule, fragment_qmol);

    _LoadState state(hl_atoms, hl_bonds);
    bool query = _query_reaction != nullptr;
    state.parts[0] = query ? (BaseMolecule*)&reactants_qmol : &reactants_mol;
    state.parts[1] = query ? (BaseMolecule*)&agents_qmol : &agents_mol;
    state.parts[2] = query ? (BaseMolecule*)&products_qmol : &products_mol;
    state.assembled = query ? (BaseMolecule*)&assembled_qmol : &assembled_mol;
    state.fragment = query ? (BaseMolecule*)&fragment_qmol : &fragment_mol;
    state.aam[0] = &rcnt_aam;
    state.aam[1] = &ctlt_aam;
    state.aam[2] = &prod_aam;
    state.groups[0] = &r_fragments;
    state.groups[1] = &c_fragments;
    state.groups[2] = &p_fragments;

    bool block = false;
    _readPartText(buf, 0, block);
    {
        BufferScanner text(buf);
        _loadPart(state, 0, text, &rcnt_aam_ignorable);
    }
    _readPartText(buf, 1, block);
    {
        BufferScanner text(buf);
        _loadPart(state, 1, text, nullptr);
    }
    _readPartText(buf, 2, block);
    // The product text stays: the name follows it when there is no block.
    BufferScanner product_text(buf);
    _loadPart(state, 2, product_text, &prod_aam_ignorable);

    for (int part = 0; part < PARTS; part++)
    {
        Array<int>& groups = *state.groups[part];
        groups.clear_resize(state.components[part]);
        for (int i = 0; i < groups.size(); i++)
            groups[i] = i;
    }

    hl_atoms.clear_resize(state.totalAtoms());
    hl_atoms.zerofill();
    hl_bonds.clear_resize(state.bonds[0] + state.bonds[1] + state.bonds[2]);
    hl_bonds.zerofill();

    if (block)
        _readBlock(state);

    Scanner& rest = block ? _scanner : product_text;
    rest.skipSpace();
    if (!rest.isEOF())
        rest.readLine(_reaction->name, true);

    _assemble(state);
}

// Collects a part's characters: up to '>' for reactants and agents, up to
// '|' (which opens the block) or the end of input for products.
void RSmilesLoader::_readPartText(Array<char>& buf, int part, bool& block)
{
    buf.clear();
    if (part < 2)
    {
        while (true)
        {
            // A text that ends before the part's '>' (a molecule's SMILES,
            // say) is refused for the missing separator, not for the end of
            // the input.
            if (_scanner.isEOF())
            {
                if (part == 0)
                    throw Error("no '>>' in the text: expected '>' after the reactants");
                throw Error("no '>>' in the text: expected a second '>' after the agents");
            }
            char c = _scanner.readChar();
            if (c == '>')
                return;
            buf.push(c);
        }
    }
    while (!_scanner.isEOF())
    {
        char c = _scanner.readChar();
        if (c == '|')
        {
            block = true;
            return;
        }
        buf.push(c);
    }
}

void RSmilesLoader::_loadPart(_LoadState& state, int part, Scanner& text, Array<int>* ignorable)
{
    SmilesLoader loader(text);
    loader.ignorable_aam = ignorable;
    loader.inside_reaction_smiles = true;
    loader.smarts_mode = smarts_mode;
    loader.ignore_closing_bond_direction_mismatch = ignore_closing_bond_direction_mismatch;
    loader.stereochemistry_options = stereochemistry_options;
    loader.ignore_cistrans_errors = ignore_cistrans_errors;
    loader.ignore_bad_valence = ignore_bad_valence;

    if (_query_reaction != nullptr)
        loader.loadQueryMolecule(state.mol(part).asQueryMolecule());
    else
        loader.loadMolecule(state.mol(part).asMolecule());

    BaseMolecule& mol = state.mol(part);
    state.aam[part]->copy(mol.aam_numbers);
    state.ignorable[part] = ignorable;
    // Index ranges: the block numbers atoms and bonds by index within a part.
    state.atoms[part] = mol.vertexEnd();
    state.bonds[part] = mol.edgeEnd();
    state.components[part] = mol.countComponents();
}

void RSmilesLoader::_readBlock(_LoadState& state)
{
    try
    {
        _readBlockKeys(state);
    }
    catch (Scanner::Error&)
    {
        // A read past the end of the text is a block cut off before its
        // closing '|'; any other refusal of the scanner passes on.
        if (!_scanner.isEOF())
            throw;
        throw Error("the text ends inside the extended block (no closing '|')");
    }
}

void RSmilesLoader::_readBlockKeys(_LoadState& state)
{
    while (true)
    {
        char c = _scanner.readChar();
        switch (c)
        {
        case '|':
            return;
        case 'w':
        case 'a':
        case 'o':
        case '&':
            _readStereoKey(state, c);
            break;
        case '^':
            _readRadicalKey(state);
            break;
        case 'f':
            _readFragmentsKey(state);
            break;
        case 'c':
        case 't':
            _readRingCisTransKey(state, c);
            break;
        case '$':
            _readLabelsKey(state);
            break;
        case 'h':
            _readHighlightKey(state);
            break;
        default:
            // Text of keys this reader does not know, one character at a time.
            break;
        }
    }
}

// "w:" any, "a:" abs, "o<n>:" or group n, "&<n>:" and group n.
void RSmilesLoader::_readStereoKey(_LoadState& state, char key)
{
    int group = 0;
    if (key == 'o' || key == '&')
        group = readNumber(_scanner);
    if (_scanner.readChar() != ':')
        throw Error("colon expected after '%c'", key);

    int type = MoleculeStereocenters::STEREO_ANY;
    if (key == 'a')
        type = MoleculeStereocenters::STEREO_ABS;
    else if (key == 'o')
        type = MoleculeStereocenters::STEREO_OR;
    else if (key == '&')
        type = MoleculeStereocenters::STEREO_AND;

    readNumberList(_scanner, [&](int number) {
        int atom = number;
        int part = _selectGroup(atom, state.atoms[0], state.atoms[1], state.atoms[2]);
        MoleculeStereocenters& stereo = state.mol(part).stereocenters;
        // The centre holder would refuse either case with an error of its
        // container; the messages name the atom as the block numbers it.
        bool exists = stereo.exists(atom);
        if (key == 'w')
        {
            if (exists)
                throw Error("atom %d is already a stereocenter", number);
            stereo.add(atom, MoleculeStereocenters::STEREO_ANY, 0, false);
        }
        else
        {
            if (!exists)
                throw Error("atom %d is not a stereocenter", number);
            stereo.setType(atom, type, group);
        }
    });
}

// "^<d>:": 1 doublet, 3 singlet, 4 triplet.
void RSmilesLoader::_readRadicalKey(_LoadState& state)
{
    int digit = _scanner.readIntFix(1);
    int radical;
    switch (digit)
    {
    case 1:
        radical = 2;
        break;
    case 3:
        radical = 1;
        break;
    case 4:
        radical = 3;
        break;
    default:
        throw Error("unsupported radical number: %d", digit);
    }
    if (_scanner.readChar() != ':')
        throw Error("colon expected after radical number");

    readNumberList(_scanner, [&](int atom) {
        int part = _selectGroup(atom, state.atoms[0], state.atoms[1], state.atoms[2]);
        BaseMolecule& mol = state.mol(part);
        if (_query_reaction != nullptr)
        {
            QueryMolecule& qmol = mol.asQueryMolecule();
            AutoPtr<QueryMolecule::Atom> leaf(new QueryMolecule::Atom(QueryMolecule::ATOM_RADICAL, radical));
            QueryMolecule::Atom* old = qmol.releaseAtom(atom);
            qmol.resetAtom(atom, QueryMolecule::Atom::und(old, leaf.release()));
        }
        else
            mol.asMolecule().setAtomRadical(atom, radical);
    });
}

// "f:a.b.c,d.e": every later number of a group joins the group of its first.
void RSmilesLoader::_readFragmentsKey(_LoadState& state)
{
    if (_scanner.readChar() != ':')
        throw Error("colon expected after 'f'");

    while (!_scanner.isEOF() && isDigit(_scanner.lookNext()))
    {
        int a = readNumber(_scanner);
        while (!_scanner.isEOF() && _scanner.lookNext() == '.')
        {
            _scanner.skip(1);
            int first = a;
            int b = readNumber(_scanner);
            int second = b;
            int part =
                _selectGroupByPair(first, second, state.components[0], state.components[1], state.components[2]);
            Array<int>& groups = *state.groups[part];
            // A group joins components of one part only.
            if (second < 0 || second >= groups.size())
                throw Error("component %d is not in the part of component %d", b, a);
            joinGroups(groups, first, second);
        }
        if (!_scanner.isEOF() && _scanner.lookNext() == ',')
            _scanner.skip(1);
        else
            break;
    }
}

// "c:" cis and "t:" trans: double bonds numbered reaction-wide, by index
// within their part, marked as the molecule reader marks them.
void RSmilesLoader::_readRingCisTransKey(_LoadState& state, char key)
{
    if (_scanner.readChar() != ':')
        throw Error("colon expected after '%c'", key);
    int parity = key == 'c' ? MoleculeCisTrans::CIS : MoleculeCisTrans::TRANS;
    readNumberList(_scanner, [&](int bond) {
        int part = _selectGroup(bond, state.bonds[0], state.bonds[1], state.bonds[2]);
        SmilesLoader::markRingCisTrans(state.mol(part), bond, parity, ignore_cistrans_errors);
    });
}

// "$l0;l1;...$": one label per reaction-wide atom; empty ones change nothing.
void RSmilesLoader::_readLabelsKey(_LoadState& state)
{
    POOLED_LOCAL(Array<char>, label);
    int total = state.totalAtoms();
    for (int i = 0; i < total; i++)
    {
        label.clear();
        char c;
        while (true)
        {
            if (_scanner.isEOF())
                throw Error("end of input while reading $...$ block");
            c = _scanner.readChar();
            if (c == ';' || c == '$')
                break;
            // A label is kept as a C string: one holding a zero byte would
            // be cut there and name another atom.
            if (c == 0)
                throw Error("the label of atom %d holds a zero byte", i);
            label.push(c);
        }
        if (c == '$' && i + 1 != total)
            throw Error("only %d atoms found in pseudo-atoms $...$ block", i + 1);
        if (label.size() == 0)
            continue;
        label.push(0);
        _setLabel(state, i, label);
    }
}

// "_R<n>" allows R-group n on an R-site; any other text is a pseudo atom.
void RSmilesLoader::_setLabel(_LoadState& state, int atom, const Array<char>& label)
{
    int part = _selectGroup(atom, state.atoms[0], state.atoms[1], state.atoms[2]);
    BaseMolecule& mol = state.mol(part);
    const char* text = label.ptr();
    int rgroup;
    if (label.size() - 1 >= 3 && text[0] == '_' && text[1] == 'R' && leadingNumber(text + 2, rgroup))
    {
        if (_query_reaction != nullptr)
            mol.asQueryMolecule().resetAtom(atom, new QueryMolecule::Atom(QueryMolecule::ATOM_RSITE, 0));
        mol.allowRGroupOnRSite(atom, rgroup);
        return;
    }
    if (_query_reaction != nullptr)
    {
        QueryMolecule& qmol = mol.asQueryMolecule();
        AutoPtr<QueryMolecule::Atom> leaf(new QueryMolecule::Atom(QueryMolecule::ATOM_PSEUDO, text));
        QueryMolecule::Atom* old = qmol.releaseAtom(atom);
        qmol.resetAtom(atom, QueryMolecule::Atom::und(old, leaf.release()));
    }
    else
        mol.asMolecule().setPseudoAtom(atom, text);
}

// "ha:" atoms or "hb:" bonds, numbered reaction-wide.
void RSmilesLoader::_readHighlightKey(_LoadState& state)
{
    state.highlighting = true;
    char kind = _scanner.readChar();
    if (kind != 'a' && kind != 'b')
        throw Error("expected 'a' or 'b' after 'h', got '%c'", kind);
    if (_scanner.readChar() != ':')
        throw Error("colon expected after 'h%c'", kind);
    Array<int>& flags = kind == 'a' ? state.hl_atoms : state.hl_bonds;
    readNumberList(_scanner, [&](int n) {
        if (n >= flags.size())
            throw Error("%s number %d is out of range", kind == 'a' ? "atom" : "bond", n);
        flags[n] = 1;
    });
}

// What one reaction molecule gathers while its components are copied in:
// per atom its mapping number, ignorable flag and highlighting, per bond its
// highlighting.
struct RSmilesLoader::_GroupRecords
{
    Array<int>& aam;
    Array<int>& ignorable_aam;
    Array<int>& hl_atoms;
    Array<int>& hl_bonds;

    void clear()
    {
        aam.clear();
        ignorable_aam.clear();
        hl_atoms.clear();
        hl_bonds.clear();
    }
};

// A range of a part's units in the split, with the copy holding exactly
// their atoms, in the part's order, and each copied atom's index in the part.
struct RSmilesLoader::_SplitRange
{
    BaseMolecule* mol = nullptr;
    Array<int> to_part;
    int lo = 0;
    int hi = 0;
};

// What the steps of one part's split share.
struct RSmilesLoader::_SplitScope
{
    _SplitScope(_LoadState& state_, int part_, const Array<int>& units_, const Array<int>& group_next_,
                const Array<int>& position_, int atom_offset_, int bond_offset_, _GroupRecords& records_)
        : state(state_), part(part_), units(units_), group_next(group_next_), position(position_),
          atom_offset(atom_offset_), bond_offset(bond_offset_), records(records_)
    {
    }

    _LoadState& state;
    int part;
    // The components in their molecules' order, their next group member,
    // and each component's place in `units`.
    const Array<int>& units;
    const Array<int>& group_next;
    const Array<int>& position;
    int atom_offset;
    int bond_offset;
    _GroupRecords& records;
    // Atom lists of the ranges or units being copied out.
    PtrArray<Array<int>> lists;
};

// One reaction molecule per component group, parts in order, each group
// starting at its lowest component and taking the others in ascending order.
void RSmilesLoader::_assemble(_LoadState& state)
{
    POOLED_LOCAL(Array<int>, group_head);
    POOLED_LOCAL(Array<int>, group_next);
    POOLED_LOCAL(Array<int>, units);
    POOLED_LOCAL(Array<int>, mapping);
    POOLED_LOCAL(Array<int>, aam);
    POOLED_LOCAL(Array<int>, ignorable_aam);
    POOLED_LOCAL(Array<int>, hl_atoms_frag);
    POOLED_LOCAL(Array<int>, hl_bonds_frag);
    _GroupRecords records = {aam, ignorable_aam, hl_atoms_frag, hl_bonds_frag};

    // The size limit counts the whole reaction; the running totals spare a
    // walk over every molecule added so far after each one.
    state.reaction_atoms = 0;
    state.reaction_bonds = 0;
    for (int i = _reaction->begin(); i != _reaction->end(); i = _reaction->next(i))
    {
        state.reaction_atoms += _reaction->getBaseMolecule(i).vertexCount();
        state.reaction_bonds += _reaction->getBaseMolecule(i).edgeCount();
    }

    int atom_offset = 0;
    int bond_offset = 0;
    for (int part = 0; part < PARTS; part++)
    {
        Array<int>& groups = *state.groups[part];

        // Members of each group in ascending order, listed from the root.
        int n = groups.size();
        group_head.clear_resize(n);
        group_head.fffill();
        group_next.clear_resize(n);
        for (int j = n - 1; j >= 0; j--)
        {
            int root = findGroup(groups, j);
            group_next[j] = group_head[root];
            group_head[root] = j;
        }

        // The components in the order their molecules take them: group by
        // group, so that each group's members stand together.
        units.clear();
        for (int i = 0; i < n; i++)
            if (group_head[i] == i)
                for (int j = i; j != -1; j = group_next[j])
                    units.push(j);

        BaseMolecule& mol = state.mol(part);
        if (state.components[part] == 1)
        {
            // A part of one component is its own molecule: copying it out
            // and merging it would give the same atoms and bonds in the same
            // order.
            records.clear();
            mapping.clear();
            for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
                mapping.push(v);
            _addComponent(state, part, mol, mapping, true, atom_offset, bond_offset, records);
            _addGroupMolecule(state, part, mol, records);
        }
        else if (n > 0)
            _splitPart(state, part, units, group_next, atom_offset, bond_offset, records);

        atom_offset += state.atoms[part];
        bond_offset += state.bonds[part];
    }
}

// Copies each component of a part out in the order of `units` and hands it
// to its group's molecule. Copying every component straight from the part
// reads the whole part once per component, which grows with the square of
// their number; instead the units are cut into up to SPLIT_WAYS ranges, each
// range copied out of the copy that holds its parent range, until a range
// holds at most SPLIT_WAYS components, which are then copied out one by one.
// Each atom is copied about log(n) times, and every copy keeps the part's
// order of atoms and bonds, so that each component comes out as a copy
// straight from the part would give it. A part of at most SPLIT_WAYS
// components copies each one straight from the part.
void RSmilesLoader::_splitPart(_LoadState& state, int part, const Array<int>& units, const Array<int>& group_next,
                               int atom_offset, int bond_offset, _GroupRecords& records)
{
    BaseMolecule& part_mol = state.mol(part);
    POOLED_LOCAL(Array<int>, position);
    POOLED_LOCAL(Array<int>, identity);
    position.clear_resize(units.size());
    for (int k = 0; k < units.size(); k++)
        position[units[k]] = k;
    identity.clear_resize(part_mol.vertexEnd());
    for (int v = 0; v < identity.size(); v++)
        identity[v] = v;

    _SplitScope scope(state, part, units, group_next, position, atom_offset, bond_offset, records);
    if (units.size() <= _SPLIT_WAYS)
    {
        _copyUnits(scope, part_mol, identity, 0, units.size());
        return;
    }

    // Copies are reused once their range is split, so that the storage of
    // one level serves the next.
    PtrArray<BaseMolecule> copies;
    Array<BaseMolecule*> idle;
    PtrArray<_SplitRange> pending;
    PtrArray<_SplitRange> spare;

    _SplitRange* root = pending.add(new _SplitRange());
    root->mol = &part_mol;
    root->to_part.copy(identity);
    root->lo = 0;
    root->hi = units.size();

    while (pending.size() > 0)
    {
        AutoPtr<_SplitRange> range(pending.pop());
        BaseMolecule& mol = *range->mol;
        int count = range->hi - range->lo;
        if (count == 1)
            // The copy holds just this component.
            _emitUnit(scope, range->lo, mol, range->to_part);
        else if (count <= _SPLIT_WAYS)
            _copyUnits(scope, mol, range->to_part, range->lo, range->hi);
        else
        {
            _bucketUnits(scope, mol, range->to_part, range->lo, range->hi, _SPLIT_WAYS);
            // Pushed last to first, so that the first range is taken next.
            for (int c = _SPLIT_WAYS - 1; c >= 0; c--)
            {
                _SplitRange* child = pending.add(spare.size() > 0 ? spare.pop() : new _SplitRange());
                child->lo = range->lo + _rangeStart(c, count, _SPLIT_WAYS);
                child->hi = range->lo + _rangeStart(c + 1, count, _SPLIT_WAYS);
                child->mol = idle.size() > 0 ? idle.pop() : copies.add(part_mol.neu());
                const Array<int>& list = *scope.lists[c];
                child->mol->makeSubmolecule(mol, list, nullptr, 0);
                child->to_part.clear_resize(list.size());
                for (int k = 0; k < list.size(); k++)
                    child->to_part[k] = range->to_part[list[k]];
            }
        }
        if (range->mol != &part_mol)
            idle.push(range->mol);
        spare.add(range.release());
    }
}

// The first unit offset of range `c` when `count` units are cut into `ways`
// ranges; offset o falls in range o * ways / count.
int RSmilesLoader::_rangeStart(int c, int count, int ways)
{
    return (int)(((long long)c * count + ways - 1) / ways);
}

// Sorts the atoms of a copy holding units [lo, hi) into `ways` lists, one
// per range of units, each in the copy's order.
void RSmilesLoader::_bucketUnits(_SplitScope& scope, BaseMolecule& mol, const Array<int>& to_part, int lo, int hi, int ways)
{
    const Array<int>& decomposition = scope.state.mol(scope.part).getDecomposition();
    while (scope.lists.size() < ways)
        scope.lists.add(new Array<int>());
    for (int c = 0; c < ways; c++)
        scope.lists[c]->clear();
    int count = hi - lo;
    for (int v = mol.vertexBegin(); v != mol.vertexEnd(); v = mol.vertexNext(v))
    {
        int offset = scope.position[decomposition[to_part[v]]] - lo;
        scope.lists[(int)((long long)offset * ways / count)]->push(v);
    }
}

// Copies units [lo, hi) out of a copy that holds them, one by one.
void RSmilesLoader::_copyUnits(_SplitScope& scope, BaseMolecule& mol, const Array<int>& to_part, int lo, int hi)
{
    POOLED_LOCAL(Array<int>, mapping);
    int count = hi - lo;
    _bucketUnits(scope, mol, to_part, lo, hi, count);
    BaseMolecule& fragment = *scope.state.fragment;
    for (int c = 0; c < count; c++)
    {
        const Array<int>& list = *scope.lists[c];
        fragment.makeSubmolecule(mol, list, nullptr, 0);
        mapping.clear_resize(list.size());
        for (int k = 0; k < list.size(); k++)
            mapping[k] = to_part[list[k]];
        _emitUnit(scope, lo + c, fragment, mapping);
    }
}

// Hands a unit's copy to its group's molecule: a group starts where the
// previous unit's group ended, and is added when its last member is in.
void RSmilesLoader::_emitUnit(_SplitScope& scope, int k, BaseMolecule& fragment, const Array<int>& mapping)
{
    int unit = scope.units[k];
    bool first = k == 0 || scope.group_next[scope.units[k - 1]] != unit;
    bool last = scope.group_next[unit] == -1;
    if (first)
    {
        scope.records.clear();
        scope.state.assembled->clear();
    }
    // A group of one component is added as its copy stands: merging it into
    // an empty molecule would copy it whole, unchanged.
    if (!(first && last))
        scope.state.assembled->mergeWithMolecule(fragment, nullptr, 0);
    _addComponent(scope.state, scope.part, fragment, mapping, false, scope.atom_offset, scope.bond_offset,
                  scope.records);
    if (last)
        _addGroupMolecule(scope.state, scope.part, first ? fragment : *scope.state.assembled, scope.records);
}

// Records the mapping numbers, ignorable flags and highlighting of one
// component, copied out of its part as `fragment` with `mapping` giving
// each of its atoms' index in the part, for the molecule of its group. A
// whole part is its own molecule and its bonds keep their indices.
void RSmilesLoader::_addComponent(_LoadState& state, int part, BaseMolecule& fragment, const Array<int>& mapping,
                                  bool whole_part, int atom_offset, int bond_offset, _GroupRecords& records)
{
    BaseMolecule& mol = state.mol(part);
    const Array<int>& part_aam = *state.aam[part];
    const Array<int>* part_ignorable = state.ignorable[part];

    for (int k = 0; k < mapping.size(); k++)
    {
        int p = mapping[k];
        records.aam.push(p < part_aam.size() ? part_aam[p] : 0);
        if (part_ignorable != nullptr)
            records.ignorable_aam.push(p < part_ignorable->size() ? (*part_ignorable)[p] : 0);
        records.hl_atoms.push(state.hl_atoms[p + atom_offset]);
    }
    for (int e = fragment.edgeBegin(); e != fragment.edgeEnd(); e = fragment.edgeNext(e))
    {
        const Edge& edge = fragment.getEdge(e);
        int bond = whole_part ? e : mol.findEdgeIndex(mapping[edge.beg], mapping[edge.end]);
        if (bond < 0)
            throw Error("internal: can not find edge");
        records.hl_bonds.push(state.hl_bonds[bond + bond_offset]);
    }
}

// Adds a group's molecule to the reaction with what its components gathered.
void RSmilesLoader::_addGroupMolecule(_LoadState& state, int part, BaseMolecule& assembled, _GroupRecords& records)
{
    int idx;
    if (part == 0)
        idx = _reaction->addReactantCopy(assembled, nullptr, nullptr);
    else if (part == 1)
        idx = _reaction->addCatalystCopy(assembled, nullptr, nullptr);
    else
        idx = _reaction->addProductCopy(assembled, nullptr, nullptr);
    state.reaction_atoms += assembled.vertexCount();
    state.reaction_bonds += assembled.edgeCount();
    checkStructureSize<Error>(state.reaction_atoms, state.reaction_bonds);

    _reaction->getAAMArray(idx).copy(records.aam);
    if (_query_reaction != nullptr && state.ignorable[part] != nullptr)
        _query_reaction->getIgnorableAAMArray(idx).copy(records.ignorable_aam);

    if (state.highlighting)
    {
        BaseMolecule& added = _reaction->getBaseMolecule(idx);
        added.highlightAtoms(Filter(records.hl_atoms.ptr(), Filter::NEQ, 0));
        added.highlightBonds(Filter(records.hl_bonds.ptr(), Filter::NEQ, 0));
    }
}

} // namespace tarvic
